#include "TextFile.h"

#include "Cp932.h"
#include "SafeFile.h"

#include <QUtf8StringView>

namespace textfile {

std::optional<QByteArray> readBytes(const QString &path, FileError *error)
{
    return safefile::read(path, safefile::kTextFileLimit, error);
}

QStringList decodeLines(const QByteArray &bytes)
{
    // Text of nothing but ASCII decodes alike in both codes, so validity alone decides here.
    const bool bom = bytes.startsWith("\xEF\xBB\xBF");
    const bool utf8 = bom || QUtf8StringView(bytes).isValidUtf8();
    const QByteArrayView data = bom ? QByteArrayView(bytes).sliced(3) : QByteArrayView(bytes);
    // The text is decoded whole and then split: CR and LF are never part of a longer character in
    // either code (a code page 932 lead byte before a line end decodes as the default character,
    // as it does at the end of a line of its own).
    const QString text = utf8 ? QString::fromUtf8(data) : cp932::decode(data);
    const QStringView view(text);
    QStringList lines;
    lines.reserve(data.count('\n') + data.count('\r') + 1);
    qsizetype start = 0;
    qsizetype cr = view.indexOf(u'\r');
    qsizetype lf = view.indexOf(u'\n');
    while (cr >= 0 || lf >= 0) {
        const qsizetype end = cr < 0 ? lf : (lf < 0 ? cr : qMin(cr, lf));
        lines.append(text.sliced(start, end - start));
        start = end + 1;
        // CR LF is one line end.
        if (end == cr && start == lf)
            ++start;
        if (cr >= 0 && cr < start)
            cr = view.indexOf(u'\r', start);
        if (lf >= 0 && lf < start)
            lf = view.indexOf(u'\n', start);
    }
    if (start < text.size())
        lines.append(text.sliced(start));
    return lines;
}

std::optional<QStringList> readLines(const QString &path, FileError *error)
{
    const std::optional<QByteArray> bytes = readBytes(path, error);
    if (!bytes)
        return std::nullopt;
    return decodeLines(*bytes);
}

QByteArray encodeLines(const QStringList &lines)
{
    qsizetype size = 0;
    for (const QString &line : lines)
        size += line.size() * 2 + 2;
    QByteArray out;
    out.reserve(size);
    for (const QString &line : lines) {
        cp932::appendEncoded(line, out);
        out += "\r\n";
    }
    return out;
}

bool writeLines(const QString &path, const QStringList &lines, FileError *error)
{
    return safefile::replace(path, encodeLines(lines), error);
}

bool writeLinesAtomic(const QString &path, const QStringList &lines, FileError *error)
{
    return safefile::replace(path, encodeLines(lines), error);
}

bool appendLine(const QString &path, const QString &line, FileError *error)
{
    return safefile::append(path, cp932::encode(line) + "\r\n", error, safefile::kLogLimit);
}

} // namespace textfile
