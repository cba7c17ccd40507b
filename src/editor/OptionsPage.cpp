/*
 * Builds the options page in three columns and carries values between its controls and G_Settings.
 * showRecordPart() fills the controls from the record; the handlers write the user's choices back
 * and, where enabling may depend on them, call runRefresh(), which leads to the window's callback
 * or to refreshPart(). tabSelected() separately enables two check boxes that refreshPart() leaves
 * alone. The list widget is the working copy of the telephone numbers, and the whole list is
 * stored after each addition or deletion.
 */
#include "OptionsPage.h"

#include "Caption.h"
#include "DeviceSettings.h"
#include "DialString.h"
#include "EditorState.h"
#include "Globals.h"
#include "OptionTexts.h"
#include "OptionsRules.h"
#include "RecordNormalization.h"
#include "Toolkit.h"
#include "UpDownWidget.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The step of a judge-time spinner at rest. It applies from construction and again after each
// mouse release; in between, JudgeTimeStep() chooses the step.
constexpr qint32 kJudgeTimeBaseStep = 100;

QString indexed(const char *name, int index)
{
    return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(index);
}

// One of the page's text boxes for numbers: right-aligned, wide enough for six digits.
QLineEdit *numberBox(QWidget *parent, const QString &name)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setAlignment(Qt::AlignRight);
    box->setInputMethodHints(Qt::ImhPreferNumbers);
    // Seven zeros are measured to hold six digits, with 12 pixels to spare. This is an upper
    // limit, so the layout may still make the box narrower.
    box->setMaximumWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 12);
    return box;
}

// The box and its spinner side by side, as one control.
QWidget *withSpinner(QWidget *parent, QLineEdit *box, UpDownWidget *spinner)
{
    auto *pair = new QWidget(parent);
    auto *layout = new QHBoxLayout(pair);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Box and spinner were created under another parent. Here the pair becomes their owner and
    // deletes them with itself; pointers to them held elsewhere stay valid.
    box->setParent(pair);
    spinner->setParent(pair);
    layout->addWidget(box);
    layout->addWidget(spinner);
    pair->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return pair;
}

} // namespace

OptionsPage::OptionsPage(QWidget *parent) : QWidget(parent)
{
    auto *columns = new QHBoxLayout(this);
    auto *left = new QWidget(this);
    auto *middle = new QWidget(this);
    auto *right = new QWidget(this);
    // Giving the column to the constructor installs the layout on it. The build functions fetch it
    // back with an unchecked cast, so a column must have a QVBoxLayout and no other kind.
    new QVBoxLayout(left);
    new QVBoxLayout(middle);
    new QVBoxLayout(right);
    columns->addWidget(left);
    columns->addWidget(middle);
    columns->addWidget(right);
    buildGeneral(left);
    buildInputs(middle);
    buildReceive(right);
    // SetToolTips() dereferences controls of all three columns and tabSelected() two of the left
    // one, so both must follow the build functions. Values and the remaining enabling wait for
    // showRecordPart() and refreshPart().
    SetToolTips();
    tabSelected();
}

OptionsPage::~OptionsPage() = default;

