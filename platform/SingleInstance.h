#pragma once

#include <QString>

namespace platform {

// One running instance of the program per user: a lock file in the private runtime folder, held with
// a kernel lock on the open file. The kernel drops the lock when its process dies, however it dies,
// so a file left behind (empty, or naming a dead process) never stops a later start. Each program
// has its own lock name.
class SingleInstance {
public:
    explicit SingleInstance(const QString& lockName = QStringLiteral("Mnemora.lock"));
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    enum class Result {
        Locked,          // this process holds the lock (now or already)
        AnotherInstance, // another living instance holds it
        Unavailable,     // the runtime folder or the lock file cannot be used
    };
    Result tryLock();
    // Releases the lock and removes the file.
    void unlock();
    bool isLocked() const;

    static QString LockPath(const QString& lockName = QStringLiteral("Mnemora.lock"));

private:
    QString m_lockName;
    QString m_path;
    int m_fd = -1;
};

} // namespace platform
