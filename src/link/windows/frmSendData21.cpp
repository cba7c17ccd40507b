#include "frmSendData21.h"

#include "BottomMessageStrip.h"
#include "ClickGuard.h"
#include "ComuniStatus.h"
#include "CtsLamp.h"
#include "DeviceBackup.h"
#include "ElidedLabel.h"
#include "Globals.h"
#include "Preferences.h"
#include "SettingsFile.h"
#include "ProgramFolder.h"
#include "SysLog.h"
#include "Toolkit.h"
#include "TransferEngine.h"
#include "TransferOwner.h"
#include "VbError.h"
#include "frmDontShow.h"
#include "mdlComm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <new>

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kErrorSource = QStringLiteral("frmSendData21.");

QColor shown(LinkColour colour)
{
    switch (colour) {
    case LinkColour::Red:
        return QColor(0xFF, 0x00, 0x00);
    case LinkColour::Green:
        return QColor(0x00, 0xFF, 0x00);
    case LinkColour::Black:
        break;
    }
    return QColor(0x00, 0x00, 0x00);
}

QLabel *plainLabel(const char *name, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The engine's bottom lines that speak of a transfer, as a read for a comparison says them: the
// device is read, and nothing is written to it.
QString inReadingWords(const QString &text)
{
    static const std::pair<QString, QString> kReading[] = {
        {QStringLiteral("設定内容を転送しています。"), QStringLiteral("本体の設定を読み込んでいます。")},
        {QStringLiteral("設定内容の転送が終了しました。"), QStringLiteral("本体の設定の読み込みが終了しました。")},
        {QStringLiteral("設定内容の転送に失敗しました。"), QStringLiteral("本体の設定の読み込みに失敗しました。")},
    };
    for (const auto &[transfer, reading] : kReading) {
        if (text == transfer)
            return reading;
    }
    return text;
}

// Ctrl+Shift+D and nothing else: Ctrl+D, Shift+D or Ctrl+Alt+Shift+D do not count.
bool isDiagnosticsKey(const QKeyEvent *key)
{
    constexpr Qt::KeyboardModifiers held =
        Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    return key->key() == Qt::Key_D && (key->modifiers() & held) == (Qt::ShiftModifier | Qt::ControlModifier);
}

} // namespace

frmSendData21::frmSendData21(TransferOwner *owner, bool readMode, QWidget *parent)
    : QWidget(parent,
              Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint),
      M_IsReadMode(readMode), m_owner(owner)
{
    setObjectName(QStringLiteral("frmSendData21"));
    m_engine = new TransferEngine(this, this);
    m_engine->M_IsReadMode = readMode;
    tmr100ms = &m_engine->tmr100ms();
    buildControls();

    // The port check may tell the user that the preferred port is busy; the window then closes
    // as soon as it appears.
    m_engine->Prepare();

    pctProgress->hide();
    m_comparing = M_IsReadMode && m_owner && m_owner->readsForComparison();
    // What a write sends is the main window's record: its file, and whether it holds more.
    m_engine->SetWrittenFile(G_SettingsPath, IsSettingsChanged());
    // Read once: the preferences file is not read again on every tick of the line's watch.
    m_detecting = GetComAuto();
    setWindowTitle(m_comparing    ? QStringLiteral("本体の設定と比較")
                   : M_IsReadMode ? QStringLiteral("設定内容を読み込む")
                                  : QStringLiteral("設定内容の転送"));
    guarded([this] { ShowStep1(); });
    showPortLine();

    setFixedSize(sizeHint());
    if (QWidget *ownerWindow = m_owner ? m_owner->ownerWindow() : nullptr)
        move(ownerWindow->frameGeometry().center() - rect().center());

    // Key preview: the window sees every key press before the focused control does.
    qApp->installEventFilter(this);
}

frmSendData21::~frmSendData21()
{
    qApp->removeEventFilter(this);
}

frmSendData21 *frmSendData21::open(TransferOwner *owner, bool readMode)
{
    if (owner && owner->ownerWindow())
        owner->ownerWindow()->hide();
    auto *wizard = new frmSendData21(owner, readMode);
    wizard->m_deleteWhenClosed = true;
    wizard->show();
    return wizard;
}

