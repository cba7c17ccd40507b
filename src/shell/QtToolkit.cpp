/*
 * Carries out the program's requests to the user and the desktop through Qt. Message boxes, input
 * boxes and file dialogs run their own event loop until answered, so other events are handled
 * meanwhile. They share m_waitDepth with setWaitCursor(): a depth above zero means a wait pointer
 * is on Qt's override stack, and the box lays an arrow over it while it is open.
 */
#include "QtToolkit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QScreen>
#include <QUrl>

namespace {

// The wait pointer gives way to the normal one while a box or dialog waits for the user, and
// comes back once it is gone.
class NormalPointer
{
public:
    // The flag is kept from construction, so the destructor pops a cursor only if one was pushed
    // here, even if the wait depth has changed meanwhile.
    explicit NormalPointer(bool waiting) : m_waiting(waiting)
    {
        if (m_waiting)
            QApplication::setOverrideCursor(Qt::ArrowCursor);
    }
    ~NormalPointer()
    {
        if (m_waiting)
            QApplication::restoreOverrideCursor();
    }
    // A copy would pop the override stack a second time.
    NormalPointer(const NormalPointer &) = delete;
    NormalPointer &operator=(const NormalPointer &) = delete;

private:
    bool m_waiting;
};

// Only the pair CR LF is replaced; a CR or LF on its own stays.
QString displayText(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

} // namespace

MsgResult QtToolkit::messageBox(const QString &text, const QString &title, MsgButtons buttons,
                                MsgIcon icon)
{
    // Declared before the box and so destroyed after it: the arrow lasts until the box is gone.
    const NormalPointer pointer(m_waitDepth > 0);
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(title);
    // File names and device replies are shown as they are, never read as markup.
    box.setTextFormat(Qt::PlainText);
    box.setText(displayText(text));
    switch (icon) {
    case MsgIcon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case MsgIcon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case MsgIcon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case MsgIcon::Exclamation:
        box.setIcon(QMessageBox::Warning);
        break;
    }
    switch (buttons) {
    case MsgButtons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        box.setDefaultButton(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Ok);
        break;
    case MsgButtons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        // Escape or closing the box counts as No, since this set has no Cancel.
        box.setEscapeButton(QMessageBox::No);
        break;
    case MsgButtons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    }
    // Set by hand, so these three do not depend on Qt's translation being loaded; button() gives
    // null for a button the box lacks, and the loop skips it.
    const std::pair<QMessageBox::StandardButton, QString> captions[] = {
        {QMessageBox::Yes, QStringLiteral("はい(&Y)")},
        {QMessageBox::No, QStringLiteral("いいえ(&N)")},
        {QMessageBox::Cancel, QStringLiteral("キャンセル")},
    };
    for (const auto &[which, caption] : captions) {
        if (QAbstractButton *button = box.button(which))
            button->setText(caption);
    }
    const int pressed = box.exec();
    switch (pressed) {
    case QMessageBox::Yes:
        return MsgResult::Yes;
    case QMessageBox::No:
        return MsgResult::No;
    case QMessageBox::Cancel:
        return MsgResult::Cancel;
    default:
        // Ok has no case of its own and arrives here; with the other button sets an unexpected
        // result counts as Cancel.
        return buttons == MsgButtons::Ok ? MsgResult::Ok : MsgResult::Cancel;
    }
}

QString QtToolkit::inputBox(const QString &prompt, const QString &title)
{
    const NormalPointer pointer(m_waitDepth > 0);
    bool ok = false;
    const QString text = QInputDialog::getText(QApplication::activeWindow(), title, displayText(prompt),
                                               QLineEdit::Normal, QString(), &ok);
    // Cancel gives a null string, so isEmpty() is true both then and after OK with nothing typed.
    return ok ? text : QString();
}

std::optional<QString> QtToolkit::fileDialog(const FileDialogRequest &request)
{
    const NormalPointer pointer(m_waitDepth > 0);
    QFileDialog dialog(QApplication::activeWindow(), request.title);
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // A file to save need not exist yet; one to open must.
    dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilter(request.filter);
    dialog.setDefaultSuffix(request.defaultExtension);
    // The program asks its own overwrite question after the dialog.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setOption(QFileDialog::ReadOnly, false);
    if (!request.folder.isEmpty())
        dialog.setDirectory(request.folder);
    // Applied after folder, so an absolute name overrides it: folder "/a" with "/b/x.INI" opens
    // "/b" with x.INI selected. A relative "sub/x.INI" keeps the folder and drops "sub".
    if (!request.fileName.isEmpty()) {
        const QFileInfo info(request.fileName);
        if (info.isAbsolute())
            dialog.setDirectory(info.absolutePath());
        dialog.selectFile(info.fileName());
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

void QtToolkit::setWaitCursor(bool on)
{
    if (on) {
        // Calls nest: on, on, off, off pushes the pointer once, at depth 0, and pops it once, on
        // the return to 0. An off without an on does nothing.
        if (m_waitDepth++ == 0)
            QApplication::setOverrideCursor(Qt::WaitCursor);
    } else if (m_waitDepth > 0) {
        if (--m_waitDepth == 0)
            QApplication::restoreOverrideCursor();
    }
}

void QtToolkit::processEvents()
{
    // Pending clicks and keys are handled before this returns, so the caller's own handlers may be
    // entered again from here.
    QApplication::processEvents();
}

bool QtToolkit::openWithDesktop(const QString &path)
{
    // A file URL, never a command line: the path cannot turn into arguments of a program.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

QRect QtToolkit::availableScreenArea(const QPoint &near)
{
    // A point outside every screen gives null; the primary screen then stands in, and with no
    // screen at all the result is an empty rectangle.
    QScreen *screen = QGuiApplication::screenAt(near);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}
