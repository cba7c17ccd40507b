#include "ConsoleTransfer.h"

#include "Console.h"
#include "ExitStatus.h"
#include "RecordAsShown.h"
#include "TransferProtocol.h"
#include "mdlComm.h"

namespace {

const QString kPortName = QStringLiteral("port");
const QString kAutoName = QStringLiteral("auto");

} // namespace

QList<QCommandLineOption> ConsoleTransfer::portOptions()
{
    return {QCommandLineOption(
                kPortName,
                QStringLiteral("COM%1 から COM%2 のうち、このポートを使う（保存された設定より優先）")
                    .arg(1)
                    .arg(comm::kLastPort),
                QStringLiteral("N")),
            QCommandLineOption(
                kAutoName, QStringLiteral("本体のつながったポートを自動検出する（保存された設定より優先）"))};
}

bool ConsoleTransfer::readPortChoice(const QCommandLineParser &parser, PortChoice &choice, QString *problem)
{
    choice.reset();
    const bool fixed = parser.isSet(kPortName);
    const bool detect = parser.isSet(kAutoName);
    if (fixed && detect) {
        *problem = QStringLiteral("--port と --auto は同時に指定できません。");
        return false;
    }
    if (detect) {
        choice = TransferEngine::PortChoice{true, 0};
        return true;
    }
    if (fixed) {
        bool ok = false;
        const int port = parser.value(kPortName).toInt(&ok);
        if (!ok || port < 1 || port > comm::kLastPort) {
            *problem = QStringLiteral("ポート番号は 1 から %1 で指定して下さい: ").arg(comm::kLastPort) +
                       parser.value(kPortName);
            return false;
        }
        choice = TransferEngine::PortChoice{false, static_cast<qint16>(port)};
    }
    return true;
}

ConsoleTransfer::ConsoleTransfer(bool readMode, PortChoice choice)
    : m_engine(this), m_choice(choice),
      m_interrupt([this] { cancel(); }, InterruptWatcher::BrokenPipe::Ignored)
{
    m_engine.M_IsReadMode = readMode;
    // The device's previous settings are kept as receive would save them.
    m_engine.SetBackupRecordForm([](DeviceSettings &record) { record = RecordAsShown(record); });
    AttachDiagnosticsSink(this);
}

ConsoleTransfer::~ConsoleTransfer()
{
    DetachDiagnosticsSink(this);
}

qint16 ConsoleTransfer::run()
{
    m_engine.SetPortChoice(m_choice);
    qint16 result = TransferEngine::kFailed;
    if (m_engine.Prepare() && !m_cancelled)
        result = m_engine.BeginTransfer();
    m_engine.ClosePort();
    console::endProgress();
    return result;
}

int ConsoleTransfer::finish(qint16 result) const
{
    // Said whatever the end: after a failed write it is the way back to the old settings.
    if (!m_engine.PreviousMemory().binPath.isEmpty())
        console::err(QStringLiteral("書き込む前の本体の設定を保存しました: ") +
                     PreviousSettingsFile(m_engine.PreviousMemory()));
    if (m_cancelled) {
        console::err(QStringLiteral("転送を中止しました。"));
        return exitstatus::Failed;
    }
    if (!G_DeviceVersion.isEmpty())
        console::err(QStringLiteral("本体バージョン ") + G_DeviceVersion);
    switch (result) {
    case TransferEngine::kDone:
        return exitstatus::Done;
    case TransferEngine::kVersionRefused:
        return exitstatus::UnsupportedVersion;
    default:
        return exitstatus::Failed;
    }
}

void ConsoleTransfer::showBottomMessage(const QString &text, LinkColour)
{
    if (!text.isEmpty())
        console::err(text);
}

void ConsoleTransfer::showProgress(int percent)
{
    console::progress(QStringLiteral("転送中 %1%").arg(percent));
}

void ConsoleTransfer::statusLineAdded(const QString &line)
{
    if (m_echoSteps)
        console::out(line);
}

void ConsoleTransfer::cancel()
{
    // As the wizard's cancel button: the flag ends every wait of the engine, and the port is
    // closed at once, so a device that answers late finds nobody listening.
    m_cancelled = true;
    m_engine.M_IsCanceled = true;
    m_engine.ClosePort();
}