void frmSendData21::buildControls()
{
    buildStepTexts();
    buildProgressPanel();
    buildButtons();
    pctBottomMsg = new BottomMessageStrip(this);
    shpCts = pctBottomMsg->lamp();
    layOutControls();

    connect(cmdNext, &QPushButton::clicked, this, &frmSendData21::cmdNext_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmSendData21::cmdCancel_Click);
    connect(cmdOpenBackupFolder, &QPushButton::clicked, this, &frmSendData21::openBackupFolder);
}

void frmSendData21::buildStepTexts()
{
    lblMainMsg = plainLabel("lblMainMsg", QString(), this);
    lblStepNumb = plainLabel("lblStepNumb", QStringLiteral("STEP 1"), this);
    QFont heading = lblStepNumb->font();
    heading.setBold(true);
    heading.setPointSizeF(heading.pointSizeF() * 1.5);
    lblStepNumb->setFont(heading);

    imgPctView = new QLabel(this);
    imgPctView->setObjectName(QStringLiteral("imgPctView"));
    imgPctView->setFixedSize(160, 160);
    imgPctView->setScaledContents(true);
    imgPctView->setFrameShape(QFrame::Box);

    lblStepMsg = plainLabel("lblStepMsg", QString(), this);
    lblStepMsg->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblStepMsg->setWordWrap(true);
    lblStepMsg->setMinimumWidth(470);
    // The path of the kept settings can be selected and copied.
    lblStepMsg->setTextInteractionFlags(Qt::TextSelectableByMouse);

    lblPort = new ElidedLabel(this);
    lblPort->setObjectName(QStringLiteral("lblPort"));
}

void frmSendData21::buildProgressPanel()
{
    pctProgress = new QWidget(this);
    pctProgress->setObjectName(QStringLiteral("pctProgress"));
    prgCommStep = new QProgressBar(pctProgress);
    prgCommStep->setObjectName(QStringLiteral("prgCommStep"));
    prgCommStep->setRange(0, 100);
    prgCommStep->setValue(0);
    prgCommStep->setTextVisible(false);
    auto *progressGrid = new QGridLayout(pctProgress);
    progressGrid->setContentsMargins(0, 0, 0, 0);
    progressGrid->addWidget(plainLabel("Label1", QStringLiteral("進行状況"), pctProgress), 0, 0, 1, 2);
    progressGrid->addWidget(prgCommStep, 1, 0, 1, 2);
    progressGrid->addWidget(plainLabel("Label2", QStringLiteral("0%"), pctProgress), 2, 0, Qt::AlignLeft);
    progressGrid->addWidget(plainLabel("Label3", QStringLiteral("100%"), pctProgress), 2, 1, Qt::AlignRight);
    // The page keeps its shape while the panel is hidden.
    QSizePolicy keep = pctProgress->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    pctProgress->setSizePolicy(keep);
}

void frmSendData21::buildButtons()
{
    cmdNext = new QPushButton(QStringLiteral("次へ"), this);
    cmdNext->setObjectName(QStringLiteral("cmdNext"));
    cmdCancel = new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdOpenBackupFolder = new QPushButton(QStringLiteral("保存先のフォルダを開く(&F)"), this);
    cmdOpenBackupFolder->setObjectName(QStringLiteral("cmdOpenBackupFolder"));
    cmdOpenBackupFolder->setAutoDefault(false);
    cmdOpenBackupFolder->hide();
    for (QPushButton *button : {cmdNext, cmdCancel}) {
        button->setAutoDefault(false);
        button->setMinimumWidth(100);
    }
    m_nextGuard = new ClickGuard(cmdNext);
    m_cancelGuard = new ClickGuard(cmdCancel);
}

void frmSendData21::layOutControls()
{
    auto *page = new QGridLayout;
    page->setContentsMargins(12, 12, 12, 8);
    page->setHorizontalSpacing(12);
    page->setVerticalSpacing(10);
    page->addWidget(lblMainMsg, 0, 0, 1, 2);
    page->addWidget(lblStepNumb, 1, 0, 1, 2);
    page->addWidget(imgPctView, 2, 0, Qt::AlignTop);
    page->addWidget(lblStepMsg, 2, 1);
    page->addWidget(lblPort, 3, 1);
    page->addWidget(pctProgress, 4, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdOpenBackupFolder);
    buttons->addStretch();
    buttons->addWidget(cmdNext);
    buttons->addWidget(cmdCancel);
    page->addLayout(buttons, 5, 0, 1, 2);
    page->setRowMinimumHeight(2, 160);
    page->setColumnStretch(1, 1);

    auto *window = new QVBoxLayout(this);
    window->setContentsMargins(0, 0, 0, 0);
    window->setSpacing(0);
    window->addLayout(page);
    window->addWidget(pctBottomMsg);
}

