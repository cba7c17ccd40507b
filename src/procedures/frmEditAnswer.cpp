/*
 * Lets the user pick an answering service or type a procedure string, and shows at once what the
 * string does and whether it is allowed. G_AnswerList is the working copy: picking a service loads
 * its entry into the text box, a change of the text is written back to the selected entry, and the
 * view is then redrawn from that entry. The caller runs Init before showing the dialog and reads
 * UserCmdString only if Result is true.
 */
#include "frmEditAnswer.h"

#include "ProcedureText.h"
#include "ReferenceLists.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTextCursor>

namespace {

template <typename W> W *named(W *widget, const char *name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

} // namespace

frmEditAnswer::frmEditAnswer(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("frmEditAnswer"));
    setWindowTitle(QStringLiteral("留守番電話設定"));
    setModal(true);

    m_Label1 = named(new QLabel(QStringLiteral("留守番電話ｻｰﾋﾞｽ："), this), "Label1");
    m_cmbCenter = named(new QComboBox(this), "cmbCenter");
    m_cmbCenter->setEditable(false);
    m_cmbCenter->setToolTip(
        QStringLiteral("留守番電話センターを選択します。「ユーザー設定」を選ぶと送信手順を編集できます。"));
    m_Label1->setBuddy(m_cmbCenter);

    m_lblInfo = named(new QLabel(this), "lblInfo");
    m_lblInfo->setFrameStyle(QFrame::Box | QFrame::Plain);
    m_lblInfo->setLineWidth(1);
    m_lblInfo->setAutoFillBackground(true);
    {
        QPalette p = m_lblInfo->palette();
        p.setColor(QPalette::Window, QColor(255, 255, 192));
        m_lblInfo->setPalette(p);
    }
    m_lblInfo->setWordWrap(true);
    m_lblInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_lblInfo->setMinimumHeight(64);

    m_lblCmd = named(new QLabel(QStringLiteral("手順文字列"), this), "lblCmd");
    m_txtCmd = named(new QPlainTextEdit(this), "txtCmd");
    m_txtCmd->setTabChangesFocus(true);
    m_txtCmd->setFixedHeight(m_txtCmd->fontMetrics().lineSpacing() * 3 + 12);
    m_txtCmd->setToolTip(
        QStringLiteral("留守番電話センターとの送信手順の文字列です。50文字まで入力できます。"));
    m_lblCmd->setBuddy(m_txtCmd);
    // Why a string is refused, beside the label that turns red.
    m_lblCmdProblem = named(new QLabel(this), "lblCmdProblem");
    // The message quotes the refused character; as plain text, a typed "<" cannot be taken for
    // markup.
    m_lblCmdProblem->setTextFormat(Qt::PlainText);
    {
        QPalette p = m_lblCmdProblem->palette();
        p.setColor(QPalette::WindowText, QColor(255, 0, 0));
        m_lblCmdProblem->setPalette(p);
    }
    // A procedure string is one line: Enter confirms, as in a one-line box.
    m_txtCmd->installEventFilter(this);

    m_Label4 = named(new QLabel(QStringLiteral("手順詳細"), this), "Label4");
    m_lstCommand = named(new QListWidget(this), "lstCommand");
    m_lstCommand->setToolTip(QStringLiteral("手順文字列が実際に行う動作が表示されます。"));
    m_Label5 = named(new QLabel(QStringLiteral("文字の説明"), this), "Label5");
    m_Label3 = named(new QLabel(ProcedureHelpText(), this), "Label3");
    m_Label3->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    m_cmdOK = named(new QPushButton(QStringLiteral("OK"), this), "cmdOK");
    m_cmdOK->setDefault(true);
    m_cmdOK->setAutoDefault(true);
    m_cmdCancel = named(new QPushButton(QStringLiteral("ｷｬﾝｾﾙ"), this), "cmdCancel");
    // Without auto-default, Enter pressed while this button has the focus still goes to the
    // default button, OK.
    m_cmdCancel->setAutoDefault(false);

