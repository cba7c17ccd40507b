#include "SettingsFile.h"

#include "Cls_Ini.h"
#include "Cp932.h"
#include "Globals.h"
#include "ProgramFolder.h"
#include "SafeFile.h"
#include "TextFile.h"
#include "Toolkit.h"

#include <QFile>

#include <optional>


namespace settingsfile {
namespace {

const QString kSaveTitle = QStringLiteral("設定ファイルの保存");
const QString kCrLf = QStringLiteral("\r\n");

// The numbered keys of one name, "電話番号1" to "電話番号6", made once: the walk below runs for
// every file read and written.
class NumberedKeys
{
public:
    NumberedKeys(const char16_t *name, int count)
    {
        for (int i = 1; i <= count; ++i)
            m_keys.append(QString::fromUtf16(name) + QString::number(i));
    }
    const QString &operator[](int index) const { return m_keys[index - 1]; }

private:
    QStringList m_keys;
};

// Every key of the file in the order the file holds them, with the field it stores. The visitor
// is called with (key, field) for fields of kind qint16 (integer), bool, QString and qint32
// (long); the same walk reads and writes, so the two can never disagree.
template <typename Record, typename Visitor> void visitKeys(Record &s, Visitor &&v)
{
    v(QStringLiteral("Corvane の機種"), s.intModelType);
    v(QStringLiteral("全解除呼出"), s.blnAllOffCall);
    v(QStringLiteral("個別解除呼出"), s.blnEachOffCall);
    v(QStringLiteral("停電通報"), s.blnBlackOut);
    v(QStringLiteral("定期通報"), s.blnRegularMail);
    v(QStringLiteral("ダイヤル種別"), s.intCircuit);
    static const NumberedKeys inputType(u"接点入力タイプ", 4);
    for (int i = 1; i <= 4; ++i)
        v(inputType[i], s.intInputType(i));
    static const NumberedKeys mustCall(u"必ず通報する", 6);
    for (int i = 1; i <= 6; ++i)
        v(mustCall[i], s.blnMustCall(i));
    static const NumberedKeys telNum(u"電話番号", 6);
    for (int i = 1; i <= 6; ++i)
        v(telNum[i], s.strTelNum(i));
    static const NumberedKeys telType(u"通報種別", 6);
    for (int i = 1; i <= 6; ++i)
        v(telType[i], s.intTelType(i));
    static const NumberedKeys recNumber(u"認証用電話番号", 6);
    for (int i = 1; i <= 6; ++i)
        v(recNumber[i], s.strRecNumber(i));
    v(QStringLiteral("送信最大全角文字数"), s.intMaxWideChars);
    v(QStringLiteral("送信最大半角文字数"), s.intMaxNarrowChars);
    v(QStringLiteral("フリーメッセージ"), s.blnFreeMessage);
    v(QStringLiteral("拡張フリーメッセージ"), s.blnExtFreeMessage);
    v(QStringLiteral("区点コード"), s.blnKutenCode);
    v(QStringLiteral("識別子使用可能"), s.blnSikibetuUsable);
    v(QStringLiteral("文字制限番号"), s.intMojiLimit);
    v(QStringLiteral("電源ON時入力無視"), s.blnWakeUpTime);
    v(QStringLiteral("着信許可"), s.blnReceive);
    v(QStringLiteral("着信時１分で許可"), s.blnReceiveOneMinute);
    v(QStringLiteral("番号認証"), s.blnNumberAuth);
    v(QStringLiteral("文字送信待ち時間"), s.intCharWait);
    v(QStringLiteral("アボートタイマー"), s.intAbortTimer);
    v(QStringLiteral("呼出タイマー"), s.intCallTimer);
    static const NumberedKeys judgeTime(u"入力判定時間", 4);
    for (int i = 1; i <= 4; ++i)
        v(judgeTime[i], s.lngCT(i));
    v(QStringLiteral("停電判定時間"), s.lngBlackOutTime);
    v(QStringLiteral("リダイヤル回数"), s.intRedial);
    v(QStringLiteral("定期通報時間"), s.intRegularTime);
    v(QStringLiteral("識別コード"), s.strSikibetu);
    static const NumberedKeys message(u"接点メッセージ", 12);
    for (int i = 1; i <= 12; ++i)
        v(message[i], s.strMessage(i));
    static const NumberedKeys center(u"センター番号", 6);
    for (int i = 1; i <= 6; ++i)
        v(center[i], s.strCenter(i));
}

struct KeyReader
{
    const Cls_Ini &ini;
    void operator()(const QString &key, qint16 &field) const { field = ini.GetInt(key, field); }
    void operator()(const QString &key, bool &field) const { field = ini.GetBool(key, field); }
    void operator()(const QString &key, QString &field) const { field = ini.GetString(key, field); }
    void operator()(const QString &key, qint32 &field) const { field = ini.GetLong(key, field); }
};

struct KeyWriter
{
    Cls_Ini &ini;
    void operator()(const QString &key, qint16 field) const { ini.SetInt(key, field); }
    void operator()(const QString &key, bool field) const { ini.SetBool(key, field); }
    void operator()(const QString &key, const QString &field) const { ini.SetString(key, field); }
    void operator()(const QString &key, qint32 field) const { ini.SetLong(key, field); }
};

// A text is stored on one line in code page 932: a line break would split it, and a character the
// code page has no code for would come back as "?". A character the code page writes as another
// one (U+2212 as the full-width hyphen-minus, U+301C as the full-width tilde) is stored as
// Windows stores it.
struct Unstorable
{
    QString key;       // the settings-file key of the text
    QString character; // the character as the user can recognise it
};

std::optional<Unstorable> unstorableText(const DeviceSettings &settings)
{
    std::optional<Unstorable> found;
    visitKeys(settings, [&found](const QString &key, const auto &field) {
        if constexpr (std::is_same_v<std::decay_t<decltype(field)>, QString>) {
            for (qsizetype i = 0; i < field.size() && !found; ++i) {
                const QChar c = field[i];
                if (c == u'\r' || c == u'\n') {
                    found = Unstorable{key, QStringLiteral("改行")};
                } else if (c.isHighSurrogate() && i + 1 < field.size() && field[i + 1].isLowSurrogate()) {
                    found = Unstorable{key, QStringLiteral("「") + field.mid(i, 2) + QStringLiteral("」")};
                } else if (cp932::charCode(c) < 0) {
                    found = Unstorable{key, QStringLiteral("「") + c + QStringLiteral("」")};
                }
            }
        }
    });
    return found;
}

// Copies the file byte for byte; the destination is replaced only by a complete copy.
bool copyFile(const QString &from, const QString &to, FileError &error)
{
    const std::optional<QByteArray> bytes = textfile::readBytes(from, &error);
    return bytes && safefile::replace(to, *bytes, &error);
}

// A new store holding the record, on the file at path ("" for one kept in memory).
Cls_Ini storeOf(const DeviceSettings &settings, const QString &path)
{
    Cls_Ini ini;
    if (path.isEmpty())
        ini.Parse({});
    ini.SetPath(path);
    ini.SetSection(sectionName());
    visitKeys(settings, KeyWriter{ini});
    return ini;
}

QString reasonText(const FileError &error)
{
    return error.text.isEmpty() ? QStringLiteral("原因は不明です。") : error.text;
}

} // namespace

QString sectionName()
{
    return QStringLiteral("設定");
}

QString backupPath()
{
    return WritableFilePath(QStringLiteral("backup.ini"));
}

ParseResult parse(const QByteArray &bytes, qint16 currentModel, DeviceSettings &out, QString *badValue)
{
    DeviceSettings scratch;
    SetDefaultSettings(scratch, currentModel);
    Cls_Ini ini;
    // An empty file holds the defaults.
    ini.Parse(bytes);
    // A file with text in it but no section "設定" is no settings file (or is in a code the
    // program cannot read): loading it as the defaults would pass off an empty record as the
    // file's.
    if (!ini.HasSection(sectionName()) && ini.HasContent())
        return ParseResult::NotSettings;
    ini.SetSection(sectionName());
    const KeyReader reader{ini};
    QString key;
    try {
        visitKeys(scratch, [&reader, &key](const QString &name, auto &field) {
            key = name;
            reader(name, field);
        });
    } catch (const VbError &) {
        if (badValue)
            *badValue = QStringLiteral("「") + key + QStringLiteral("」の値「") + ini.GetString(key, QString()) +
                        QStringLiteral("」を読み取れません。");
        return ParseResult::BadValue;
    }
    if (!model::isKnown(scratch.intModelType))
        return ParseResult::OtherModel;
    out = scratch;
    return ParseResult::Read;
}

QByteArray format(const DeviceSettings &settings)
{
    return storeOf(settings, QString()).Format();
}

namespace {
QString g_lastReadProblem;
}

QString lastReadProblem()
{
    return g_lastReadProblem;
}

int read(const QString &path, qint16 currentModel, DeviceSettings &out)
{
    g_lastReadProblem.clear();
    // A file that is not there needs no reason beyond the caller's "could not be opened".
    if (!FileExists(path))
        return -1;
    // A file that cannot be read holds nothing we know.
    FileError error;
    const std::optional<QByteArray> bytes = textfile::readBytes(path, &error);
    if (!bytes) {
        g_lastReadProblem = reasonText(error);
        return -1;
    }
    switch (parse(*bytes, currentModel, out, &g_lastReadProblem)) {
    case ParseResult::Read:
        return 0;
    case ParseResult::NotSettings:
        MsgBox(QStringLiteral("指定されたファイルは、設定ファイルではありません。") + kCrLf + path + kCrLf +
                   QStringLiteral("（[") + sectionName() + QStringLiteral("] の項目がありません）"),
               QStringLiteral("設定ファイル読み込みエラー"), MsgButtons::Ok, MsgIcon::Information);
        return -1;
    case ParseResult::BadValue:
        return -1;
    case ParseResult::OtherModel:
        MsgBox(QStringLiteral("指定されたファイルは、") + QStringLiteral("Corvane 7F") +
                   QStringLiteral(" の設定ファイルではありません。"),
               QStringLiteral("設定ファイル読み込みエラー"), MsgButtons::Ok, MsgIcon::Information);
        return -1;
    }
    return -1;
}

int write(QString &path, bool overwrite, const DeviceSettings &settings)
{
    if (const std::optional<Unstorable> bad = unstorableText(settings)) {
        MsgBox(QStringLiteral("設定ファイルを保存できませんでした。") + kCrLf + path + kCrLf +
                   QStringLiteral("「") + bad->key + QStringLiteral("」に、ファイルに保存できない文字") +
                   bad->character + QStringLiteral("があります。") + kCrLf +
                   QStringLiteral("その文字を直してから、もう一度保存して下さい。"),
               kSaveTitle, MsgButtons::Ok, MsgIcon::Exclamation);
        return -1;
    }

    const bool exists = FileExists(path);
    if (exists && !overwrite) {
        const MsgResult answer = MsgBox(QStringLiteral("既に ") + path + QStringLiteral(" は存在します。") +
                                            kCrLf + QStringLiteral("上書きしますか？"),
                                        kSaveTitle, MsgButtons::YesNo, MsgIcon::Question);
        if (answer != MsgResult::Yes) {
            path.clear();
            return -1;
        }
    }

    // The backup must hold the previous contents before they are replaced; without it the
    // overwrite does not happen. Saving onto the backup itself needs no copy.
    const QString backup = backupPath();
    if (exists && !safefile::sameFile(path, backup)) {
        FileError error;
        if (!copyFile(path, backup, error)) {
            MsgBox(
                QStringLiteral("バックアップファイルを作成できないため、設定ファイルを保存しませんでした。") +
                    kCrLf + backup + kCrLf + reasonText(error) + kCrLf + path +
                    QStringLiteral(" は変更されていません。別の名前で保存して下さい。"),
                kSaveTitle, MsgButtons::Ok, MsgIcon::Exclamation);
            return -1;
        }
    }

    Cls_Ini ini = storeOf(settings, path);
    if (!ini.SaveAtomic()) {
        QString text = QStringLiteral("設定ファイルを保存できませんでした。") + kCrLf + path + kCrLf +
                       reasonText(ini.LastSaveError()) + kCrLf;
        if (exists)
            text += QStringLiteral("元のファイルは変更されていません。") + kCrLf;
        text += QStringLiteral("保存先を確かめて、もう一度保存して下さい。");
        MsgBox(text, kSaveTitle, MsgButtons::Ok, MsgIcon::Exclamation);
        return -1;
    }
    return 0;
}

QList<std::pair<QString, QString>> keyValues(const DeviceSettings &settings)
{
    QList<std::pair<QString, QString>> values;
    visitKeys(settings, [&values](const QString &key, const auto &field) {
        using Field = std::decay_t<decltype(field)>;
        if constexpr (std::is_same_v<Field, bool>)
            values.append({key, field ? QStringLiteral("True") : QStringLiteral("False")});
        else if constexpr (std::is_same_v<Field, QString>)
            values.append({key, field});
        else
            values.append({key, QString::number(field)});
    });
    return values;
}

bool writeCopy(const QString &path, const DeviceSettings &settings, QString *reason)
{
    if (const std::optional<Unstorable> bad = unstorableText(settings)) {
        if (reason)
            *reason = QStringLiteral("「") + bad->key + QStringLiteral("」に、ファイルに保存できない文字") +
                      bad->character + QStringLiteral("があります。");
        return false;
    }
    FileError error;
    if (!safefile::createNew(path, format(settings), &error)) {
        if (reason)
            *reason = reasonText(error);
        return false;
    }
    return true;
}

bool isChanged(const DeviceSettings &a, const DeviceSettings &b, qint16 modelType)
{
    if (!model::isKnown(modelType))
        return false;
    // Texts compare code unit by code unit; the fields left out are derived from the character
    // kind or not edited by the user.
    return a.blnAllOffCall != b.blnAllOffCall || a.blnEachOffCall != b.blnEachOffCall ||
           a.blnBlackOut != b.blnBlackOut || a.blnRegularMail != b.blnRegularMail ||
           a.intCircuit != b.intCircuit || a.intInputType != b.intInputType ||
           a.blnMustCall != b.blnMustCall || a.strTelNum != b.strTelNum || a.strRecNumber != b.strRecNumber ||
           a.intTelType != b.intTelType || a.blnExtFreeMessage != b.blnExtFreeMessage ||
           a.blnWakeUpTime != b.blnWakeUpTime || a.blnReceive != b.blnReceive ||
           a.blnReceiveOneMinute != b.blnReceiveOneMinute || a.blnNumberAuth != b.blnNumberAuth ||
           a.lngCT != b.lngCT || a.lngBlackOutTime != b.lngBlackOutTime ||
           a.intRegularTime != b.intRegularTime || a.intCharWait != b.intCharWait ||
           a.intAbortTimer != b.intAbortTimer || a.intCallTimer != b.intCallTimer ||
           a.strMessage != b.strMessage || a.strCenter != b.strCenter;
}

} // namespace settingsfile

int ReadSettingsFile(const QString &path)
{
    return settingsfile::read(path, G_ModelType, G_Settings);
}

int WriteSettingsFile(QString &path, bool overwrite)
{
    return settingsfile::write(path, overwrite, G_Settings);
}

bool IsSettingsChanged()
{
    return settingsfile::isChanged(G_Settings, G_SavedSettings, G_ModelType);
}
