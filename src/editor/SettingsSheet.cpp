#include "SettingsSheet.h"

#include "ProgramFolder.h"

#include <QBuffer>
#include <QDir>
#include <QFontDatabase>
#include <QImage>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QRawFont>
#include <QSet>
#include <QTextLayout>

#include <algorithm>
#include <optional>

namespace {

constexpr qreal kMarginMm = 12.0;
constexpr qreal kPaddingMm = 1.2;
constexpr qreal kTitlePt = 15.0;
constexpr qreal kHeadingPt = 10.5;
constexpr qreal kBodyPt = 8.5;
constexpr qreal kSmallPt = 7.5;
constexpr qreal kFooterMm = 6.0;
constexpr qreal kSignatureSpaceMm = 16.0;
constexpr qreal kHandwritingMm = 8.0;
constexpr qreal kPageNumberMm = 24.0;
constexpr qreal kHeaderLabelMm = 24.0;
const QColor kShade(0xE6, 0xE6, 0xE6);
const QColor kHeadingShade(0xC8, 0xD2, 0xE6);

// Texts are measured at this resolution whatever they are drawn on: a font's metrics differ from
// one resolution to the next (hinting, rounding to whole pixels), and a line a few hundredths of
// a millimetre taller moves a row to the next page. Points are 1/72 inch.
constexpr int kMeasureDpi = 1200;
constexpr qreal kMeasureToPoints = 72.0 / kMeasureDpi;

constexpr qreal mm(qreal value)
{
    return value * 72.0 / 25.4;
}

QPaintDevice *measuringDevice()
{
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_Mono);
        const int dotsPerMeter = qRound(kMeasureDpi / 0.0254);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return &device;
}

class SheetFonts
{
public:
    SheetFonts()
    {
        const QString family = SheetFontFamily();
        m_fonts[0] = font(family, kTitlePt);
        m_fonts[1] = font(family, kHeadingPt);
        m_fonts[2] = font(family, kBodyPt);
        m_fonts[3] = font(family, kSmallPt);
    }

    const QFont &operator[](SheetTextSize size) const { return m_fonts[static_cast<int>(size)]; }

private:
    static QFont font(const QString &family, qreal points)
    {
        QFont f = family.isEmpty() ? QFont() : QFont(family);
        f.setPointSizeF(points);
        return f;
    }

    QFont m_fonts[4];
};

// A text broken into lines for a width in points, measured on the fixed resolution; drawn the
// same way on any device.
class TextBlock
{
public:
    TextBlock(const QString &text, const QFont &font, qreal widthPt, bool alignRight = false)
        : m_layout(text.isEmpty() ? QStringLiteral(" ") : text, font, measuringDevice())
    {
        QTextOption option;
        // Procedure strings and telephone numbers have no blanks: they break anywhere.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        option.setAlignment(alignRight ? Qt::AlignRight : Qt::AlignLeft);
        m_layout.setTextOption(option);
        m_layout.setCacheEnabled(true);
        m_layout.beginLayout();
        qreal y = 0;
        for (QTextLine line = m_layout.createLine(); line.isValid(); line = m_layout.createLine()) {
            line.setLineWidth(std::max<qreal>(widthPt, 1.0) / kMeasureToPoints);
            line.setPosition(QPointF(0, y));
            y += line.height();
        }
        m_layout.endLayout();
        m_empty = text.isEmpty();
    }

    qreal height() const
    {
        const int lines = m_layout.lineCount();
        return lines == 0 ? 0.0 : m_layout.lineAt(lines - 1).rect().bottom() * kMeasureToPoints;
    }

    void draw(QPainter &painter, QPointF at) const
    {
        if (m_empty)
            return;
        painter.save();
        painter.translate(at);
        painter.scale(kMeasureToPoints, kMeasureToPoints);
        painter.setPen(Qt::black);
        m_layout.draw(&painter, QPointF(0, 0));
        painter.restore();
    }

private:
    QTextLayout m_layout;
    bool m_empty = false;
};

// One cell of a table row: its text, its width in points and how it is set.
struct Cell
{
    QString text;
    qreal width = 0;
    bool shaded = false;
    bool small = false;
    qreal minHeight = 0;
};

// Lays the sheet out from top to bottom, a row at a time, starting a new page before a row that
// does not fit. Every page starts with the same header, so a page that comes loose still names
// its device's variant, its file and its date; a table cut by a page break starts again on the
// next page under its heading and its column titles.
class SheetLayouter
{
public:
    SheetLayouter(const QPageLayout &layout, const SettingsSheetContent &sheet) : m_sheet(sheet)
    {
        const QRectF area = layout.paintRect(QPageLayout::Point);
        m_width = area.width();
        m_bottom = area.height() - mm(kFooterMm);
    }

