// What cv7f-tool's console shows: the progress of a transfer on a terminal (through a
// pseudo-terminal made by script(1)) and into a pipe, and the message boxes it shares with the
// windows worded for a console, the port remedy said once.
#include "BatchCommand.h"
#include "BatchRunner.h"
#include "CliTestSupport.h"
#include "CliToolkit.h"
#include "ComuniStatus.h"
#include "Console.h"
#include "Globals.h"
#include "LinkTestSupport.h"
#include "MadeUpAdapters.h"
#include "ManualPage.h"
#include "MemorySerial.h"
#include "NamedCase.h"
#include "PortAccess.h"
#include "Preferences.h"
#include "ProgramFolder.h"
#include "TestFolder.h"
#include "TextFile.h"
#include "Tool.h"
#include "ToolStartup.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

// Failing cases are shown by their names.
using named::PrintTo;

// The lines a terminal shows for the bytes written to it: CR goes back to the line's start,
// ESC [ K clears to its end, LF starts a new line.
QStringList screenOf(const QString &bytes)
{
    // Every UTF-16 unit counts as one column here, which is enough because the cursor moves back
    // only to column 0. For "10%", CR, "5%", ESC [ K the line goes from "10%" to "5%%", and the
    // erase at column 2 leaves "5%".
    QStringList screen;
    QString line;
    qsizetype column = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes.mid(i, 3) == QStringLiteral("\x1b[K")) {
            line.truncate(column);
            // Together with the loop's own step this passes all three characters of the sequence.
            i += 2;
        } else if (bytes.at(i) == QLatin1Char('\r')) {
            // The text stays until it is overwritten or erased, so the CR LF of a pseudo-terminal
            // still yields the whole line.
            column = 0;
        } else if (bytes.at(i) == QLatin1Char('\n')) {
            screen << line;
            line.clear();
            column = 0;
        } else {
            line = line.left(column) + bytes.at(i) + line.mid(column + 1);
            ++column;
        }
    }
    // Text after the last LF is on the screen too, so a progress line left standing at the end
    // would be found.
    if (!line.isEmpty())
        screen << line;
    return screen;
}

