/*
 * Builds and drives a single diagnostics window that mirrors state kept elsewhere. The constructor
 * copies the status text gathered so far, attaches the window as a sink and publishes its address
 * in g_window; from then on the sink methods bring changes into the boxes and the voice graph. The
 * settings dump is pulled instead, rebuilt when the window is shown or activated with a changed
 * record. Closing only hides the window, so it keeps receiving until the destructor detaches it.
 */
#include "frmDontShow.h"

#include "EepromImage.h"
#include "FixedPitchFont.h"
#include "Globals.h"
#include "ScreenFit.h"
#include "SettingsDump.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>

#include <algorithm>

namespace {

frmDontShow *g_window = nullptr;

// Only CR LF pairs change: "A\r\nB" becomes "A\nB", while a lone CR or LF stays as it is.
QString shownText(QString text)
{
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
}

QLabel *label(const char *name, const QString &caption, QWidget *parent)
{
    auto *l = new QLabel(caption, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

// A font whose half-width characters are exactly half as wide as its full-width ones, so that the
// colons of the dump's labels line up: the Japanese monospaced font where the system has it.
QFont fixedWidthFont()
{
    QFont font = FixedPitchFont();
    // Families are tried in order, so the plain fixed-pitch family is used only where neither of
    // the first two is installed.
    font.setFamilies(
        {QStringLiteral("Noto Sans Mono CJK JP"), QStringLiteral("Noto Sans Mono CJK SC"), font.family()});
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    return font;
}

QPlainTextEdit *textBox(const char *name, bool wrap, QWidget *parent)
{
    auto *box = new QPlainTextEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setFont(fixedWidthFont());
    box->setReadOnly(true);
    box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    if (!wrap) {
        box->setLineWrapMode(QPlainTextEdit::NoWrap);
        box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    }
    return box;
}

} // namespace

VoiceGraph::VoiceGraph(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Picture1"));
    setFixedSize(320, 152);
    // The base colour is filled in before paintEvent runs, which therefore draws only the bars and
    // the dividers.
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);
}

void VoiceGraph::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const int w = width();
    const int h = height();
    const VoiceLengths lengths = CurrentVoiceLengths();
    const QColor divider = palette().color(QPalette::Button);
    for (int k = 0; k < kVoiceSlots; ++k) {
        const QRect bar = VoiceBarRect(k, lengths[static_cast<size_t>(k)], w, h);
        if (!bar.isEmpty())
            painter.fillRect(bar, Qt::black);
        // The divider is drawn after its slot's bar, so it stays visible where the two touch.
        const int left = VoiceSlotLeft(k, w);
        painter.setPen(divider);
        painter.drawLine(left, 0, left, h);
    }
}

frmDontShow::frmDontShow(QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmDontShow"));
    setWindowTitle(QStringLiteral("非表示用フォーム"));

    txtSendValue = textBox("txtSendValue", true, this);
    txtComuniStatus = textBox("txtComuniStatus", true, this);
    txtLog = textBox("txtLog", false, this);
    Picture1 = new VoiceGraph(this);
    cmdDelComuniMemo = new QPushButton(QStringLiteral("通信ログ削除"), this);
    cmdDelComuniMemo->setObjectName(QStringLiteral("cmdDelComuniMemo"));
    cmdClose = new QPushButton(QStringLiteral("閉じる"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));

    auto *grid = new QGridLayout(this);
    grid->addWidget(label("Label1", QStringLiteral("送信コード"), this), 0, 0);
    grid->addWidget(txtSendValue, 1, 0);
    grid->addWidget(label("Label3", QStringLiteral("通信プロセス"), this), 0, 1);
    grid->addWidget(txtComuniStatus, 1, 1);
    grid->addWidget(label("Label5", QStringLiteral("記録済みのログ"), this), 2, 0);
    grid->addWidget(txtLog, 3, 0);
    grid->addWidget(label("Label2", QStringLiteral("録音音声"), this), 2, 1);
    grid->addWidget(Picture1, 3, 1, Qt::AlignLeft | Qt::AlignTop);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdDelComuniMemo);
    buttons->addWidget(cmdClose);
    grid->addLayout(buttons, 4, 0, 1, 2);
    txtSendValue->setMinimumSize(360, 260);
    txtComuniStatus->setMinimumSize(360, 260);
    txtLog->setMinimumSize(360, 152);

    connect(cmdDelComuniMemo, &QPushButton::clicked, this, [] { clearComuniStatus(); });
    // Hiding keeps the object and its contents alive, so the window can be shown again with the
    // steps that arrived meanwhile.
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::hide);
    // Escape closes the window as its close button does, wherever the focus is in it.
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, cmdClose,
            &QPushButton::click);

    // The steps so far, then every later change.
    txtComuniStatus->setPlainText(shownText(ComuniStatusText()));
    AttachDiagnosticsSink(this);
    g_window = this;
    // The hook is in place before the first dump below, so an image error raised by that build
    // already reaches it.
    SetImageErrorHook([] { G_showLogMsg(); });

    ShowSettingsDump();
    G_showLogMsg();
    setFixedSize(sizeHint());
}

