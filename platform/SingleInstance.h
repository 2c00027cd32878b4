#pragma once

#include <QString>
#include <memory>

class QLockFile;

namespace platform {

// One running instance of the program per user: a lock file in the private runtime folder. The lock
// of an instance that died without releasing it is taken over. Each program has its own lock name.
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
    void unlock();
    bool isLocked() const;

    static QString LockPath(const QString& lockName = QStringLiteral("Mnemora.lock"));

private:
    QString m_lockName;
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace platform
