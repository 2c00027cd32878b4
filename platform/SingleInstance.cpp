#include "platform/SingleInstance.h"

#include "platform/WindowEndpoint.h"

#include <QLockFile>

namespace platform {

SingleInstance::SingleInstance() = default;

SingleInstance::~SingleInstance() {
    unlock();
}

QString SingleInstance::LockPath() {
    const QString folder = RuntimeFolder();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("Mnemora.lock");
}

bool SingleInstance::tryLock() {
    if (isLocked())
        return true;
    const QString path = LockPath();
    if (path.isEmpty())
        return false;
    auto lock = std::make_unique<QLockFile>(path);
    // An instance may run for days: only a dead owner makes the lock stale, never its age.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        return false;
    m_lock = std::move(lock);
    return true;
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
