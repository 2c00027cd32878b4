#include "platform/SingleInstance.h"

#include "platform/WindowEndpoint.h"

#include <QLockFile>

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
    auto lock = std::make_unique<QLockFile>(path);
    // An instance may run for days: only a dead owner makes the lock stale, never its age.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        return lock->error() == QLockFile::LockFailedError ? Result::AnotherInstance : Result::Unavailable;
    m_lock = std::move(lock);
    return Result::Locked;
}

void SingleInstance::unlock() {
    if (m_lock)
        m_lock->unlock();
    m_lock.reset();
}

bool SingleInstance::isLocked() const {
    return m_lock && m_lock->isLocked();
}

} // namespace platform