QString frmSendData21::previousSettingsText()
{
    const DeviceBackup &kept = m_engine->PreviousMemory();
    const bool keptOne = !M_IsReadMode && !kept.binPath.isEmpty();
    cmdOpenBackupFolder->setVisible(keptOne);
    return keptOne ? kCrLf + PreviousSettingsLine(kept) : QString();
}

void frmSendData21::openBackupFolder()
{
    const DeviceBackup &kept = m_engine->PreviousMemory();
    if (kept.binPath.isEmpty())
        return;
    const QString folder = QFileInfo(kept.binPath).absolutePath();
    if (!toolkit().openWithDesktop(folder))
        MsgBox(QStringLiteral("フォルダを開けませんでした。") + kCrLf + QDir::toNativeSeparators(folder),
               QStringLiteral("設定内容の転送"), MsgButtons::Ok, MsgIcon::Exclamation);
}

template <typename Operation> bool frmSendData21::guarded(Operation operation)
{
    qint32 number = 0;
    QString description;
    try {
        operation();
        return true;
    } catch (const VbError &e) {
        number = e.number;
        description = e.description;
    } catch (const std::bad_alloc &) {
        number = 7;
        description = QStringLiteral("メモリが不足しています。");
    } catch (const std::exception &e) {
        description = QString::fromLocal8Bit(e.what());
    }
    ReportError(number, description, kErrorSource, 0);
    G_showLogMsg();
    return false;
}

void frmSendData21::showPicture(const QString &fileName)
{
    imgPctView->setPixmap(QPixmap(DataFilePath(fileName)));
}

void frmSendData21::ShowStep1()
{
    M_Step = 1;
    // A comparison reads the device as a read does, but nothing on screen takes its settings.
    const QString what = m_comparing ? QStringLiteral(" の設定を読み込んで、画面の設定と比べます。") +
                                           QStringLiteral("画面の設定内容は変更されません。") + kCrLf
                         : M_IsReadMode ? QStringLiteral(" から設定内容を転送します。")
                                        : QStringLiteral(" に設定内容を転送します。");
    lblMainMsg->setText(model::productName(G_ModelType) + what +
                        QStringLiteral("画面の指示に従って作業をしてください。") + kCrLf +
                        QStringLiteral("作業を中止するときは [ｷｬﾝｾﾙ] ボタンをクリックしてください。"));
    lblStepMsg->setText(
        QStringLiteral("本体の電源スイッチをOFFにします。") + kCrLf +
        QStringLiteral("入力信号線や、携帯電話機のプラグを本体に接続している場合は外します。") + kCrLf +
        QStringLiteral("次に、ＡＣアダプタをコンセントに差し込み、ＤＣプラグを本体に差し込みます。") + kCrLf +
        QStringLiteral("本体とパソコンをUSBケーブルで接続します。") + kCrLf +
        QStringLiteral("準備が出来たら、[次へ] のボタンをクリックしてください。"));
    showPicture(QStringLiteral("Step1.bmp"));
}

qint16 frmSendData21::ShowStep2()
{
    qint16 result = TransferEngine::kFailed;
    const bool ran = guarded([this, &result] {
        M_Step = 2;
        lblStepNumb->setText(QStringLiteral("STEP 2"));
        lblStepMsg->setText(QStringLiteral("本体の電源スイッチをONにします。") + kCrLf +
                            (m_comparing ? QStringLiteral("ONにすると、すぐに本体の設定の読み込みが始まります")
                                         : QStringLiteral("ONにすると、すぐに設定内容の転送が始まります")));
        showPicture(QStringLiteral("Step2.bmp"));
        cmdNext->setEnabled(false);
        repaint();
        m_engine->M_IsReadMode = M_IsReadMode;
        result = m_engine->BeginTransfer();
    });
    return ran ? result : TransferEngine::kFailed;
}