void OptionsPage::buildGeneral(QWidget *column)
{
    auto *layout = static_cast<QVBoxLayout *>(column->layout());

    chkWakeUpTime = new QCheckBox(QStringLiteral("電源ON時に60秒間入力信号を無視する"), column);
    chkWakeUpTime->setObjectName(QStringLiteral("chkWakeUpTime"));
    // clicked is raised when the user operates the box but not by setChecked(), so
    // showRecordPart() can fill it without running the handler. With toggled, filling the page
    // would run it.
    connect(chkWakeUpTime, &QCheckBox::clicked, this,
            [this] { checkBoxClicked(chkWakeUpTime, &DeviceSettings::blnWakeUpTime); });
    layout->addWidget(chkWakeUpTime);

    auto *regular = new QWidget(column);
    auto *regularRow = new QHBoxLayout(regular);
    regularRow->setContentsMargins(0, 0, 0, 0);
    chkRegularMail = new QCheckBox(QStringLiteral("定期通報する"), regular);
    chkRegularMail->setObjectName(QStringLiteral("chkRegularMail"));
    connect(chkRegularMail, &QCheckBox::clicked, this,
            [this] { checkBoxClicked(chkRegularMail, &DeviceSettings::blnRegularMail); });
    txtRegularTime = numberBox(regular, QStringLiteral("txtRegularTime"));
    UpDownRT = new UpDownWidget(txtRegularTime, kRegularTimeMin, kRegularTimeMax, 1, regular);
    UpDownRT->setObjectName(QStringLiteral("UpDownRT"));
    // textChanged, unlike textEdited, is also raised when code sets the text, so the handler runs
    // for changes that were not typed.
    connect(txtRegularTime, &QLineEdit::textChanged, this, [this] { txtRegularTime_Change(); });
    lblRegularMail = new QLabel(QStringLiteral("時間毎"), regular);
    lblRegularMail->setObjectName(QStringLiteral("lblRegularMail"));
    regularRow->addWidget(chkRegularMail);
    regularRow->addWidget(withSpinner(regular, txtRegularTime, UpDownRT));
    regularRow->addWidget(lblRegularMail);
    regularRow->addStretch();
    layout->addWidget(regular);

    chkBlackOut = new QCheckBox(QStringLiteral("停電や復電時に通報する"), column);
    chkBlackOut->setObjectName(QStringLiteral("chkBlackOut"));
    connect(chkBlackOut, &QCheckBox::clicked, this,
            [this] { checkBoxClicked(chkBlackOut, &DeviceSettings::blnBlackOut); });
    layout->addWidget(chkBlackOut);

    Frame5 = new QGroupBox(column);
    Frame5->setObjectName(QStringLiteral("Frame5"));
    auto *frame5 = new QGridLayout(Frame5);
    lblBlackOut = new QLabel(QStringLiteral("停電・復電がこの時間の間、継続したら通報します。"), Frame5);
    lblBlackOut->setObjectName(QStringLiteral("lblBlackOut"));
    lblBlackOut->setWordWrap(true);
    frame5->addWidget(lblBlackOut, 0, 0, 1, 4);
    const QStringList blackOutTexts = BlackOutOptionTexts();
    for (int k = 0; k < 4; ++k) {
        // Radio buttons with the same parent exclude one another, which makes each frame one
        // choice. The index k is at once the position of the text and the option number the click
        // handler works out.
        optBlackOut[k] = new QRadioButton(blackOutTexts[k], Frame5);
        optBlackOut[k]->setObjectName(indexed("optBlackOut", k));
        connect(optBlackOut[k], &QRadioButton::clicked, this, [this] { optBlackOut_Click(); });
        frame5->addWidget(optBlackOut[k], 1, k);
    }
    layout->addWidget(Frame5);

    Frame7 = new QGroupBox(QStringLiteral("解除呼出の方法"), column);
    Frame7->setObjectName(QStringLiteral("Frame7"));
    auto *frame7 = new QVBoxLayout(Frame7);
    chkEachOffCall = new QCheckBox(QStringLiteral("各入力信号が解除になる度に解除呼出を行います"), Frame7);
    chkEachOffCall->setObjectName(QStringLiteral("chkEachOffCall"));
    connect(chkEachOffCall, &QCheckBox::clicked, this,
            [this] { checkBoxClicked(chkEachOffCall, &DeviceSettings::blnEachOffCall); });
    chkAllOffCall = new QCheckBox(QStringLiteral("全ての入力信号が解除になると解除呼出を行います"), Frame7);
    chkAllOffCall->setObjectName(QStringLiteral("chkAllOffCall"));
    connect(chkAllOffCall, &QCheckBox::clicked, this,
            [this] { checkBoxClicked(chkAllOffCall, &DeviceSettings::blnAllOffCall); });
    frame7->addWidget(chkEachOffCall);
    frame7->addWidget(chkAllOffCall);
    layout->addWidget(Frame7);

    Frame3 = new QGroupBox(QStringLiteral("電話回線の種類"), column);
    Frame3->setObjectName(QStringLiteral("Frame3"));
    auto *frame3 = new QVBoxLayout(Frame3);
    const QStringList circuitTexts = CircuitOptionTexts();
    for (int k = 0; k < 3; ++k) {
        optCircuit[k] = new QRadioButton(circuitTexts[k], Frame3);
        optCircuit[k]->setObjectName(indexed("optCircuit", k));
        connect(optCircuit[k], &QRadioButton::clicked, this, [this] { optCircuit_Click(); });
        frame3->addWidget(optCircuit[k]);
    }
    layout->addWidget(Frame3);
    layout->addStretch();
}