    QList<SheetPage> pages()
    {
        startPage();
        siteFields(m_sheet.site);
        destinations();
        options();
        messages();
        confirmation(m_sheet.confirmation);

        const qsizetype total = m_pages.size();
        for (qsizetype p = 0; p < total; ++p) {
            for (const qsizetype at : m_pageNumbers[p])
                m_pages[p].items[at].text = QStringLiteral("%1 / %2").arg(p + 1).arg(total);
        }
        return m_pages;
    }

private:
    // What a table cut by a page break shows again at the top of the next page.
    struct Continuation
    {
        QString heading;
        QList<Cell> columns;
    };

    qreal widthOf(const Cell &c) const { return std::min(c.width, m_width); }
    const QFont &fontOf(const Cell &c) const
    {
        return m_fonts[c.small ? SheetTextSize::Small : SheetTextSize::Body];
    }

    void add(SheetItem item) { m_pages.last().items << std::move(item); }

    void pageNumber(const QRectF &rect, SheetTextSize size)
    {
        m_pageNumbers.last() << m_pages.last().items.size();
        add(SheetItem{SheetItem::Kind::Text, rect, QString(), size, false, true});
    }

    void startPage()
    {
        m_pages << SheetPage{};
        m_pageNumbers << QList<qsizetype>{};
        m_y = 0;

        // The title with the page number at its right, then the file's particulars.
        const TextBlock title(m_sheet.title, m_fonts[SheetTextSize::Title], m_width - mm(kPageNumberMm));
        add(SheetItem{SheetItem::Kind::Text, QRectF(0, 0, m_width - mm(kPageNumberMm), title.height()),
                      m_sheet.title, SheetTextSize::Title});
        const qreal numberHeight =
            TextBlock(QStringLiteral("0"), m_fonts[SheetTextSize::Heading], 100).height();
        pageNumber(QRectF(m_width - mm(kPageNumberMm), std::max<qreal>(0, title.height() - numberHeight),
                          mm(kPageNumberMm), numberHeight),
                   SheetTextSize::Heading);
        m_y = title.height() + mm(3.0);
        headerTable(m_sheet.header);

        const qreal footerHeight =
            TextBlock(QStringLiteral("0"), m_fonts[SheetTextSize::Small], 100).height();
        const qreal footerTop = m_bottom + mm(2.0) + (mm(kFooterMm - 2.0) - footerHeight) / 2;
        pageNumber(QRectF(0, footerTop, m_width, footerHeight), SheetTextSize::Small);

        m_headerBottom = m_y;
        if (m_continuation) {
            band(m_continuation->heading + m_sheet.continued);
            if (!m_continuation->columns.isEmpty())
                place(m_continuation->columns);
        }
        m_top = m_y;
    }

    // Moves to a new page when the height does not fit below the current position.
    void need(qreal height)
    {
        if (m_y + height <= m_bottom || m_y <= m_top)
            return;
        startPage();
    }

    qreal bandHeight(const QString &text) const
    {
        return TextBlock(text, m_fonts[SheetTextSize::Heading], m_width - 2 * mm(kPaddingMm)).height() +
               2 * mm(kPaddingMm);
    }

    void band(const QString &text)
    {
        m_y += mm(3.0);
        const qreal height = bandHeight(text);
        add(SheetItem{SheetItem::Kind::Band, QRectF(0, m_y, m_width, height), text, SheetTextSize::Heading});
        m_y += height;
    }

    // A section's heading, on the same page as what must follow it.
    void heading(const QString &text, qreal keepWith)
    {
        m_continuation.reset();
        need(mm(3.0) + bandHeight(text) + keepWith);
        band(text);
    }

    qreal rowHeight(const QList<Cell> &cells) const
    {
        qreal height = 0;
        for (const Cell &c : cells) {
            const qreal inner = widthOf(c) - 2 * mm(kPaddingMm);
            height = std::max({height, TextBlock(c.text, fontOf(c), inner).height(), c.minHeight});
        }
        return height + 2 * mm(kPaddingMm);
    }

    // The most a row may take: a page below its header and what a continued table repeats there.
    qreal roomForARow() const
    {
        qreal repeated = 0;
        if (m_continuation) {
            repeated = mm(3.0) + bandHeight(m_continuation->heading + m_sheet.continued);
            if (!m_continuation->columns.isEmpty())
                repeated += rowHeight(m_continuation->columns);
        }
        return m_bottom - m_headerBottom - repeated;
    }

