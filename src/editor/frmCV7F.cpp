// The main window: its controls and menus, the tab strip, the device commands, closing and the
// diagnostics key. The file commands and the record binding have files of their own.
#include "frmCV7F.h"

#include "Caption.h"
#include "CharKinds.h"
#include "DestinationsPage.h"
#include "EditorState.h"
#include "Globals.h"
#include "OptionsPage.h"
#include "Preferences.h"
#include "RecordNormalization.h"
#include "ScreenFit.h"
#include "ReferenceLists.h"
#include "SettingsComparison.h"
#include "TransferCommandWidget.h"
#include "TransferEngine.h"
#include "frmAbout.h"
#include "frmBatchSend.h"
#include "frmCompareDevice.h"
#include "frmDeviceBackups.h"
#include "frmDontShow.h"
#include "frmLogging.h"
#include "frmSelCommPort.h"
#include "frmSendData21.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMenuBar>
#include <QPointer>
#include <QWindow>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include <memory>

namespace {

bool isDiagnosticsKey(const QKeyEvent *key)
{
    constexpr Qt::KeyboardModifiers held =
        Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    return key->key() == Qt::Key_D && (key->modifiers() & held) == (Qt::ShiftModifier | Qt::ControlModifier);
}

} // namespace

LinkWindows frmCV7F::realLinkWindows()
{
    // The wizard says whether its read replaced the record; it is asked while it closes, before it
    // deletes itself.
    auto wizard = std::make_shared<QPointer<frmSendData21>>();
    LinkWindows windows;
    windows.showTransferWizard = [wizard](TransferOwner *owner, bool readMode) {
        *wizard = frmSendData21::open(owner, readMode);
        // The device's previous settings are kept in the form a read saves them in.
        (*wizard)->engine().SetBackupRecordForm(
            [](DeviceSettings &record) { NormalizeRecordAsShown(record, CharKindTable::loadDefault()); });
    };
    windows.readReplacedSettings = [wizard] {
        return !wizard->isNull() && (*wizard)->engine().SettingsReplaced();
    };
    windows.selectPort = [](QWidget *owner) { frmSelCommPort::showModal(owner); };
    windows.showLineMonitor = [](QWidget *owner) { frmLogging::open(owner); };
    return windows;
}