void OptionsPage::buildInputs(QWidget *column)
{
    auto *layout = static_cast<QVBoxLayout *>(column->layout());

    Frame4 = new QGroupBox(QStringLiteral("入力信号の接点仕様"), column);
    Frame4->setObjectName(QStringLiteral("Frame4"));
    auto *frame4 = new QGridLayout(Frame4);
    Label19 = new QLabel(QStringLiteral("ﾁｪｯｸを入れると入力信号がｵｰﾌﾟﾝのときに通報します"), Frame4);
    Label19->setObjectName(QStringLiteral("Label19"));
    Label19->setWordWrap(true);
    frame4->addWidget(Label19, 0, 0, 1, 2);
    const QString inputTexts[4] = {QStringLiteral("入力信号１"), QStringLiteral("入力信号２"),
                                   QStringLiteral("入力信号３"), QStringLiteral("入力信号４")};
    for (int i = 1; i <= 4; ++i) {
        // A reference to the array slot, so the assignment below sets the member itself. The click
        // handler captures only the number i.
        QCheckBox *&box = chkInputType[i - 1];
        box = new QCheckBox(inputTexts[i - 1], Frame4);
        box->setObjectName(indexed("chkInputType", i));
        connect(box, &QCheckBox::clicked, this, [this, i] { chkInputType_Click(i); });
        // Two boxes per row below the label: input 3 lands in row 1 + 2 / 2 = 2, column 2 % 2 = 0.
        frame4->addWidget(box, 1 + (i - 1) / 2, (i - 1) % 2);
    }
    layout->addWidget(Frame4);

    Frame1 = new QGroupBox(QStringLiteral("入力信号の判定時間（ﾐﾘ秒）"), column);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto *frame1 = new QGridLayout(Frame1);
    const QString ctTexts[4] = {QStringLiteral("入力１"), QStringLiteral("入力２"), QStringLiteral("入力３"),
                                QStringLiteral("入力４")};
    for (int i = 1; i <= 4; ++i) {
        const size_t at = static_cast<size_t>(i - 1);
        lblCT[at] = new QLabel(ctTexts[i - 1], Frame1);
        lblCT[at]->setObjectName(indexed("lblCT", i));
        txtCT[at] = numberBox(Frame1, indexed("txtCT", i));
        UpDownCT[at] = new UpDownWidget(txtCT[at], kJudgeTimeMin, kJudgeTimeMax, kJudgeTimeBaseStep, Frame1);
        // Object names of the spinners count from 0, those of the boxes and labels from 1: input 1
        // has txtCT(1) and UpDownCT(0). Code that finds controls by name must allow for this.
        UpDownCT[at]->setObjectName(indexed("UpDownCT", i - 1));
        UpDownWidget *spinner = UpDownCT[at];
        connect(txtCT[at], &QLineEdit::textChanged, this, [this, i] { txtCT_Change(i); });
        // One press runs through three handlers: mouse down clears the change counter, each change
        // raises it and sets a new step, and mouse up restores the base step. The counter is
        // shared by the four spinners, the step belongs to each one.
        connect(spinner, &UpDownWidget::mouseDown, this, &OptionsPage::judgeTimeMouseDown);
        connect(spinner, &UpDownWidget::valueChanged, this, [this, spinner] { judgeTimeChanged(spinner); });
        connect(spinner, &UpDownWidget::mouseUp, this, [this, spinner] { judgeTimeMouseUp(spinner); });
        auto *unit = new QLabel(QStringLiteral("ms"), Frame1);
        unit->setObjectName(indexed("lblCTUnit", i));
        frame1->addWidget(lblCT[at], i - 1, 0);
        frame1->addWidget(withSpinner(Frame1, txtCT[at], UpDownCT[at]), i - 1, 1);
        frame1->addWidget(unit, i - 1, 2);
    }
    Label3 = new QLabel(QStringLiteral("入力信号がこの時間の間、継続してON（OFF）の時に入力変化があったとみなします"), Frame1);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setWordWrap(true);
    frame1->addWidget(Label3, 4, 0, 1, 4);
    // The empty fourth column takes the spare width, so label, box and unit stay close together
    // while the text below spans all four.
    frame1->setColumnStretch(3, 1);
    layout->addWidget(Frame1);
    layout->addStretch();
}

