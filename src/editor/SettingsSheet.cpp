#include "SettingsSheet.h"

#include "ProgramFolder.h"

#include <QBuffer>
#include <QDir>
#include <QFontDatabase>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QRawFont>
#include <QSet>
#include <QTextLayout>

#include <algorithm>
#include <memory>

namespace {

constexpr qreal kMarginMm = 12.0;
constexpr qreal kPaddingMm = 1.2;
constexpr qreal kTitlePt = 15.0;
constexpr qreal kHeadingPt = 10.5;
constexpr qreal kBodyPt = 8.5;
constexpr qreal kSmallPt = 7.5;
constexpr qreal kFooterMm = 6.0;
constexpr qreal kSignatureSpaceMm = 16.0;
const QColor kShade(0xE6, 0xE6, 0xE6);
const QColor kHeadingShade(0xC8, 0xD2, 0xE6);

// One cell of a table row: its text, its width in millimetres and how it is set.
struct Cell
{
    QString text;
    qreal widthMm = 0;
    bool shaded = false;
    bool small = false;
    qreal minHeightMm = 0;
};

// Lays the sheet out from top to bottom, a row at a time, starting a new page before a row that
// does not fit. It runs twice: once to count the pages, then to draw them with "n / total".
class SheetWriter
{
public:
    SheetWriter(QPagedPaintDevice &device, QPainter *painter, int totalPages)
        : m_device(device), m_painter(painter), m_totalPages(totalPages)
    {
        m_dpi = device.logicalDpiY();
        m_width = device.width();
        m_bottom = device.height() - mm(kFooterMm);
        const QString family = SheetFontFamily();
        m_body = font(family, kBodyPt);
        m_small = font(family, kSmallPt);
        m_heading = font(family, kHeadingPt);
        m_title = font(family, kTitlePt);
    }

    int pages() const { return m_page; }

    void write(const SettingsSheetContent &sheet)
    {
        startPage();
        title(sheet.title);
        headerTable(sheet.header);
        destinations(sheet);
        heading(sheet.optionsTitle, groupFirstRowHeight(sheet.optionGroups.value(0)));
        for (const SheetGroup &group : sheet.optionGroups)
            pairs(group, 100.0);
        heading(sheet.messages.title, rowHeight(pairCells(sheet.messages.rows.value(0), 30.0)));
        pairs(sheet.messages, 30.0, false);
        confirmation(sheet.confirmation);
        footer();
    }

private:
    qreal mm(qreal value) const { return value * m_dpi / 25.4; }
    qreal widthOf(qreal widthMm) const { return std::min(mm(widthMm), m_width); }

    static QFont font(const QString &family, qreal points)
    {
        QFont f = family.isEmpty() ? QFont() : QFont(family);
        f.setPointSizeF(points);
        return f;
    }

    std::unique_ptr<QTextLayout> layout(const QString &text, const QFont &f, qreal width) const
    {
        auto l = std::make_unique<QTextLayout>(text, f, &m_device);
        QTextOption option;
        // Procedure strings and telephone numbers have no blanks: they break anywhere.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        l->setTextOption(option);
        l->setCacheEnabled(true);
        l->beginLayout();
        qreal y = 0;
        for (QTextLine line = l->createLine(); line.isValid(); line = l->createLine()) {
            line.setLineWidth(width);
            line.setPosition(QPointF(0, y));
            y += line.height();
        }
        l->endLayout();
        return l;
    }

    static qreal heightOf(const QTextLayout &l)
    {
        return l.lineCount() == 0 ? 0.0 : l.lineAt(l.lineCount() - 1).rect().bottom();
    }

    qreal textHeight(const QString &text, const QFont &f, qreal width) const
    {
        return heightOf(*layout(text.isEmpty() ? QStringLiteral(" ") : text, f, width));
    }

    // Moves to a new page when the height does not fit below the current position.
    void need(qreal height)
    {
        if (m_y + height <= m_bottom || m_y <= m_top)
            return;
        footer();
        if (m_painter)
            m_device.newPage();
        startPage();
    }

    void startPage()
    {
        ++m_page;
        m_y = 0;
        m_top = 0;
    }

    void footer()
    {
        if (!m_painter)
            return;
        m_painter->setFont(m_small);
        m_painter->setPen(Qt::black);
        const QRectF area(0, m_bottom + mm(2.0), m_width, mm(kFooterMm - 2.0));
        m_painter->drawText(area, Qt::AlignRight | Qt::AlignVCenter,
                            QStringLiteral("%1 / %2").arg(m_page).arg(std::max(m_totalPages, m_page)));
    }

