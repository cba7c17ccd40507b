#include "ReferenceLists.h"

#include "CharKinds.h"
#include "Cls_Ini.h"
#include "CodeTables.h"
#include "Globals.h"
#include "ProgramFolder.h"

#include <utility>

CStringList G_AnswerList;
CStringList G_AnswerHelp;
CStringList G_NgNumberList;
QString strTadaProc;

namespace {

bool isATypeModel(qint16 modelType)
{
    return modelType == model::AType;
}

struct KeyLine
{
    QString name;
    QString value;
};

// The key lines of every section of that name, in file order. Each line keeps its own value, so
// two services or numbers written under the same key name are all taken, as they stand.
QList<KeyLine> keyLinesOf(const Cls_Ini &ini, const QString &section)
{
    const QString header = QLatin1Char('[') + section + QLatin1Char(']');
    QList<KeyLine> out;
    for (const IniSection &s : ini.Sections()) {
        if (s.header != header)
            continue;
        for (const QString &line : s.keys) {
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            if (eq < 0)
                continue;
            out.append(KeyLine{line.left(eq), line.mid(eq + 1)});
        }
    }
    return out;
}

// A store holding the file, or an empty store when it cannot be read: every lookup then finds
// nothing, which is what a missing section gives.
Cls_Ini readCfg(const QString &cfgPath)
{
    Cls_Ini ini;
    ini.SetPath(cfgPath);
    ini.Read();
    return ini;
}

CStringList exactList()
{
    CStringList list;
    list.SetCaseSensitive(true);
    return list;
}

} // namespace

namespace refsection {

QString answers(qint16 modelType)
{
    return isATypeModel(modelType) ? QStringLiteral("留守番情報Ａ") : QStringLiteral("留守番情報Ｄ");
}

QString answerHelp(qint16 modelType)
{
    return isATypeModel(modelType) ? QStringLiteral("留守番説明Ａ") : QStringLiteral("留守番説明Ｆ");
}

QString ngNumbers()
{
    return QStringLiteral("登録不可番号");
}

QString procedures(qint16 modelType)
{
    return isATypeModel(modelType) ? QStringLiteral("手順文字列Ａ") : QStringLiteral("手順文字列Ｆ");
}

} // namespace refsection

AnswerLists ReadAnswerLists(const QString &cfgPath, qint16 modelType)
{
    const Cls_Ini ini = readCfg(cfgPath);
    AnswerLists lists{exactList(), exactList()};

    lists.answers.AddObject(kUserDefinedAnswer, QString());
    for (const KeyLine &key : keyLinesOf(ini, refsection::answers(modelType)))
        lists.answers.AddObject(key.name, key.value);

    const QString helpSection = refsection::answerHelp(modelType);
    for (qint32 i = 0; i < lists.answers.Count(); ++i) {
        const QString name = lists.answers.Strings(i);
        lists.help.AddObject(name, ini.GetValue(helpSection, name, QString()));
    }
    return lists;
}

CStringList ReadNgNumbers(const QString &cfgPath)
{
    const Cls_Ini ini = readCfg(cfgPath);
    CStringList numbers;
    for (const KeyLine &key : keyLinesOf(ini, refsection::ngNumbers())) {
        // A blank typed around a number in the file must not let that number through the check
        // before a transfer; an empty value would match nothing a destination can hold.
        const QString number = key.value.trimmed();
        if (!number.isEmpty())
            numbers.Add(number);
    }
    numbers.SetSorted(true);
    return numbers;
}

QString ReadTadaProc(const QString &cfgPath, qint16 modelType)
{
    return readCfg(cfgPath).GetValue(refsection::procedures(modelType), refsection::kTadaProcKey, QString());
}

qint16 FindAnswerIndexIn(const CStringList &answers, const QString &text)
{
    for (qint32 i = 1; i < answers.Count(); ++i) {
        if (EntryText(answers, i) == text)
            return static_cast<qint16>(i);
    }
    return 0;
}

QString EntryText(const CStringList &list, qint32 index)
{
    if (index < 0 || index >= list.Count())
        return QString();
    return list.GetObject(index).toString();
}

void SetEntryText(CStringList &list, qint32 index, const QString &text)
{
    if (index >= 0 && index < list.Count())
        list.PutObject(index, text);
}

void LoadAnswerLists()
{
    AnswerLists lists = ReadAnswerLists(GetDefaultCfgPath(), G_ModelType);
    G_AnswerList = std::move(lists.answers);
    G_AnswerHelp = std::move(lists.help);
}

void LoadNgNumbers()
{
    G_NgNumberList = ReadNgNumbers(GetDefaultCfgPath());
}

void LoadProcedureStrings()
{
    strTadaProc = ReadTadaProc(GetDefaultCfgPath(), G_ModelType);
}

qint16 FindAnswerIndex(const QString &text)
{
    return FindAnswerIndexIn(G_AnswerList, text);
}

bool CheckDefaultCfgSections(const QString &cfgPath, QString *reason)
{
    Cls_Ini ini;
    ini.SetPath(cfgPath);
    ini.Read();
    QStringList needed{kFreeMsgSection, kExtMsgSection};
    for (const qint16 modelType : {model::AType, model::FType}) {
        for (const QString &section : {refsection::answers(modelType), refsection::answerHelp(modelType),
                                       refsection::procedures(modelType)}) {
            if (!needed.contains(section))
                needed << section;
        }
    }
    needed << refsection::ngNumbers() << kCharKindSection;
    for (const QString &section : std::as_const(needed)) {
        if (!keyLinesOf(ini, section).isEmpty())
            continue;
        if (reason)
            *reason = QStringLiteral("%1 に [%2] の項目がありません。").arg(cfgPath, section);
        return false;
    }
    return true;
}
