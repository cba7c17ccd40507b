// The device simulator as a child process of a benchmark; its port is published at a stable link.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QStringList>

class BenchSimulator
{
public:
    BenchSimulator(const QString &link, const QStringList &arguments)
    {
        m_process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/cv7f-sim"),
                        QStringList{QStringLiteral("--link"), link} + arguments);
        // Many simulators starting at once on a busy machine may take a while each.
        QDeadlineTimer deadline(10000);
        while (!m_process.canReadLine() && !deadline.hasExpired() &&
               m_process.state() != QProcess::NotRunning)
            m_process.waitForReadyRead(50);
        m_ready = m_process.readLine().startsWith("READY ");
    }
    ~BenchSimulator()
    {
        m_process.write("quit\n");
        if (!m_process.waitForFinished(3000))
            m_process.kill();
    }
    BenchSimulator(const BenchSimulator &) = delete;
    BenchSimulator &operator=(const BenchSimulator &) = delete;

    bool isReady() const { return m_ready; }
    // A line for the control channel ("fault silence"); its reply is not read.
    void command(const QByteArray &line)
    {
        m_process.write(line + '\n');
        m_process.waitForBytesWritten(1000);
    }

private:
    QProcess m_process;
    bool m_ready = false;
};
