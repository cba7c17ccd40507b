// The device simulator cv7f-sim as a child process of a test, a benchmark or a picture: started on
// a stable link to its port, ready once it has printed its READY line, driven through its control
// channel on stdin and stdout.
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Which simulator runs and where its port appears; every field has a default.
struct SimLaunch
{
    // The executable; empty for the build's own cv7f-sim.
    QString program;
    // The link to the simulated port; empty for ttyCV7 in a folder of the driver's own.
    QString link;
    // Bound on the READY line and on each reply. Only a broken simulator comes near it, but many
    // simulators starting at once on a busy machine, or one unpacked from a package, take a while.
    int waitMs = 10000;

    // The build's simulator with its port at link.
    static SimLaunch atLink(const QString &link)
    {
        SimLaunch launch;
        launch.link = link;
        return launch;
    }
};

class SimProcess final
{
public:
    // Starts the simulator with arguments (--link is added) and waits for its READY line.
    explicit SimProcess(const QStringList &arguments = {}, const SimLaunch &launch = {});
    // Ends a simulator still running with quit, or kills it when it does not end.
    ~SimProcess();
    SimProcess(const SimProcess &) = delete;
    SimProcess &operator=(const SimProcess &) = delete;

    bool isReady() const { return m_readyLine.startsWith(QLatin1String("READY ")); }
    // The first line the simulator printed, "READY <slave path>" when it came up.
    QString readyLine() const { return m_readyLine; }
    // The stable path of the simulated port.
    QString linkPath() const { return m_link; }

    // Runs one control command and returns its reply line ("OK ..." or "ERR ..."), empty when
    // none came. NOTE lines printed meanwhile are kept for takeNotes().
    QString command(const QString &line);
    // The NOTE lines (with --notify) that came before the replies read so far and have not been
    // taken yet, oldest first.
    QStringList takeNotes();
    // The device memory, 4096 bytes.
    QByteArray memory();
    // Blocks stored by write requests since the simulator started; -1 when it did not say.
    int blocksWritten();
    // Ends the simulator with quit: true when it said goodbye and ended with status 0.
    bool quit();

private:
    QString readLine();

    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_link;
    int m_waitMs;
    QString m_readyLine;
    QStringList m_notes;
};