    // A text longer than a whole page can hold is cut to what fits, and says so and where the
    // rest is: a row never runs off the page's foot without a word.
    QList<Cell> fittedToPage(QList<Cell> cells) const
    {
        static const QString cut = QStringLiteral("…（続きは設定ファイルにあります）");
        const qreal room = roomForARow() - 2 * mm(kPaddingMm) - mm(1.0);
        for (Cell &c : cells) {
            const QFont &f = fontOf(c);
            const qreal inner = widthOf(c) - 2 * mm(kPaddingMm);
            if (TextBlock(c.text, f, inner).height() <= room)
                continue;
            qsizetype fits = 0;
            qsizetype tooLong = c.text.size();
            while (tooLong - fits > 1) {
                const qsizetype middle = (fits + tooLong) / 2;
                (TextBlock(c.text.left(middle) + cut, f, inner).height() <= room ? fits : tooLong) = middle;
            }
            c.text = c.text.left(fits) + cut;
        }
        return cells;
    }

    // A row of boxes side by side where the page is now, each as tall as the tallest text among
    // them.
    void place(const QList<Cell> &cells)
    {
        const qreal height = rowHeight(cells);
        qreal x = 0;
        for (const Cell &c : cells) {
            const qreal width = widthOf(c);
            add(SheetItem{SheetItem::Kind::Cell, QRectF(x, m_y, width, height), c.text,
                          c.small ? SheetTextSize::Small : SheetTextSize::Body, c.shaded});
            x += width;
        }
        m_y += height;
    }

    void row(const QList<Cell> &given)
    {
        const QList<Cell> cells = fittedToPage(given);
        need(rowHeight(cells));
        place(cells);
    }

    QList<Cell> pairCells(const SheetRow &r, qreal labelWidth) const
    {
        return {Cell{r.label, labelWidth, true}, Cell{r.value, m_width - labelWidth}};
    }

    // Two label and value pairs a line; a pair left alone on the last line takes the whole line,
    // so the frame has no gap.
    void headerTable(const QList<SheetRow> &rows)
    {
        const qreal half = m_width / 2;
        const qreal label = mm(kHeaderLabelMm);
        for (qsizetype i = 0; i < rows.size(); i += 2) {
            if (i + 1 >= rows.size()) {
                place(pairCells(rows[i], label));
                break;
            }
            place({Cell{rows[i].label, label, true}, Cell{rows[i].value, half - label},
                   Cell{rows[i + 1].label, label, true}, Cell{rows[i + 1].value, m_width - half - label}});
        }
    }

    // Labelled boxes left empty, tall enough to write in by hand.
    void siteFields(const QList<SheetRow> &rows)
    {
        if (rows.isEmpty())
            return;
        m_y += mm(2.0);
        for (const SheetRow &r : rows) {
            QList<Cell> cells = pairCells(r, mm(kHeaderLabelMm));
            cells[1].minHeight = mm(kHandwritingMm);
            row(cells);
        }
    }

    void destinations()
    {
        const qreal widths[5] = {mm(17.0), mm(44.0), mm(33.0), m_width - mm(17.0 + 44.0 + 33.0 + 24.0),
                                 mm(24.0)};
        QList<Cell> columns;
        for (qsizetype i = 0; i < m_sheet.destinationColumns.size() && i < 5; ++i)
            columns << Cell{m_sheet.destinationColumns[i], widths[i], true};
        QList<QList<Cell>> rows;
        for (const SheetDestination &d : m_sheet.destinations) {
            QString procedure = d.answer;
            if (!d.procedure.isEmpty())
                procedure += QChar(QChar::LineSeparator) + d.procedure;
            rows << QList<Cell>{Cell{d.name, widths[0], true}, Cell{d.kind, widths[1]},
                                Cell{d.telNum, widths[2]}, Cell{procedure, widths[3]},
                                Cell{d.mode, widths[4]}};
        }
        heading(m_sheet.destinationsTitle,
                rowHeight(columns) + (rows.isEmpty() ? 0 : rowHeight(rows.first())));
        place(columns);
        m_continuation = Continuation{m_sheet.destinationsTitle, columns};
        for (const QList<Cell> &r : rows)
            row(r);
        m_continuation.reset();
    }

    void options()
    {
        constexpr qreal labelMm = 100.0;
        const QList<SheetGroup> &groups = m_sheet.optionGroups;
        qreal first = 0;
        if (!groups.isEmpty() && !groups.first().rows.isEmpty())
            first = rowHeight({Cell{groups.first().title, m_width}}) +
                    rowHeight(pairCells(groups.first().rows.first(), mm(labelMm)));
        heading(m_sheet.optionsTitle, first);
        for (const SheetGroup &group : groups) {
            m_continuation = Continuation{m_sheet.optionsTitle, {}};
            const QList<Cell> title{Cell{group.title, m_width, true}};
            need(rowHeight(title) +
                 (group.rows.isEmpty() ? 0 : rowHeight(pairCells(group.rows.first(), mm(labelMm)))));
            place(title);
            m_continuation = Continuation{m_sheet.optionsTitle, title};
            for (const SheetRow &r : group.rows)
                row(pairCells(r, mm(labelMm)));
        }
        m_continuation.reset();
    }

