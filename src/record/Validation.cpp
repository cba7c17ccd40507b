/*
 * Checks a record against what the device can dial, store and write, and words the findings.
 * ValidateBeforeTransfer supplies the barred numbers to ValidateSettings, which goes through
 * destinations, texts, judge times, the report interval and finally a trial image, gathering one
 * line per problem. Whether a ToneModem destination exists decides if unwritable characters and
 * overlong messages are problems or mere notes. Both paths share OverLongMessages and
 * CanEncodeMessage, so they judge the texts alike.
 */
#include "Validation.h"

#include "DeviceSettings.h"
#include "DialString.h"
#include "EepromImage.h"
#include "MessageCode.h"
#include "OptionsRules.h"
#include "ProgramFolder.h"
#include "ReferenceLists.h"

#include <array>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

QString destination(int i)
{
    return QStringLiteral("通報先") + QString::number(i);
}

bool isNgNumber(const QString &number, const QStringList &ngNumbers)
{
    // Compares the end of the number only: "0012345678" is looked up as "12345678", whatever
    // prefix was dialled. A number shorter than eight characters is looked up whole.
    return ngNumbers.contains(number.right(8));
}

// Passes FocusTarget::None with each line, as no control belongs to these problems. The caller's
// add then leaves the focus unset if one of them comes first.
template <typename Add> void checkTexts(const DeviceSettings &s, const CodeTables &tables, const Add &add)
{
    const auto encodable = [&s, &tables](const QString &text) {
        return CanEncodeMessage(text, s.blnFreeMessage, s.blnExtFreeMessage, s.blnKutenCode, tables);
    };
    if (!encodable(s.strSikibetu))
        add(QStringLiteral("識別コード：使用できない文字があります。"), FocusTarget::None, 0);
    for (int m = 1; m <= 12; ++m) {
        if (!encodable(s.strMessage(m)))
            add(MessageSlotName(m) + QStringLiteral("：使用できない文字があります。"), FocusTarget::None, 0);
    }
    for (const int m : OverLongMessages(s))
        add(MessageSlotName(m) + QStringLiteral("：文字数が設定数を超えています。"), FocusTarget::None, 0);
}

// Each character of the text, in order, with whether the record's character kind can write it.
template <typename Take> void forEachCharacter(const DeviceSettings &s, const QString &text, const CodeTables &tables, const Take &take)
{
    // Split by code point, so that a character stored as a surrogate pair is tested and passed on
    // as one, not as two unusable halves.
    const QList<uint> points = text.toUcs4();
    for (const uint point : points) {
        const char32_t c = point;
        const QString one = QString::fromUcs4(&c, 1);
        take(one, CanEncodeMessage(one, s.blnFreeMessage, s.blnExtFreeMessage, s.blnKutenCode, tables));
    }
}

} // namespace

ValidationResult ValidateBeforeTransfer(const DeviceSettings &record)
{
    // The barred numbers are read from the file on each call, while the code tables default to
    // G_CodeTables, which must be filled beforehand.
    return ValidateSettings(record, ReadNgNumbers(GetDefaultCfgPath()).texts());
}

QStringList DeviceTextNotes(const DeviceSettings &s, const CodeTables &tables)
{
    QStringList notes;
    for (int slot = 0; slot <= 12; ++slot) {
        const QString &text = slot == 0 ? s.strSikibetu : s.strMessage(slot);
        const QString dropped = CharactersNotWritten(s, text, tables);
        if (!dropped.isEmpty())
            notes << QStringLiteral("注意：%1 の「%2」は本体に書き込まれません。").arg(MessageSlotName(slot), dropped);
    }
    for (const int m : OverLongMessages(s))
        notes << QStringLiteral("注意：%1 は文字数が設定数（%2）を超えています。").arg(MessageSlotName(m)).arg(s.intMaxNarrowChars);
    return notes;
}

QList<int> OverLongMessages(const DeviceSettings &s)
{
    // Every message goes out as "identification code)message".
    int prefix = CountChars(s.strSikibetu, s.intMaxWideChars, s.intMaxNarrowChars);
    // The closing parenthesis takes one place, but only when there is an identification code to
    // close.
    if (!s.strSikibetu.isEmpty())
        ++prefix;
    QList<int> overLong;
    for (int m = 1; m <= 12; ++m) {
        // With a half-width code of 5 characters the prefix is 6, so under a maximum of 40 a
        // message counting 34 fits and one counting 35 is listed. A prefix that is too long by
        // itself lists all twelve messages, empty ones included.
        if (prefix + CountChars(s.strMessage(m), s.intMaxWideChars, s.intMaxNarrowChars) > s.intMaxNarrowChars)
            overLong << m;
    }
    return overLong;
}

QString CharactersNotWritten(const DeviceSettings &s, const QString &text, const CodeTables &tables)
{
    QString dropped;
    forEachCharacter(s, text, tables, [&dropped](const QString &one, bool written) {
        // A character that occurs several times is named once, at its first place, to keep the
        // note short.
        if (!written && !dropped.contains(one))
            dropped += one;
    });
    return dropped;
}

QString TextAsWritten(const DeviceSettings &s, const QString &text, const CodeTables &tables)
{
    QString held;
    forEachCharacter(s, text, tables, [&held](const QString &one, bool written) {
        if (written)
            held += one;
    });
    return held;
}

