/*
 * Shows and edits the report destinations held in G_Settings, one frame of controls for each. The
 * constructor builds the frames and ties every control's signal to a handler that knows its
 * 1-based destination number. Handlers write to G_Settings first and then ask for a refresh, or
 * for a full redisplay after the answer editor. showRecordPart copies the record into the
 * controls; refreshPart then sets visibility, colours and bold captions, and must come second
 * because it reads a button the first one sets. When requestRefresh or requestShowRecord is set,
 * it replaces the page's own pass.
 */
#include "DestinationsPage.h"

#include "DeviceSettings.h"
#include "DialString.h"
#include "EditorState.h"
#include "FixedPitchFont.h"
#include "OptionTexts.h"
#include "ReferenceLists.h"
#include "frmEditAnswer.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionGroupBox>
#include <QStylePainter>

#include <algorithm>

namespace {

// The answering-machine string a destination gets when the user switches its type to voice.
const QString kProcedureNumberOnly = QStringLiteral("D9");

// Object names carry the destination number: indexed("Frame2", 3) gives "Frame2(3)".
QString indexed(const char *name, int i)
{
    return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(i);
}

// Full-width digits as the captions "通報先１" to "通報先６" write them.
QString frameCaption(int i)
{
    // U+FF10 is the full-width zero, so i = 1 gives U+FF11. This works for one digit only: 10
    // would give U+FF1A, a colon.
    return QStringLiteral("通報先") + QChar(0xFF10 + i);
}

QString answerName(qint16 index)
{
    // An index outside the list gives an empty text, which leaves the label blank.
    return index >= 0 && index < G_AnswerList.Count() ? G_AnswerList.Strings(index) : QString();
}

void setTextColor(QWidget *widget, const QColor &color)
{
    // Changes one role in a copy of the widget's palette, so its other colours stay as they were.
    QPalette p = widget->palette();
    p.setColor(QPalette::WindowText, color);
    widget->setPalette(p);
}

} // namespace

// --- DestinationFrame -----------------------------------------------------------------------

DestinationFrame::DestinationFrame(const QString &title, QWidget *parent) : QGroupBox(title, parent)
{
    m_captionColor = palette().color(QPalette::WindowText);
}

void DestinationFrame::setCaptionColor(const QColor &color)
{
    // refreshPart sets the colour of every frame after each edit; this test limits repainting to
    // frames whose colour really changes.
    if (color == m_captionColor)
        return;
    m_captionColor = color;
    update();
}

void DestinationFrame::setCaptionBold(bool bold)
{
    if (bold == m_captionBold)
        return;
    m_captionBold = bold;
    update();
}

// The style draws the caption with the painter's font and the option's palette; giving only
// those the caption's look keeps the controls in the frame in their own font and colours.
void DestinationFrame::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionGroupBox option;
    // Must come before the changes below, since it fills the whole option from the group box and
    // would overwrite them.
    initStyleOption(&option);
    QFont captionFont = font();
    captionFont.setBold(m_captionBold);
    // The style measures the caption with these metrics; with those of the normal font, a bold
    // caption would get too little room.
    option.fontMetrics = QFontMetrics(captionFont);
    // Styles take the caption's colour either from textColor or from a palette role, so all of
    // them are set.
    option.textColor = m_captionColor;
    option.palette.setColor(QPalette::WindowText, m_captionColor);
    option.palette.setColor(QPalette::Text, m_captionColor);
    painter.setFont(captionFont);
    painter.drawComplexControl(QStyle::CC_GroupBox, option);
}

// --- DestinationsPage -------------------------------------------------------------------------

