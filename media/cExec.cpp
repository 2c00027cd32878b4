/*
 * Starts a console program with three pipes of its own in place of the process object's channels,
 * and reads and writes them through raw descriptors. Run lets go of any earlier child and closes
 * its streams, then keeps the parent's ends in m_output, m_error and m_input. The read helpers
 * take a descriptor by reference and set it to -1 once its stream has ended, so later reads on it
 * return empty at once. GetExitCode and the destructor end the child, and KillProcess sets
 * m_killed so that the exit code reads as 0.
 */
#include "media/cExec.h"

#include "store/SystemCodePage.h"

#include <QMessageBox>
#include <QProcess>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <poll.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// Setting -1 marks the stream as ended for AtEnd and makes a second call do nothing.
void CloseFd(int& fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

// The bytes waiting in a pipe; -1 when the peek fails because the writer closed its end and nothing is
// left.
qint64 Peek(int fd) {
    // A zero timeout only fills revents and never waits; a failing poll counts as nothing waiting,
    // not as the end.
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 0) < 0)
        return 0;
    int waiting = 0;
    if (::ioctl(fd, FIONREAD, &waiting) < 0)
        return -1;
    if (waiting > 0)
        return waiting;
    // Once the writer has closed, nothing more can arrive after the poll.
    return (p.revents & (POLLHUP | POLLERR | POLLNVAL)) ? -1 : 0;
}

// Writes everything; a reader that went away gives false instead of ending our program by SIGPIPE.
bool WriteAll(int fd, const QByteArray& bytes) {
    // SIGPIPE is blocked only on this thread and only during the write. After EPIPE, the pending
    // signal is taken by sigtimedwait with a zero timeout, so it does not fire once the previous
    // mask is back.
    sigset_t pipeSignal, previous;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    bool ok = true;
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes also stops the loop, which could otherwise spin forever.
        if (n <= 0) {
            ok = false;
            break;
        }
        done += n;
    }
    if (!ok && errno == EPIPE) {
        const timespec none{0, 0};
        while (sigtimedwait(&pipeSignal, nullptr, &none) == SIGPIPE) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return ok;
}

// Owns both ends until take hands one over. The destructor closes what is left: the child's ends
// in the parent after a start, and all four ends when the start fails. O_CLOEXEC does not pass to
// the dup2 copies on 0, 1 and 2, so the child keeps those.
struct Pipe {
    int fds[2] = {-1, -1};
    Pipe() {
        if (::pipe2(fds, O_CLOEXEC) != 0)
            throw std::runtime_error(std::strerror(errno));
    }
    ~Pipe() {
        CloseFd(fds[0]);
        CloseFd(fds[1]);
    }
    int take(int end) {
        const int fd = fds[end];
        fds[end] = -1;
        return fd;
    }
};

} // namespace

// The kill comes before the descriptors close, because KillProcess checks both output streams
// through them. ReleaseProcess then waits up to a second for a killed child.
cExec::~cExec() {
    if (m_process)
        KillProcess();
    CloseFd(m_output);
    CloseFd(m_error);
    CloseFd(m_input);
    ReleaseProcess();
}

void cExec::ReleaseProcess() {
    if (!m_process)
        return;
    if (m_killed)
        m_process->waitForFinished(1000);
    // waitForFinished(0) collects a child that has already ended without waiting for one that
    // runs.
    if (m_process->state() != QProcess::NotRunning && !m_process->waitForFinished(0)) {
        // The child keeps running; its process object goes when it ends.
        QProcess* running = m_process.release();
        // The object deletes itself only through deleteLater, so an event loop must run after the
        // child ends.
        QObject::connect(running, &QProcess::finished, running, &QObject::deleteLater);
    }
    m_process.reset();
    m_killed = false;
}

bool cExec::Run(const QString& sFile, const QString& sParams, bool bStartHidden, bool bStartMimized) {
    Q_UNUSED(bStartHidden);
    Q_UNUSED(bStartMimized);
    try {
        ReleaseProcess();
        CloseFd(m_output);
        CloseFd(m_error);
        CloseFd(m_input);

        // One quote is removed at each end, so "a b" becomes a b.
        QString program = sFile;
        if (program.startsWith(QLatin1Char('"')))
            program.remove(0, 1);
        if (program.endsWith(QLatin1Char('"')))
            program.chop(1);

        // Pipes of our own, so that each stream's end is seen apart (the process object reports only
        // the end of the child). Every end is closed on exec; the child gets its three as 0, 1 and 2.
        Pipe output, error, input;
        auto process = std::make_unique<QProcess>();
        process->setProgram(program);
        process->setArguments(QProcess::splitCommand(sParams));
        // With the channels forwarded, the process object opens no pipes; the modifier then runs
        // in the child before exec and puts the three pipe ends on 0, 1 and 2.
        process->setProcessChannelMode(QProcess::ForwardedChannels);
        process->setInputChannelMode(QProcess::ForwardedInputChannel);
        const int childIn = input.fds[0], childOut = output.fds[1], childErr = error.fds[1];
        process->setChildProcessModifier([childIn, childOut, childErr] {
            ::dup2(childIn, STDIN_FILENO);
            ::dup2(childOut, STDOUT_FILENO);
            ::dup2(childErr, STDERR_FILENO);
        });
        process->start();
        // This blocks until the child starts or fails. On failure, Pipe's destructors close every
        // end and no child is kept.
        if (!process->waitForStarted(-1))
            return false;
        m_process = std::move(process);
        // The child's ends stay in the Pipe objects and close at return, so the parent holds no
        // write end of either output. Once the child exits, reads see end-of-file.
        m_output = output.take(0);
        m_error = error.take(0);
        m_input = input.take(1);
        return true;
    } catch (const std::exception& e) {
        QMessageBox::critical(nullptr, QStringLiteral("Mnemora"),
                              QString::fromLocal8Bit(e.what()) + QStringLiteral(" in cExec.Run(0)"));
        return false;
    }
}

