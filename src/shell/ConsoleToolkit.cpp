/*
 * Stands in for a user at the dialogs: message boxes become lines on standard error and return at
 * once with a preset answer, while requests for text or a file come back empty.
 */
#include "ConsoleToolkit.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

MsgResult ConsoleToolkit::messageBox(const QString &text, const QString &title, MsgButtons buttons,
                                     MsgIcon)
{
    QString shown = text;
    // Callers may break lines with CR LF; the console gets plain LF.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QByteArray line = (title.isEmpty() ? shown : title + QStringLiteral(": ") + shown).toUtf8();
    std::fprintf(stderr, "%s\n", line.constData());
    std::fflush(stderr);
    switch (buttons) {
    case MsgButtons::Ok:
        return MsgResult::Ok;
    case MsgButtons::YesNo:
        return m_questionAnswer == MsgResult::Yes ? MsgResult::Yes : MsgResult::No;
    case MsgButtons::YesNoCancel:
        // A preset No comes back as Cancel here, so this kind of box never returns No.
        return m_questionAnswer == MsgResult::Yes ? MsgResult::Yes : MsgResult::Cancel;
    }
    return MsgResult::Ok;
}

QString ConsoleToolkit::inputBox(const QString &, const QString &)
{
    return {};
}

std::optional<QString> ConsoleToolkit::fileDialog(const FileDialogRequest &)
{
    return std::nullopt;
}

void ConsoleToolkit::processEvents()
{
    QCoreApplication::processEvents();
}

bool ConsoleToolkit::openWithDesktop(const QString &)
{
    return false;
}
