/*
 * Writes a file only where nothing exists yet. Write refuses an existing target, including a
 * dangling link. It then creates a hidden temporary file beside the target with O_EXCL, retrying
 * on name clashes, and writes and fsyncs every byte into it. MoveNoReplace puts that file in place
 * without replacing anything. An EEXIST at that last step becomes false, and any other errno goes
 * through Fail as a RunTimeError. The temporary file is unlinked whenever the write fails after it
 * was created.
 */
#include "editor/NewFile.h"

#include "store/RunTimeError.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace NewFile {
namespace {

// EROFS counts as permission denied and EDQUOT as disk full; every other errno falls to 75, and
// the strerror text is appended in brackets.
[[noreturn]] void Fail(int error, const QString& fileName) {
    const QString reason = QString::fromLocal8Bit(std::strerror(error));
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        throw RunTimeError(76, QStringLiteral("SaveFile"),
                           QStringLiteral("Path not found: %1 (%2)").arg(fileName, reason));
    case EACCES:
    case EPERM:
    case EROFS:
        throw RunTimeError(70, QStringLiteral("SaveFile"),
                           QStringLiteral("Permission denied: %1 (%2)").arg(fileName, reason));
    case ENOSPC:
    case EDQUOT:
        throw RunTimeError(61, QStringLiteral("SaveFile"), QStringLiteral("Disk full: %1 (%2)").arg(fileName, reason));
    default:
        throw RunTimeError(75, QStringLiteral("SaveFile"),
                           QStringLiteral("Path/File access error: %1 (%2)").arg(fileName, reason));
    }
}

// Moves the finished temporary file to the target unless something is there: 0 moved, else errno.
int MoveNoReplace(const QByteArray& from, const QByteArray& to) {
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    // Only these errors, meaning renameat2 or its flag is unsupported here, fall back to linking;
    // EEXIST and everything else go straight back to the caller.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return errno;
    // A file system without that rename: a hard link also refuses to replace.
    if (::link(from.constData(), to.constData()) != 0)
        return errno;
    ::unlink(from.constData());
    return 0;
}

} // namespace

bool Write(const QString& fileName, const QByteArray& bytes) {
    const QFileInfo target(fileName);
    if (target.exists() || target.isSymLink())
        return false;
    const QByteArray to = QFile::encodeName(target.absoluteFilePath());

    // Hidden beside the target, so nothing lists it while it is being written.
    QByteArray temporary;
    int fd = -1;
    // Only EEXIST, a random name already taken, retries, up to 101 names (attempts 0 to 100); a
    // clash on the last try goes to Fail and so to error 75. Names look like
    // ".notes.txt.00c0ffee.tmp", the random number as eight zero-padded hex digits.
    for (int attempt = 0; fd < 0; ++attempt) {
        temporary = QFile::encodeName(
            target.absolutePath() + QStringLiteral("/.") + target.fileName() +
            QStringLiteral(".%1.tmp").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && (errno != EEXIST || attempt == 100))
            Fail(errno, fileName);
    }

    int error = 0;
    // A short write resumes at done, and EINTR simply retries; the first other error stops the
    // loop and is kept for the cleanup below.
    for (qsizetype done = 0; done < bytes.size() && error == 0;) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n > 0)
            done += n;
        else if (n < 0 && errno != EINTR)
            error = errno;
    }
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    // close runs even after a failed write, so the descriptor is never leaked; its own error
    // counts only when nothing failed earlier.
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0)
        error = MoveNoReplace(temporary, to);
    if (error != 0) {
        ::unlink(temporary.constData());
        // EEXIST here means the target appeared while the bytes were being written: nothing is
        // replaced and the caller gets false.
        if (error == EEXIST)
            return false;
        Fail(error, fileName);
    }
    return true;
}

} // namespace NewFile
