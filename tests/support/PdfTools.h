// Reading PDF files in tests with poppler's command-line tools (pdftotext, pdfinfo, pdffonts).
#pragma once

#include <QString>
#include <QStringList>

// Why the tools cannot be used ("" when they can): the tests that need them skip with it.
QString PopplerMissing();

// The text of the PDF as pdftotext gives it in drawing order (extra arguments before the file, as
// "-bbox").
QString PdfText(const QString &pdfPath, const QStringList &options = {});
// The page count pdfinfo reports; -1 when it reports none.
int PdfPageCount(const QString &pdfPath);
// The font lines of pdffonts (without its two header lines).
QStringList PdfFontLines(const QString &pdfPath);

// The text without any blank or line break, so that a text the sheet wrapped is found whole.
QString WithoutBlanks(const QString &text);
