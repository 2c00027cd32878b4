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

signals:
    // SIGTERM or SIGHUP arrived.
    void received(int signalNumber);

private:
    TerminationSignals();
    void readPipe();

    QSocketNotifier* m_notifier = nullptr;
};

} // namespace platform
