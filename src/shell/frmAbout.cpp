/*
 * Shows the title and version in a fixed-size dialog that blocks the main window itself, by
 * disabling it in the constructor and enabling it again when the dialog ends. Closing, accepting,
 * rejecting and destruction all lead to restoreMainWindow, which acts once. The dialog keeps a
 * plain pointer to the main window, which must therefore outlive it.
 */
#include "frmAbout.h"

#include "Globals.h"
#include "Version.h"

#include <QCloseEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

frmAbout::frmAbout(QWidget *mainWindow)
    // Not a child of the main window: disabling the main window would disable it too.
    : QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_mainWindow(mainWindow)
{
    setObjectName(QStringLiteral("frmAbout"));
    // Closing deletes the object, so it must be created with new and not be used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    if (m_mainWindow && model::isKnown(G_ModelType))
        m_mainWindow->setEnabled(false);

    setWindowTitle(QStringLiteral("バージョン情報"));

    m_lblTitle = new QLabel(QStringLiteral("非常通報装置 Corvane 7F 専用設定ソフトウェア\r\n\r\n本ソフトウェアは非売品です。"), this);
    m_lblTitle->setObjectName(QStringLiteral("lblTitle"));
    m_lblVersion = new QLabel(versionText(), this);
    m_lblVersion->setObjectName(QStringLiteral("lblVersion"));
    m_lblDescription = new QLabel(this);
    m_lblDescription->setObjectName(QStringLiteral("lblDescription"));
    for (QLabel *label : {m_lblTitle, m_lblVersion, m_lblDescription})
        label->setAlignment(Qt::AlignCenter);

    m_cmdOK = new QPushButton(QStringLiteral("OK"), this);
    m_cmdOK->setObjectName(QStringLiteral("cmdOK"));
    m_cmdOK->setDefault(true);
    m_cmdOK->setAutoDefault(true);
    connect(m_cmdOK, &QPushButton::clicked, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_lblTitle);
    layout->addWidget(m_lblVersion);
    layout->addWidget(m_lblDescription);
    layout->addWidget(m_cmdOK, 0, Qt::AlignHCenter);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    if (m_mainWindow) {
        // Sizes the dialog first, because rect() must hold the final size: with a main window
        // centred on (500, 400) and a dialog of 300 by 200, the corner goes to (351, 301).
        adjustSize();
        move(m_mainWindow->geometry().center() - rect().center());
    }
}

frmAbout::~frmAbout()
{
    restoreMainWindow();
}

QString frmAbout::versionText()
{
    return QStringLiteral("Version %1.%2.%3")
        .arg(version::kMajor)
        .arg(version::kMinor)
        .arg(version::kRevision);
}

void frmAbout::restoreMainWindow()
{
    // One closing can pass through closeEvent, done and the destructor; a later pass must not
    // enable a main window that something else has disabled since.
    if (m_restored)
        return;
    m_restored = true;
    if (m_mainWindow && model::isKnown(G_ModelType))
        m_mainWindow->setEnabled(true);
}

void frmAbout::closeEvent(QCloseEvent *event)
{
    restoreMainWindow();
    QDialog::closeEvent(event);
}

void frmAbout::done(int result)
{
    // OK, Enter and Esc all end here.
    restoreMainWindow();
    QDialog::done(result);
}
