// The answering-service editor: the user picks one of the answering services of DEFAULT.CFG for a
// voice destination, or writes a procedure string of their own, and sees what it makes the
// device do step by step.
#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

// Works directly on G_AnswerList and G_AnswerHelp. Text typed for "(ユーザー設定)" is kept in
// entry 0 of G_AnswerList, also after Cancel; the caller puts the destination's own string there
// before each opening.
class frmEditAnswer final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(frmEditAnswer)

public:
    explicit frmEditAnswer(QWidget *parent = nullptr);
    ~frmEditAnswer() override;

    // Lists the services and selects entry ListIndex (entry 0 when there is no such entry).
    void Init(qint16 ListIndex);

    // True once the user confirmed with OK; false after Init and after Cancel.
    bool Result = false;
    // The confirmed procedure string; set only by OK.
    QString UserCmdString;

private:
    void cmbCenter_Click(int index);
    void txtCmd_Change();
    void cmdOK_Click();
    void refreshView();
    bool eventFilter(QObject *watched, QEvent *event) override;

    QLabel *m_Label1 = nullptr;
    QComboBox *m_cmbCenter = nullptr;
    QLabel *m_lblInfo = nullptr;
    QLabel *m_lblCmd = nullptr;
    QLabel *m_lblCmdProblem = nullptr;
    QPlainTextEdit *m_txtCmd = nullptr;
    QLabel *m_Label4 = nullptr;
    QListWidget *m_lstCommand = nullptr;
    QLabel *m_Label5 = nullptr;
    QLabel *m_Label3 = nullptr;
    QPushButton *m_cmdOK = nullptr;
    QPushButton *m_cmdCancel = nullptr;
};