    void drawLayout(const QTextLayout &l, QPointF at)
    {
        m_painter->setPen(Qt::black);
        l.draw(m_painter, at);
    }

    void title(const QString &text)
    {
        const auto l = layout(text, m_title, m_width);
        if (m_painter)
            drawLayout(*l, QPointF(0, m_y));
        m_y += heightOf(*l) + mm(3.0);
    }

    void heading(const QString &text, qreal keepWith)
    {
        const auto l = layout(text, m_heading, m_width - 2 * mm(kPaddingMm));
        const qreal height = heightOf(*l) + 2 * mm(kPaddingMm);
        m_y += mm(3.0);
        need(height + keepWith);
        if (m_painter) {
            m_painter->fillRect(QRectF(0, m_y, m_width, height), kHeadingShade);
            drawLayout(*l, QPointF(mm(kPaddingMm), m_y + mm(kPaddingMm)));
        }
        m_y += height;
    }

    qreal rowHeight(const QList<Cell> &cells) const
    {
        qreal height = 0;
        for (const Cell &c : cells) {
            const qreal inner = widthOf(c.widthMm) - 2 * mm(kPaddingMm);
            height =
                std::max({height, textHeight(c.text, c.small ? m_small : m_body, inner), mm(c.minHeightMm)});
        }
        return height + 2 * mm(kPaddingMm);
    }

    // A text longer than a whole page can hold is cut to what fits, and says so and where the
    // rest is: a row never runs off the page's foot without a word.
    QList<Cell> fittedToPage(QList<Cell> cells) const
    {
        static const QString cut = QStringLiteral("…（続きは設定ファイルにあります）");
        const qreal room = m_bottom - 2 * mm(kPaddingMm) - mm(1.0);
        for (Cell &c : cells) {
            const QFont &f = c.small ? m_small : m_body;
            const qreal inner = widthOf(c.widthMm) - 2 * mm(kPaddingMm);
            if (textHeight(c.text, f, inner) <= room)
                continue;
            qsizetype fits = 0;
            qsizetype tooLong = c.text.size();
            while (tooLong - fits > 1) {
                const qsizetype middle = (fits + tooLong) / 2;
                (textHeight(c.text.left(middle) + cut, f, inner) <= room ? fits : tooLong) = middle;
            }
            c.text = c.text.left(fits) + cut;
        }
        return cells;
    }

    // A row of boxes side by side, each as tall as the tallest text among them.
    void row(const QList<Cell> &given)
    {
        const QList<Cell> cells = fittedToPage(given);
        const qreal height = rowHeight(cells);
        need(height);
        if (m_painter) {
            qreal x = 0;
            QPen pen(Qt::black);
            pen.setWidthF(mm(0.2));
            for (const Cell &c : cells) {
                const qreal width = widthOf(c.widthMm);
                const QRectF box(x, m_y, width, height);
                if (c.shaded)
                    m_painter->fillRect(box, kShade);
                m_painter->setPen(pen);
                m_painter->setBrush(Qt::NoBrush);
                m_painter->drawRect(box);
                const auto l = layout(c.text, c.small ? m_small : m_body, width - 2 * mm(kPaddingMm));
                drawLayout(*l, QPointF(x + mm(kPaddingMm), m_y + mm(kPaddingMm)));
                x += width;
            }
        }
        m_y += height;
    }

    qreal contentWidthMm() const { return m_width * 25.4 / m_dpi; }

    QList<Cell> pairCells(const SheetRow &r, qreal labelMm) const
    {
        return {Cell{r.label, labelMm, true}, Cell{r.value, contentWidthMm() - labelMm}};
    }

    qreal groupFirstRowHeight(const SheetGroup &group) const
    {
        if (group.rows.isEmpty())
            return 0;
        return rowHeight({Cell{group.title, contentWidthMm()}}) +
               rowHeight(pairCells(group.rows.first(), 100.0));
    }

    void headerTable(const QList<SheetRow> &rows)
    {
        // Two label and value pairs a line.
        const qreal half = contentWidthMm() / 2;
        for (qsizetype i = 0; i < rows.size(); i += 2) {
            QList<Cell> cells{Cell{rows[i].label, 24.0, true}, Cell{rows[i].value, half - 24.0}};
            if (i + 1 < rows.size())
                cells << Cell{rows[i + 1].label, 24.0, true} << Cell{rows[i + 1].value, half - 24.0};
            row(cells);
        }
    }

