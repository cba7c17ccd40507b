// The hidden diagnostics window: the settings dump, the steps of the last transfer, the recorded
// log messages and the graph of the recorded-voice lengths. It is created hidden at start-up and
// shown by Ctrl+Shift+D; it shows the diagnostics state, which lives in ComuniStatus.
#pragma once

#include "ComuniStatus.h"
#include "DeviceSettings.h"

#include <QWidget>

#include <optional>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// The recorded-voice graph (Picture1): one black bar per voice slot.
class VoiceGraph final : public QWidget
{
    Q_OBJECT

public:
    explicit VoiceGraph(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

class frmDontShow final : public QWidget, public DiagnosticsSink
{
    Q_OBJECT

public:
    explicit frmDontShow(QWidget *parent = nullptr);
    ~frmDontShow() override;
    Q_DISABLE_COPY_MOVE(frmDontShow)

    // Rebuilds the settings dump from the current settings, unless they are the settings of the
    // dump shown: a record that cannot be built is then reported once, not at every activation.
    void ShowSettingsDump();
    // Gives up some of the text boxes' size where the screen around the point cannot hold the
    // window's designed size.
    void fitToScreen(const QPoint &near);

    QPlainTextEdit *txtSendValue = nullptr;
    QPlainTextEdit *txtComuniStatus = nullptr;
    QPlainTextEdit *txtLog = nullptr;
    VoiceGraph *Picture1 = nullptr;
    QPushButton *cmdDelComuniMemo = nullptr;
    QPushButton *cmdClose = nullptr;

    void statusLineAdded(const QString &line) override;
    void statusCleared() override;
    void voiceLengthsChanged() override;
    void logMessagesShown(const QStringList &messages) override;

protected:
    bool event(QEvent *event) override;

private:
    struct DumpedRecord
    {
        DeviceSettings settings;
        qint16 modelType = 0;
        bool operator==(const DumpedRecord &) const = default;
    };
    std::optional<DumpedRecord> m_dumped;
};

// The window made at start-up; nullptr before and after its life.
frmDontShow *DiagnosticsWindow();
// Shows the diagnostics window without waiting, centred on the owner.
void ShowDiagnosticsWindow(QWidget *owner);