void OptionsPage::buildReceive(QWidget *column)
{
    auto *layout = static_cast<QVBoxLayout *>(column->layout());

    chkReceive = new QCheckBox(QStringLiteral("状態を確認する（着信許可）"), column);
    chkReceive->setObjectName(QStringLiteral("chkReceive"));
    connect(chkReceive, &QCheckBox::clicked, this,
            [this] { checkBoxClicked(chkReceive, &DeviceSettings::blnReceive); });
    layout->addWidget(chkReceive);

    Frame6 = new QGroupBox(column);
    Frame6->setObjectName(QStringLiteral("Frame6"));
    auto *frame6 = new QGridLayout(Frame6);
    const QStringList receiveTexts = ReceiveOptionTexts();
    for (int k = 0; k < 3; ++k) {
        optReceive[k] = new QRadioButton(receiveTexts[k], Frame6);
        optReceive[k]->setObjectName(indexed("optReceive", k));
        // A radio button that has just been clicked is the checked one, so its index can be passed
        // on directly without searching the group.
        connect(optReceive[k], &QRadioButton::clicked, this, [this, k] { optReceive_Click(k); });
        frame6->addWidget(optReceive[k], k, 0, 1, 2);
    }
    lblRecList = new QLabel(QStringLiteral("電話をかけて現在の状態を音声で確認できます。確認できる人を制限したい場合は　"
                                           "[ 登録した発信者番号を受け付ける ]　か、　[ 呼出音を１分間鳴らしたら受け付ける ]　"
                                           "を選んでください。"),
                            Frame6);
    lblRecList->setObjectName(QStringLiteral("lblRecList"));
    lblRecList->setWordWrap(true);
    // Highlighted while it applies; disabled, it greys out like every other disabled text.
    QPalette highlight = lblRecList->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        highlight.setColor(group, QPalette::WindowText, highlight.color(group, QPalette::Highlight));
    lblRecList->setPalette(highlight);
    frame6->addWidget(lblRecList, 3, 0, 1, 2);

    lstRecNumber = new QListWidget(Frame6);
    lstRecNumber->setObjectName(QStringLiteral("lstRecNumber"));
    lstRecNumber->setSelectionMode(QAbstractItemView::SingleSelection);
    // refreshPart() reads whether an entry is selected, so a change of selection alone has to ask
    // for a refresh.
    connect(lstRecNumber, &QListWidget::itemSelectionChanged, this, [this] { runRefresh(); });
    frame6->addWidget(lstRecNumber, 4, 0, 2, 1);
    cmdAdd = new QPushButton(QStringLiteral("追加"), Frame6);
    cmdAdd->setObjectName(QStringLiteral("cmdAdd"));
    connect(cmdAdd, &QPushButton::clicked, this, [this] { cmdAdd_Click(); });
    cmdDelete = new QPushButton(QStringLiteral("削除"), Frame6);
    cmdDelete->setObjectName(QStringLiteral("cmdDelete"));
    connect(cmdDelete, &QPushButton::clicked, this, [this] { cmdDelete_Click(); });
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(cmdAdd);
    buttons->addWidget(cmdDelete);
    buttons->addStretch();
    frame6->addLayout(buttons, 4, 1);
    layout->addWidget(Frame6);
    layout->addStretch();
}

