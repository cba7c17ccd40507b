// The simulator's end of the serial cable: a pseudo-terminal whose slave side the tool opens
// through a stable symlink. The tool reads the lines as on while this master side is open and as
// off once it is closed, so closing it is how the simulated device hangs up.
#pragma once

#include "BytePacer.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

class QSocketNotifier;

namespace sim {

class PtyLine final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PtyLine)

public:
    // linkPath may be empty: then only the slave path is published.
    PtyLine(QString linkPath, bool paced, QObject *parent = nullptr);
    ~PtyLine() override;

    // Creates the pseudo-terminal (raw, 9600 baud) and points the link at its slave side.
    // Returns an error text, empty on success. Does nothing when the line is already up.
    QString open();
    // Hangs up: drops unsent bytes, closes the master side and removes the link.
    void close();

    bool isUp() const { return m_master >= 0; }
    // Whether the other side holds the port open, checked against the pseudo-terminal now.
    bool isPeerOpen();
    QString slavePath() const { return m_slave; }

    // Queues bytes for the other side. Bytes for a port that nobody holds open are lost, as on a
    // real cable; the result says whether they were taken.
    bool send(QByteArrayView bytes);

signals:
    void received(const QByteArray &bytes);
    // Emitted on every open of the port by the other side, also when one was open already.
    void peerOpened();
    void peerClosed();

private:
    void readMaster();
    void writeMaster();
    void pump();
    void readInotify();
    void refreshPeer(bool openedNow);
    void setPeerOpen(bool open);
    QString publishLink();
    void removeLink();

    QString m_link;
    QString m_slave;
    bool m_paced;
    int m_master = -1;
    int m_inotify = -1;
    bool m_peerOpen = false;
    int m_slaveOpens = 0; // descriptors of the slave open now, by the open and close events
    QSocketNotifier *m_readNotifier = nullptr;
    QSocketNotifier *m_writeNotifier = nullptr;
    QSocketNotifier *m_inotifyNotifier = nullptr;
    // Only used when inotify cannot watch the slave: then opens are found by polling.
    QTimer m_peerPoll;
    // The pacing's wake-up to the nanosecond (a timerfd): a timer of whole milliseconds would
    // hold every short reply back by up to a millisecond, a third of its time on the line.
    void startPace(qint64 ns);
    void stopPace();
    int m_paceFd = -1;
    QSocketNotifier *m_paceNotifier = nullptr;
    QElapsedTimer m_clock;
    BytePacer m_pacer;
    QByteArray m_unwritten;
};

} // namespace sim
