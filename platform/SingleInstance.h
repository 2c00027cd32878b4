#pragma once

#include <QString>
#include <memory>

class QLockFile;

namespace platform {

// One running instance of the program per user: a lock file in the private runtime folder. The lock
// of an instance that died without releasing it is taken over.
class SingleInstance {
public:
    SingleInstance();
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when this process now holds the lock (or already held it); false while another living
    // instance holds it, or when the runtime folder cannot be used.
    bool tryLock();
    void unlock();
    bool isLocked() const;

    static QString LockPath();

private:
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace platform