void OptionsPage::SetToolTips()
{
    chkWakeUpTime->setToolTip(QStringLiteral("防犯センサーなどを使用する場合に利用します。"));
    chkBlackOut->setToolTip(QStringLiteral("停電や復電が発生した時に通報する必要があるときはﾁｪｯｸします。"));
    chkAllOffCall->setToolTip(
        QStringLiteral("入力「有り」の通報が完了した後、全入力が「無し」になった時に通報します。"));
    optCircuit[0]->setToolTip(
        QStringLiteral("電源ＯＮ時に自動で回線の種類を判定します。交換機によっては判定できないこともあります"));
    optCircuit[1]->setToolTip(QStringLiteral("使用する回線はプッシュ回線（トーン信号）です"));
    optCircuit[2]->setToolTip(QStringLiteral("使用する回線はダイヤル回線（パルス信号）です"));
    for (QCheckBox *box : chkInputType) {
        box->setToolTip(QStringLiteral(
            "入力端子に接続するﾘﾚｰや、ｾﾝｻｰの仕様に合わせて設定します。a接点=ﾁｪｯｸなし/b接点=ﾁｪｯｸあり"));
    }
    // The range is written out in the text and not taken from kJudgeTimeMin and kJudgeTimeMax, so
    // a change to those constants has to be repeated here.
    for (QLineEdit *box : txtCT)
        box->setToolTip(QStringLiteral("200ms～600000ms(10分)まで設定できます"));
    chkReceive->setToolTip(QStringLiteral("着信を受け付ける場合はチェックします"));
    optReceive[0]->setToolTip(QStringLiteral("全ての電話を受け付けます"));
    optReceive[1]->setToolTip(QStringLiteral("登録した電話番号からの着信だけ受け付けます"));
    optReceive[2]->setToolTip(QStringLiteral("呼出音が１分間鳴ったら受け付けます"));
    // Built from the same constant that cmdAdd_Click() checks, so the text follows the limit.
    lstRecNumber->setToolTip(QStringLiteral("着信を受け付ける電話番号。最大") + QString::number(kMaxRecNumbers)
                             + QStringLiteral("件"));
    cmdAdd->setToolTip(QStringLiteral("着信を受け付ける電話番号を追加"));
    cmdDelete->setToolTip(QStringLiteral("着信を受け付ける電話番号を削除"));
}

void OptionsPage::showRecordPart()
{
    FormFill fill;
    DeviceSettings &s = G_Settings;
    // This changes the record itself, through s, and so must come before the controls are filled.
    // Done afterwards, it could leave the page showing values the record no longer holds.
    NormalizeOptionsAsShown(s);

    chkBlackOut->setChecked(s.blnBlackOut);
    // Checking one option clears the others of its frame, so none has to be unchecked by hand. The
    // array access is not range-checked: BlackOutOption() must return 0 to 3.
    optBlackOut[static_cast<size_t>(BlackOutOption(s.lngBlackOutTime))]->setChecked(true);
    chkAllOffCall->setChecked(s.blnAllOffCall);
    chkEachOffCall->setChecked(s.blnEachOffCall);
    optCircuit[static_cast<size_t>(CircuitOption(s.intCircuit))]->setChecked(true);
    for (int i = 1; i <= 4; ++i)
        chkInputType[static_cast<size_t>(i - 1)]->setChecked(s.intInputType(i) != 0);
    chkWakeUpTime->setChecked(s.blnWakeUpTime);
    chkRegularMail->setChecked(s.blnRegularMail);
    UpDownRT->setValue(s.intRegularTime);
    // setText() raises textChanged if the text differs, so txtCT_Change() runs during this loop
    // and reads the number just shown back into the same field.
    for (int i = 1; i <= 4; ++i)
        txtCT[static_cast<size_t>(i - 1)]->setText(QString::number(s.lngCT(i)));
    chkReceive->setChecked(s.blnReceive);
    // Two flags of the record select one of three options; optReceive_Click() goes the other way
    // through SetReceiveOption().
    optReceive[static_cast<size_t>(ReceiveOption(s.blnNumberAuth, s.blnReceiveOneMinute))]->setChecked(true);
    // addItems() appends, so without clearing first each further call would list the numbers
    // again.
    lstRecNumber->clear();
    lstRecNumber->addItems(ShownRecNumbers(s));
}

