#include "platform/Processes.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QList>

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int kGraceMs = 2000;      // SIGTERM to SIGKILL
constexpr int kKilledWaitMs = 1000; // for the kernel to tear down killed processes

struct ProcessId {
    pid_t pid = 0;
    QByteArray startTime; // tells a reused process ID apart
};

QByteArray baseName(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? path : path.mid(slash + 1);
}

bool sameNameIgnoringAsciiCase(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size() || a.isEmpty())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        char x = a.at(i);
        char y = b.at(i);
        if (x >= 'A' && x <= 'Z')
            x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = char(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

// Read with plain system calls: a walk reads a file or two of every process, and a file object's
// own checks cost more than the read.
QByteArray readProcFile(const QByteArray& path) {
    QByteArray content;
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return content;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0) {
            content.append(buffer, got);
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        break;
    }
    ::close(fd);
    return content;
}

// The state letter and start time from /proc/<pid>/stat; false when the process is gone.
bool readStat(pid_t pid, char* state, QByteArray* startTime) {
    const QByteArray stat = readProcFile("/proc/" + QByteArray::number(pid) + "/stat");
    const qsizetype close = stat.lastIndexOf(')'); // the program name may hold blanks and brackets
    if (close < 0)
        return false;
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    if (fields.size() < 20 || fields.at(0).isEmpty())
        return false;
    *state = fields.at(0).at(0);
    *startTime = fields.at(19);
    return true;
}

bool isGone(const ProcessId& process) {
    char state = 0;
    QByteArray startTime;
    if (!readStat(process.pid, &state, &startTime))
        return true;
    return state == 'Z' || state == 'X' || startTime != process.startTime;
}

// True when the file begins with "#!".
bool isInterpreterScript(const QByteArray& base, const QByteArray& path) {
    const QByteArray full = path.startsWith('/') ? path : base + "/cwd/" + path;
    QFile file(QString::fromLocal8Bit(full));
    return file.open(QIODevice::ReadOnly) && file.read(2) == "#!";
}

bool matches(const QByteArray& base, const QByteArray& name) {
    char link[4096];
    const ssize_t length = ::readlink((base + "/exe").constData(), link, sizeof link - 1);
    if (length > 0) {
        QByteArray program(link, length);
        // A program file replaced or deleted while it runs.
        if (program.endsWith(" (deleted)"))
            program.chop(10);
        if (sameNameIgnoringAsciiCase(baseName(program), name))
            return true;
    }
    const QList<QByteArray> words = readProcFile(base + "/cmdline").split('\0');
    if (words.isEmpty() || words.first().isEmpty())
        return false; // a kernel thread or a zombie
    if (sameNameIgnoringAsciiCase(baseName(words.at(0)), name))
        return true;
    // "#!/bin/sh -e" runs "/bin/sh -e <script> ...": the script follows at most one option word.
    qsizetype script = 1;
    if (words.size() > 2 && words.at(1).startsWith('-'))
        script = 2;
    return words.size() > script && sameNameIgnoringAsciiCase(baseName(words.at(script)), name) &&
           isInterpreterScript(base, words.at(script));
}

// The program file a process runs, as /proc names it.
QByteArray programFile(const QByteArray& base) {
    char link[4096];
    const ssize_t length = ::readlink((base + "/exe").constData(), link, sizeof link - 1);
    if (length <= 0)
        return QByteArray();
    QByteArray program(link, length);
    if (program.endsWith(" (deleted)"))
        program.chop(10);
    return program;
}

template <typename Match> QList<ProcessId> findProcessesBy(Match match) {
    QList<ProcessId> found;
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return found;
    const uid_t user = ::geteuid();
    while (const dirent* entry = ::readdir(proc)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9')
            continue;
        const QByteArray base = QByteArray("/proc/") + entry->d_name;
        struct stat owner;
        if (::stat(base.constData(), &owner) != 0 || owner.st_uid != user)
            continue;
        // The name first: few processes match, and their state is read only then.
        if (!match(base))
            continue;
        ProcessId process;
        process.pid = pid_t(QByteArray(entry->d_name).toLong());
        char state = 0;
        if (!readStat(process.pid, &state, &process.startTime) || state == 'Z' || state == 'X')
            continue;
        found.append(process);
    }
    ::closedir(proc);
    return found;
}

QList<ProcessId> findProcesses(const QString& name) {
    const QByteArray wanted = QFile::encodeName(name);
    if (wanted.isEmpty())
        return {};
    return findProcessesBy([&](const QByteArray& base) { return matches(base, wanted); });
}

QList<ProcessId> findProcessesRunning(const QString& path) {
    const QByteArray wanted = QFile::encodeName(path);
    if (wanted.isEmpty())
        return {};
    return findProcessesBy([&](const QByteArray& base) {
        // Its program file, the first command-line word for a link started by that path, or the
        // script a "#!" interpreter runs.
        if (programFile(base) == wanted)
            return true;
        const QList<QByteArray> words = readProcFile(base + "/cmdline").split('\0');
        if (words.value(0) == wanted)
            return true;
        const qsizetype script = words.size() > 2 && words.at(1).startsWith('-') ? 2 : 1;
        return words.size() > script && words.at(script) == wanted && isInterpreterScript(base, wanted);
    });
}

void sleepMs(int ms) {
    const timespec pause{0, long(ms) * 1000000L};
    ::nanosleep(&pause, nullptr);
}

// Waits until every process is gone or the time is up; returns those still there.
QList<ProcessId> waitForEnd(QList<ProcessId> processes, int timeMs) {
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        processes.removeIf(isGone);
        if (processes.isEmpty() || clock.elapsed() >= timeMs)
            return processes;
        sleepMs(20);
    }
}

int endProcesses(QList<ProcessId> targets) {
    targets.removeIf([](const ProcessId& p) { return p.pid == ::getpid(); });
    for (const ProcessId& process : targets)
        ::kill(process.pid, SIGTERM);
    QList<ProcessId> remaining = waitForEnd(targets, kGraceMs);
    for (const ProcessId& process : remaining) {
        if (!isGone(process))
            ::kill(process.pid, SIGKILL);
    }
    remaining = waitForEnd(remaining, kKilledWaitMs);
    return int(targets.size() - remaining.size());
}

} // namespace

bool IsProcessRunning(const QString& name) {
    return !findProcesses(name).isEmpty();
}

int KillProcesses(const QString& name) {
    return endProcesses(findProcesses(name));
}

bool IsFileRunning(const QString& path) {
    return !findProcessesRunning(path).isEmpty();
}

int KillProcessesRunning(const QString& path) {
    return endProcesses(findProcessesRunning(path));
}

} // namespace platform