QString MessageSlotName(int slot)
{
    // The position in the table is the slot number, so the order must stay in step with
    // strMessage(1) to strMessage(12).
    static const char16_t *const names[13] = {
        u"識別ｺｰﾄﾞ",  u"入力１ ON",  u"入力１ OFF", u"入力２ ON", u"入力２ OFF",
        u"入力３ ON", u"入力３ OFF", u"入力４ ON",  u"入力４ OFF", u"全解除",
        u"停電",      u"復電",       u"定期通報",
    };
    // Checked in debug builds only; callers must keep the slot within 0 to 12, or the lookup reads
    // past the table.
    Q_ASSERT(slot >= 0 && slot <= 12);
    return QString::fromUtf16(names[slot]);
}

int CountChars(const QString &text, qint16 maxWideChars, qint16 maxNarrowChars)
{
    const int length = static_cast<int>(text.size());
    if (maxWideChars == maxNarrowChars)
        return length;
    // Starts from one per character and adds one more for each wide one: "ＡＢ12" gives 4 + 2 = 6.
    int count = length;
    for (QChar c : text) {
        if (IsWideChar(c))
            ++count;
    }
    return count;
}

int CountChars(const QString &text)
{
    // Measures against the maxima of the global record; for another record, pass its own maxima to
    // the overload above.
    return CountChars(text, G_Settings.intMaxWideChars, G_Settings.intMaxNarrowChars);
}

ValidationResult ValidateSettings(const DeviceSettings &s, const QStringList &ngNumbers,
                                  const CodeTables &tables)
{
    ValidationResult result;
    const auto add = [&result](const QString &line, FocusTarget target, int i) {
        // Only the very first line can set the focus. If that line has no control, later lines
        // leave the focus at None, because the list is no longer empty.
        if (result.lines.isEmpty() && target != FocusTarget::None) {
            result.focus = target;
            result.focusDestination = i;
        }
        result.lines.append(line);
    };

    bool textDestination = false;
    for (int i = 1; i <= 6; ++i) {
        // The else-if chain gives at most one line per number, and an unused destination may keep
        // any number without a complaint.
        if (s.intTelType(i) != teltype::Unused) {
            const QString &number = s.strTelNum(i);
            if (number.isEmpty()) {
                add(destination(i) + QStringLiteral("：電話番号を入力してください。"),
                    FocusTarget::TelNumber, i);
            } else if (number.size() > kMaxTelNumberLength) {
                add(destination(i) + QStringLiteral("：電話番号は") + QString::number(kMaxTelNumberLength)
                        + QStringLiteral("桁まで設定できます。"),
                    FocusTarget::TelNumber, i);
            } else if (!IsDialString(number)) {
                add(destination(i) + QStringLiteral("：電話番号に使用できない文字があります。"),
                    FocusTarget::TelNumber, i);
            } else if (isNgNumber(number, ngNumbers)) {
                add(destination(i) + QStringLiteral("：この電話番号は登録できません。"),
                    FocusTarget::TelNumber, i);
            }
        }
        // Separate from the number check, so one destination can yield two lines; the focus then
        // goes to the number, which is added first.
        if (s.intTelType(i) == teltype::ToneModem) {
            textDestination = true;
            if (s.strCenter(i).isEmpty()) {
                add(destination(i) + QStringLiteral("：携帯メールセンターを設定してください。"),
                    FocusTarget::TelType, i);
            }
        }
    }
    // The same text findings either block the transfer or are only mentioned. With a text
    // destination the notes stay empty, since the findings are already among the lines.
    if (textDestination)
        checkTexts(s, tables, add);
    else
        result.notes = DeviceTextNotes(s, tables);

    // Typed numbers the spinners would never have given.
    for (int i = 1; i <= 4; ++i) {
        if (s.lngCT(i) < kJudgeTimeMin || s.lngCT(i) > kJudgeTimeMax) {
            // Adding the input number to the full-width zero gives the matching full-width digit:
            // input 3 appears as "３". The same number goes into focusDestination.
            add(QStringLiteral("入力%1の判定時間：%2～%3ﾐﾘ秒の範囲で入力してください。")
                    .arg(QChar(u'０' + i))
                    .arg(kJudgeTimeMin)
                    .arg(kJudgeTimeMax),
                FocusTarget::JudgeTime, i);
        }
    }
    // The interval matters only while the periodic report is on; a stored value out of range is
    // passed over when it is off.
    if (s.blnRegularMail && (s.intRegularTime < kRegularTimeMin || s.intRegularTime > kRegularTimeMax)) {
        add(QStringLiteral("定期通報の時間：%1～%2時間の範囲で入力してください。").arg(kRegularTimeMin).arg(kRegularTimeMax),
            FocusTarget::RegularTime, 0);
    }
    // Without a text destination the texts are not checked, yet they still go into the device:
    // a record too large for its memory is a problem before any port is opened, not a failure
    // once the device has been switched on.
    std::array<quint8, eeprom::kBufferSize> image{};
    // The image is built only to learn whether the record fits, and is then discarded. A line is
    // added only for a failure that gives a needed length, the kind that shorter texts can cure.
    ImageError error;
    if (BuildEepromImage(s, image, &error) == eeprom::kBuildFailed && error.neededLength > 0)
        add(error.summary + QStringLiteral("メッセージか識別コードを短くしてください。"), FocusTarget::None, 0);
    return result;
}



QString ValidationReportText(const QStringList &lines, const QStringList &notes)
{
    QString text = QStringLiteral("以下の内容に誤りがあります") + kCrLf + kCrLf;
    for (const QString &line : lines)
        text += line + kCrLf;
    // The blank line before the notes is added only when there are some, so a report without notes
    // has no double gap before the closing instruction.
    if (!notes.isEmpty()) {
        text += kCrLf;
        for (const QString &note : notes)
            text += note + kCrLf;
    }
    text += kCrLf + QStringLiteral("[OK]ボタンを選択して、設定内容を修正して下さい。");
    return text;
}