void OptionsPage::refreshPart()
{
    // Two of the inputs come from the record, the rest from the controls. The page must therefore
    // have been filled by showRecordPart() before the receive state and the list describe the
    // current record.
    OptionsControlState state;
    state.regularMail = G_Settings.blnRegularMail;
    state.blackOut = G_Settings.blnBlackOut;
    state.receiveChecked = chkReceive->isChecked();
    state.numberAuthSelected = optReceive[1]->isChecked();
    state.listCount = lstRecNumber->count();
    state.entrySelected = !lstRecNumber->selectedItems().isEmpty();
    const OptionsEnabling e = ComputeOptionsEnabling(G_ModelType, state);

    // A control disabled on its own stays disabled when its frame is enabled again. Frame and
    // children therefore both get the value at each refresh.
    Frame3->setEnabled(e.circuit);
    for (QRadioButton *option : optCircuit)
        option->setEnabled(e.circuit);
    lblRegularMail->setEnabled(e.regularTime);
    txtRegularTime->setEnabled(e.regularTime);
    UpDownRT->setEnabled(e.regularTime);
    Frame5->setEnabled(e.blackOutTimes);
    for (QRadioButton *option : optBlackOut)
        option->setEnabled(e.blackOutTimes);
    lblBlackOut->setEnabled(e.blackOutTimes);
    Frame6->setEnabled(e.receiveGroup);
    // chkReceive stands outside Frame6, so the frame's state does not reach it. The controls
    // inside are different: enabling one has no effect while the frame is disabled.
    chkReceive->setEnabled(e.receiveGroup);
    for (QRadioButton *option : optReceive)
        option->setEnabled(e.receiveOptions);
    lblRecList->setEnabled(e.receiveOptions);
    lstRecNumber->setEnabled(e.recList);
    cmdAdd->setEnabled(e.add);
    cmdDelete->setEnabled(e.remove);
}

void OptionsPage::tabSelected()
{
    // Only the enabling changes; the check marks and the stored values stay as they are. Since
    // refreshPart() does not repeat this test, a destination type changed on another page takes
    // effect here when tabSelected() next runs.
    const bool textDestination = HasTextDestination(G_Settings);
    chkRegularMail->setEnabled(textDestination);
    chkEachOffCall->setEnabled(textDestination);
}

void OptionsPage::checkBoxClicked(QCheckBox *box, bool DeviceSettings::*field)
{
    // The box has already changed state when clicked is raised, so isChecked() gives the new
    // value. It must be stored before the refresh, because refreshPart() reads blnRegularMail and
    // blnBlackOut from the record.
    G_Settings.*field = box->isChecked();
    runRefresh();
}

void OptionsPage::chkInputType_Click(int i)
{
    // Inputs count from 1 in the record and from 0 in the array. The page stores 1 or 0, while
    // showRecordPart() takes any value other than 0 as checked. No refresh follows, as
    // refreshPart() does not use the input types.
    G_Settings.intInputType(i) = chkInputType[static_cast<size_t>(i - 1)]->isChecked() ? 1 : 0;
}

void OptionsPage::optBlackOut_Click()
{
    // Starts from the last option, so only the first three need testing. With the second button
    // (10秒) checked, the loop stops at 1; with none of the three checked, option stays 3.
    int option = 3;
    for (int k = 0; k < 3; ++k) {
        if (optBlackOut[static_cast<size_t>(k)]->isChecked()) {
            option = k;
            break;
        }
    }
    G_Settings.lngBlackOutTime = BlackOutTimeOfOption(option);
}

void OptionsPage::optCircuit_Click()
{
    // The same search over three buttons: 2, the dial line, is the result when neither of the
    // first two is checked.
    int option = 2;
    for (int k = 0; k < 2; ++k) {
        if (optCircuit[static_cast<size_t>(k)]->isChecked()) {
            option = k;
            break;
        }
    }
    G_Settings.intCircuit = CircuitOfOption(option);
}

