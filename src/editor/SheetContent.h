// What the printed settings sheet says about a record, in the pages' words: its header, the six
// destinations as a table, the options grouped as the options page groups them, the
// identification code and the twelve messages, and the fields the installer fills in by hand.
// Only texts live here; SettingsSheet draws them onto pages.
#pragma once

#include "CStringList.h"
#include "DeviceSettings.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

struct SheetRow
{
    QString label;
    QString value;

    bool operator==(const SheetRow &) const = default;
};

struct SheetGroup
{
    QString title;
    QList<SheetRow> rows;
};

// One row of the destination table; the texts are empty where the page shows nothing.
struct SheetDestination
{
    QString name;      // "通報先１"
    QString kind;      // the entry of the type list
    QString telNum;    // the telephone number
    QString answer;    // the answering service the voice report is set for
    QString procedure; // its procedure string
    QString mode;      // "必ず通報" or "何所か１ヵ所"
};

// What the sheet is printed from besides the record.
struct CodeTables;

struct SheetSource
{
    QString filePath;            // the record's settings file; "" when it has none
    QDateTime fileTime;          // when that file was last written; invalid when unknown
    bool unsavedChanges = false; // the record differs from what the file holds
    QDateTime printed;           // when the sheet is made
    CStringList answers;         // the answering services of the record's variant (AnswerLists::answers)
    // The code tables the device's texts are judged by: a character they cannot write is left out
    // of the texts and named. nullptr shows the texts as typed.
    const CodeTables *tables = nullptr;
};

struct SettingsSheetContent
{
    QString title;          // the product name and what the sheet is
    QList<SheetRow> header; // variant, file, the file's time, date printed: on every page
    QList<SheetRow> site;   // customer, place and the device's serial number: empty, for a pen
    QString destinationsTitle;
    QStringList destinationColumns; // name, kind, number, answering service, report option
    QList<SheetDestination> destinations;
    QString optionsTitle;
    QList<SheetGroup> optionGroups;
    SheetGroup messages;
    SheetGroup confirmation; // labels with empty values: filled in by hand
    QString continued;       // added to a table's heading where it goes on over a page break
};

// The sheet of a record as the window shows it. The options the record's variant does not offer
// (the line type for the F type, incoming calls for the A type) are left out.
SettingsSheetContent MakeSettingsSheet(const DeviceSettings &record, const SheetSource &source);

// The name the sheet gives a record without a file.
inline const QString kUntitledSheetName = QStringLiteral("(無題)");
