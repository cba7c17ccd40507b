/*
 * Checks a procedure string and turns it into Japanese text for the user. Acceptance and the
 * refusal message share one symbol test and one length limit, so a string is refused exactly when
 * there is a message for it. The step list goes another way: ParseProcedure splits the string into
 * coded steps, and the first letter of a step picks its wording.
 */
#include "ProcedureText.h"

#include "CStringList.h"
#include "DialString.h"

#include <algorithm>

namespace {

bool isProcedureSymbol(QChar c)
{
    return (c >= u'0' && c <= u'9') || c == u'#' || c == u'*' || c == u',' || c == u'E' || c == u'D';
}

// A character as the user can tell it apart in a message.
QString shownCharacter(QChar c)
{
    if (c == u'\n' || c == u'\r')
        return QStringLiteral("改行");
    if (c == u' ')
        return QStringLiteral("半角の空白");
    if (c == u'\u3000')
        return QStringLiteral("全角の空白");
    if (c == u'\t' || c.category() == QChar::Other_Control)
        return QStringLiteral("制御文字");
    return QStringLiteral("「") + c + QStringLiteral("」");
}

} // namespace

bool IsAcceptableProcedure(const QString &text)
{
    return text.size() <= kMaxProcedureLength && std::all_of(text.begin(), text.end(), isProcedureSymbol);
}

QString ProcedureProblem(const QString &text)
{
    // The character test comes before the length test, so a string of 60 characters with a space
    // in it is reported for the space alone.
    const auto refused = std::find_if_not(text.begin(), text.end(), isProcedureSymbol);
    if (refused != text.end())
        return shownCharacter(*refused) +
               QStringLiteral("は使用できません。使用できるのは半角の 0～9 * # , D E です。");
    if (text.size() > kMaxProcedureLength)
        return QStringLiteral("%1文字あります。%2文字まで入力できます。")
            .arg(text.size())
            .arg(kMaxProcedureLength);
    return QString();
}

QString ProcedureStepText(const QString &step)
{
    // at(0) below needs at least one character.
    if (step.isEmpty())
        return QString();
    // Only A and T use what follows the letter: "A117" gives "117をダイヤル" and "T5" gives "5秒待つ".
    const QString rest = step.mid(1);
    switch (step.at(0).unicode()) {
    case u'A':
        return rest + QStringLiteral("をダイヤル");
    case u'T':
        return rest + QStringLiteral("秒待つ");
    case u'N':
        return QStringLiteral("ONLINEにする");
    case u'O':
        return QStringLiteral("ONLINEを待つ");
    case u'R':
        return QStringLiteral("RINGを待つ");
    case u'F':
        return QStringLiteral("強制切断");
    case u'M':
        return QStringLiteral("メッセージ送信");
    case u'S':
        return QStringLiteral("通報先電話番号送信");
    default:
        return QString();
    }
}

QStringList ProcedureStepTexts(const QString &procedure)
{
    CStringList steps;
    ParseProcedure(steps, procedure);
    QStringList out;
    // A step without wording still adds an empty line, so line i of the result belongs to step i.
    for (qint32 i = 0; i < steps.Count(); ++i)
        out.append(ProcedureStepText(steps.Strings(i)));
    return out;
}

QString ProcedureHelpText()
{
    static const char16_t *const lines[] = {
        u"0～9*#…文字そのものをダイヤルします.",
        u",…0.5秒待ちます.",
        u"D0…1秒待ちます.",
        u"D1…5秒待ちます.",
        u"D2…10秒待ちます.",
        u"D4…ONLINEにする.",
        u"D5…ONLINEを待つ.",
        u"D6…RINGを待つ.",
        u"D7…強制切断.",
        u"D8…メッセージを送信します.",
        u"D9…通報先電話番号を送信します.",
    };
    QString text;
    for (const char16_t *line : lines)
        text += QString::fromUtf16(line) + QStringLiteral("\r\n");
    return text;
}