    void destinations(const SettingsSheetContent &sheet)
    {
        const qreal total = contentWidthMm();
        const qreal widths[5] = {17.0, 44.0, 33.0, total - 17.0 - 44.0 - 33.0 - 24.0, 24.0};
        QList<Cell> header;
        for (qsizetype i = 0; i < sheet.destinationColumns.size() && i < 5; ++i)
            header << Cell{sheet.destinationColumns[i], widths[i], true};
        heading(sheet.destinationsTitle, rowHeight(header));
        row(header);
        for (const SheetDestination &d : sheet.destinations) {
            QString procedure = d.answer;
            if (!d.procedure.isEmpty())
                procedure += QChar(QChar::LineSeparator) + d.procedure;
            row({Cell{d.name, widths[0], true}, Cell{d.kind, widths[1]}, Cell{d.telNum, widths[2]},
                 Cell{procedure, widths[3]}, Cell{d.mode, widths[4]}});
        }
    }

    void pairs(const SheetGroup &group, qreal labelMm, bool withTitle = true)
    {
        if (withTitle) {
            const QList<Cell> title{Cell{group.title, contentWidthMm(), true, false}};
            need(rowHeight(title) +
                 (group.rows.isEmpty() ? 0 : rowHeight(pairCells(group.rows.first(), labelMm))));
            row(title);
        }
        for (const SheetRow &r : group.rows)
            row(pairCells(r, labelMm));
    }

    void confirmation(const SheetGroup &group)
    {
        if (group.rows.isEmpty())
            return;
        const qreal width = contentWidthMm() / group.rows.size();
        QList<Cell> labels;
        QList<Cell> spaces;
        for (const SheetRow &r : group.rows) {
            labels << Cell{r.label, width, true};
            spaces << Cell{r.value, width, false, false, kSignatureSpaceMm};
        }
        // The boxes stay together with their heading.
        heading(group.title, rowHeight(labels) + rowHeight(spaces));
        row(labels);
        row(spaces);
    }

