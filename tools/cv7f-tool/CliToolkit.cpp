#include "CliToolkit.h"

#include "Console.h"
#include "PortAccess.h"
#include "mdlComm.h"

namespace {

struct Rewording
{
    QString window;
    QString console;
};

// The windows end a failure with what to click; the console has only a command line to run again.
const Rewording kRewordings[] = {
    {QStringLiteral("[OK]ボタンをクリックしてから再び転送処理を行ってください。"),
     QStringLiteral("もう一度転送して下さい。")},
    {QStringLiteral("[OK]ボタンを選択して、設定内容を修正して下さい。"),
     QStringLiteral("設定ファイルを修正して下さい。")},
};

// The remedy lines any port of the map could give now.
QStringList currentRemedies()
{
    QStringList lines = ports::allPortsPermissionLines().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    for (qint16 port = 1; port <= comm::kLastPort; ++port) {
        const QString line = ports::portPermissionLine(port);
        if (!line.isEmpty() && !lines.contains(line))
            lines << line;
    }
    return lines;
}

} // namespace

QString CliToolkit::consoleWording(const QString &text)
{
    QStringList lines = text.split(QStringLiteral("\r\n"));
    for (QString &line : lines) {
        for (const Rewording &r : kRewordings) {
            if (line == r.window)
                line = r.console;
        }
    }
    return lines.join(QStringLiteral("\r\n"));
}

MsgResult CliToolkit::messageBox(const QString &text, const QString &title, MsgButtons buttons, MsgIcon)
{
    QStringList lines = consoleWording(text).split(QStringLiteral("\r\n"));
    const QStringList remedies = currentRemedies();
    lines.removeIf([&](const QString &line) {
        if (!remedies.contains(line))
            return false;
        if (m_remediesSaid.contains(line))
            return true;
        m_remediesSaid << line;
        return false;
    });
    // A box's lines are its own; anything else in them that would drive the terminal (a value
    // quoted from a file) is written out.
    for (QString &line : lines)
        line = console::escaped(line);
    const QString shown = lines.join(QLatin1Char('\n'));
    console::err(title.isEmpty() ? shown : title + QStringLiteral(": ") + shown);
    // Nobody is there to answer: a question takes its safe answer, as the console toolkit's.
    switch (buttons) {
    case MsgButtons::Ok:
        return MsgResult::Ok;
    case MsgButtons::YesNo:
        return MsgResult::No;
    case MsgButtons::YesNoCancel:
        return MsgResult::Cancel;
    }
    return MsgResult::Ok;
}

QString CliToolkit::inputBox(const QString &prompt, const QString &title)
{
    return m_console.inputBox(prompt, title);
}

std::optional<QString> CliToolkit::fileDialog(const FileDialogRequest &request)
{
    return m_console.fileDialog(request);
}

void CliToolkit::setWaitCursor(bool on)
{
    m_console.setWaitCursor(on);
}

void CliToolkit::processEvents()
{
    m_console.processEvents();
}

bool CliToolkit::openWithDesktop(const QString &path)
{
    return m_console.openWithDesktop(path);
}
