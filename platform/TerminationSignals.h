#pragma once

#include <QObject>

class QSocketNotifier;

// SIGTERM and SIGHUP reach the program as a Qt signal on the GUI thread (through a self-pipe), so that
// the program closes its windows the normal way, with its databases closed, instead of dying.
namespace platform {

class TerminationSignals : public QObject {
    Q_OBJECT
public:
    // The one receiver; the handlers are installed on first use.
    static TerminationSignals* instance();

    // The orderly end that a termination signal starts must not hang the process (a wait that never
    // ends, a library stuck at exit): from the first signal on, the process has graceMs to end before it
    // is ended as the signal's own default action ends it, wherever it is. Off (0) unless set.
    void setEndGrace(int graceMs) { m_endGraceMs = graceMs; }
    // Arms that end now for this signal. Armed once; later calls change nothing.
    static void endWithin(int signalNumber, int graceMs);
    // The event loop is over (the program's main calls it after exec): nothing reads the signals from
    // now on, so a termination signal ends the process as it would without a handler, and one that came
    // in the loop's last moment gets its grace.
    void eventLoopEnded();

signals:
    // SIGTERM or SIGHUP arrived.
    void received(int signalNumber);

private:
    TerminationSignals();
    void readPipe();

    QSocketNotifier* m_notifier = nullptr;
    int m_endGraceMs = 0;
};

} // namespace platform