// ---- reading ----------------------------------------------------------------------------------

bool cExec::AtEnd(int& fd) {
    // Once Peek finds the writer closed with nothing left, the stream is closed for good.
    if (fd >= 0 && Peek(fd) < 0)
        CloseFd(fd);
    return fd < 0;
}

// The read blocks until at least one byte arrives. End-of-file or an error closes the stream and
// gives an empty string, and the bytes read are decoded from the system code page.
QString cExec::Read(int& fd, qint32 size) {
    if (fd < 0 || size <= 0)
        return QString();
    QByteArray bytes(size, Qt::Uninitialized);
    ssize_t n = 0;
    do {
        n = ::read(fd, bytes.data(), size_t(size));
    } while (n < 0 && errno == EINTR);
    if (n <= 0) {
        CloseFd(fd);
        return QString();
    }
    bytes.truncate(n);
    return SystemCodePage::decode(bytes);
}

QString cExec::ReadLine(int& fd, const QString& terminator) {
    QString line;
    while (!AtEnd(fd)) {
        // Reading one byte at a time consumes nothing past the line: "ab\r\n" returns after four
        // reads.
        line += Read(fd, 1);
        if (line.endsWith(QLatin1String("\r\n")) || (!terminator.isEmpty() && line.endsWith(terminator)))
            break;
    }
    return line;
}

QString cExec::ReadAll(int& fd) {
    QString text;
    // This blocks until the child closes the stream, taking up to 100 bytes per read.
    while (!AtEnd(fd))
        text += Read(fd, 100);
    return text;
}

QString cExec::ReadPending(int& fd) {
    QString text;
    while (!AtEnd(fd)) {
        // Asking for exactly the waiting count keeps the read from blocking. A result of -1 means
        // the writer closed with nothing left.
        const qint64 waiting = Peek(fd);
        if (waiting < 0)
            CloseFd(fd);
        if (waiting <= 0)
            break;
        text += Read(fd, qint32(qMin<qint64>(waiting, std::numeric_limits<qint32>::max())));
    }
    return text;
}

bool cExec::AtEndOfError() {
    return AtEnd(m_error);
}
QString cExec::ReadError(qint32 lSize) {
    return Read(m_error, lSize);
}
QString cExec::ReadLineError(const QString& sTerminator) {
    return ReadLine(m_error, sTerminator);
}
QString cExec::ReadAllError() {
    return ReadAll(m_error);
}
QString cExec::ReadPendingError() {
    return ReadPending(m_error);
}

bool cExec::AtEndOfOutput() {
    return AtEnd(m_output);
}
QString cExec::ReadOutput(qint32 lSize) {
    return Read(m_output, lSize);
}
QString cExec::ReadLineOutput() {
    return ReadLine(m_output, QString());
}
QString cExec::ReadAllOutput() {
    return ReadAll(m_output);
}
QString cExec::ReadPendingOutput() {
    return ReadPending(m_output);
}

// ---- input, exit code, ending -----------------------------------------------------------------

bool cExec::WriteInput(const QString& sValue) {
    // An input that is closed, or was never opened, refuses the write.
    if (m_input < 0)
        return false;
    return WriteAll(m_input, SystemCodePage::encode(sValue));
}

qint32 cExec::GetExitCode() {
    if (!m_process)
        return 0;
    // Closing all three pipes gives the child end-of-file on its input and errors on its writes.
    // After that the wait has no limit.
    if (m_process->state() != QProcess::NotRunning && !m_process->waitForFinished(0)) {
        // Still running: with its pipes closed the child sees the end of its input.
        CloseFd(m_output);
        CloseFd(m_error);
        CloseFd(m_input);
        m_process->waitForFinished(-1);
    }
    // A child we ended was terminated with exit code 0.
    const qint32 code = m_killed ? 0 : m_process->exitCode();
    // Once the child is forgotten, later calls return 0.
    m_process.reset();
    m_killed = false;
    return code;
}

// AtEnd may close a stream it finds ended. With either stream ended, no child, or a child that has
// already finished, nothing is killed. The killed child is collected later by GetExitCode or
// ReleaseProcess.
bool cExec::KillProcess() {
    const bool outputEnded = AtEndOfOutput();
    const bool errorEnded = AtEndOfError();
    if (outputEnded || errorEnded || !m_process)
        return false;
    if (m_process->state() == QProcess::NotRunning || m_process->waitForFinished(0))
        return false;
    m_process->kill();
    m_killed = true;
    return true;
}
