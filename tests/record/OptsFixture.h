// Shared by the options and message-text tests: a DEFAULT.CFG written into the test's program
// folder, holding the character kinds and a small free-message table.
#pragma once

#include "TestFolder.h"

#include <QStringList>

// Kinds 0 to 3, each with its own maxima; kind 1 forbids the identification code.
QStringList CharKindLines();
// Free-message codes for the half-width letters A to Z and the half-width katakana ｱ ｲ ｳ.
QStringList FreeCodeLines();

// Writes DEFAULT.CFG (code page 932, CR LF) into the folder.
void WriteDefaultCfg(const TestFolder &folder, const QStringList &lines);