frmCV7F::frmCV7F(QWidget *parent) : QMainWindow(parent), m_link(realLinkWindows())
{
    setObjectName(QStringLiteral("frmCV7F"));
    if (!model::isKnown(G_ModelType))
        G_ModelType = model::AType;
    blnFormReady = false;
    intLastTab = 1;

    LoadProcedureStrings();
    LoadAnswerLists();
    LoadNgNumbers();

    buildControls();
    buildMenus();
    UpdateCaption();
    m_lblProsessMsg->setText(
        QString(InstructionText()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    LoadCharKinds();

    LoadRecentFiles();
    ShowRecentFiles();

    NewSettings();
    showRecordAsStored();
    blnFormReady = true;
    TabStrip1_Click();

    // Key preview: the window sees key presses before the focused control does.
    qApp->installEventFilter(this);
}

frmCV7F::~frmCV7F() = default;

void frmCV7F::buildControls()
{
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    // The controls sit on a page that scrolls when the screen is too small for the window.
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("pageScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(false);
    auto *central = new QWidget(m_scroll);
    central->setObjectName(QStringLiteral("centralWidget"));
    m_content = central;
    auto *layout = new QVBoxLayout(central);

    buildInstructions(central);
    buildTabRow(central);
    buildPages(central);
    layOutControls(central, layout);
    connectTabStrip();
}

void frmCV7F::buildInstructions(QWidget *central)
{
    // The light-yellow plate behind the instructions.
    m_Label4 = new QFrame(central);
    m_Label4->setObjectName(QStringLiteral("Label4"));
    m_Label4->setAutoFillBackground(true);
    QPalette yellow = m_Label4->palette();
    yellow.setColor(QPalette::Window, QColor(255, 255, 192));
    m_Label4->setPalette(yellow);
    auto *messageLayout = new QHBoxLayout(m_Label4);
    messageLayout->setContentsMargins(4, 4, 4, 4);
    m_lblProsessMsg = new QLabel(m_Label4);
    m_lblProsessMsg->setObjectName(QStringLiteral("lblProsessMsg"));
    m_lblProsessMsg->setFrameShape(QFrame::Box);
    m_lblProsessMsg->setMargin(4);
    messageLayout->addWidget(m_lblProsessMsg);
}

void frmCV7F::buildTabRow(QWidget *central)
{
    m_lblVersion = new QLabel(QStringLiteral("???"), central);
    m_lblVersion->setObjectName(QStringLiteral("lblVersion"));
    m_lblVersion->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_lblVersion->setToolTip(
        QStringLiteral("設定を読み書きした時に得られる本体のチップバージョンを表示します"));

    m_TabStrip1 = new QTabBar(central);
    m_TabStrip1->setObjectName(QStringLiteral("TabStrip1"));
    m_TabStrip1->addTab(QStringLiteral("通報先の設定"));
    m_TabStrip1->addTab(QStringLiteral("全体の設定"));
    m_TabStrip1->setExpanding(false);
    m_TabStrip1->setDrawBase(false);
}

void frmCV7F::buildPages(QWidget *central)
{
    m_pages = new QStackedWidget(central);
    m_pages->setObjectName(QStringLiteral("pageStack"));
    m_pages->setFrameShape(QFrame::StyledPanel);
    for (int i = 0; i < 2; ++i) {
        m_Picture1[i] = new QWidget(m_pages);
        m_Picture1[i]->setObjectName(QStringLiteral("Picture1(%1)").arg(i));
        auto *pageLayout = new QVBoxLayout(m_Picture1[i]);
        pageLayout->setContentsMargins(0, 0, 0, 0);
        m_pages->addWidget(m_Picture1[i]);
    }
    m_destinations = new DestinationsPage(m_Picture1[0]);
    m_Picture1[0]->layout()->addWidget(m_destinations);
    m_options = new OptionsPage(m_Picture1[1]);
    m_Picture1[1]->layout()->addWidget(m_options);
    m_destinations->requestRefresh = [this] { RefreshPage(); };
    m_destinations->requestShowRecord = [this] {
        ShowRecord();
        RefreshPage();
    };
    m_options->requestRefresh = [this] { RefreshPage(); };
}

void frmCV7F::layOutControls(QWidget *central, QVBoxLayout *layout)
{
    auto *versionRow = new QHBoxLayout;
    versionRow->addWidget(m_TabStrip1, 0, Qt::AlignBottom);
    versionRow->addStretch(1);
    versionRow->addWidget(m_lblVersion, 0, Qt::AlignBottom);

    layout->addWidget(m_Label4);
    layout->addLayout(versionRow);
    layout->setSpacing(2);
    layout->addWidget(m_pages, 1);
    // The controls keep the size they ask for; the window keeps it too where the screen has room
    // (a fixed single border), see fitToScreen.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    m_scroll->setWidget(central);
    setCentralWidget(m_scroll);
}

QSize frmCV7F::designedSize() const
{
    // Measured as shown: the style's fonts and margins come with polishing, which showing does.
    m_content->ensurePolished();
    menuBar()->ensurePolished();
    m_content->layout()->activate();
    const QSize content = m_content->size();
    const QSize bar = menuBar()->sizeHint();
    return {std::max(content.width(), bar.width()), content.height() + bar.height()};
}

void frmCV7F::setVisible(bool visible)
{
    const bool showing = visible && !isVisible();
    if (showing)
        fitToScreen();
    QMainWindow::setVisible(visible);
    if (showing)
        screenfit::PlaceAgainOnceFramed(this);
}

void frmCV7F::fitToScreen()
{
    const QSize designed = designedSize();
    const QPoint near = testAttribute(Qt::WA_Moved) ? frameGeometry().center() : QPoint();
    const QSize room = screenfit::RoomFor(this, designed, near);
    if (!room.isValid() || room == designed) {
        setFixedSize(designed);
    } else {
        // Too big for the screen: as much as it holds, no more than the designed size, and the
        // user may make it smaller still; the page scrolls.
        setMinimumSize(std::min(designed.width(), 320), std::min(designed.height(), 240));
        setMaximumSize(designed);
        resize(room);
    }
    screenfit::PlaceWithinScreen(this, near);
}

void frmCV7F::hideEvent(QHideEvent *event)
{
    QMainWindow::hideEvent(event);
    // The wizard and the line monitor hide the window while they are open: it comes back where
    // it was rather than where the window manager would place a new window.
    // A window manager places a window mapped again as it would a new one, unless the program
    // gives its place; where the user moved it is known to the window system only.
    if (!event->spontaneous()) {
        if (QWindow *handle = windowHandle())
            handle->setFramePosition(handle->framePosition());
    }
}

void frmCV7F::connectTabStrip()
{
    connect(m_TabStrip1, &QTabBar::currentChanged, this, [this] { TabStrip1_Click(); });
    // The desktop's keys for the next and the previous tab, going round at either end.
    const auto stepTab = [this](int by) {
        const int count = m_TabStrip1->count();
        m_TabStrip1->setCurrentIndex((m_TabStrip1->currentIndex() + by + count) % count);
    };
    for (const QKeySequence &keys :
         {QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageDown)})
        connect(new QShortcut(keys, this), &QShortcut::activated, this, [stepTab] { stepTab(1); });
    for (const QKeySequence &keys :
         {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
          QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageUp)})
        connect(new QShortcut(keys, this), &QShortcut::activated, this, [stepTab] { stepTab(-1); });
    // A click on the tab already selected runs the tab's rules too: they may have gone stale
    // since (a file opened while the tab was shown).
    connect(m_TabStrip1, &QTabBar::tabBarClicked, this, [this](int index) {
        if (index == m_TabStrip1->currentIndex())
            TabStrip1_Click();
    });
}

QAction *frmCV7F::addCommand(QMenu *menu, const char *name, const QString &caption,
                             void (frmCV7F::*command)())
{
    auto *action = new QAction(caption, menu);
    action->setObjectName(QString::fromLatin1(name));
    connect(action, &QAction::triggered, this, command);
    menu->addAction(action);
    return action;
}

void frmCV7F::buildMenus()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("menuBar"));

    QMenu *file = bar->addMenu(QStringLiteral("ﾌｧｲﾙ(&F)"));
    file->setObjectName(QStringLiteral("mnuFile"));
    file->menuAction()->setObjectName(QStringLiteral("mnuFile"));
    addCommand(file, "mnuNewConfigFile", QStringLiteral("新規作成(&N)"), &frmCV7F::mnuNewConfigFile_Click)
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    // New keeps the variant on screen; these start a record of the variant chosen.
    QMenu *newFor = file->addMenu(QStringLiteral("機種を選んで新規作成(&T)"));
    newFor->setObjectName(QStringLiteral("mnuNewForModel"));
    newFor->menuAction()->setObjectName(QStringLiteral("mnuNewForModel"));
    const auto addNewFor = [this, newFor](const char *name, const QString &caption, qint16 modelType) {
        auto *action = new QAction(caption, newFor);
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, [this, modelType] { newForModel(modelType); });
        newFor->addAction(action);
    };
    addNewFor("mnuNewAType", QStringLiteral("Corvane 7A (アナログ回線タイプ)(&A)"), model::AType);
    addNewFor("mnuNewFType", QStringLiteral("Corvane 7F (携帯電話タイプ)(&F)"), model::FType);
    addCommand(file, "mnuOpenConfigFile", QStringLiteral("設定ファイルを開く(&O)..."),
               &frmCV7F::mnuOpenConfigFile_Click)
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    addCommand(file, "mnuDeviceBackups", QStringLiteral("本体の以前の設定を開く(&B)..."),
               &frmCV7F::mnuDeviceBackups_Click);
    addCommand(file, "mnuOverwriteFile", QStringLiteral("上書き保存(&S)"), &frmCV7F::mnuOverwriteFile_Click)
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    addCommand(file, "mnuMakeConfigFile", QStringLiteral("名前を付けて保存(&A)..."),
               &frmCV7F::mnuMakeConfigFile_Click);
    addCommand(file, "mnuReadTransFile", QStringLiteral("本体から設定を読み込む(&R)..."),
               &frmCV7F::mnuReadTransFile_Click);
    addCommand(file, "mnuCompareDevice", QStringLiteral("本体の設定と比較(&C)..."),
               &frmCV7F::mnuCompareDevice_Click);
    addCommand(file, "mnuCompareFile", QStringLiteral("設定ファイルと比較(&F)..."),
               &frmCV7F::mnuCompareFile_Click);
    // Writes files into several devices at once, beside this window; the record here is not used.
    auto *batchSend = new QAction(QStringLiteral("複数台に書き込む(&M)..."), file);
    batchSend->setObjectName(QStringLiteral("mnuBatchSend"));
    connect(batchSend, &QAction::triggered, this, [this] { frmBatchSend::open(this); });
    file->addAction(batchSend);
    addCommand(file, "mnuPrint", QStringLiteral("印刷(&P)..."), &frmCV7F::mnuPrint_Click)
        ->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    addCommand(file, "mnuSavePdf", QStringLiteral("PDFに保存(&D)..."), &frmCV7F::mnuSavePdf_Click);
    addCommand(file, "mnuLog", QStringLiteral("ログ表示(&L)..."), &frmCV7F::mnuLog_Click)
        ->setToolTip(QStringLiteral("通信ポートを開き、本体からの通信ログを表示します（保守用）"));
    addCommand(file, "mnuEndOfApp", QStringLiteral("終了(&X)"), &frmCV7F::mnuEndOfApp_Click);
    m_mnuSep1 = file->addSeparator();
    m_mnuSep1->setObjectName(QStringLiteral("mnuSep1"));
    for (int i = 0; i < kRecentEntries; ++i) {
        m_mnuFileRef[i] = new QAction(file);
        m_mnuFileRef[i]->setObjectName(QStringLiteral("mnuFileRef(%1)").arg(i));
        connect(m_mnuFileRef[i], &QAction::triggered, this, [this, i] { mnuFileRef_Click(i); });
        file->addAction(m_mnuFileRef[i]);
    }

    // Entries without a menu of their own run their command when chosen.
    auto *send = new QAction(QStringLiteral("設定ﾃﾞｰﾀ転送(&R)"), bar);
    send->setObjectName(QStringLiteral("mnuSendData"));
    connect(send, &QAction::triggered, this, &frmCV7F::mnuSendData_Click);
    bar->addAction(send);
    auto *port = new QAction(QStringLiteral("通信ﾎﾟｰﾄ設定(&O)"), bar);
    port->setObjectName(QStringLiteral("mnuSelPort"));
    connect(port, &QAction::triggered, this, &frmCV7F::mnuSelPort_Click);
    bar->addAction(port);

    QMenu *help = bar->addMenu(QStringLiteral("ヘルプ(&H)"));
    help->setObjectName(QStringLiteral("mnuHelp"));
    help->menuAction()->setObjectName(QStringLiteral("mnuHelp"));
    addCommand(help, "mnuViewVersion", QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報"), &frmCV7F::mnuViewVersion_Click);
}

