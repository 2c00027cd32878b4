#include "platform/ArchiveRun.h"

#include "platform/Paths.h"
#include "platform/Processes.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>

#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace platform {

namespace {

// The same text for every run: names and the password reach the tool as arguments only.
const char kScript[] = "# Runs the archive tool with its output in the log named first, then marks the log.\n"
                       "log=$1\n"
                       "shift\n"
                       "\"$@\" >\"$log\"\n"
                       "code=$?\n"
                       "echo DoneMnemora >>\"$log\"\n"
                       "exit $code\n";

constexpr qsizetype kKeptLineBytes = 4096; // a progress piece is short; the tool's line is not
constexpr qsizetype kKeptErrorBytes = 64 * 1024;

bool isBlank(const QByteArray& text) {
    for (char c : text) {
        if (c != ' ' && c != '\t')
            return false;
    }
    return true;
}

// The last line of a text; a line break at its very end ends that line.
QByteArray lastLineOf(const QByteArray& text) {
    qsizetype end = text.size();
    if (end > 0 && text.at(end - 1) == '\n')
        --end;
    const qsizetype start = text.lastIndexOf('\n', end - 1) + 1;
    return text.mid(start, end - start);
}

} // namespace

QString ArchiveToolName() {
    return QStringLiteral("Mnemora_7z");
}

QString ArchiveToolPath() {
    return Paths::AppFolder() + ArchiveToolName();
}

QString ArchiveDoneMarker() {
    return QStringLiteral("DoneMnemora");
}

LogProgress ParseProgressLog(const QByteArray& log) {
    LogProgress result;
    const QByteArray line = lastLineOf(log);
    // The tool rewrites its line in place: the piece after the last rewrite that shows something.
    QByteArray piece;
    qsizetype end = line.size();
    while (end > 0) {
        qsizetype start = end - 1;
        while (start >= 0 && line.at(start) != '\b' && line.at(start) != '\r')
            --start;
        const QByteArray candidate = line.mid(start + 1, end - start - 1);
        if (!isBlank(candidate)) {
            piece = candidate;
            break;
        }
        end = start;
    }
    if (piece.endsWith('\r'))
        piece.chop(1);
    if (piece == ArchiveDoneMarker().toLatin1()) {
        result.done = true;
        result.hasValue = true;
        result.value = 100;
        return result;
    }
    const qsizetype percent = piece.indexOf('%');
    const QByteArray number = (percent < 0 ? piece : piece.left(percent)).trimmed();
    bool ok = false;
    const double value = number.toDouble(&ok);
    if (percent >= 0 && ok && !number.isEmpty()) {
        result.hasValue = true;
        result.value = value;
    }
    return result;
}

ArchiveRun::ArchiveRun(QObject* parent) : QObject(parent) {
    m_timer.setInterval(kTickMs);
    connect(&m_timer, &QTimer::timeout, this, &ArchiveRun::tick);
}

ArchiveRun::~ArchiveRun() {
    kill();
}

bool ArchiveRun::fail(const QString& message) {
    m_error = message;
    m_done = true;
    return false;
}

