#pragma once

// A file system of its own of a few MiB (tmpfs), to run out of room on. Mounting it needs root (as
// the tests run in CI); where it cannot be mounted, why() says so and the test skips.

#include "store/BaseMod.h"
#include "store/CardDatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace testsupport {

class SmallDisk {
public:
    explicit SmallDisk(qint64 bytes = 8 * 1024 * 1024) {
        const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0700";
        if (!m_dir.isValid())
            m_why = "no temporary folder";
        else if (::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                         options.constData()) != 0)
            m_why = QString("a tmpfs cannot be mounted here: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        else
            m_mounted = true;
    }
    ~SmallDisk() {
        // Detached: files the program still holds open go with their last close.
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return m_mounted; }
    QString why() const { return m_why; }
    QString path() const { return m_dir.path() + "/"; }

    // Writes a file until the disk has no room left; true when the disk said so (ENOSPC).
    bool fill() {
        const int fd = ::open(QFile::encodeName(path() + "filler").constData(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (fd < 0)
            return false;
        bool full = false;
        for (const size_t block : {size_t(64 * 1024), size_t(4096), size_t(1)}) {
            const QByteArray bytes(int(block), 'f');
            while (::write(fd, bytes.constData(), block) == ssize_t(block)) {
            }
            full = errno == ENOSPC;
        }
        ::close(fd);
        return full;
    }
    void release() { QFile::remove(path() + "filler"); }

    // Moves the card database (closed, copied, opened again) into "ZorvekData/" on this disk and
    // makes that the data folder.
    bool takeCardDatabase() {
        const QString from = NewDBFunctionsMod::CardDatabasePath();
        const QString data = path() + "ZorvekData/";
        NewDBFunctionsMod::CloseListsRS();
        if (!QDir().mkpath(data + "J") || !QFile::copy(from, data + "ConfigDB.db"))
            return false;
        BaseMod::SetDataPath(data);
        NewDBFunctionsMod::ConnectListsRS();
        return NewDBFunctionsMod::CardDatabaseStatus() == NewDBFunctionsMod::CardDatabaseState::Open;
    }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    QString m_why;
};

} // namespace testsupport