DestinationsPage::DestinationsPage(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("DestinationsPage"));
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(8);
    for (int i = 1; i <= kDestinations; ++i) {
        // Has to run before dest(i).Frame2 is used below. Destination 4, for example, goes to row
        // 3 % 3 = 0 and column 3 / 3 = 1, the top of the right column.
        buildDestination(i);
        // Frames 1 to 3 down the left column, 4 to 6 down the right one.
        grid->addWidget(dest(i).Frame2, (i - 1) % 3, (i - 1) / 3);
    }
    // Tab follows the reading order: each destination's first row (the type, then the option
    // buttons beside it), its number, its answering-machine button, then the next destination.
    QWidget *previous = nullptr;
    // A second loop, because the order can only be chained once the controls exist. "previous" is
    // kept from one destination to the next, which links the button of one to the type list of the
    // following one. Qt passes over hidden controls when Tab is pressed.
    for (int i = 1; i <= kDestinations; ++i) {
        const Destination &d = dest(i);
        for (QWidget *next : {static_cast<QWidget *>(d.cmbTelType), static_cast<QWidget *>(d.optMustCall),
                              static_cast<QWidget *>(d.optAnyOne), static_cast<QWidget *>(d.txtTelNum),
                              static_cast<QWidget *>(d.cmdCenter)}) {
            if (previous)
                setTabOrder(previous, next);
            previous = next;
        }
    }
    // Row 3 and column 2 hold no frame; they take up the spare space, so the frames stay together
    // at the top left.
    grid->setRowStretch(3, 1);
    grid->setColumnStretch(2, 1);
    SetToolTips();
}

DestinationsPage::~DestinationsPage() = default;

