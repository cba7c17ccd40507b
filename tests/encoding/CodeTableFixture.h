// Code tables for the encoding tests: a small DEFAULT.CFG written into the test's program folder.
#pragma once

#include "CodeTables.h"
#include "PrintQString.h"
#include "TestFolder.h"

#include <QString>
#include <QStringList>
#include <ostream>

// Writes DEFAULT.CFG (code page 932, CR LF) with the given lines into the folder.
void WriteDefaultCfg(const TestFolder &folder, const QStringList &lines);

// The lines of a DEFAULT.CFG whose free-message table holds
//   11 ｱ, 12 ｲ (the characters of the run example),
//   16 ")" , 18 the blank, and codes from 21 on, one for each character of
//   "ﾆﾕｳﾘﾖｸ1234567890ONFALﾃﾞﾝﾌｷﾂﾎｽﾄ", each its own display form,
// and whose extended table holds 31 "＊", 32 ｱ (also in the free table) and 33 "※".
QStringList SampleCodeLines();

// The sample tables, loaded through the loader.
CodeTables LoadSampleTables(const TestFolder &folder);

// Empties the global tables when the test ends, so no test sees another's tables.
struct GlobalCodeTablesGuard
{
    GlobalCodeTablesGuard() = default;
    GlobalCodeTablesGuard(const GlobalCodeTablesGuard &) = delete;
    GlobalCodeTablesGuard &operator=(const GlobalCodeTablesGuard &) = delete;
    ~GlobalCodeTablesGuard() { G_CodeTables = CodeTables(); }
};