bool ArchiveRun::start(const QString& tool, const QStringList& arguments, const QString& workingFolder) {
    if (isRunning())
        return fail(QStringLiteral("An archive run is still going on."));
    m_done = false;
    m_killed = false;
    m_exitCode = -1;
    m_progress = 0;
    m_logOffset = 0;
    m_lastLine.clear();
    m_errorOutput.clear();
    m_error.clear();
    m_folder = Paths::WithTrailingSlash(workingFolder);

    // A tool left by an earlier run (a cancel whose kill had not taken effect, a program that died
    // during a run) goes first. Only this very tool file: another program folder's runs, which may be
    // at work right now, are not ours to end.
    const QString program = tool.isEmpty() ? QString() : QFileInfo(tool).absoluteFilePath();
    QElapsedTimer waited;
    waited.start();
    while (!program.isEmpty() && IsFileRunning(program)) {
        if (waited.elapsed() >= kLeftoverWaitMs)
            return fail(QStringLiteral("The archive tool of an earlier run could not be ended."));
        KillProcessesRunning(program);
        QCoreApplication::processEvents();
    }

    if (m_folder.isEmpty() || !QFileInfo(m_folder).isDir())
        return fail(QStringLiteral("The working folder %1 does not exist.").arg(m_folder));
    const QString scriptPath = m_folder + QStringLiteral("cmd.sh");
    QFile::remove(logPath());
    QFile::remove(scriptPath);
    QSaveFile script(scriptPath);
    if (!script.open(QIODevice::WriteOnly) || script.write(kScript) != qint64(sizeof kScript - 1) || !script.commit())
        return fail(QStringLiteral("The working folder %1 cannot be written.").arg(m_folder));
    const QFileInfo toolInfo(program);
    if (program.isEmpty() || !toolInfo.isFile() || !toolInfo.isExecutable())
        return fail(QStringLiteral("The archive tool %1 is missing.").arg(tool));

    m_process = new QProcess(this);
    m_process->setWorkingDirectory(m_folder);
    m_process->setStandardInputFile(QProcess::nullDevice());
    m_process->setStandardOutputFile(QProcess::nullDevice());
    // Its own process group, so that one signal ends the script and the tool together. The script
    // dies with the program, so that a killed program's script never starts the tool after the
    // start-up repair has looked for leftovers.
    const pid_t self = ::getpid();
    m_process->setChildProcessModifier([self] {
        ::setsid();
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != self)
            ::_exit(127);
    });
    connect(m_process, &QProcess::readyReadStandardError, this, [this] {
        const QByteArray more = m_process->readAllStandardError();
        if (m_errorOutput.size() < kKeptErrorBytes)
            m_errorOutput += more.left(kKeptErrorBytes - m_errorOutput.size());
    });
    connect(m_process, &QProcess::finished, this, &ArchiveRun::onProcessFinished);
    m_process->start(QStringLiteral("/bin/sh"), QStringList{scriptPath, logPath(), program} + arguments);
    if (!m_process->waitForStarted(10000)) {
        const QString why = m_process->errorString();
        m_process->deleteLater();
        m_process = nullptr;
        return fail(QStringLiteral("The archive tool could not be started: %1").arg(why));
    }
    m_timer.start();
    return true;
}

void ArchiveRun::kill() {
    m_timer.stop();
    if (!isRunning())
        return;
    m_killed = true;
    const qint64 group = m_process->processId();
    if (group > 0)
        ::kill(-pid_t(group), SIGKILL);
    m_process->kill();
    m_process->waitForFinished(5000);
}

bool ArchiveRun::wait(const std::function<bool()>& cancelled) {
    while (!m_done) {
        // The tick's timer wakes this at least every 100 ms.
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        if (cancelled && cancelled()) {
            kill();
            return false;
        }
    }
    m_timer.stop();
    return !m_killed;
}

bool ArchiveRun::isRunning() const {
    return m_process && m_process->state() != QProcess::NotRunning;
}

void ArchiveRun::readLog() {
    QFile log(logPath());
    if (!log.open(QIODevice::ReadOnly))
        return;
    if (log.size() < m_logOffset) { // written anew
        m_logOffset = 0;
        m_lastLine.clear();
    }
    if (!log.seek(m_logOffset))
        return;
    const QByteArray more = log.readAll();
    if (more.isEmpty())
        return;
    m_logOffset += more.size();
    QByteArray text = m_lastLine + more;
    // Keep the last line (the one before a final line break, or the one still being written).
    const qsizetype searchEnd = text.endsWith('\n') ? text.size() - 2 : text.size() - 1;
    const qsizetype lineStart = searchEnd < 0 ? 0 : text.lastIndexOf('\n', searchEnd) + 1;
    text = text.mid(lineStart);
    if (text.size() > kKeptLineBytes)
        text = text.right(kKeptLineBytes);
    m_lastLine = text;
    const LogProgress progress = ParseProgressLog(m_lastLine);
    if (progress.hasValue && progress.value != m_progress) {
        m_progress = progress.value;
        emit progressChanged(m_progress);
    }
}

void ArchiveRun::tick() {
    readLog();
    if (tickCheck && isRunning() && !tickCheck())
        kill();
}

void ArchiveRun::onProcessFinished() {
    if (!m_process)
        return;
    m_exitCode = m_process->exitStatus() == QProcess::NormalExit && !m_killed ? m_process->exitCode() : -1;
    const QByteArray rest = m_process->readAllStandardError();
    if (m_errorOutput.size() < kKeptErrorBytes)
        m_errorOutput += rest.left(kKeptErrorBytes - m_errorOutput.size());
    if (!m_killed)
        readLog();
    m_timer.stop();
    m_process->deleteLater();
    m_process = nullptr;
    m_done = true;
    emit finished();
}

} // namespace platform
