#include "platform/SingleInstance.h"

#include "platform/WindowEndpoint.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

SingleInstance::SingleInstance(const QString& lockName) : m_lockName(lockName) {}

SingleInstance::~SingleInstance() {
    unlock();
}

QString SingleInstance::LockPath(const QString& lockName) {
    const QString folder = RuntimeFolder();
    return folder.isEmpty() ? QString() : folder + lockName;
}

SingleInstance::Result SingleInstance::tryLock() {
    if (isLocked())
        return Result::Locked;
    const QString path = LockPath(m_lockName);
    if (path.isEmpty())
        return Result::Unavailable;
    const QByteArray native = QFile::encodeName(path);
    // A holder that unlocks removes the file: a lock won on a file that is no longer at the path
    // counts for nothing, and the next file is tried.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const int fd = ::open(native.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0)
            return Result::Unavailable;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            return error == EWOULDBLOCK ? Result::AnotherInstance : Result::Unavailable;
        }
        struct stat held {};
        struct stat named {};
        if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
            ::close(fd);
            return Result::Unavailable;
        }
        if (::lstat(native.constData(), &named) != 0 || named.st_ino != held.st_ino || named.st_dev != held.st_dev) {
            ::close(fd);
            continue;
        }
        // The process ID is for people reading the folder; the lock itself is the kernel's.
        const QByteArray pid = QByteArray::number(qint64(::getpid())) + '\n';
        if (::ftruncate(fd, 0) == 0)
            (void)!::pwrite(fd, pid.constData(), size_t(pid.size()), 0);
        m_fd = fd;
        m_path = path;
        return Result::Locked;
    }
    return Result::Unavailable;
}

void SingleInstance::unlock() {
    if (m_fd < 0)
        return;
    // Removed while still held, so that no other start can lock the file on its way out.
    ::unlink(QFile::encodeName(m_path).constData());
    ::close(m_fd);
    m_fd = -1;
    m_path.clear();
}

bool SingleInstance::isLocked() const {
    return m_fd >= 0;
}

} // namespace platform
