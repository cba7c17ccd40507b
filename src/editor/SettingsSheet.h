// The settings sheet drawn onto pages: A4 portrait, in a Japanese font chosen by name so that a
// PDF shows the same text on any machine (the font is embedded) and its text can be copied. Every
// text wraps inside its box; a full record takes two pages.
#pragma once

#include "SheetContent.h"

#include <QByteArray>
#include <QString>

class QPagedPaintDevice;

// The Japanese TrueType family the sheet is printed in; "" when none of them is installed (the
// application's font is then used, which a PDF may not carry as text).
QString SheetFontFamily();

// Sets the device to A4 portrait with the sheet's margins.
void SetSheetPageLayout(QPagedPaintDevice &device);

// Draws the sheet onto the device (a printer, a PDF writer) from its first page on and returns
// the number of pages drawn. Needs a QGuiApplication.
int PaintSettingsSheet(QPagedPaintDevice &device, const SettingsSheetContent &sheet);

// The sheet as a PDF document, titled after the sheet.
QByteArray SettingsSheetPdf(const SettingsSheetContent &sheet);
