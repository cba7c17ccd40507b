#include "ProcedureText.h"

#include "CStringList.h"
#include "DialString.h"

#include <algorithm>

bool IsAcceptableProcedure(const QString &text)
{
    if (text.size() > kMaxProcedureLength)
        return false;
    return std::all_of(text.begin(), text.end(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || c == u'#' || c == u'*' || c == u',' || c == u'E' || c == u'D';
    });
}

QString ProcedureStepText(const QString &step)
{
    if (step.isEmpty())
        return QString();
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
