/*
 * Reads manual page source by matching lines and patterns, without running a formatter. A page is
 * cut down to one section's raw lines, the line after each .TP is rendered into a tag, and option
 * names are picked from the resulting text. Rendering has to come before the search for options: a
 * raw \-\-help would be found as -help, since the backslash splits the two hyphens. Nothing is
 * kept between calls except the compiled patterns.
 */
#include "ManualPage.h"

#include <QRegularExpression>

namespace manpage {

namespace {

QString unescaped(QString text)
{
    // Matches the three ways to name a font: one letter as in \fB, two characters as in \f(CW, and
    // a bracketed name as in \f[CW].
    static const QRegularExpression font(QStringLiteral(R"(\\f(?:[BIRP]|\(..|\[[^\]]*\]))"));
    text.remove(font);
    text.replace(QStringLiteral("\\-"), QStringLiteral("-"));
    text.replace(QStringLiteral("\\ "), QStringLiteral(" "));
    text.remove(QStringLiteral("\\&"));
    return text;
}

// A macro's arguments: separated by blanks, a double-quoted one may hold blanks ("" inside is a quote).
QStringList arguments(const QString &rest)
{
    QStringList list;
    qsizetype i = 0;
    while (i < rest.size()) {
        while (i < rest.size() && rest.at(i) == QLatin1Char(' '))
            ++i;
        if (i >= rest.size())
            break;
        QString argument;
        if (rest.at(i) == QLatin1Char('"')) {
            // A quote that is never closed takes the rest of the line.
            for (++i; i < rest.size(); ++i) {
                if (rest.at(i) == QLatin1Char('"')) {
                    // Skips the second quote of the pair, so "a""b" yields a"b.
                    if (i + 1 < rest.size() && rest.at(i + 1) == QLatin1Char('"')) {
                        argument += QLatin1Char('"');
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                argument += rest.at(i);
            }
        } else {
            while (i < rest.size() && rest.at(i) != QLatin1Char(' '))
                argument += rest.at(i++);
        }
        list << argument;
    }
    return list;
}

QString sectionName(const QString &line)
{
    QString name = line.mid(4).trimmed();
    // The length check keeps a lone quote from counting as both the opening and the closing one.
    if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
        name = name.mid(1, name.size() - 2);
    return name;
}

} // namespace

QStringList section(const QString &page, const QString &name)
{
    QStringList lines;
    bool inside = false;
    for (const QString &line : page.split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String(".SH "))) {
            if (inside)
                break;
            // The first section of that name is the one returned, as the next heading ends the
            // loop.
            inside = sectionName(line) == name;
            continue;
        }
        if (inside)
            lines << line;
    }
    return lines;
}

QString rendered(const QString &line)
{
    static const QRegularExpression fontMacro(QStringLiteral(R"(^\.(B|I|BR|RB|BI|IB|IR|RI)(?: (.*))?$)"));
    const QRegularExpressionMatch m = fontMacro.match(line);
    if (!m.hasMatch())
        return unescaped(line);
    // A macro without arguments captures nothing and so renders as an empty string.
    const QStringList parts = arguments(m.captured(2));
    // One font for all arguments keeps the blanks between them; alternating fonts join them.
    const bool alternating = m.captured(1).size() == 2;
    return unescaped(parts.join(alternating ? QString() : QStringLiteral(" ")));
}

QStringList tags(const QStringList &lines)
{
    QStringList found;
    // A .TP on the last line has no tag after it and is passed over.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        if (lines.at(i).trimmed() == QLatin1String(".TP"))
            found << rendered(lines.at(i + 1));
    }
    return found;
}

QStringList optionsNamed(const QString &text)
{
    // The lookbehind rejects a hyphen after a letter, digit, underscore or hyphen, so by-id gives
    // nothing and --port is not found again as -port.
    static const QRegularExpression option(QStringLiteral(R"((?<![\w-])(--?[A-Za-z][A-Za-z0-9-]*))"));
    QStringList found;
    for (QRegularExpressionMatchIterator it = option.globalMatch(text); it.hasNext();) {
        const QString name = it.next().captured(1);
        if (!found.contains(name))
            found << name;
    }
    return found;
}

} // namespace manpage