void frmSendData21::ShowFinish()
{
    M_Step = 2;
    lblStepNumb->setText(m_comparing ? QStringLiteral("読み込み終了後の確認") : QStringLiteral("転送終了後の確認"));
    QString done =
        m_comparing    ? QStringLiteral("本体の設定を読み込みました。画面の設定内容は変更されていません。")
        : M_IsReadMode ? QStringLiteral("転送は正常に終了しました。")
                       : QStringLiteral("設定は正常に終了しました。") + kCrLf +
                             QStringLiteral("設定された内容を実際に動作させて、確認した後でご利用下さい。") +
                             kCrLf + QStringLiteral("また、本体の取り付けは取扱説明書をご覧下さい。");
    // An empty device is read without error, but it gave nothing: the user must not take the
    // fields on screen for the device's.
    if (M_IsReadMode && m_engine->DeviceHeldNoSettings())
        done += kCrLf + QStringLiteral("ただし、本体には設定が保存されていませんでした。") +
                (m_comparing ? QString() : kCrLf + QStringLiteral("画面の設定内容は変更されていません。"));
    // Where the settings the device held before this write were kept, for the way back.
    done += previousSettingsText();
    const bool resultFollows = m_comparing && !m_engine->DeviceHeldNoSettings();
    lblStepMsg->setText(done + kCrLf +
                        (resultFollows
                             ? QStringLiteral("[閉じる]ボタンをクリックすると、比べた結果を表示します。")
                             : QStringLiteral("[閉じる]ボタンをクリックすると設定画面に戻ります。")));
    showPicture(QStringLiteral("Step3.bmp"));
    cmdCancel->setText(QStringLiteral("閉じる"));
    cmdCancel->show();
    cmdNext->hide();
    // "閉じる" now stands where "OK" stood.
    m_cancelGuard->arm();
    pctProgress->hide();
    ShowBottomMsg(QString(), Qt::black);
}

void frmSendData21::ShowBottomMsg(const QString &text, const QColor &color)
{
    if (m_engine->M_IsCanceled)
        return;
    pctBottomMsg->showMessage(text, color);
}

void frmSendData21::cmdNext_Click()
{
    // The button is disabled while a transfer runs; a click queued before that must not start
    // a second one.
    if (m_transferRunning)
        return;
    qint16 result = 0;
    if (M_Step == 1) {
        m_transferRunning = true;
        result = ShowStep2();
        m_transferRunning = false;
        if (!m_closed)
            showPortLine();
        if (result == 0 && !m_closed && !m_engine->M_IsCanceled) {
            lblStepMsg->setText(
                (m_comparing ? QStringLiteral("本体の設定の読み込みが終了しました。")
                             : QStringLiteral("設定内容の転送が終了しました。")) +
                kCrLf + QStringLiteral("本体の電源スイッチをOFFにしてから[OK]をクリックして下さい。"));
            showPicture(QStringLiteral("Step3.bmp"));
            lblStepNumb->setText(QStringLiteral("STEP 3"));
            M_Step = 3;
            cmdNext->setText(QStringLiteral("OK"));
            cmdCancel->hide();
            // "OK" now stands where "ｷｬﾝｾﾙ" stood.
            m_nextGuard->arm();
        }
    } else if (M_Step == 3) {
        cmdNext->setEnabled(true);
        guarded([this] { ShowFinish(); });
    } else {
        return;
    }

    if (!m_engine->M_IsCanceled && !m_closed) {
        if (result == 0) {
            cmdNext->setEnabled(true);
        } else {
            cmdNext->setEnabled(false);
            lblStepMsg->setText((m_comparing ? QStringLiteral("本体の設定を読み込めませんでした。")
                                             : QStringLiteral("設定内容の転送が失敗しました。")) +
                                previousSettingsText() + kCrLf +
                                QStringLiteral("[ｷｬﾝｾﾙ]ボタンをクリックしてウィンドウを閉じて下さい。"));
            showFailedLamp();
            // A failure whose cause is known names it; the cable text is for failures of the line.
            const QString cause = m_engine->FailureCause();
            ShowBottomMsg(
                cause.isEmpty()
                    ? QStringLiteral("USB通信ケーブル、通信ポート、ＡＣアダプターを確認して下さい。")
                    : cause,
                shown(LinkColour::Red));
        }
    }
    deleteIfDone();
}

void frmSendData21::cmdCancel_Click()
{
    m_engine->M_IsCanceled = true;
    close();
}

