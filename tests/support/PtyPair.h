// A pseudo-terminal whose slave side a program opens as a serial port, while the test (or the
// benchmark) plays the far end on the master side: raw bytes both ways.
#pragma once

#include <QByteArray>
#include <QString>

class PtyPair final
{
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair &) = delete;
    PtyPair &operator=(const PtyPair &) = delete;

    bool isOpen() const { return m_master >= 0; }
    QString slavePath() const { return m_slave; }
    // The master side, non-blocking, for a far end that writes from a thread of its own.
    int master() const { return m_master; }
    void write(const QByteArray &bytes);
    // What the program sent, waiting up to timeoutMs for at least `count` bytes; events run
    // meanwhile, so a program in the same thread goes on working.
    QByteArray read(int count, int timeoutMs = 2000);
    // Closes the master side: the program's side of the line hangs up.
    void hangUp();

private:
    int m_master = -1;
    QString m_slave;
};
