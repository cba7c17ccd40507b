// The settings sheet drawn onto pages: A4 portrait, in a Japanese font chosen by name so that a
// PDF shows the same text on any machine (the font is embedded) and its text can be copied. Every
// text wraps inside its box; a full record takes two pages, each headed with what identifies it.
#pragma once

#include "SheetContent.h"

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QString>

class QPageLayout;
class QPagedPaintDevice;

// The Japanese TrueType family the sheet is printed in; "" when none of them is installed (the
// application's font is then used, which a PDF may not carry as text).
QString SheetFontFamily();

// Sets the device to A4 portrait with the sheet's margins.
void SetSheetPageLayout(QPagedPaintDevice &device);

enum class SheetTextSize
{
    Title,
    Heading,
    Body,
    Small
};

// One thing a page draws. Places are in points from the top left of the page's printable area.
struct SheetItem
{
    enum class Kind
    {
        Text, // a text alone
        Cell, // a framed box with its text inside, shaded for a label
        Band  // a shaded heading across the page
    };
    Kind kind = Kind::Text;
    QRectF rect;
    QString text;
    SheetTextSize size = SheetTextSize::Body;
    bool shaded = false;
    bool alignRight = false;
};

struct SheetPage
{
    QList<SheetItem> items;
};

// The sheet's pages for a paper size and margins. Only the page layout counts: texts are measured
// in a font of a fixed resolution, not the device's, so the print preview on the screen's
// resolution, a printer and the PDF break their pages on the same rows. Needs a QGuiApplication.
QList<SheetPage> LayOutSettingsSheet(const QPageLayout &layout, const SettingsSheetContent &sheet);

// Draws the sheet onto the device (a printer, a PDF writer) from its first page on, laid out for
// the device's page layout, and returns the number of pages drawn. Needs a QGuiApplication.
int PaintSettingsSheet(QPagedPaintDevice &device, const SettingsSheetContent &sheet);

// The sheet as a PDF document, titled after the sheet.
QByteArray SettingsSheetPdf(const SettingsSheetContent &sheet);
