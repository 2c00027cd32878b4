#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>

class QProcess;

// The one way the program runs the archive tool: a fixed script "cmd.sh" in a working folder runs
// the tool with its standard output going to "logger.txt" there, appends the done marker to the log
// when the tool has ended and exits with the tool's code. A 100 ms tick turns the log's last line
// into a percentage. No path or password is ever pasted into shell text: the script is the same
// for every run and gets everything as arguments. Script and tool run in a process group of their
// own, so a forced stop ends both at once.
namespace platform {

// The archive tool's file name in the program folder (a link to Debian's 7zz; a tool left running
// is found by the full path of that link, which its runs are started by).
QString ArchiveToolName();
// Paths::AppFolder() + ArchiveToolName().
QString ArchiveToolPath();

// The done marker the script appends to the log after the tool has ended, whatever its outcome.
QString ArchiveDoneMarker();

// What one look at the log's last line gives.
struct LogProgress {
    bool hasValue = false; // a percentage was read
    double value = 0;      // 0..100 when hasValue
    bool done = false;     // the line is the done marker
};

// The progress of a log's text: its last line (a line break at the very end ends that line), of
// which the tool's rewrites with "\b" and "\r" leave the last piece that is not blank; the text
// before its first "%", trimmed, when it is a number. The done marker gives 100 and done.
LogProgress ParseProgressLog(const QByteArray& log);

class ArchiveRun : public QObject {
    Q_OBJECT
public:
    explicit ArchiveRun(QObject* parent = nullptr);
    ~ArchiveRun() override; // ends a tool still running

    // How long ending a tool left by an earlier run may take before the new run fails.
    static constexpr int kLeftoverWaitMs = 10000;
    static constexpr int kTickMs = 100;

    // Starts a run (CreateBatchFileAndRun): ends any run of this tool file left by an earlier run, deletes
    // the old log and script, writes the script and starts it with the tool and its arguments.
    // False at once, with error() saying why, when a leftover tool cannot be ended, the working
    // folder cannot be written, the tool is missing or the script cannot start. Not while running.
    bool start(const QString& tool, const QStringList& arguments, const QString& workingFolder);

    // Kill_Processing: stops the tick and kills the script and the tool together. Harmless when idle.
    void kill();

    // The wait loop: lets events run until the run has ended or cancelled() turns true (tested after
    // each pass). True when the run ended; false when cancelled (the run is then killed, if the
    // canceller did not already).
    bool wait(const std::function<bool()>& cancelled = {});

    bool isRunning() const;
    // The done flag: the tool has ended (the marker seen or the script gone).
    bool isDone() const { return m_done; }
    // The tool's exit code once done; -1 when it was killed, crashed or never ran.
    int exitCode() const { return m_exitCode; }
    // True when kill() stopped the run.
    bool wasKilled() const { return m_killed; }
    // What the tool wrote to its error output (and the shell, for a tool it could not run).
    QString errorOutput() const { return QString::fromUtf8(m_errorOutput); }
    // Why start() failed.
    QString error() const { return m_error; }
    // The last percentage read from the log (0 at the start).
    double progress() const { return m_progress; }
    QString logPath() const { return m_folder + QStringLiteral("logger.txt"); }

    // Runs on every tick while the tool runs; returning false stops the run as kill() does (a
    // caller's watch over what the tool writes).
    std::function<bool()> tickCheck;

signals:
    void progressChanged(double value);
    void finished();

private:
    void tick();
    void readLog();
    void onProcessFinished();
    bool fail(const QString& message);

    QProcess* m_process = nullptr;
    QTimer m_timer;
    QString m_folder;
    qint64 m_logOffset = 0;
    QByteArray m_lastLine; // the last line read so far, possibly still growing
    QByteArray m_errorOutput;
    QString m_error;
    double m_progress = 0;
    int m_exitCode = -1;
    bool m_done = false;
    bool m_killed = false;
};

} // namespace platform
