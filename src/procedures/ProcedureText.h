// A destination's procedure string as the user sees it: whether the editor accepts it, and the
// steps it makes the device take, in words.
#pragma once

#include <QString>
#include <QStringList>

// The longest procedure string the editor hands back.
constexpr int kMaxProcedureLength = 50;

// At most 50 characters, each one of "0"-"9", "#", "*", ",", "D" and "E" (half-width, upper
// case); the empty string is acceptable.
bool IsAcceptableProcedure(const QString &text);
// Why the editor refuses the string, in one line for the user (the first character it cannot
// take, or the length); "" when it is acceptable.
QString ProcedureProblem(const QString &text);

// One step of the parsed procedure in words: "A" + symbols -> symbols + "をダイヤル",
// "T" + seconds -> seconds + "秒待つ", and the texts of the commands N, O, R, F, M and S.
// A step the parser cannot produce gives "".
QString ProcedureStepText(const QString &step);

// The steps of the procedure string in words, one line a step.
QStringList ProcedureStepTexts(const QString &procedure);

// What each symbol of a procedure string means, one line each, every line ending in CR LF.
QString ProcedureHelpText();
