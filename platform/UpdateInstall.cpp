/*
 * Installs staged update files into the program folder and finishes an install that was cut short.
 * WriteJournal records each staged relative path and whether its target already exists. Install
 * and Recover read that journal, and moveForward keeps each old file as a hard link before
 * renaming the staged file over it. On a failure, rollBack marks the folder and puts the old files
 * back. Every path is built by appending to programFolder, so programFolder must end in '/'.
 */
#include "platform/UpdateInstall.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::UpdateInstall {

namespace {

// readJournal refuses a file that does not start with this line, and counts the journal as whole
// only after it reaches the End line.
const QByteArray kJournalHead = "MnemoraUpdateJournal 1";
const QByteArray kJournalEnd = "End";

QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

// lstat does not follow links, so a symbolic link counts as present even when its target is
// missing.
bool present(const QString& path) {
    struct stat info {};
    return ::lstat(native(path).constData(), &info) == 0;
}

QString errnoText() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Makes renames, links and removals in the folder durable; a folder that cannot be opened is
// skipped silently.
void syncFolder(const QString& folder) {
    const int fd = ::open(native(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

bool makeParent(const QString& path) {
    return QDir().mkpath(QFileInfo(path).path());
}

struct JournalLine {
    bool existed = false; // the target was there before the update
    QString path;
};

// The journal's lines; false when there is none or it is not whole.
bool readJournal(const QString& programFolder, QList<JournalLine>& lines) {
    lines.clear();
    QFile file(JournalPath(programFolder));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> raw = file.readAll().split('\n');
    // The smallest whole journal has three pieces: the head, End, and the empty piece after End's
    // newline.
    if (raw.size() < 3 || raw.first() != kJournalHead)
        return false;
    // Lines after End are ignored; running out of lines before End leaves ended false.
    bool ended = false;
    for (qsizetype i = 1; i < raw.size(); ++i) {
        const QByteArray& line = raw.at(i);
        if (line == kJournalEnd) {
            ended = true;
            break;
        }
        if (line.size() < 3 || (line.at(0) != 'E' && line.at(0) != 'N') || line.at(1) != ' ')
            return false;
        const QString path = QString::fromUtf8(line.mid(2));
        // An absolute path or one with a '..' part could reach outside the program folder, so the
        // whole journal is refused.
        if (path.startsWith(QLatin1Char('/')) || path.split(QLatin1Char('/')).contains(QStringLiteral("..")))
            return false;
        lines.append({line.at(0) == 'E', path});
    }
    return ended;
}

void removeTree(const QString& folder) {
    QDir dir(folder);
    if (dir.exists())
        dir.removeRecursively();
}

// Puts the old files back. Marked first, so a kill during it makes the next start go on backwards.
QString rollBack(const QString& programFolder, const QList<JournalLine>& lines) {
    {
        QFile mark(RollbackPath(programFolder));
        if (!mark.open(QIODevice::WriteOnly))
            return QStringLiteral("The old files could not be put back: %1").arg(mark.errorString());
        mark.close();
        syncFolder(programFolder);
    }
    const QString staging = StagingFolder(programFolder);
    const QString backups = BackupFolder(programFolder);
    QString failure;
    // For each journaled file, either its backup is renamed back or, for a file the update added,
    // it is deleted once its staged copy is gone. After a failure the loop goes on and keeps only
    // the last reason.
    for (const JournalLine& line : lines) {
        const QString target = programFolder + line.path;
        const QString backup = backups + line.path;
        // A missing backup means the link step never ran or the backup was already renamed back,
        // so the target holds the old file. This lets a repeated roll-back skip the file.
        if (line.existed) {
            if (present(backup) && ::rename(native(backup).constData(), native(target).constData()) != 0)
                failure = QStringLiteral("%1 could not be put back: %2").arg(line.path, errnoText());
        } else if (!present(staging + line.path) && present(target)) {
            // A file the update added.
            ::unlink(native(target).constData());
        }
    }
    // On failure the journal and the mark stay, so the next start's Recover tries the roll-back
    // again.
    if (!failure.isEmpty())
        return failure;
    syncFolder(programFolder);
    // The journal is removed before the mark. A kill between the two leaves a mark with no
    // journal, and the next start's RemoveUnjournalled deletes it; a journal left without its mark
    // would send that start forward instead.
    QFile::remove(JournalPath(programFolder));
    syncFolder(programFolder);
    QFile::remove(RollbackPath(programFolder));
    removeTree(staging);
    removeTree(backups);
    return QString();
}

// Moves what is still staged; "" or the reason.
QString moveForward(const QString& programFolder, const QList<JournalLine>& lines) {
    const QString staging = StagingFolder(programFolder);
    const QString backups = BackupFolder(programFolder);
    for (const JournalLine& line : lines) {
        const QString staged = staging + line.path;
        if (!present(staged))
            continue; // moved before
        const QString target = programFolder + line.path;
        const QString backup = backups + line.path;
        // The link is made only when no backup exists yet, so a rerun never replaces the kept old
        // file with the new one.
        if (line.existed && present(target) && !present(backup)) {
            if (!makeParent(backup) || ::link(native(target).constData(), native(backup).constData()) != 0)
                return QStringLiteral("%1 could not be kept: %2").arg(line.path, errnoText());
        }
        // rename replaces the target in one step, and the staged name disappears with it; reruns
        // and rollBack use that to tell the file was moved.
        if (!makeParent(target) || ::rename(native(staged).constData(), native(target).constData()) != 0)
            return QStringLiteral("%1 could not be replaced: %2").arg(line.path, errnoText());
    }
    syncFolder(programFolder);
    return QString();
}

} // namespace

QString StagingFolder(const QString& programFolder) {
    return programFolder + QStringLiteral("updates.staging/");
}

QString BackupFolder(const QString& programFolder) {
    return programFolder + QStringLiteral("updates.backup/");
}

QString JournalPath(const QString& programFolder) {
    return programFolder + QStringLiteral("updates.journal");
}

QString RollbackPath(const QString& programFolder) {
    return programFolder + QStringLiteral("updates.rollback");
}

// Only the first path part is compared, case-sensitively: "updates.staging/a" and
// "updates.journal2" are refused, "lib/updates.7z" is not.
QString CheckNames(const QList<platform::ArchiveEntry>& entries) {
    static const QStringList work{QStringLiteral("updates.7z"),      QStringLiteral("updates.7z.failed"),
                                  QStringLiteral("updates.staging"), QStringLiteral("updates.backup"),
                                  QStringLiteral("updates.journal"), QStringLiteral("updates.rollback"),
                                  QStringLiteral("cmd.sh"),          QStringLiteral("logger.txt")};
    for (const platform::ArchiveEntry& entry : entries) {
        const QString first = entry.path.section(QLatin1Char('/'), 0, 0);
        if (work.contains(first) || first.startsWith(QStringLiteral("updates.journal")))
            return QStringLiteral("The update would overwrite a file of the updater's own: %1").arg(entry.path);
    }
    return QString();
}

QString WriteJournal(const QString& programFolder, const QStringList& files) {
    // Each line is "E path" or "N path", for example "E lib/a.so". rollBack uses the letter to
    // choose between restoring a backup and deleting an added file.
    QByteArray text = kJournalHead + '\n';
    for (const QString& file : files)
        text += (present(programFolder + file) ? "E " : "N ") + file.toUtf8() + '\n';
    text += kJournalEnd + '\n';
    // Whole or not at all: a journal cut short by a kill must not be taken for a list of files.
    QSaveFile journal(JournalPath(programFolder));
    // fsync runs before commit, so the data is on disk before QSaveFile gives the journal its
    // name. A failed step never commits.
    if (!journal.open(QIODevice::WriteOnly) || journal.write(text) != text.size() || !journal.flush() ||
        ::fsync(journal.handle()) != 0 || !journal.commit())
        return QStringLiteral("The update's journal could not be written: %1").arg(journal.errorString());
    syncFolder(programFolder);
    return QString();
}

// On success the journal, backups and staging folder stay in place until Cleanup runs.
QString Install(const QString& programFolder) {
    QList<JournalLine> lines;
    if (!readJournal(programFolder, lines))
        return QStringLiteral("The update's journal cannot be read.");
    const QString moved = moveForward(programFolder, lines);
    if (moved.isEmpty())
        return QString();
    const QString back = rollBack(programFolder, lines);
    return back.isEmpty() ? moved : moved + QLatin1Char(' ') + back;
}

Recovery Recover(const QString& programFolder, QString* error) {
    QList<JournalLine> lines;
    const bool hasJournal = present(JournalPath(programFolder));
    if (!hasJournal) {
        RemoveUnjournalled(programFolder);
        return Recovery::Nothing;
    }
    if (!readJournal(programFolder, lines)) {
        // Written whole or not at all, so this is not ours: nothing of it can be trusted.
        QFile::remove(JournalPath(programFolder));
        RemoveUnjournalled(programFolder);
        return Recovery::Nothing;
    }
    QString failure;
    Recovery result = Recovery::Finished;
    // A rollback mark means putting back was under way, so it is finished instead of moving
    // forward.
    if (present(RollbackPath(programFolder))) {
        failure = rollBack(programFolder, lines);
        result = Recovery::RolledBack;
    } else {
        // Rerunning moveForward skips files already moved. A journal with nothing left to move
        // also gives Finished.
        failure = moveForward(programFolder, lines);
        if (!failure.isEmpty()) {
            const QString back = rollBack(programFolder, lines);
            if (!back.isEmpty())
                failure += QLatin1Char(' ') + back;
            result = Recovery::RolledBack;
        }
    }
    if (error)
        *error = failure;
    return result;
}

// Backups are removed while the journal still exists. A kill at any step leaves either a journal
// with nothing left to move, which Recover reports as Finished, or no journal, whose folders
// RemoveUnjournalled clears.
void Cleanup(const QString& programFolder) {
    removeTree(BackupFolder(programFolder));
    QFile::remove(JournalPath(programFolder));
    syncFolder(programFolder);
    removeTree(StagingFolder(programFolder));
    RemoveToolFiles(programFolder);
    QFile::remove(programFolder + QStringLiteral("updates.7z"));
}

// While a journal exists, the staging folder and backups are kept, because Recover needs them to
// finish or undo the install.
void Abandon(const QString& programFolder) {
    if (!present(JournalPath(programFolder)))
        RemoveUnjournalled(programFolder);
    RemoveToolFiles(programFolder);
    QFile::remove(programFolder + QStringLiteral("updates.7z"));
}

QString CheckMainProgram(const QString& stagingFolder, int waitMs) {
    const QString program = stagingFolder + QStringLiteral("Mnemora");
    struct stat info {};
    // lstat with S_ISREG refuses a symbolic link or folder in the program's place; only the
    // owner's execute bit is checked.
    if (::lstat(native(program).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return QStringLiteral("The update does not hold the program Mnemora.");
    if (info.st_size == 0)
        return QStringLiteral("The program Mnemora in the update is empty.");
    if ((info.st_mode & S_IXUSR) == 0)
        return QStringLiteral("The program Mnemora in the update is not marked as a program that can run.");
    QProcess run;
    run.setWorkingDirectory(stagingFolder);
    run.setProcessChannelMode(QProcess::SeparateChannels);
    run.start(program, {QStringLiteral("--version")});
    QElapsedTimer clock;
    clock.start();
    // Waits in 50 ms steps while processing events. A program that fails to start is NotRunning at
    // once and ends the loop.
    while (run.state() != QProcess::NotRunning && clock.elapsed() < waitMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        run.waitForFinished(50);
    }
    if (run.state() != QProcess::NotRunning) {
        run.kill();
        run.waitForFinished(5000);
        return QStringLiteral("The program Mnemora in the update does not answer.");
    }
    const QByteArray answer = run.readAllStandardOutput();
    // The run must exit normally with code 0, and its output must begin with "Mnemora " followed
    // by a space.
    if (run.error() == QProcess::FailedToStart || run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0 ||
        !answer.startsWith("Mnemora "))
        return QStringLiteral("The program Mnemora in the update does not start on this computer.");
    return QString();
}

void RemoveToolFiles(const QString& programFolder) {
    QFile::remove(programFolder + QStringLiteral("logger.txt"));
    QFile::remove(programFolder + QStringLiteral("cmd.sh"));
    // Named so by earlier versions after a failure; of no use to anyone.
    QFile::remove(programFolder + QStringLiteral("updates.7z.failed"));
}

// Also deletes a leftover rollback mark, which has nothing to put back without a journal.
void RemoveUnjournalled(const QString& programFolder) {
    removeTree(StagingFolder(programFolder));
    removeTree(BackupFolder(programFolder));
    QFile::remove(RollbackPath(programFolder));
}

} // namespace platform::UpdateInstall