QWidget *frmCV7F::Picture1(int index) const
{
    return index >= 0 && index < 2 ? m_Picture1[index] : nullptr;
}

void frmCV7F::UpdateCaption()
{
    setWindowTitle(WindowCaption(G_SettingsPath, G_ModelType));
}

void frmCV7F::TabStrip1_Click()
{
    const int selected = m_TabStrip1->currentIndex();
    for (int i = 0; i < 2; ++i)
        m_Picture1[i]->setEnabled(i == selected);
    m_pages->setCurrentIndex(selected);
    intLastTab = static_cast<qint16>(selected + 1);
    m_options->tabSelected();
    RefreshPage();
}

void frmCV7F::showRecordAsStored()
{
    // Showing a record normalises it (character kind 3, the values of the options shown). That is
    // not an edit of the user's, so the saved state is taken afterwards: a record just loaded or
    // created does not count as changed.
    ShowRecord();
    G_SavedSettings = G_Settings;
}

// ---- device, auxiliary windows -----------------------------------------------------------------

void frmCV7F::mnuReadTransFile_Click()
{
    // A successful read replaces the record: pending changes get their question first.
    if (ConfirmSave() == -1)
        return;
    openWizard(true);
}

void frmCV7F::mnuCompareDevice_Click()
{
    // The read goes through the wizard as any read does; the record, its file and its saved
    // state are put back when the wizard closes, whatever the read did to them.
    m_comparing = HeldRecord{G_Settings, G_SavedSettings, G_ModelType, G_SettingsPath};
    openWizard(true);
}

