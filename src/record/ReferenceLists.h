// Reference data of the main window read from DEFAULT.CFG: the answering services a voice
// destination can use with their descriptions, the numbers that may not be registered as
// destinations, and the procedure string of ring-and-hang-up reports. Several of these exist
// once per variant; the model code chooses the section.
#pragma once

#include "CStringList.h"

#include <QString>

namespace refsection {
// Answering services: key = service name, value = its procedure string.
QString answers(qint16 modelType);
// Descriptions of the services: key = service name, value = description.
QString answerHelp(qint16 modelType);
// Numbers that may not be registered: the values count, the key names do not.
QString ngNumbers();
// Procedure strings; the ring-and-hang-up one is under kTadaProcKey.
QString procedures(qint16 modelType);
inline const QString kTadaProcKey = QStringLiteral("タダ電通報");
} // namespace refsection

// Entry 0 of the answering-service list: the destination's own procedure string.
inline const QString kUserDefinedAnswer = QStringLiteral("(ユーザー設定)");

struct AnswerLists
{
    // Entry 0 is kUserDefinedAnswer with "", then the services in file order, each with its
    // procedure string as the attached text.
    CStringList answers;
    // One entry per entry of answers, same order and name; the attached text is the description
    // ("" when the file has none).
    CStringList help;
};

// The work functions: they read the file at the path afresh on every call. A missing file or
// section gives only what every list holds unconditionally; a missing key gives "".
AnswerLists ReadAnswerLists(const QString &cfgPath, qint16 modelType);
// Sorted; the values are taken without blanks around them, and empty values are left out.
CStringList ReadNgNumbers(const QString &cfgPath);
QString ReadTadaProc(const QString &cfgPath, qint16 modelType);

// Whether DEFAULT.CFG at the path holds every section the program needs, each with at least one
// key: the code tables, the answering services and their descriptions and procedure strings of
// both variants, the numbers that may not be registered and the character kinds. A file without
// them (truncated, or replaced by another file) would program devices with empty messages and
// let any number through. False with the reason, naming the file and the first section missing.
bool CheckDefaultCfgSections(const QString &cfgPath, QString *reason);

// Index of the first entry, from entry 1 on, whose procedure string equals the text exactly
// (case and character width included); 0 when none does.
qint16 FindAnswerIndexIn(const CStringList &answers, const QString &text);

// The attached text of an entry of one of the lists above; "" for an index outside the list.
QString EntryText(const CStringList &list, qint32 index);
// Replaces the attached text of an entry; nothing happens for an index outside the list.
void SetEntryText(CStringList &list, qint32 index, const QString &text);

// The lists the main window and its dialogs use, for the current variant.
extern CStringList G_AnswerList;
extern CStringList G_AnswerHelp;
extern CStringList G_NgNumberList;
extern QString strTadaProc;

// Fill the lists above from DEFAULT.CFG in the program folder, for G_ModelType.
void LoadAnswerLists();
void LoadNgNumbers();
void LoadProcedureStrings();
// FindAnswerIndexIn on G_AnswerList.
qint16 FindAnswerIndex(const QString &text);
