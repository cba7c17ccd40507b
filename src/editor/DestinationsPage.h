// The destinations page of the main window: for each of the six destinations the report type,
// the telephone number, what to do when an answering service picks up, and whether it must
// always be called. Every edit goes straight into G_Settings.
#pragma once

#include <QColor>
#include <QGroupBox>
#include <QWidget>

#include <array>
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// A destination's frame. Its caption carries a colour and a weight of its own that the controls
// inside do not inherit.
class DestinationFrame final : public QGroupBox
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DestinationFrame)

public:
    explicit DestinationFrame(const QString &title, QWidget *parent = nullptr);

    QColor captionColor() const { return m_captionColor; }
    void setCaptionColor(const QColor &color);
    bool captionBold() const { return m_captionBold; }
    void setCaptionBold(bool bold);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_captionColor;
    bool m_captionBold = false;
};

class DestinationsPage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DestinationsPage)

public:
    static constexpr int kDestinations = 6;

    // Caption colours of a destination's frame by its report type.
    static constexpr QRgb kVoiceCaption = 0xFF404080;    // RGB(64, 64, 128)
    static constexpr QRgb kRingCaption = 0xFF408040;     // RGB(64, 128, 64)
    static constexpr QRgb kUnlistedCaption = 0xFF804040; // RGB(128, 64, 64), a type the list lacks
    static constexpr QRgb kProblemText = 0xFFFF0000;     // RGB(255, 0, 0)

    explicit DestinationsPage(QWidget *parent = nullptr);
    ~DestinationsPage() override;

    // Copies the destinations of G_Settings onto the page (types, numbers, answering-service
    // names, must-call options). Stores nothing: it runs with blnFormReady false.
    void showRecordPart();
    // Recomputes what each destination shows from G_Settings: visible controls, colours, caption
    // weight and the one hint for the first destination without a type.
    void refreshPart();

    // Set by the main window: RefreshPage, and ShowRecord followed by RefreshPage. Without them
    // the page refreshes only itself, which is what a page standing alone needs.
    std::function<void()> requestRefresh;
    std::function<void()> requestShowRecord;

    // The text a type list shows for a type code it has no entry for (3, a text message to a
    // tone modem, or a code from a damaged file). The code in the record is kept as it is.
    static QString unlistedTypeText(qint16 code);

private:
    struct Destination
    {
        DestinationFrame *Frame2 = nullptr;
        QComboBox *cmbTelType = nullptr;
        QLabel *lblTelNum = nullptr;
        QLineEdit *txtTelNum = nullptr;
        QPushButton *cmdCenter = nullptr;
        QLabel *lblMailCenter = nullptr;
        QLabel *lblInfo = nullptr;
        QRadioButton *optMustCall = nullptr;
        QRadioButton *optAnyOne = nullptr;
    };

    void buildDestination(int i);
    void SetToolTips();
    void showTelType(int i);
    void layoutInfo(int i);

    void cmbTelType_Click(int i, int index);
    void txtTelNum_Change(int i);
    void optMustCall_Click(int i);
    void optAnyOne_Click(int i);
    void cmdCenter_Click(int i);

    void runRefresh();
    void runShowRecord();

    Destination &dest(int i) { return m_dest[static_cast<size_t>(i - 1)]; }

    std::array<Destination, kDestinations> m_dest{};
};