void frmSendData21::showBottomMessage(const QString &text, LinkColour colour)
{
    ShowBottomMsg(m_comparing ? inReadingWords(text) : text, shown(colour));
}

void frmSendData21::showProgress(int percent)
{
    // The transfer proper begins on the port the device answered on.
    showPortLine();
    pctProgress->show();
    prgCommStep->setValue(percent);
}

void frmSendData21::setCtsIndicator(LinkColour colour)
{
    // The failure page keeps its lamp: a device still switched on must not look like success.
    if (m_failed)
        return;
    shpCts->setFillColor(shown(colour));
}

void frmSendData21::showFailedLamp()
{
    m_failed = true;
    shpCts->setFillColor(shown(LinkColour::Red));
    shpCts->setToolTip(m_comparing ? QStringLiteral("本体の設定を読み込めませんでした")
                                   : QStringLiteral("設定内容の転送が失敗しました"));
}

QString frmSendData21::portLineText() const
{
    const qint16 port = m_engine->M_CommPort;
    if (port != 0)
        return PortWithDevice(port, CommDevicePath(port)) + QStringLiteral(" で通信します") +
               (m_detecting ? QStringLiteral("（自動で検出したポート）") : QString());
    if (m_detecting)
        return QStringLiteral("通信ポートは自動で検出します（本体がつながっているポートを探します）");
    const qint16 fixed = m_engine->M_WatchPort;
    return PortWithDevice(fixed, CommDevicePath(fixed)) + QStringLiteral(" で通信します");
}

void frmSendData21::showPortLine()
{
    // Looking up a port's device reads the port map; the line changes only with the port.
    const PortShown now{m_engine->M_CommPort, m_engine->M_WatchPort};
    if (m_portShown && *m_portShown == now)
        return;
    m_portShown = now;
    lblPort->setFullText(portLineText());
}

void frmSendData21::requestClose()
{
    close();
}

void frmSendData21::lineWatched()
{
    // Detection has found the device's port by the time the line is watched on it.
    showPortLine();
    // Switching the device off on STEP 3 always leaves the OK button usable.
    if (M_Step == 3 && !m_engine->M_IsCtsOn)
        cmdNext->setEnabled(true);
}

void frmSendData21::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_engine->M_IsCanceled)
        QMetaObject::invokeMethod(this, &frmSendData21::closeIfCancelled, Qt::QueuedConnection);
}

void frmSendData21::closeIfCancelled()
{
    if (m_engine->M_IsCanceled && !m_closed)
        close();
}

void frmSendData21::closeEvent(QCloseEvent *event)
{
    event->accept();
    if (m_closed)
        return;
    m_closed = true;
    // A transfer still running ends at its next wait instead of going on with a closed port.
    m_engine->M_IsCanceled = true;
    m_engine->ClosePort();
    if (m_owner) {
        if (QWidget *ownerWindow = m_owner->ownerWindow())
            ownerWindow->show();
        if (M_IsReadMode)
            m_owner->DataReaded();
        else
            m_owner->DataWrited();
    }
    deleteIfDone();
}

void frmSendData21::deleteIfDone()
{
    if (m_closed && !m_transferRunning && m_deleteWhenClosed) {
        m_deleteWhenClosed = false;
        deleteLater();
    }
}

bool frmSendData21::pressByKey(const QKeyEvent *key)
{
    if (key->modifiers() & ~Qt::KeypadModifier)
        return false;
    QPushButton *button = nullptr;
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // "次へ" and "OK", or "閉じる" on the closing page.
        button = cmdNext->isVisible() ? cmdNext : cmdCancel;
        if (button == cmdCancel && cmdCancel->text() != QStringLiteral("閉じる"))
            button = nullptr;
        break;
    case Qt::Key_Escape:
        if (cmdCancel->text() == QStringLiteral("ｷｬﾝｾﾙ"))
            button = cmdCancel;
        break;
    default:
        break;
    }
    if (!button || !button->isVisible() || !button->isEnabled())
        return false;
    button->click();
    return true;
}

bool frmSendData21::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QWidget *>(watched)->window() == this) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (isDiagnosticsKey(key)) {
            ShowDiagnosticsWindow(this);
            return true;
        }
        // Key preview: the window's buttons answer Enter and Escape wherever the focus is.
        if (!key->isAutoRepeat() && pressByKey(key))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}
