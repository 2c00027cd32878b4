#include "platform/TerminationSignals.h"

#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace platform {

namespace {

int pipeEnds[2] = {-1, -1};

// Only what is safe in a signal handler: one write of the signal number.
void onSignal(int signalNumber) {
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[0], &number, 1);
    errno = saved;
}

} // namespace

TerminationSignals* TerminationSignals::instance() {
    static TerminationSignals* receiver = new TerminationSignals;
    return receiver;
}

TerminationSignals::TerminationSignals() {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pipeEnds) != 0)
        return;
    for (int end : pipeEnds)
        ::fcntl(end, F_SETFL, O_NONBLOCK);
    m_notifier = new QSocketNotifier(pipeEnds[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readPipe);
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);
}

void TerminationSignals::endWithin(int signalNumber, int graceMs) {
    static std::atomic_bool armed = false;
    if (armed.exchange(true))
        return;
    // A thread of its own: the GUI thread may be the one that hangs.
    std::thread([signalNumber, graceMs] {
        std::this_thread::sleep_for(std::chrono::milliseconds(graceMs));
        ::signal(signalNumber, SIG_DFL);
        ::kill(::getpid(), signalNumber);
        // A signal whose default is not to end the process still ends it.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        ::_exit(128 + signalNumber);
    }).detach();
}

void TerminationSignals::eventLoopEnded() {
    ::signal(SIGTERM, SIG_DFL);
    ::signal(SIGHUP, SIG_DFL);
    if (m_notifier)
        m_notifier->setEnabled(false);
    unsigned char number = 0;
    if (pipeEnds[1] >= 0 && ::read(pipeEnds[1], &number, 1) == 1 && m_endGraceMs > 0)
        endWithin(number, m_endGraceMs);
}

void TerminationSignals::readPipe() {
    unsigned char number = 0;
    while (::read(pipeEnds[1], &number, 1) == 1) {
        // Before any handler runs: a handler may be what hangs.
        if (m_endGraceMs > 0)
            endWithin(number, m_endGraceMs);
        emit received(number);
    }
}

} // namespace platform
