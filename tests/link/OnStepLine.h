// A hook on the transfer's step lines for tests and benchmarks: an action run once, when the
// transfer writes a given line (a device switched off just as it is waited for, a fault at a block).
#pragma once

#include "ComuniStatus.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

// Runs an action once, when the transfer writes the given step line.
class OnStepLine final : public DiagnosticsSink
{
public:
    OnStepLine(QString line, std::function<void()> action)
        : m_line(std::move(line)), m_action(std::move(action))
    {
        AttachDiagnosticsSink(this);
    }
    ~OnStepLine() override { DetachDiagnosticsSink(this); }
    void statusLineAdded(const QString &line) override
    {
        if (m_action && line == m_line)
            std::exchange(m_action, {})();
    }
    void statusCleared() override {}
    void voiceLengthsChanged() override {}
    void logMessagesShown(const QStringList &) override {}

private:
    QString m_line;
    std::function<void()> m_action;
};