void frmCV7F::showComparison(const HeldRecord &held, bool deviceRead)
{
    const DeviceSettings device = G_Settings;
    const qint16 deviceModel = G_ModelType;
    G_Settings = held.settings;
    G_SavedSettings = held.saved;
    G_ModelType = held.modelType;
    G_SettingsPath = held.path;
    UpdateCaption();
    RefreshPage();
    if (!deviceRead)
        return;
    // Detection reads a device of either variant; its settings are never those of a record of the
    // other one, whatever the fields they share say.
    if (deviceModel != held.modelType) {
        MsgBox(QStringLiteral("本体は ") + model::productName(deviceModel) +
                   QStringLiteral(" で、画面の設定は ") + model::productName(held.modelType) +
                   QStringLiteral(" の設定です。機種が違うため比べられません。"),
               QStringLiteral("本体の設定と比較"), MsgButtons::Ok, MsgIcon::Exclamation);
        return;
    }
    DeviceSettings shownDevice = device;
    NormalizeRecordAsShown(shownDevice, CharKindTable::loadDefault());
    const QString name = G_SettingsPath.isEmpty() ? QString() : QFileInfo(G_SettingsPath).fileName();
    frmCompareDevice::open(ComparisonTitles::withDevice(name, model::productName(deviceModel)),
                           CompareWithDevice(G_Settings, shownDevice), this);
}