// Creates the controls of destination i as children of its frame, which thereby owns them, then
// places them and connects their signals last, so that the starting values set here reach no
// handler.
void DestinationsPage::buildDestination(int i)
{
    Destination &d = dest(i);
    d.Frame2 = new DestinationFrame(frameCaption(i), this);
    d.Frame2->setObjectName(indexed("Frame2", i));
    QWidget *f = d.Frame2;

    d.cmbTelType = new QComboBox(f);
    d.cmbTelType->setObjectName(indexed("cmbTelType", i));
    d.cmbTelType->setEditable(false);
    // The position in this list is the type code itself: showTelType selects by code and
    // cmbTelType_Click stores the index. The texts must therefore stay in the order of the codes.
    d.cmbTelType->addItems(TelTypeTexts());
    d.cmbTelType->setCurrentIndex(0);

    d.lblTelNum = new QLabel(QStringLiteral("通報先の電話番号"), f);
    d.lblTelNum->setObjectName(indexed("lblTelNum", i));
    d.lblTelNum->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    d.txtTelNum = new QLineEdit(f);
    d.txtTelNum->setObjectName(indexed("txtTelNum", i));
    QFont fixed = FixedPitchFont();
    fixed.setPointSizeF(font().pointSizeF());
    d.txtTelNum->setFont(fixed);

    d.cmdCenter = new QPushButton(QStringLiteral("留守電対応..."), f);
    d.cmdCenter->setObjectName(indexed("cmdCenter", i));
    d.cmdCenter->setAutoDefault(false);

    d.lblMailCenter = new QLabel(QString(), f);
    d.lblMailCenter->setObjectName(indexed("lblMailCenter", i));
    d.lblMailCenter->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    d.lblMailCenter->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    d.lblInfo = new QLabel(QStringLiteral("↑通報先の種類を選択して下さい。\n"
                                          "１）音声通報（録音した音声で通報）\n"
                                          "２）タダ電通報（呼出音を鳴らし電話を切ります）"),
                           f);
    d.lblInfo->setObjectName(indexed("lblInfo", i));
    d.lblInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setTextColor(d.lblInfo, palette().color(QPalette::Highlight));

    // Radio buttons with the same parent exclude each other, so having the frame as parent makes
    // each destination's pair independent of the others.
    d.optMustCall = new QRadioButton(MustCallText(), f);
    d.optMustCall->setObjectName(indexed("optMustCall", i));
    d.optAnyOne = new QRadioButton(AnyOneText(), f);
    d.optAnyOne->setObjectName(indexed("optAnyOne", i));
    d.optAnyOne->setChecked(true);

    // Fixed positions, measured from the font, so that the frames keep their shape whichever
    // controls a report type hides.
    const QFontMetrics fm(font());
    const int margin = 8;
    const int gap = 6;
    // Leaves room for the caption line above the first row.
    const int top = fm.height() + 8;
    const int rowH = std::max({d.cmbTelType->sizeHint().height(), d.txtTelNum->sizeHint().height(),
                               d.cmdCenter->sizeHint().height()});
    const int radioH = std::max(d.optMustCall->sizeHint().height(), d.optAnyOne->sizeHint().height());
    const int radioW = std::max(d.optMustCall->sizeHint().width(), d.optAnyOne->sizeHint().width()) + 4;
    const int comboW = std::max(d.cmbTelType->sizeHint().width(), 260);
    const int labelW = std::max(d.lblTelNum->sizeHint().width(), d.cmdCenter->sizeHint().width()) + 4;
    // The first row sets the frame's width: with a list of 260 and buttons of 100 it is 8 + 260 +
    // 6 + 100 + 8 = 382.
    const int frameW = margin + comboW + gap + radioW + margin;

    d.cmbTelType->setGeometry(margin, top, comboW, rowH);
    d.optMustCall->setGeometry(margin + comboW + gap, top - 2, radioW, radioH);
    d.optAnyOne->setGeometry(margin + comboW + gap, top - 2 + radioH, radioW, radioH);
    // The second row starts below the taller of the list and the two stacked buttons, which begin
    // 2 pixels higher. With top 24, rowH 26 and radioH 20 that is 24 + max(26, 38) + 6 = 68.
    const int row2 = top + std::max(rowH, 2 * radioH - 2) + gap;
    const int valueX = margin + labelW + gap;
    d.lblTelNum->setGeometry(margin, row2, labelW, rowH);
    d.txtTelNum->setGeometry(valueX, row2, frameW - margin - valueX, rowH);
    const int row3 = row2 + rowH + gap;
    d.cmdCenter->setGeometry(margin, row3, labelW, rowH);
    d.lblMailCenter->setGeometry(valueX, row3, frameW - margin - valueX, rowH);
    const int infoHeight = 3 * fm.lineSpacing() + 4;
    // High enough for the three rows and also for the three-line hint, which takes the place of
    // the lower rows while no type is chosen.
    d.Frame2->setFixedSize(frameW, std::max(row3 + rowH + margin, top + rowH + gap + infoHeight + margin));
    // Needs the list's geometry and the frame's height, so it follows both.
    layoutInfo(i);

    // This signal and textChanged also fire when the program sets a value, so their handlers have
    // to tell filling from user input. The buttons use clicked, which setChecked does not emit.
    connect(d.cmbTelType, &QComboBox::currentIndexChanged, this,
            [this, i](int index) { cmbTelType_Click(i, index); });
    connect(d.txtTelNum, &QLineEdit::textChanged, this, [this, i] { txtTelNum_Change(i); });
    connect(d.optMustCall, &QRadioButton::clicked, this, [this, i] { optMustCall_Click(i); });
    connect(d.optAnyOne, &QRadioButton::clicked, this, [this, i] { optAnyOne_Click(i); });
    connect(d.cmdCenter, &QPushButton::clicked, this, [this, i] { cmdCenter_Click(i); });
}

void DestinationsPage::SetToolTips()
{
    for (Destination &d : m_dest) {
        d.cmbTelType->setToolTip(QStringLiteral("通報先の種類を選択します"));
        d.txtTelNum->setToolTip(QStringLiteral("市外局番から電話番号を入力します。ﾌﾟｯｼｭ回線は、'#'、'*'も"
                                               "使用できます。'-'(ﾊｲﾌﾝ)は入力不要です"));
        d.cmdCenter->setToolTip(QStringLiteral("通報先が留守番電話だった場合の対応"));
        d.lblMailCenter->setToolTip(QStringLiteral("現在選択されている留守番電話対応が表示されます"));
        d.optMustCall->setToolTip(QStringLiteral("必ず通報します"));
        d.optAnyOne->setToolTip(QStringLiteral("何所か１ヵ所に通報できたら終了します"));
    }
}

