#include "frmCV7F.h"

#include "Caption.h"
#include "EditorState.h"
#include "Globals.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

frmCV7F::frmCV7F(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmCV7F"));
    if (!model::isKnown(G_ModelType))
        G_ModelType = model::AType;
    blnFormReady = false;
    intLastTab = 1;

    buildControls();
    buildMenus();
    UpdateCaption();

    blnFormReady = true;
    TabStrip1_Click();
}

frmCV7F::~frmCV7F() = default;

void frmCV7F::buildControls()
{
    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("centralWidget"));
    auto *layout = new QVBoxLayout(central);

    m_Label4 = new QLabel(central);
    m_Label4->setObjectName(QStringLiteral("Label4"));
    m_Label4->setAutoFillBackground(true);
    QPalette yellow = m_Label4->palette();
    yellow.setColor(QPalette::Window, QColor(255, 255, 192));
    m_Label4->setPalette(yellow);
    auto *messageLayout = new QHBoxLayout(m_Label4);
    m_lblProsessMsg = new QLabel(m_Label4);
    m_lblProsessMsg->setObjectName(QStringLiteral("lblProsessMsg"));
    m_lblProsessMsg->setFrameShape(QFrame::Box);
    m_lblProsessMsg->setWordWrap(true);
    messageLayout->addWidget(m_lblProsessMsg);

    m_lblVersion = new QLabel(QStringLiteral("???"), central);
    m_lblVersion->setObjectName(QStringLiteral("lblVersion"));
    m_lblVersion->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_lblVersion->setToolTip(QStringLiteral("設定を読み書きした時に得られる本体のチップバージョンを表示します"));

    m_TabStrip1 = new QTabBar(central);
    m_TabStrip1->setObjectName(QStringLiteral("TabStrip1"));
    m_TabStrip1->addTab(QStringLiteral("通報先の設定"));
    m_TabStrip1->addTab(QStringLiteral("全体の設定"));
    m_TabStrip1->setExpanding(false);
    connect(m_TabStrip1, &QTabBar::currentChanged, this, [this] { TabStrip1_Click(); });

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

    layout->addWidget(m_Label4);
    layout->addWidget(m_lblVersion);
    layout->addWidget(m_TabStrip1);
    layout->addWidget(m_pages, 1);
    setCentralWidget(central);
}

void frmCV7F::buildMenus()
{
    menuBar()->setObjectName(QStringLiteral("menuBar"));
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
}
