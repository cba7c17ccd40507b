/*
 * Runs poppler's command-line tools as child processes and turns what they print into text, a page
 * count or font lines. The three readers go through run, which gives an empty string when a tool
 * does not finish, so that failure reaches a test as empty text, -1 or no font lines.
 */
#include "PdfTools.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

QString run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // False for a tool that could not start as well as for one still running after 60 seconds,
    // which the QProcess destructor then kills.
    if (!process.waitForFinished(60000))
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

QString PopplerMissing()
{
    for (const char *tool : {"pdftotext", "pdfinfo", "pdffonts"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            return QStringLiteral(
                       "%1 is not installed (Debian package poppler-utils; scripts/install-deps.sh "
                       "installs it)")
                .arg(QString::fromLatin1(tool));
    }
    return QString();
}

QString PdfText(const QString &pdfPath, const QStringList &options)
{
    // In the order the text was drawn: a box's lines stay together, whatever stands beside it.
    return run(QStringLiteral("pdftotext"), QStringList(options)
                                                << QStringLiteral("-raw") << QStringLiteral("-enc")
                                                << QStringLiteral("UTF-8") << pdfPath << QStringLiteral("-"));
}

int PdfPageCount(const QString &pdfPath)
{
    // MultilineOption lets ^ match at the start of a line further down: "Pages:   3" captures 3.
    static const QRegularExpression pages(QStringLiteral("^Pages:\\s+(\\d+)"),
                                          QRegularExpression::MultilineOption);
    const QRegularExpressionMatch m = pages.match(run(QStringLiteral("pdfinfo"), {pdfPath}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QStringList PdfFontLines(const QString &pdfPath)
{
    QStringList lines =
        run(QStringLiteral("pdffonts"), {pdfPath}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // On fewer than two lines mid(2) gives an empty list, so a tool without output needs no check.
    return lines.mid(2);
}

QString WithoutBlanks(const QString &text)
{
    QString result;
    for (const QChar c : text) {
        if (!c.isSpace())
            result += c;
    }
    return result;
}
