// The checks a record must pass before it is sent to the device, and the report they produce.
#pragma once

#include "CodeTables.h"

#include <QString>
#include <QStringList>

struct DeviceSettings;

// The control the cursor goes to after the report.
enum class FocusTarget {
    None,
    TelNumber,   // txtTelNum(i) on the destinations tab
    TelType,     // cmbTelType(i) on the destinations tab
    JudgeTime,   // txtCT(i) on the options tab
    RegularTime, // txtRegularTime on the options tab
};

struct ValidationResult
{
    QStringList lines; // one line per problem, in the order found
    FocusTarget focus = FocusTarget::None;
    int focusDestination = 0; // 1..6 (the input 1..4 for a judge time) when focus is not None
    // What the device will not hold as the record shows it, in a record without a text
    // destination (where the texts are no problem): they stop nothing, but are said.
    QStringList notes;

    bool hasErrors() const { return !lines.isEmpty(); }
};

// The name of a message slot in the report: 0 the identification code, 1..12 the messages.
QString MessageSlotName(int slot);

// The length of a text as the device counts it against the character kind's maxima: when the
// wide and the narrow maximum differ, a full-width character counts 2; otherwise every character
// counts 1.
int CountChars(const QString &text, qint16 maxWideChars, qint16 maxNarrowChars);
// The same with the maxima of G_Settings.
int CountChars(const QString &text);

// Checks the record:
//  - every destination in use needs a number of 1 to 24 characters that the device can dial
//    (half-width digits, "#", "*" and ","; any other character would end the number in the device)
//    and whose last 8 characters are none of ngNumbers; at most one line per number;
//  - a text destination (type code 3) needs its procedure string;
//  - when there is a text destination, the identification code and the twelve messages must be
//    writable under the record's character sets and each message, with the identification code
//    and its closing parenthesis in front, must fit intMaxNarrowChars;
//  - the numbers typed on the options page must lie in their spinners' ranges: the judge times of
//    the four inputs 200 to 600000 ms, and the hours of the periodic report 1 to 120 while it is
//    on (a typed text that is no number is stored as 0, which is out of range).
// The cursor goes to the destination of the first problem when that problem is its number (or,
// for a text destination without procedure string, to its type list), or to the options page's
// box of a number out of range; other problems have no control on screen. The record is not
// changed.
// The characters are looked up in the given code tables.
ValidationResult ValidateSettings(const DeviceSettings &record, const QStringList &ngNumbers,
                                  const CodeTables &tables = G_CodeTables);

// The checks before a transfer, as send, validate, a batch and the windows make them: the record as
// shown, with the numbers that may not be registered from DEFAULT.CFG as it stands now.
ValidationResult ValidateBeforeTransfer(const DeviceSettings &record);

// The texts of a record without a text destination that the device will not hold as shown: per
// slot (the identification code and the twelve messages), the characters the character kind
// cannot write (the image leaves them out), and the messages longer than the kind allows.
// "注意：入力４ OFF の「①」は本体に書き込まれません。"
QStringList DeviceTextNotes(const DeviceSettings &record, const CodeTables &tables = G_CodeTables);
// The characters of text that the record's character kind cannot write, each once, in order.
QString CharactersNotWritten(const DeviceSettings &record, const QString &text, const CodeTables &tables = G_CodeTables);
// The text as the image holds it: the characters the record's character kind cannot write left out.
QString TextAsWritten(const DeviceSettings &record, const QString &text, const CodeTables &tables = G_CodeTables);
// The messages (1..12) longer than the character kind allows, the identification code and its
// closing parenthesis in front of each.
QList<int> OverLongMessages(const DeviceSettings &record);

// The text of the error box: the heading, one line per problem and the closing instruction,
// lines broken by CR LF; notes (see ValidationResult) after the problems.
QString ValidationReportText(const QStringList &lines, const QStringList &notes = {});

inline const QString kValidationTitle = QStringLiteral("設定エラー");
