// cv7f-tool batch: writes a settings file into each of several devices at once, each through a
// send of its own, and leaves a report of what every device now holds.
//
// Every device's transfer runs in a cv7f-tool process of its own: the transfer engine and the
// serial layer keep process-wide state (the current settings and variant, the port table, the
// cancel flag, the transfer log's path), so one process per device shares nothing that another
// transfer changes, and a device that fails, hangs up or falls silent ends only its own process.
#pragma once

#include "Command.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

struct BatchRow;

class BatchCommand final : public Command
{
public:
    QString name() const override { return QStringLiteral("batch"); }
    QString synopsis() const override { return QStringLiteral("PLAN [--report FILE] [--ignore-errors]"); }
    QString description() const override;
    QList<QCommandLineOption> options() const override;
    int execute(const QStringList &args) override;
};

// What the batch shows of its devices. A terminal gets one line per device redrawn in place, and
// a line that wrapped would take two of the terminal's lines while the redraw goes up by one per
// device: so on a terminal every line is cut to its width. Into a file or a pipe nothing is cut.
namespace batchconsole {

// A device's line: its port, its file and its state, or its result once it has one, and the
// percentage while it writes. A width above 0 (see console::lineWidth) cuts it to that many
// columns: the state or the result's cause first, a half-written device still saying so, then
// the file's name; control characters from a name are written out as \x.. there.
QString deviceLine(const BatchRow &row, int width = 0);
// The bytes that draw the lines on a terminal in place of the `drawnBefore` lines drawn last.
QByteArray redrawBytes(const QStringList &lines, int drawnBefore);
// The summary: a line per device with its port, file, result, blocks and the file of the previous
// settings, tab-separated. A width above 0 (a terminal) lines the ports and the files up in
// columns of their own, two spaces apart, and shortens each line to the width: the previous
// settings' path from its start, then the result's cause; a long port or file name is cut to its
// column.
QStringList summaryLines(const std::vector<BatchRow> &rows, int width = 0);

} // namespace batchconsole