QString DestinationsPage::unlistedTypeText(qint16 code)
{
    return UnlistedTelTypeText(code);
}

// Below the type list, as wide as the list, down to just above the frame's bottom edge.
void DestinationsPage::layoutInfo(int i)
{
    Destination &d = dest(i);
    const QRect list = d.cmbTelType->geometry();
    // QRect::bottom() is the last row inside the list, hence the 1; the 4 is the gap. A list at y
    // 24 with height 26 has bottom() 49, so the hint starts at 54.
    const int top = list.bottom() + 1 + 4;
    const int bottom = d.Frame2->height() - 4;
    d.lblInfo->setGeometry(list.left(), top, list.width(), std::max(0, bottom - top));
}

void DestinationsPage::showTelType(int i)
{
    Destination &d = dest(i);
    const qint16 code = G_Settings.intTelType(i);
    // A code from the record can lie outside the list, so it is checked before it serves as an
    // index.
    if (code >= 0 && code < d.cmbTelType->count()) {
        d.cmbTelType->setPlaceholderText(QString());
        d.cmbTelType->setCurrentIndex(code);
    } else {
        // No entry shows this code: the list shows no selection and names the code instead.
        d.cmbTelType->setPlaceholderText(unlistedTypeText(code));
        d.cmbTelType->setCurrentIndex(-1);
    }
}

void DestinationsPage::showRecordPart()
{
    const FormFill fill;
    for (int i = 1; i <= kDestinations; ++i) {
        Destination &d = dest(i);
        showTelType(i);
        d.txtTelNum->setText(G_Settings.strTelNum(i));
        // For other types the label keeps its old text, which does no harm because refreshPart
        // hides it.
        if (G_Settings.intTelType(i) == teltype::Voice)
            d.lblMailCenter->setText(answerName(FindAnswerIndex(G_Settings.strCenter(i))));
        // One button is always checked rather than the other unchecked, since an exclusive button
        // cannot be cleared directly; checking its partner clears it.
        if (G_Settings.blnMustCall(i))
            d.optMustCall->setChecked(true);
        else
            d.optAnyOne->setChecked(true);
    }
}

// Brings the look of each frame in line with the record without changing any text or selection, so
// it can run after every keystroke.
void DestinationsPage::refreshPart()
{
    const QColor normalText = palette().color(QPalette::ButtonText);
    const QColor greyText = palette().color(QPalette::Disabled, QPalette::WindowText);
    const QColor problem = QColor::fromRgb(kProblemText);

    // Only the first destination without a type explains how to choose one.
    bool hintPending = true;
    for (int i = 1; i <= kDestinations; ++i) {
        Destination &d = dest(i);
        layoutInfo(i);
        const bool numberValid = IsValidTelNumber(G_Settings.strTelNum(i));
        const qint16 code = G_Settings.intTelType(i);

        const bool voice = code == teltype::Voice;
        d.lblTelNum->setVisible(code != teltype::Unused);
        d.txtTelNum->setVisible(code != teltype::Unused);
        d.lblMailCenter->setVisible(voice);
        d.cmdCenter->setVisible(voice);
        d.lblInfo->setVisible(code == teltype::Unused && hintPending);

        // An unused destination shows just its type list and perhaps the hint. Bold is reset here
        // because the end of the loop is not reached.
        if (code == teltype::Unused) {
            hintPending = false;
            d.Frame2->setCaptionColor(greyText);
            d.optMustCall->setVisible(false);
            d.optAnyOne->setVisible(false);
            d.Frame2->setCaptionBold(false);
            continue;
        }

        if (voice) {
            setTextColor(d.lblMailCenter, G_Settings.strCenter(i).isEmpty() ? problem : normalText);
            d.Frame2->setCaptionColor(QColor::fromRgb(kVoiceCaption));
        } else if (code == teltype::RingHangUp) {
            d.Frame2->setCaptionColor(QColor::fromRgb(kRingCaption));
        } else {
            // A type the list does not know keeps its number and buttons visible, but not the
            // answering-machine controls.
            d.Frame2->setCaptionColor(QColor::fromRgb(kUnlistedCaption));
        }
        setTextColor(d.lblTelNum, numberValid ? normalText : problem);
        d.optMustCall->setVisible(true);
        d.optAnyOne->setVisible(true);
        // Read from the button and not from the record, so the button must already be up to date:
        // showRecordPart sets it, and on a click Qt changes it before calling the handler.
        d.Frame2->setCaptionBold(d.optMustCall->isChecked());
    }
}