    QPagedPaintDevice &m_device;
    QPainter *m_painter = nullptr;
    int m_totalPages = 0;
    int m_page = 0;
    qreal m_dpi = 72;
    qreal m_width = 0;
    qreal m_bottom = 0;
    qreal m_top = 0;
    qreal m_y = 0;
    QFont m_body;
    QFont m_small;
    QFont m_heading;
    QFont m_title;
};

// Every text the sheet draws.
QString allTextOf(const SettingsSheetContent &sheet)
{
    QStringList texts{sheet.title,          sheet.destinationsTitle,  sheet.optionsTitle,
                      sheet.messages.title, sheet.confirmation.title, QStringLiteral("0123456789 /")};
    texts << sheet.destinationColumns;
    for (const SheetRow &r : sheet.header)
        texts << r.label << r.value;
    for (const SheetDestination &d : sheet.destinations)
        texts << d.name << d.kind << d.telNum << d.answer << d.procedure << d.mode;
    QList<SheetGroup> groups = sheet.optionGroups;
    groups << sheet.messages << sheet.confirmation;
    for (const SheetGroup &g : groups) {
        texts << g.title;
        for (const SheetRow &r : g.rows)
            texts << r.label << r.value;
    }
    return texts.join(QString());
}

QByteArray hex4(uint value)
{
    return QByteArray::number(value, 16).toUpper().rightJustified(4, '0');
}

// The PDF writer tells a reader which character each glyph stands for by the lowest code point
// the font maps to that glyph. Japanese fonts give the Kangxi radicals (U+2F00...) the glyphs of
// the ideographs they look like, so "日" would be copied out as "⽇" (U+2F47). For each character
// the sheet draws, the code point the writer would pick instead is found the same way and
// replaced in the text maps, which keeps every byte offset of the file.
void restoreCharacterMaps(QByteArray &pdf, const QString &text, const QFont &font)
{
    const QRawFont raw = QRawFont::fromFont(font);
    if (!raw.isValid())
        return;
    QList<QChar> all;
    all.reserve(0x10000);
    for (uint u = 0; u < 0x10000; ++u)
        all << QChar(static_cast<char16_t>(u));
    int count = static_cast<int>(all.size());
    QList<quint32> glyphs(all.size());
    if (!raw.glyphIndexesForChars(all.constData(), count, glyphs.data(), &count))
        return;
    QHash<quint32, uint> lowest;
    for (uint u = 0; u < 0x10000; ++u) {
        if (glyphs[u] != 0 && !lowest.contains(glyphs[u]))
            lowest.insert(glyphs[u], u);
    }
    QHash<QByteArray, QByteArray> replacements;
    for (const QChar c : QSet<QChar>(text.cbegin(), text.cend())) {
        const uint u = c.unicode();
        const uint picked = lowest.value(glyphs[u], u);
        if (glyphs[u] != 0 && picked != u)
            replacements.insert(hex4(picked), hex4(u));
    }
    if (replacements.isEmpty())
        return;

    // Within each text map, the code points are the tokens of a "[...]" list and the last token
    // of a one-glyph line; the glyph numbers before them stay.
    for (qsizetype begin = pdf.indexOf("begincmap"); begin >= 0;
         begin = pdf.indexOf("begincmap", begin + 1)) {
        const qsizetype end = pdf.indexOf("endcmap", begin);
        if (end < 0)
            return;
        qsizetype lineStart = begin;
        while (lineStart < end) {
            qsizetype lineEnd = pdf.indexOf('\n', lineStart);
            if (lineEnd < 0 || lineEnd > end)
                lineEnd = end;
            QList<qsizetype> tokens;
            const qsizetype list = pdf.indexOf('[', lineStart);
            const bool inList = list >= 0 && list < lineEnd;
            for (qsizetype at = inList ? list : lineStart; at + 5 < lineEnd; ++at) {
                if (pdf[at] == '<' && pdf[at + 5] == '>')
                    tokens << at + 1;
            }
            QList<qsizetype> codePoints;
            if (inList)
                codePoints = tokens;
            else if (tokens.size() == 2 ||
                     (tokens.size() == 3 && pdf.mid(tokens[0], 4) == pdf.mid(tokens[1], 4)))
                codePoints << tokens.last();
            for (const qsizetype at : codePoints) {
                const auto found = replacements.constFind(pdf.mid(at, 4).toUpper());
                if (found != replacements.cend())
                    pdf.replace(at, 4, *found);
            }
            lineStart = lineEnd + 1;
        }
        begin = end;
    }
}

} // namespace

QString SheetFontFamily()
{
    // Where the system has no Japanese font of its own (Windows), the program brings IPAex Gothic
    // in its folder's "fonts"; the installed Linux program uses the system's.
    static const bool broughtFonts = [] {
        const QDir fonts(QDir(ProgramFolder()).filePath(QStringLiteral("fonts")));
        for (const QString &file : fonts.entryList({QStringLiteral("*.ttf")}, QDir::Files))
            QFontDatabase::addApplicationFont(fonts.filePath(file));
        return true;
    }();
    (void)broughtFonts;
    // TrueType fonts only: the PDF writer embeds their glyphs with the text they stand for, where
    // a CFF-based font may end up as outlines without copyable text.
    for (const char *family : {"IPAexGothic", "IPAGothic", "IPAPGothic", "VL Gothic", "VL PGothic"}) {
        const QString name = QString::fromLatin1(family);
        if (QFontDatabase::hasFamily(name))
            return name;
    }
    return QString();
}

void SetSheetPageLayout(QPagedPaintDevice &device)
{
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait,
                                     QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm),
                                     QPageLayout::Millimeter));
}

int PaintSettingsSheet(QPagedPaintDevice &device, const SettingsSheetContent &sheet)
{
    SheetWriter counting(device, nullptr, 0);
    counting.write(sheet);
    QPainter painter(&device);
    painter.setRenderHint(QPainter::Antialiasing);
    SheetWriter drawing(device, &painter, counting.pages());
    drawing.write(sheet);
    return drawing.pages();
}

QByteArray SettingsSheetPdf(const SettingsSheetContent &sheet)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(300);
        writer.setTitle(sheet.title);
        writer.setCreator(QStringLiteral("cv7f"));
        SetSheetPageLayout(writer);
        PaintSettingsSheet(writer, sheet);
    }
    const QString family = SheetFontFamily();
    restoreCharacterMaps(bytes, allTextOf(sheet), family.isEmpty() ? QFont() : QFont(family));
    return bytes;
}