void frmDontShow::fitToScreen(const QPoint &near)
{
    // The text boxes scroll: on a screen too small for them (a scaled laptop screen) they give up
    // height and width before the buttons leave the screen.
    const QSize designed = sizeHint().expandedTo(size());
    // Both sizes are compared before anything is changed; an invalid room or one equal to the
    // designed size leaves the window alone.
    const QSize room = screenfit::RoomFor(this, designed, near);
    if (!room.isValid() || room == designed)
        return;
    // Two columns share the width; the height comes out of the upper row, as the lower one is
    // held by the voice graph.
    const int lackWidth = std::max(0, designed.width() - room.width());
    const int lackHeight = std::max(0, designed.height() - room.height());
    for (QPlainTextEdit *box : {txtSendValue, txtComuniStatus, txtLog}) {
        const QSize minimum = box->minimumSize();
        // With 101 pixels of width and 100 of height lacking, an upper box of 360 by 260 gets a
        // minimum of 309 by 160: each column gives up half the width, rounded up. Lacking 200 in
        // height would leave 60, so the floor of 80 applies.
        const int height = box == txtLog ? minimum.height() : std::max(80, minimum.height() - lackHeight);
        box->setMinimumSize(std::max(160, minimum.width() - (lackWidth + 1) / 2), height);
    }
    setFixedSize(sizeHint());
}

frmDontShow::~frmDontShow()
{
    SetImageErrorHook({});
    // The sink must go while the text boxes still exist, as a later notification would reach a
    // destroyed window.
    DetachDiagnosticsSink(this);
    if (g_window == this)
        g_window = nullptr;
}

void frmDontShow::ShowSettingsDump()
{
    // Activation comes back after every box the build raises; only a changed record is dumped
    // again.
    const DumpedRecord current{G_Settings, G_ModelType};
    // Before the first dump m_dumped is empty and equals no record, so the first call always
    // builds.
    if (m_dumped == current)
        return;
    // The record is stored before the build: a message box raised by it can reactivate this window
    // and re-enter here, and the nested call must find the record already marked.
    m_dumped = current;
    txtSendValue->setPlainText(shownText(CurrentSettingsDump()));
}

void frmDontShow::statusLineAdded(const QString &line)
{
    // The insertion happens at the cursor and would replace a selection, so a click in the box
    // must not decide where the line lands.
    txtComuniStatus->moveCursor(QTextCursor::End);
    txtComuniStatus->insertPlainText(line + QLatin1Char('\n'));
}

void frmDontShow::statusCleared()
{
    txtComuniStatus->clear();
}

void frmDontShow::voiceLengthsChanged()
{
    // The lengths are not passed along; the repaint reads them afresh.
    Picture1->update();
}

void frmDontShow::logMessagesShown(const QStringList &messages)
{
    QString text;
    for (const QString &message : messages)
        text += message + QLatin1Char('\n');
    txtLog->setPlainText(text);
}

bool frmDontShow::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate || event->type() == QEvent::Show)
        ShowSettingsDump();
    return QWidget::event(event);
}

frmDontShow *DiagnosticsWindow()
{
    return g_window;
}

void ShowDiagnosticsWindow(QWidget *owner)
{
    frmDontShow *window = g_window;
    if (!window)
        return;
    // A window already open keeps its place and is only brought forward.
    if (!window->isVisible()) {
        // The size is settled before the move, because the centring below uses it: for an owner
        // centred at (800, 500), a 760 by 600 window has its own centre at (379, 299) and goes to
        // (421, 201).
        window->fitToScreen(owner ? owner->frameGeometry().center() : QPoint());
        if (owner) {
            const QRect frame = owner->frameGeometry();
            window->move(frame.center() - window->rect().center());
        }
        screenfit::PlaceWithinScreen(window);
        screenfit::PlaceAgainOnceFramed(window);
    }
    window->show();
    window->raise();
    window->activateWindow();
}