    void messages()
    {
        const SheetGroup &group = m_sheet.messages;
        constexpr qreal labelMm = 30.0;
        heading(group.title,
                group.rows.isEmpty() ? 0 : rowHeight(pairCells(group.rows.first(), mm(labelMm))));
        m_continuation = Continuation{group.title, {}};
        for (const SheetRow &r : group.rows)
            row(pairCells(r, mm(labelMm)));
        m_continuation.reset();
    }

    void confirmation(const SheetGroup &group)
    {
        if (group.rows.isEmpty())
            return;
        const qreal width = m_width / group.rows.size();
        QList<Cell> labels;
        QList<Cell> spaces;
        for (const SheetRow &r : group.rows) {
            labels << Cell{r.label, width, true};
            spaces << Cell{r.value, width, false, false, mm(kSignatureSpaceMm)};
        }
        // The boxes stay together with their heading.
        heading(group.title, rowHeight(labels) + rowHeight(spaces));
        place(labels);
        place(spaces);
    }

    const SettingsSheetContent &m_sheet;
    const SheetFonts m_fonts;
    QList<SheetPage> m_pages;
    QList<QList<qsizetype>> m_pageNumbers; // per page, its items that show "n / total"
    std::optional<Continuation> m_continuation;
    qreal m_width = 0;
    qreal m_bottom = 0;
    qreal m_headerBottom = 0;
    qreal m_top = 0;
    qreal m_y = 0;
};

void drawItem(QPainter &painter, const SheetItem &item, const SheetFonts &fonts)
{
    const qreal padding = mm(kPaddingMm);
    const QFont &font = fonts[item.size];
    switch (item.kind) {
    case SheetItem::Kind::Text:
        TextBlock(item.text, font, item.rect.width(), item.alignRight).draw(painter, item.rect.topLeft());
        break;
    case SheetItem::Kind::Band:
        painter.fillRect(item.rect, kHeadingShade);
        TextBlock(item.text, font, item.rect.width() - 2 * padding)
            .draw(painter, item.rect.topLeft() + QPointF(padding, padding));
        break;
    case SheetItem::Kind::Cell: {
        if (item.shaded)
            painter.fillRect(item.rect, kShade);
        QPen pen(Qt::black);
        pen.setWidthF(mm(0.2));
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(item.rect);
        TextBlock(item.text, font, item.rect.width() - 2 * padding)
            .draw(painter, item.rect.topLeft() + QPointF(padding, padding));
        break;
    }
    }
}

// Every text the pages draw.
QString allTextOf(const QList<SheetPage> &pages)
{
    QString texts = QStringLiteral("0123456789 /");
    for (const SheetPage &page : pages) {
        for (const SheetItem &item : page.items)
            texts += item.text;
    }
    return texts;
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

QList<SheetPage> LayOutSettingsSheet(const QPageLayout &layout, const SettingsSheetContent &sheet)
{
    return SheetLayouter(layout, sheet).pages();
}

namespace {

int paintPages(QPagedPaintDevice &device, const QList<SheetPage> &pages)
{
    QPainter painter(&device);
    if (!painter.isActive())
        return 0;
    painter.setRenderHint(QPainter::Antialiasing);
    // The layout is in points; the device counts its own pixels from the printable area's corner.
    painter.scale(device.logicalDpiX() / 72.0, device.logicalDpiY() / 72.0);
    const SheetFonts fonts;
    for (qsizetype p = 0; p < pages.size(); ++p) {
        if (p > 0)
            device.newPage();
        for (const SheetItem &item : pages[p].items)
            drawItem(painter, item, fonts);
    }
    return static_cast<int>(pages.size());
}

} // namespace

int PaintSettingsSheet(QPagedPaintDevice &device, const SettingsSheetContent &sheet)
{
    return paintPages(device, LayOutSettingsSheet(device.pageLayout(), sheet));
}

QByteArray SettingsSheetPdf(const SettingsSheetContent &sheet)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QList<SheetPage> pages;
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(300);
        writer.setTitle(sheet.title);
        writer.setCreator(QStringLiteral("cv7f"));
        SetSheetPageLayout(writer);
        pages = LayOutSettingsSheet(writer.pageLayout(), sheet);
        paintPages(writer, pages);
    }
    const QString family = SheetFontFamily();
    restoreCharacterMaps(bytes, allTextOf(pages), family.isEmpty() ? QFont() : QFont(family));
    return bytes;
}
