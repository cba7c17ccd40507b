#include "SessionEndWatcher.h"

#include "frmBatchSend.h"
#include "frmSendData21.h"

#include <QApplication>
#include <QPointer>

#include <utility>

namespace {

// How often the end looks again whether the cancelled transfer has come back from its wait.
constexpr int kRecheckMs = 20;

QList<QPointer<frmSendData21>> openWizards()
{
    QList<QPointer<frmSendData21>> wizards;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *wizard = qobject_cast<frmSendData21 *>(widget))
            wizards.append(wizard);
    }
    return wizards;
}

} // namespace

SessionEndWatcher::SessionEndWatcher(std::function<void()> endProgram, QObject *parent)
    : QObject(parent), m_endProgram(std::move(endProgram)), m_signals([this] { sessionEnds(); })
{
    m_wait.setInterval(kRecheckMs);
    connect(&m_wait, &QTimer::timeout, this, &SessionEndWatcher::endOnceNoTransferRuns);
}

void SessionEndWatcher::sessionEnds()
{
    // Closing a wizard is its cancel: the flag that ends every wait and the port closed at once.
    // The transfer itself comes back from its wait only after this returns, and then still
    // says what the device holds; the program must not end before that.
    for (const QPointer<frmSendData21> &wizard : openWizards()) {
        if (wizard)
            wizard->close();
    }
    // A batch cancels every send and writes its report before the program may end.
    if (frmBatchSend *batch = frmBatchSend::current())
        batch->endSession();
    endOnceNoTransferRuns();
}

void SessionEndWatcher::endOnceNoTransferRuns()
{
    for (const QPointer<frmSendData21> &wizard : openWizards()) {
        if (wizard && wizard->transferRunning()) {
            m_wait.start();
            return;
        }
    }
    if (frmBatchSend *batch = frmBatchSend::current(); batch && batch->isRunning()) {
        m_wait.start();
        return;
    }
    m_wait.stop();
    if (m_endProgram)
        std::exchange(m_endProgram, nullptr)();
}