// Filling the list from the record also ends up here, but then the index equals the stored code
// and the handler returns. Without that test, showing a record would replace its answering-machine
// string with the default.
void DestinationsPage::cmbTelType_Click(int i, int index)
{
    // -1 is the empty selection shown for a type the list has no entry for.
    if (index < 0 || index == G_Settings.intTelType(i))
        return;
    Destination &d = dest(i);
    G_Settings.intTelType(i) = static_cast<qint16>(index);
    // A newly chosen voice or ring type replaces the previous strCenter; any other choice leaves
    // it as it is. Only voice updates the label, as the other types hide it.
    if (index == teltype::Voice) {
        G_Settings.strCenter(i) = kProcedureNumberOnly;
        d.lblMailCenter->setText(answerName(FindAnswerIndex(kProcedureNumberOnly)));
    } else if (index == teltype::RingHangUp) {
        G_Settings.strCenter(i) = strTadaProc;
    }
    // Must precede the focus change, since the refresh is what reveals the number field. For an
    // unused type the field stays hidden and the focus does not move.
    runRefresh();
    if (d.txtTelNum->isVisibleTo(this) && isEnabled())
        d.txtTelNum->setFocus();
}

void DestinationsPage::txtTelNum_Change(int i)
{
    if (!blnFormReady)
        return;
    // The text is stored as typed, even if it is not a valid number; refreshPart only marks it by
    // colouring the label.
    G_Settings.strTelNum(i) = dest(i).txtTelNum->text();
    runRefresh();
}

void DestinationsPage::optMustCall_Click(int i)
{
    G_Settings.blnMustCall(i) = dest(i).optMustCall->isChecked();
    runRefresh();
}

void DestinationsPage::optAnyOne_Click(int i)
{
    // Both buttons write the same flag, so this one stores the opposite of its own state.
    G_Settings.blnMustCall(i) = !dest(i).optAnyOne->isChecked();
    runRefresh();
}

void DestinationsPage::cmdCenter_Click(int i)
{
    if (G_Settings.intTelType(i) == teltype::Voice) {
        // The editor keeps the destination's own string in entry 0; the lists always start with
        // it once loaded, so this only matters before DEFAULT.CFG was read.
        if (G_AnswerList.Count() == 0)
            G_AnswerList.AddObject(kUserDefinedAnswer, QString());
        // Must come before the search below, so that FindAnswerIndex sees this destination's
        // string in entry 0 and not one left from another destination.
        SetEntryText(G_AnswerList, 0, G_Settings.strCenter(i));

        frmEditAnswer editor(window());
        editor.Init(FindAnswerIndex(G_Settings.strCenter(i)));
        editor.exec();
        // Without a Result the record keeps its string.
        if (editor.Result)
            G_Settings.strCenter(i) = editor.UserCmdString;
    }
    // Runs whether or not the edit was accepted, and shows the name that belongs to the string now
    // in the record.
    runShowRecord();
}

// A set requestRefresh takes over completely: neither the blnFormReady test nor refreshPart runs
// here, so the page's look then depends on the hook calling refreshPart.
void DestinationsPage::runRefresh()
{
    if (requestRefresh) {
        requestRefresh();
        return;
    }
    if (!blnFormReady)
        return;
    const FormFill fill;
    refreshPart();
}

// Used when the record changed other than through the visible controls. Without a hook it fills
// the controls first and refreshes afterwards, the order refreshPart relies on.
void DestinationsPage::runShowRecord()
{
    if (requestShowRecord) {
        requestShowRecord();
        return;
    }
    showRecordPart();
    runRefresh();
}