void frmCV7F::mnuSendData_Click()
{
    if (!RunTransferChecks(this))
        return;
    openWizard(false);
}

void frmCV7F::openWizard(bool readMode)
{
    if (!m_link.showTransferWizard)
        return;
    hide();
    m_link.showTransferWizard(this, readMode);
}

void frmCV7F::DataReaded()
{
    if (m_comparing) {
        const HeldRecord held = *m_comparing;
        m_comparing.reset();
        showComparison(held, m_link.readReplacedSettings && m_link.readReplacedSettings());
        return;
    }
    DataReaded(m_link.readReplacedSettings && m_link.readReplacedSettings());
}

void frmCV7F::DataReaded(bool settingsReplaced)
{
    if (settingsReplaced) {
        G_SettingsPath.clear();
    } else if (model::isKnown(G_Settings.intModelType)) {
        // The wizard takes the variant of the device it meets; a read that did not come through
        // leaves the record, and the window stays with the record's variant.
        G_ModelType = G_Settings.intModelType;
    }
    UpdateCaption();
    LoadAnswerLists();
    LoadProcedureStrings();
    if (settingsReplaced)
        showRecordAsStored();
    else
        ShowRecord();
    RefreshPage();
}

void frmCV7F::DataWrited()
{
    RefreshPage();
}

void frmCV7F::mnuSelPort_Click()
{
    if (m_link.selectPort)
        m_link.selectPort(this);
}

void frmCV7F::mnuLog_Click()
{
    if (!m_link.showLineMonitor)
        return;
    hide();
    m_link.showLineMonitor(this);
}

void frmCV7F::mnuViewVersion_Click()
{
    auto *about = new frmAbout(this);
    about->show();
}

void frmCV7F::showDiagnostics()
{
    ShowDiagnosticsWindow(this);
}

// ---- closing ------------------------------------------------------------------------------------

bool frmCV7F::batchHoldsClose(const std::function<void()> &again)
{
    frmBatchSend *batch = frmBatchSend::current();
    if (!batch || !batch->isRunning())
        return false;
    // The batch window asks; once its sends have ended and its report is written, the close
    // that was asked for goes on.
    batch->closeThen(again);
    return true;
}

void frmCV7F::mnuEndOfApp_Click()
{
    if (batchHoldsClose([this] { mnuEndOfApp_Click(); }))
        return;
    // A question that failed itself (already reported) must not keep the program from ending.
    bool failedUnexpectedly = false;
    if (ConfirmSave(failedUnexpectedly) == -1 && !failedUnexpectedly)
        return;
    G_EndRequested = true;
    m_closeConfirmed = true;
    close();
}

void frmCV7F::closeEvent(QCloseEvent *event)
{
    if (batchHoldsClose([this] { close(); })) {
        m_closeConfirmed = false;
        event->ignore();
        return;
    }
    const bool confirmed = m_closeConfirmed;
    m_closeConfirmed = false;
    bool failedUnexpectedly = false;
    if (!confirmed && ConfirmSave(failedUnexpectedly) == -1 && !failedUnexpectedly) {
        event->ignore();
        return;
    }
    // A hidden window left loaded must not outlive the program.
    if (frmDontShow *diagnostics = DiagnosticsWindow())
        diagnostics->close();
    SaveRecentFiles();
    event->accept();
    emit closed();
}

bool frmCV7F::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        static_cast<QWidget *>(watched)->window() == this &&
        isDiagnosticsKey(static_cast<QKeyEvent *>(event))) {
        showDiagnostics();
        return true;
    }
    // The pages' controls settle their sizes once shown; the window follows its controls.
    if (watched == m_content && event->type() == QEvent::Resize && isVisible())
        fitToScreen();
    return QMainWindow::eventFilter(watched, event);
}