QString shellQuoted(const QString &word)
{
    // Inside single quotes a shell takes everything literally except the quote itself, so each one
    // closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
    QString quoted = word;
    quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

class CliConsole : public ::testing::Test
{
protected:
    void SetUp() override { PrepareProgramFolder(folder); }

    TestFolder folder;
};

TEST_F(CliConsole, onATerminalTheProgressIsOneLineUpdatedInPlace)
{
    if (QStandardPaths::findExecutable(QStringLiteral("script")).isEmpty())
        GTEST_SKIP() << "script (util-linux) is not installed";
    SimProcess sim({QStringLiteral("--auto-on")});
    ASSERT_TRUE(sim.isReady());
    // Port 3 leads to the simulator's link, so the tool started below opens it as it would a real
    // device. The simulator has to be ready first for the link to exist.
    MapPorts({{3, sim.linkPath()}});
    const QString settings =
        WriteSettings(folder, QStringLiteral("site.ini"), SendableSettings(model::FType));

    QStringList command{BuildBinDir() + QStringLiteral("/cv7f-tool"),
                        QStringLiteral("--program-folder"),
                        folder.path(),
                        QStringLiteral("send"),
                        settings,
                        QStringLiteral("--port"),
                        QStringLiteral("3")};
    // script hands its -c text to a shell as one string, so each word is quoted before they are
    // joined; a folder path with a blank would otherwise fall apart.
    for (QString &word : command)
        word = shellQuoted(word);
    QProcess terminal;
    // -q keeps script's own messages out of the output and -e passes on the tool's exit status,
    // without which the check below would say nothing about the transfer. /dev/null takes the
    // typescript file.
    terminal.start(QStringLiteral("script"),
                   {QStringLiteral("-qec"), command.join(QLatin1Char(' ')), QStringLiteral("/dev/null")});
    ASSERT_TRUE(terminal.waitForFinished(60000));
    ASSERT_EQ(terminal.exitCode(), 0) << terminal.readAllStandardError().toStdString();
    const QString bytes = QString::fromUtf8(terminal.readAllStandardOutput());

    // Drawn in place, step after step...
    EXPECT_TRUE(bytes.contains(QStringLiteral("\r転送中 100%\x1b[K"))) << bytes.toStdString();
    // ...the steps of the transfer log pass above it, each once and in order, and at the end it
    // is gone: no percentage is left standing on the screen.
    const QStringList screen = screenOf(bytes);
    const QStringList steps = textfile::readLines(TransferLogPath()).value_or(QStringList());
    // Guards the comparison below: with an unreadable or empty log, two empty lists would agree
    // and prove nothing.
    ASSERT_GT(steps.size(), 10);
    // Picks the log's lines out of the screen in screen order. A step missing, shown twice or out
    // of place makes this list differ from the log.
    QStringList stepsShown;
    for (const QString &line : screen) {
        if (steps.contains(line))
            stepsShown << line;
    }
    EXPECT_EQ(stepsShown, steps);
    for (const QString &line : screen)
        EXPECT_FALSE(line.contains(QStringLiteral("転送中"))) << line.toStdString();
    EXPECT_TRUE(screen.contains(QStringLiteral("設定内容の転送が終了しました。")));
}

TEST_F(CliConsole, intoAPipeTheProgressIsPlainLinesWithoutControlCharacters)
{
    SimProcess sim({QStringLiteral("--auto-on")});
    ASSERT_TRUE(sim.isReady());
    MapPorts({{3, sim.linkPath()}});
    const QString settings =
        WriteSettings(folder, QStringLiteral("site.ini"), SendableSettings(model::FType));

    const ToolResult r =
        RunTool(folder, {QStringLiteral("send"), settings, QStringLiteral("--port"), QStringLiteral("3")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    for (const QString &text : {r.out, r.err}) {
        // LF is the one control character let through; the CR and ESC that an in-place line needs
        // are both below 0x20.
        for (QChar c : text)
            EXPECT_TRUE(c == QLatin1Char('\n') || c.unicode() >= 0x20)
                << "control character " << int(c.unicode());
    }
    // Starts below zero so that a first line of 0% counts as a rise.
    int last = -1;
    int shown = 0;
    for (const QString &line : r.err.split(QLatin1Char('\n'))) {
        if (!line.startsWith(QStringLiteral("転送中 ")))
            continue;
        // The label and its blank are four characters and the sign at the end is one, so "転送中 40%"
        // leaves "40". Text that is no number would give 0 and fail the check for a rise.
        const int percent = line.mid(4).chopped(1).toInt();
        EXPECT_GT(percent, last) << line.toStdString();
        last = percent;
        ++shown;
    }
    // More than two lines, so the transfer reported steps on its way and not just its start and
    // end.
    EXPECT_GT(shown, 2);
    EXPECT_EQ(last, 100);
}

// The text as the message box has it, and the same text as the console should print it.
struct WordingCase
{
    const char *name;
    QString window;
    QString console;
};

class ConsoleWording : public ::testing::TestWithParam<WordingCase>
{
};

TEST_P(ConsoleWording, asksForNoClick)
{
    const QString worded = CliToolkit::consoleWording(GetParam().window);
    EXPECT_EQ(worded, GetParam().console);
    EXPECT_FALSE(worded.contains(QStringLiteral("[OK]")));
}

// Only the sentence about the button is replaced; the text before it and its CR LF stay as they
// are. A message without such a sentence passes unchanged.
INSTANTIATE_TEST_SUITE_P(
    Boxes, ConsoleWording,
    ::testing::Values(
        WordingCase{"FailedTransfer",
                    QStringLiteral("設定内容の転送に失敗しました。\r\n[OK]"
                                   "ボタンをクリックしてから再び転送処理を行ってください。"),
                    QStringLiteral("設定内容の転送に失敗しました。\r\nもう一度転送して下さい。")},
        WordingCase{"ValidationReport",
                    QStringLiteral("以下の内容に誤りがあります\r\n\r\n定期通報の時間：1～99時間の範囲で入力し"
                                   "てください。\r\n\r\n"
                                   "[OK]ボタンを選択して、設定内容を修正して下さい。"),
                    QStringLiteral("以下の内容に誤りがあります\r\n\r\n定期通報の時間：1～99時間の範囲で入力し"
                                   "てください。\r\n\r\n"
                                   "設定ファイルを修正して下さい。")},
        WordingCase{"NothingToClick", QStringLiteral("通信ケーブルを接続して下さい。"),
                    QStringLiteral("通信ケーブルを接続して下さい。")}),
    named::CaseName());

// ---- the batch's lines on a terminal of a given width ---------------------------------------------

// A terminal of `width` columns: CR, LF, ESC [ K, ESC [ n A and a wrap once a character no longer
// fits its line. It keeps every cursor-up it was given and the lines that wrapped.
class Terminal
{
public:
    explicit Terminal(int width) : m_width(width) {}

    void feed(const QString &bytes)
    {
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            const QChar c = bytes.at(i);
            // The erase is tested first because the next branch takes any other ESC for a
            // cursor-up.
            if (c == QLatin1Char('\x1b') && bytes.mid(i, 3) == QStringLiteral("\x1b[K")) {
                QStringList &line = lineAt(m_row);
                // Without the check, resize() would lengthen a line shorter than the cursor's
                // column instead of cutting it.
                if (line.size() > m_column)
                    line.resize(m_column);
                i += 2;
            } else if (c == QLatin1Char('\x1b')) {
                // The count stands between "ESC [" and "A": for ESC [ 3 A it starts at i + 2, is
                // one character long and gives 3. The sequence has to end in A.
                const qsizetype end = bytes.indexOf(QLatin1Char('A'), i);
                const int up = bytes.mid(i + 2, end - i - 2).toInt();
                ups << up;
                // The cursor stops at the top row, as on a real terminal, and keeps its column; a
                // redraw needs a CR of its own to start at the left.
                m_row = std::max(0, m_row - up);
                i = end;
            } else if (c == QLatin1Char('\r')) {
                m_column = 0;
            } else if (c == QLatin1Char('\n')) {
                // A pseudo-terminal turns LF into CR LF.
                ++m_row;
                m_column = 0;
            } else {
                QString glyph(c);
                // A character outside the basic plane comes as two QChars; they are joined so that
                // its width is measured once, on the whole character.
                if (c.isHighSurrogate() && i + 1 < bytes.size())
                    glyph += bytes.at(++i);
                const int columns = console::columns(glyph);
                // A line filled exactly to its width has not wrapped yet; the next character does
                // that. A full-width one wraps a column earlier: at column 79 of 80 it would need
                // 81 and moves whole to the next row.
                if (m_column + columns > m_width) {
                    // The row's text as it stands before the character that did not fit, so a test
                    // can tell which line was too long.
                    wrapped << lineText(m_row);
                    ++m_row;
                    m_column = 0;
                }
                QStringList &line = lineAt(m_row);
                // Fills up to the cursor with blanks, so the cells written next exist even when
                // the cursor stands beyond the row's present end.
                while (line.size() < m_column + columns)
                    line << QStringLiteral(" ");
                line[m_column] = glyph;
                // A wide character keeps its text in its first cell and an empty string in the
                // next, so cells still match columns and joining them gives the character once.
                for (int k = 1; k < columns; ++k)
                    line[m_column + k] = QString();
                m_column += columns;
            }
        }
    }

    QStringList screen() const
    {
        QStringList lines;
        for (int r = 0; r < m_lines.size(); ++r)
            lines << lineText(r);
        // The LF after the last line moves the cursor to a row that may exist but hold nothing.
        // Such rows are dropped at the end, while empty rows between others stay.
        while (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }

    QList<int> ups;
    QStringList wrapped;

private:
    // Adds rows up to the one asked for. The reference holds until m_lines grows again, so feed()
    // fetches it after the row has been settled.
    QStringList &lineAt(int row)
    {
        while (m_lines.size() <= row)
            m_lines.append(QStringList());
        return m_lines[row];
    }
    QString lineText(int row) const
    {
        return row < m_lines.size() ? m_lines[row].join(QString()) : QString();
    }

    // Only the width is modelled: rows are added without limit and nothing scrolls off the top.
    int m_width;
    int m_row = 0;
    int m_column = 0;
    // One string per column of each row, not one per character.
    QList<QStringList> m_lines;
};

struct WidthCase
{
    const char *name;
    QString text;
    int columns;
};

class TextColumns : public ::testing::TestWithParam<WidthCase>
{
};

TEST_P(TextColumns, countAsATerminalDrawsThemAndCutOnCharacters)
{
    const WidthCase &c = GetParam();
    EXPECT_EQ(console::columns(c.text), c.columns);
    // Runs from no room at all to one column more than the text needs, so both the exact fit and
    // the first width that forces a cut are tried.
    for (int width = 0; width <= c.columns + 1; ++width) {
        for (const bool fromStart : {false, true}) {
            const QString cut =
                fromStart ? console::cutStartToColumns(c.text, width) : console::cutToColumns(c.text, width);
            EXPECT_LE(console::columns(cut), width) << width;
            // Text that fits, even to the last column, comes back whole and without dots.
            if (width >= c.columns) {
                EXPECT_EQ(cut, c.text);
                continue;
            }
            QString kept = cut;
            // The dots are taken off only where present, since the narrowest widths may have no
            // room for them. What is left has to be a true end or beginning of the text.
            if (fromStart ? kept.startsWith(QStringLiteral("...")) : kept.endsWith(QStringLiteral("...")))
                kept = fromStart ? kept.mid(3) : kept.chopped(3);
            EXPECT_TRUE(fromStart ? c.text.endsWith(kept) : c.text.startsWith(kept)) << width;
            // A low surrogate at the front or a high one at the back means that half a character
            // was left behind. The test for empty comes first, as front() and back() need a
            // character.
            EXPECT_FALSE(!kept.isEmpty() && (kept.front().isLowSurrogate() || kept.back().isHighSurrogate()))
                << "a character cut in two at " << width;
        }
    }
}

// Columns differ from both characters and QChars. "mixed" is three full-width characters (6), five
// half-width ones, the voicing mark included (5), and a blank with 0x0120 (7). "outsideThePlane"
// has three characters in four QChars and takes 6 columns; the accent in "combining" takes none.
INSTANTIATE_TEST_SUITE_P(Texts, TextColumns,
                         ::testing::Values(WidthCase{"ascii", QStringLiteral("COM3 site.ini"), 13},
                                           WidthCase{"fullWidth", QStringLiteral("書き込み完了"), 12},
                                           WidthCase{"halfWidthKatakana", QStringLiteral("ｷｬﾝｾﾙ"), 5},
                                           WidthCase{"mixed", QStringLiteral("失敗：ｱﾄﾞﾚｽ 0x0120"),
                                                     6 + 5 + 7},
                                           WidthCase{"cp932Symbols", QStringLiteral("※○→Ω"), 8},
                                           WidthCase{"outsideThePlane", QStringLiteral("𠮷野家"), 6},
                                           WidthCase{"combining", QStringLiteral("Cafe\u0301"), 4},
                                           WidthCase{"emoji", QStringLiteral("現場🚒.ini"), 10}),
                         named::CaseName());

// The settings file gets a folder in front, so the expected lines, which begin with port and bare
// file name, also show that the folder is left out.
BatchRow batchRow(const QString &port, const QString &file)
{
    BatchRow row;
    row.device.portText = port;
    row.device.settingsPath = QStringLiteral("/home/tech/現場/") + file;
    return row;
}

// Three devices as a batch shows them: one written, one failed with a long cause and half-written,
// one still writing with a long file name; and the same at the next redraws.
QList<QList<BatchRow>> batchStages()
{
    // The three rows are changed from stage to stage while each stage stores copies, so earlier
    // stages keep their state. First all three are running, then the first two finish, then the
    // third moves on to 75%.
    BatchRow written = batchRow(QStringLiteral("COM1"), QStringLiteral("tokyo.ini"));
    written.running = true;
    written.status.state = QStringLiteral("設定内容を転送しています。");
    written.status.percent = 40;
    BatchRow failed = batchRow(QStringLiteral("COM3"), QStringLiteral("site.ini"));
    failed.running = true;
    failed.status.state = QStringLiteral("設定内容を転送しています。");
    BatchRow waiting = batchRow(QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K3-if00-port0"),
                                QStringLiteral("倉庫東側の第二制御盤に書き込む設定_2026年版.ini"));
    waiting.running = true;
    waiting.status.state = QStringLiteral("本体の電源スイッチをONにして下さい。");
    QList<QList<BatchRow>> stages{{written, failed, waiting}};

    written.status.finished = true;
    written.status.outcome = statuslines::Outcome::Written;
    written.status.blocksWritten = 12;
    written.status.backup =
        QStringLiteral("/home/tech/.local/share/cv7f/backups/20261218-101010-COM1-ttyUSB0.ini");
    failed.status.finished = true;
    failed.status.outcome = statuslines::Outcome::Failed;
    failed.status.incomplete = true;
    failed.status.blocksWritten = 1;
    // This cause alone takes 90 columns, so even at 80 the line has to be cut between its
    // beginning and the remark about the half-written device.
    failed.status.cause = QStringLiteral(
        "アドレス 0x0120 の書き込みで、照合で一致しませんでした。本体の電源と配線を確かめて下さい。");
    stages << QList<BatchRow>{written, failed, waiting};
    waiting.status.percent = 75;
    waiting.status.state = QStringLiteral("設定内容を転送しています。");
    stages << QList<BatchRow>{written, failed, waiting};
    return stages;
}

class BatchOnATerminal : public ::testing::TestWithParam<int>
{
};

TEST_P(BatchOnATerminal, eachDeviceKeepsOneLineAndTheRedrawGoesBackOverExactlyThose)
{
    const int columns = GetParam();
    Terminal terminal(columns);
    // Nothing is on the screen before the first stage, so the first draw must not go up. Three
    // stages of three lines thus give two cursor-ups of 3.
    int drawn = 0;
    QStringList last;
    for (const QList<BatchRow> &rows : batchStages()) {
        // Rebuilt at each stage, so that after the loop it holds the lines of the final redraw for
        // the comparison with the screen.
        last.clear();
        for (const BatchRow &row : rows)
            last << batchconsole::deviceLine(row, console::lineWidth(columns));
        // The count passed is that of the draw before, as those are the lines the cursor has to
        // climb over. Too small a count would leave old lines above, too large a one would
        // overwrite foreign output.
        terminal.feed(QString::fromUtf8(batchconsole::redrawBytes(last, drawn)));
        drawn = static_cast<int>(last.size());
    }
    EXPECT_EQ(terminal.ups, (QList<int>{3, 3})) << "each redraw goes up by the lines drawn before";
    EXPECT_EQ(terminal.wrapped, QStringList());
    for (const QString &line : last)
        EXPECT_LT(console::columns(line), columns) << line.toStdString();
    // The screen holds each device once, as the last redraw has it.
    EXPECT_EQ(terminal.screen(), last);
    if (columns < 60)
        return; // too narrow for the words below: the lines stay in place all the same
    // These beginnings and endings must hold at 60 as well as at 132 columns, whatever is cut from
    // the middle.
    EXPECT_TRUE(last[0].startsWith(QStringLiteral("COM1 tokyo.ini 書き込み完了")));
    // What a technician must not miss stays on a cut line: the failure and the half-written device.
    EXPECT_TRUE(last[1].startsWith(QStringLiteral("COM3 site.ini 失敗："))) << last[1].toStdString();
    EXPECT_TRUE(last[1].endsWith(QStringLiteral("（本体の設定は書き込み途中です）")))
        << last[1].toStdString();
    EXPECT_TRUE(last[2].endsWith(QStringLiteral(" 75%"))) << last[2].toStdString();
}

TEST(BatchOnATerminal, aLineNeverTakesTheLastColumn)
{
    // A terminal wraps once a character no longer fits, and a wrapped line would take two rows
    // where the redraw goes back over one. Keeping a column free avoids that: 80 gives 79. The
    // result does not fall below 1.
    EXPECT_EQ(console::lineWidth(80), 79);
    EXPECT_EQ(console::lineWidth(1), 1);
    EXPECT_EQ(console::lineWidth(0), 79) << "a terminal that does not say is taken as 80 columns";
}

// The 20-column case is the one below 60 and checks just that the lines stay in place. The
// generator names the cases by width, such as "80columns".
INSTANTIATE_TEST_SUITE_P(Widths, BatchOnATerminal, ::testing::Values(80, 60, 132, 20),
                         [](const auto &info) { return std::to_string(info.param) + "columns"; });

TEST(BatchOnATerminal, theSummaryAt80ColumnsWrapsNothingAndKeepsWhatMatters)
{
    const QList<BatchRow> stage = batchStages().last();
    // summaryLines() takes a std::vector, while the stages are QLists.
    const std::vector<BatchRow> rows(stage.begin(), stage.end());
    Terminal terminal(80);
    for (const QString &line : batchconsole::summaryLines(rows, console::lineWidth(80))) {
        EXPECT_FALSE(line.contains(QLatin1Char('\t'))) << "tab stops are the terminal's: spaces here";
        EXPECT_LT(console::columns(line), 80) << line.toStdString();
        // The terminal is fed as if the lines were printed one below the other; its LF also
        // returns to column 0.
        terminal.feed(line + QLatin1Char('\n'));
    }
    EXPECT_EQ(terminal.wrapped, QStringList());
    const QStringList screen = terminal.screen();
    // The rows are used by index below, so the test ends here if one is missing.
    ASSERT_EQ(screen.size(), 3);
    // Ports and files in columns of their own; a long device path keeps its end.
    const qsizetype file = screen[0].indexOf(QStringLiteral("tokyo.ini"));
    EXPECT_TRUE(screen[0].startsWith(QStringLiteral("COM1 "))) << screen[0].toStdString();
    // indexOf() counts QChars, not columns. The comparison works because everything before the
    // file name in these two rows is ASCII, one column each.
    EXPECT_EQ(screen[1].indexOf(QStringLiteral("site.ini")), file) << screen[1].toStdString();
    // "tokyo.ini" has 9 columns and is padded by 4 to 13; two more blanks part it from the
    // outcome.
    EXPECT_TRUE(screen[0].contains(QStringLiteral("tokyo.ini") + QString(4, QLatin1Char(' ')) +
                                   QStringLiteral("  書き込み完了  12 ブロック")))
        << screen[0].toStdString();
    // The cut takes the beginning of the device path, since its end, with the port, tells devices
    // apart.
    EXPECT_TRUE(screen[2].startsWith(QStringLiteral("...")) && screen[2].contains(QStringLiteral("port0  ")))
        << screen[2].toStdString();
    // The half-written device says so whole, its cause cut short (the report holds it whole).
    EXPECT_TRUE(screen[1].endsWith(QStringLiteral("（本体の設定は書き込み途中です）")))
        << screen[1].toStdString();
    EXPECT_TRUE(screen[1].contains(QStringLiteral("失敗：アドレス"))) << screen[1].toStdString();
    // Wider, the previous settings' file shows too, by its end.
    const QStringList wide = batchconsole::summaryLines(rows, console::lineWidth(132));
    EXPECT_TRUE(wide[0].contains(QStringLiteral("書き込む前の設定: ...")) &&
                wide[0].endsWith(QStringLiteral("/backups/20261218-101010-COM1-ttyUSB0.ini")))
        << wide[0].toStdString();
}

// Into a file or a pipe the lines are whole, tab-separated, as they always were.
TEST(BatchOnATerminal, piped_linesAreWholeAndUncut)
{
    // No width is given in the calls below, and that is what turns the cutting off.
    const QList<BatchRow> rows = batchStages().last();
    const QStringList summary = batchconsole::summaryLines(std::vector<BatchRow>(rows.begin(), rows.end()));
    ASSERT_EQ(summary.size(), 3);
    EXPECT_EQ(summary[0],
              QStringLiteral("COM1\ttokyo.ini\t書き込み完了\t12 ブロック\t書き込む前の設定: "
                             "/home/tech/.local/share/cv7f/backups/20261218-101010-COM1-ttyUSB0.ini"));
    // Built from the row's own cause, so all 90 columns of it must be there. The block count
    // follows the outcome in a field of its own.
    EXPECT_EQ(summary[1], QStringLiteral("COM3\tsite.ini\t失敗：") + rows[1].status.cause +
                              QStringLiteral("（本体の設定は書き込み途中です）\t1 ブロック"));
    // A device line parts its words by blanks, even when piped; the tabs belong to the summary.
    EXPECT_EQ(batchconsole::deviceLine(rows[1]), QStringLiteral("COM3 site.ini 失敗：") +
                                                     rows[1].status.cause +
                                                     QStringLiteral("（本体の設定は書き込み途中です）"));
    EXPECT_EQ(batchconsole::deviceLine(rows[2]),
              rows[2].device.portText + QStringLiteral(" 倉庫東側の第二制御盤に書き込む設定_2026年版.ini "
                                                       "設定内容を転送しています。 75%"));
}

// The batch itself on an 80-column terminal, a device failing with a long line while another
// still writes: the in-place lines never wrap, so each device's line is on the screen once.
TEST_F(CliConsole, batchOnAn80ColumnTerminal_showsEachDeviceOnce)
{
    if (QStandardPaths::findExecutable(QStringLiteral("script")).isEmpty())
        GTEST_SKIP() << "script (util-linux) is not installed";
    // COM1 must still be writing when COM2 fails, so that a redraw follows the long failure line.
    // Only this simulator gets --pace.
    SimProcess slow({QStringLiteral("--auto-on"), QStringLiteral("--pace")});
    SimProcess faulty({QStringLiteral("--auto-on")});
    ASSERT_TRUE(slow.isReady() && faulty.isReady());
    // The fault has to be in place before the batch starts; the simulator answers with OK once it
    // has taken the command.
    ASSERT_TRUE(faulty.command(QStringLiteral("fault verify-mismatch")).startsWith(QLatin1String("OK")));
    MapPorts({{1, slow.linkPath()}, {2, faulty.linkPath()}});
    WriteSettings(folder, QStringLiteral("tokyo.ini"), SendableSettings(model::FType));
    const QString longName = QStringLiteral("倉庫東側の第二制御盤.ini");
    WriteSettings(folder, longName, SendableSettings(model::FType));
    // The files are given by bare name and looked up in the plan's folder. The long name has no
    // blank, so an unquoted plan line still splits into two fields.
    ASSERT_TRUE(textfile::writeLines(folder.filePath(QStringLiteral("plan.txt")),
                                     {QStringLiteral("COM1 tokyo.ini"), QStringLiteral("COM2 ") + longName}));

    QStringList command{BuildBinDir() + QStringLiteral("/cv7f-tool"),
                        QStringLiteral("--program-folder"),
                        folder.path(),
                        QStringLiteral("batch"),
                        folder.filePath(QStringLiteral("plan.txt")),
                        QStringLiteral("--report"),
                        folder.filePath(QStringLiteral("r.csv"))};
    for (QString &word : command)
        word = shellQuoted(word);
    QProcess shell;
    // stty runs inside the pseudo-terminal ahead of the tool, so the tool finds a width of 80 when
    // it asks. The words of the command are quoted, but the semicolon is not, as the shell has to
    // see it.
    shell.start(QStringLiteral("script"),
                {QStringLiteral("-qec"),
                 QStringLiteral("stty cols 80 rows 40; ") + command.join(QLatin1Char(' ')),
                 QStringLiteral("/dev/null")});
    ASSERT_TRUE(shell.waitForFinished(120000));
    const QString bytes = QString::fromUtf8(shell.readAllStandardOutput());
    // One device is meant to fail, so the run is judged by its closing count, one of two devices,
    // and not by its exit code.
    ASSERT_TRUE(bytes.contains(QStringLiteral("2 台中 1 台"))) << bytes.toStdString();

    Terminal terminal(80);
    terminal.feed(bytes);
    // How many redraws there are depends on timing, so only a lower bound is checked.
    EXPECT_GE(terminal.ups.size(), 2) << "redrawn in place while the slow device wrote";
    // Other output may be longer than the terminal; the device lines, which start with their port,
    // are the ones that must fit.
    for (const QString &line : terminal.wrapped)
        EXPECT_FALSE(line.startsWith(QStringLiteral("COM"))) << "wrapped: " << line.toStdString();
    const QStringList screen = terminal.screen();
    EXPECT_EQ(screen.count(QStringLiteral("COM1 tokyo.ini 書き込み完了")), 1)
        << screen.join(QLatin1Char('\n')).toStdString();
    // The failure is matched by its beginning, since the cause after it may be cut to fit the
    // width.
    const auto failedLines = std::count_if(screen.begin(), screen.end(), [&](const QString &line) {
        return line.startsWith(QStringLiteral("COM2 ") + longName + QStringLiteral(" 失敗："));
    });
    EXPECT_EQ(failedLines, 1) << screen.join(QLatin1Char('\n')).toStdString();
    for (const QString &line : screen) {
        if (line.startsWith(QStringLiteral("COM"))) {
            EXPECT_LT(console::columns(line), 80) << line.toStdString();
        }
    }
}

// A port this user may not open: the port error and the transfer's message both carry the
// remedy; the console says it once.
TEST(CliConsoleRemedy, aPortThisUserMayNotOpenGetsItsRemedyOnce)
{
    TestFolder folder;
    SetProgramBaseName(QString::fromLatin1(kSharedProgramName));
    folder.installDataFiles();
    comm::MemorySerialBackend backend;
    backend.deviceList.append(cdc());
    backend.device(cdc().path);
    backend.device(kCdcById);
    // Access is refused on the by-id path, the one port 3 is mapped to next. dialout is the usual
    // Linux group for serial devices.
    backend.device(kCdcById).denyAccess(QStringLiteral("dialout"));
    ASSERT_TRUE(prefs::setPortMap(GetPrefsPath(), {{3, kCdcById}}));
    const QString settings =
        WriteSettings(folder, QStringLiteral("site.ini"), SendableSettings(model::FType));

    // The tool runs inside the test process here, with its toolkit set by the test and its output
    // caught by the capture object instead of reaching the console.
    CliToolkit kit;
    setToolkit(&kit);
    console::Capture capture;
    const int status =
        RunTool(QStringList{QStringLiteral("cv7f-tool"), QStringLiteral("--program-folder"), folder.path(),
                            QStringLiteral("send"), settings, QStringLiteral("--port"), QStringLiteral("3")});
    // The global pointer refers to a local object, so it is cleared right after the run and before
    // any check that could leave the function early.
    setToolkit(nullptr);

    EXPECT_EQ(status, 1);
    const QString remedy = ports::portPermissionLine(3);
    // Counting an empty text would say nothing about how often the remedy was shown.
    ASSERT_FALSE(remedy.isEmpty());
    EXPECT_EQ(capture.err.count(remedy), 1) << capture.err.toStdString();
    // The port error itself has to be there as well, so the remedy is not bought by dropping the
    // message it belongs to.
    EXPECT_TRUE(capture.err.contains(QStringLiteral("ポートオープンエラー: 選択されているポートは使用中")))
        << capture.err.toStdString();
}

// The logs are code page 932 with CR LF for the windows; log prints them for a terminal.
struct LogCase
{
    const char *name;
    QStringList arguments;
    // Expected exit status: 0 when the log was printed, 3 when the arguments make no sense.
    int status;
    QString out;
};

class LogCommandRun : public CliConsole, public ::testing::WithParamInterface<LogCase>
{
};

TEST_P(LogCommandRun, printsTheLogInUtf8WithLfAndLeavesTheFileAsItIs)
{
    const QStringList systemLog{QStringLiteral("2026/12/15 09:00:00 ｿｳｺ 起動"),
                                QStringLiteral("!A7 通話中ON"), QStringLiteral("エラー：接続断")};
    const QStringList transferLog{QStringLiteral("日時：2026/12/15 09:05"), QStringLiteral("結果：成功")};
    ASSERT_TRUE(textfile::writeLines(folder.filePath(QStringLiteral("SYSTEM.LOG")), systemLog));
    ASSERT_TRUE(textfile::writeLines(folder.filePath(QStringLiteral("転送LOG.TXT")), transferLog));
    // The bytes the log should hold both before and after the run, in the file's own encoding, so
    // a rewrite as UTF-8 or with bare LF would show.
    const QByteArray before = textfile::encodeLines(systemLog);

    const LogCase &c = GetParam();
    const ToolResult r = RunTool(folder, QStringList{QStringLiteral("log")} + c.arguments);
    EXPECT_EQ(r.status, c.status) << r.err.toStdString();
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(textfile::readBytes(folder.filePath(QStringLiteral("SYSTEM.LOG"))).value_or(QByteArray()),
              before);
}

// The system log has three lines: -n 2 gives the last two, -n 9 all three, and -n 0 none, which is
// still a success. An unknown log or a negative count prints nothing and ends with 3.
INSTANTIATE_TEST_SUITE_P(
    Logs, LogCommandRun,
    ::testing::Values(LogCase{"SystemByDefault",
                              {},
                              0,
                              QStringLiteral("2026/12/15 09:00:00 ｿｳｺ 起動\n!A7 通話中ON\nエラー：接続断\n")},
                      LogCase{"LastLines",
                              {QStringLiteral("system"), QStringLiteral("-n"), QStringLiteral("2")},
                              0,
                              QStringLiteral("!A7 通話中ON\nエラー：接続断\n")},
                      LogCase{"MoreLinesThanTheLogHas",
                              {QStringLiteral("-n"), QStringLiteral("9")},
                              0,
                              QStringLiteral("2026/12/15 09:00:00 ｿｳｺ 起動\n!A7 通話中ON\nエラー：接続断\n")},
                      LogCase{"NoLines", {QStringLiteral("-n"), QStringLiteral("0")}, 0, QString()},
                      LogCase{"TransferLog",
                              {QStringLiteral("transfer")},
                              0,
                              QStringLiteral("日時：2026/12/15 09:05\n結果：成功\n")},
                      LogCase{"UnknownLog", {QStringLiteral("monitor")}, 3, QString()},
                      LogCase{"NegativeCount", {QStringLiteral("-n"), QStringLiteral("-1")}, 3, QString()}),
                         named::CaseName());

TEST_F(CliConsole, logOfAFileThatIsNoRegularFileIsRefused)
{
    // SYSTEM.LOG is not there yet, so this run checks the answer for a missing log before the
    // folder of that name is made.
    const ToolResult missing = RunTool(folder, {QStringLiteral("log")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_TRUE(missing.err.contains(QStringLiteral("ログファイルはまだありません")))
        << missing.err.toStdString();

    // A folder now has the log's name. The status is 1 as for a missing log, but the message has
    // to tell the two apart.
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("SYSTEM.LOG")));
    const ToolResult folderLog = RunTool(folder, {QStringLiteral("log")});
    EXPECT_EQ(folderLog.status, 1);
    EXPECT_TRUE(folderLog.out.isEmpty());
    EXPECT_TRUE(folderLog.err.contains(QStringLiteral("ログファイルを読めませんでした")))
        << folderLog.err.toStdString();
}

// A log larger than any the program now writes (one from before logs were bounded) is shown by
// its tail, never refused.
TEST_F(CliConsole, logOfAnyLengthShowsItsTail)
{
    QByteArray big;
    // One line is 102 bytes, so the loop stops at 123362 lines, 12 bytes past 12 MiB. Being ASCII,
    // the line has the same bytes in code page 932.
    const QByteArray line = QByteArray(100, 'x') + "\r\n";
    while (big.size() < 12 * 1024 * 1024)
        big += line;
    big += textfile::encodeLines({QStringLiteral("2026/12/17 21:00:00 最後の行")});
    folder.writeBytes(QStringLiteral("SYSTEM.LOG"), big);
    const ToolResult r = RunTool(folder, {QStringLiteral("log"), QStringLiteral("-n"), QStringLiteral("2")});
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    // The two lines asked for are the last filler line, without its CR LF, and the closing one.
    EXPECT_EQ(r.out, QString::fromLatin1(line.chopped(2)) + QStringLiteral("\n2026/12/17 21:00:00 最後の行\n"));
    // The note about omitted lines goes to the error stream, so the output holds nothing but the
    // log.
    EXPECT_TRUE(r.err.contains(QStringLiteral("古い行は省きました"))) << r.err.toStdString();
}

QString toolManualPage()
{
    // The path comes from a macro set at build time. A page that cannot be opened gives an empty
    // string, which both tests below turn into a failure.
    QFile page(QStringLiteral(CV7F_SOURCE_DIR "/packaging/man/cv7f-tool.1"));
    return page.open(QIODevice::ReadOnly) ? QString::fromUtf8(page.readAll()) : QString();
}

// The commands the help lists under "コマンド:".
QStringList commandsListed(const ToolResult &help)
{
    const QStringList lines = help.outLines();
    const qsizetype start = lines.indexOf(QStringLiteral("コマンド:"));
    QStringList commands;
    if (start < 0)
        return commands;
    // An entry is indented by exactly two blanks and its name ends at a blank or the line's end,
    // so "  send FILE" gives "send" while a line indented further is passed over. The list ends at
    // the first empty line.
    static const QRegularExpression entry(QStringLiteral("^  ([a-z][a-z-]*)(?: |$)"));
    for (qsizetype i = start + 1; i < lines.size() && !lines.at(i).isEmpty(); ++i) {
        if (const QRegularExpressionMatch m = entry.match(lines.at(i)); m.hasMatch())
            commands << m.captured(1);
    }
    return commands;
}

// The manual page keeps up with the program: every command the help lists has its entry.
TEST_F(CliConsole, everyCommandOfTheHelpHasItsEntryInTheManualPage)
{
    const QString manual = toolManualPage();
    ASSERT_FALSE(manual.isEmpty());

    const ToolResult help = RunTool(folder, {QStringLiteral("--help")});
    ASSERT_EQ(help.status, 0);
    const QStringList commands = commandsListed(help);
    // If the heading or the layout of the help changed, the list would come back empty and the
    // loop would check nothing.
    ASSERT_GE(commands.size(), 10) << help.out.toStdString();
    // The name may follow .B, .BI or .BR and a quotation mark. The character required after it
    // keeps a command from being found as the mere beginning of a longer one. Names hold only
    // letters and hyphens, so they need no escaping in the expression.
    for (const QString &command : commands) {
        // An entry of COMMANDS: a tagged paragraph whose tag starts with the command's name.
        const QRegularExpression tag(QStringLiteral("\\.TP\n\\.B[IR]? \"?") + command +
                                     QStringLiteral("[ \"\n]"));
        EXPECT_TRUE(manual.contains(tag)) << command.toStdString();
    }
}

// ... and its OPTIONS are the options the help names, no more and no fewer: those of the list of
// commands and of every command's own help, and the two that ask for help, which no help text
// names but the tool takes before a command and after one.
TEST_F(CliConsole, theManualPagesOptionsAreTheOptionsTheHelpNames)
{
    const QStringList options = manpage::section(toolManualPage(), QStringLiteral("OPTIONS"));
    ASSERT_FALSE(options.isEmpty());
    // Only the tags of the section are searched, so an option merely mentioned in another's
    // description does not count as documented.
    const QStringList documented = manpage::optionsNamed(manpage::tags(options).join(QLatin1Char('\n')));

    const ToolResult help = RunTool(folder, {QStringLiteral("--help")});
    ASSERT_EQ(help.status, 0);
    // Gathers the general help and then each command's own, as some options may be named in just
    // one of them.
    QString texts = help.out;
    for (const QString &command : commandsListed(help)) {
        // "help" is the list itself, no command with a help of its own.
        if (command == QLatin1String("help"))
            continue;
        const ToolResult own = RunTool(folder, {QStringLiteral("help"), command});
        EXPECT_EQ(own.status, 0) << command.toStdString();
        texts += own.out;
    }
    const QString sendHelp = RunTool(folder, {QStringLiteral("help"), QStringLiteral("send")}).out;
    const QStringList askForHelp{QStringLiteral("-h"), QStringLiteral("--help")};
    // In front of a command both forms must print the general help, and after "send" the same text
    // as "help send".
    for (const QString &option : askForHelp) {
        EXPECT_EQ(RunTool(folder, {option}).out, help.out) << option.toStdString();
        EXPECT_EQ(RunTool(folder, {QStringLiteral("send"), option}).out, sendHelp) << option.toStdString();
    }
    QStringList named = manpage::optionsNamed(texts);
    for (const QString &option : askForHelp) {
        // The two are added by hand because the texts need not name them; the check avoids
        // entering one twice.
        if (!named.contains(option))
            named << option;
    }
    // A floor under the comparison: with hardly any option found in the help, the first loop below
    // would pass without showing much.
    ASSERT_GE(named.size(), 10) << texts.toStdString();

    for (const QString &option : named)
        EXPECT_TRUE(documented.contains(option))
            << option.toStdString() << ": named by the help, not under OPTIONS";
    // The other direction finds options that the page still describes although the help no longer
    // names them.
    for (const QString &option : documented)
        EXPECT_TRUE(named.contains(option)) << option.toStdString() << ": under OPTIONS, named by no help";
}

} // namespace