void OptionsPage::optReceive_Click(int k)
{
    SetReceiveOption(G_Settings, k);
    runRefresh();
}

void OptionsPage::txtRegularTime_Change()
{
    // Runs at each change of the text, so a number is stored while it is still being typed:
    // entering 24 brings first 2 and then 24 here.
    G_Settings.intRegularTime = TypedInt16(txtRegularTime->text());
    runRefresh();
}

void OptionsPage::txtCT_Change(int i)
{
    // An edited judge time reaches the record through its text box, here; judgeTimeChanged() only
    // adjusts the step. refreshPart() does not use the times, so no refresh is requested.
    G_Settings.lngCT(i) = TypedInt32(txtCT[static_cast<size_t>(i - 1)]->text());
}

void OptionsPage::cmdAdd_Click()
{
    const QString title = ProductCaption(G_ModelType);
    const QString answer = toolkit().inputBox(QStringLiteral("着信を許可する電話番号を入力してください"), title);
    // With an empty answer or a full list nothing is added and no message appears. The refresh at
    // the end runs in every case.
    if (!answer.isEmpty() && lstRecNumber->count() < kMaxRecNumbers) {
        const QString digits = ExtractDigits(answer);
        // An empty entry would end the list in the record and hide the numbers after it.
        if (digits.isEmpty()) {
            MsgBox(QStringLiteral("電話番号に数字がありません。") + QStringLiteral("\r\n")
                       + QStringLiteral("着信を許可する電話番号を数字で入力してください。"),
                   title, MsgButtons::Ok, MsgIcon::Exclamation);
        } else {
            // The list is changed first because storeRecNumbers() reads the rows back from it. The
            // later refresh then counts the new entry.
            lstRecNumber->addItem(digits);
            storeRecNumbers();
        }
    }
    runRefresh();
}

void OptionsPage::cmdDelete_Click()
{
    const QList<QListWidgetItem *> selected = lstRecNumber->selectedItems();
    if (!selected.isEmpty()) {
        // takeItem() removes the row and hands the item to the caller, who has to delete it. The
        // list allows a single selection, so the first item is the only one; its pointer in
        // selected must not be used after this.
        delete lstRecNumber->takeItem(lstRecNumber->row(selected.first()));
        storeRecNumbers();
    }
    runRefresh();
}

void OptionsPage::storeRecNumbers()
{
    // The list is handed over whole and in the order shown, so a deletion leaves no gap: with A, B
    // and C listed and B removed, the record is given A and C.
    QStringList numbers;
    for (int row = 0; row < lstRecNumber->count(); ++row)
        numbers.append(lstRecNumber->item(row)->text());
    SetRecNumbers(G_Settings, numbers);
}

void OptionsPage::judgeTimeMouseDown()
{
    m_judgeTimeChanges = 0;
}

void OptionsPage::judgeTimeChanged(UpDownWidget *spinner)
{
    // Counted before the step is chosen, so the first change after a press asks for
    // JudgeTimeStep(1). The new step applies to the changes that follow, not to the one just made.
    ++m_judgeTimeChanges;
    spinner->setIncrement(JudgeTimeStep(m_judgeTimeChanges));
}

void OptionsPage::judgeTimeMouseUp(UpDownWidget *spinner)
{
    // Without this the next press on the same spinner would start with the step the last one ended
    // on.
    spinner->setIncrement(kJudgeTimeBaseStep);
}

void OptionsPage::runRefresh()
{
    // A callback replaces the page's own refresh entirely and is called even while blnFormReady is
    // false, so heeding that flag is then up to the callback.
    if (requestRefresh) {
        requestRefresh();
        return;
    }
    if (!blnFormReady)
        return;
    // Keeps blnFormReady false while the controls are restyled. If that raises a notification
    // which leads back here, the test above ends it instead of starting a nested refresh.
    FormFill fill;
    refreshPart();
}