    auto *grid = new QGridLayout(this);
    grid->addWidget(m_Label1, 0, 0);
    grid->addWidget(m_cmbCenter, 0, 1, 1, 2);
    grid->addWidget(m_lblInfo, 1, 0, 1, 3);
    grid->addWidget(m_lblCmd, 2, 0);
    grid->addWidget(m_lblCmdProblem, 2, 1, 1, 2);
    grid->addWidget(m_txtCmd, 3, 0, 1, 3);
    grid->addWidget(m_Label4, 4, 0, 1, 2);
    grid->addWidget(m_Label5, 4, 2);
    grid->addWidget(m_lstCommand, 5, 0, 1, 2);
    grid->addWidget(m_Label3, 5, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cmdOK);
    buttons->addWidget(m_cmdCancel);
    grid->addLayout(buttons, 6, 0, 1, 3);
    grid->setColumnMinimumWidth(1, 160);
    grid->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_cmbCenter, &QComboBox::currentIndexChanged, this, &frmEditAnswer::cmbCenter_Click);
    connect(m_txtCmd, &QPlainTextEdit::textChanged, this, &frmEditAnswer::txtCmd_Change);
    connect(m_cmdOK, &QPushButton::clicked, this, &frmEditAnswer::cmdOK_Click);
    connect(m_cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

frmEditAnswer::~frmEditAnswer() = default;

void frmEditAnswer::Init(qint16 ListIndex)
{
    Result = false;
    const int index = ListIndex >= 0 && ListIndex < G_AnswerList.Count() ? ListIndex : 0;
    {
        // clear() and addItems() change the current index themselves; blocked, they cannot run
        // cmbCenter_Click on a half-prepared list. The one call after the block does the work
        // instead, with -1 when the list is empty.
        const QSignalBlocker block(m_cmbCenter);
        m_cmbCenter->clear();
        m_cmbCenter->addItems(G_AnswerList.texts());
        m_cmbCenter->setCurrentIndex(index);
    }
    cmbCenter_Click(m_cmbCenter->currentIndex());
}

void frmEditAnswer::cmbCenter_Click(int index)
{
    if (index >= 0) {
        const QString procedure = EntryText(G_AnswerList, index);
        // Setting the same text again would move the cursor for nothing; a different text runs the
        // change handler, which stores it into the entry it came from.
        if (m_txtCmd->toPlainText() != procedure) {
            m_txtCmd->setPlainText(procedure);
            m_txtCmd->moveCursor(QTextCursor::End);
        }
    }
    // Needed even when the text was left alone, for instance when two services share one string:
    // the change handler has not run then, and the help and the enabled state would still belong
    // to the previous service.
    refreshView();
}

void frmEditAnswer::txtCmd_Change()
{
    // The combo box already holds the new index when cmbCenter_Click replaces the text, so the
    // text goes back into its own entry and not into the one left behind.
    const int index = m_cmbCenter->currentIndex();
    if (index < 0)
        return;
    SetEntryText(G_AnswerList, index, m_txtCmd->toPlainText());
    refreshView();
}

void frmEditAnswer::refreshView()
{
    const int index = m_cmbCenter->currentIndex();
    if (index < 0) {
        // An empty service list: there is nothing to confirm.
        m_txtCmd->setEnabled(false);
        m_cmdOK->setEnabled(false);
        return;
    }
    // Read from the list and not from the text box, so txtCmd_Change has to store the text before
    // calling here.
    const QString procedure = EntryText(G_AnswerList, index);

    // Only entry 0, the user's own string, can be typed into; for the other services the box just
    // shows theirs.
    m_txtCmd->setEnabled(index == 0);

    m_lstCommand->clear();
    m_lstCommand->addItems(ProcedureStepTexts(procedure));

    // Help is found by the service's name, so the two lists need not be in the same order.
    const qint32 help = G_AnswerHelp.IndexOf(m_cmbCenter->itemText(index));
    if (help >= 0)
        m_lblInfo->setText(EntryText(G_AnswerHelp, help));

    const bool acceptable = IsAcceptableProcedure(procedure);
    m_cmdOK->setEnabled(acceptable);
    m_lblCmdProblem->setText(ProcedureProblem(procedure));
    QPalette p = m_lblCmd->palette();
    // The normal colour comes from the dialog's palette, since the label's own may still be red
    // from the last refresh.
    p.setColor(QPalette::WindowText, acceptable ? palette().color(QPalette::ButtonText) : QColor(255, 0, 0));
    m_lblCmd->setPalette(p);
}

bool frmEditAnswer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_txtCmd && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (m_cmdOK->isEnabled())
                m_cmdOK->click();
            // Swallowed even when OK is disabled, or Enter would put a line break into the string.
            // A pasted break still gets in and is refused by the check.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmEditAnswer::cmdOK_Click()
{
    // OK is enabled only while the selected entry is acceptable, so no check is repeated here.
    UserCmdString = EntryText(G_AnswerList, m_cmbCenter->currentIndex());
    Result = true;
    accept();
}
