#include "platform/HandOverBlock.h"

#include "platform/WindowEndpoint.h"

#include <QFile>
#include <QSharedMemory>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

namespace platform::HandOverBlock {
namespace {

std::unique_ptr<QSharedMemory> Block() {
    const QString key = KeyPath();
    if (key.isEmpty())
        return nullptr;
    auto memory = std::make_unique<QSharedMemory>();
    memory->setNativeKey(key);
    return memory;
}

// Takes the block out of the system even while some process still holds it: what that process holds
// stays its own, and the key is free for a new block.
void RemoveBlock(const QString& key) {
    // The key the shared memory class derives from its key file.
    const key_t id = ::ftok(QFile::encodeName(key).constData(), 'Q');
    if (id == -1)
        return;
    const int block = ::shmget(id, 0, 0);
    if (block != -1)
        ::shmctl(block, IPC_RMID, nullptr);
}

// A block of Size bytes, writable and attached. A block found under the key (left by a process that
// died holding it, or by any other process) is reused when it fits, else replaced. Every try uses an
// object of its own: after a failed create() the same object attaches to nothing.
std::unique_ptr<QSharedMemory> Attached() {
    auto made = Block();
    if (!made)
        return nullptr;
    if (made->create(Size))
        return made;
    auto found = Block();
    if (found->attach()) {
        if (found->size() >= Size)
            return found;
        // Detaching the last user removes it; a block that someone else still holds is removed below.
        found->detach();
    }
    auto fresh = Block();
    if (fresh->create(Size))
        return fresh;
    RemoveBlock(KeyPath());
    auto last = Block();
    return last->create(Size) ? std::move(last) : nullptr;
}

// Waits for the sender's turn: a lock the system drops with a sender that dies. -1 when the file
// cannot be had; the hand-over then goes on unguarded, as a lost turn is no reason to drop the path.
int TakeTurn() {
    const QString path = TurnPath();
    if (path.isEmpty())
        return -1;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd == -1)
        return -1;
    int locked;
    do
        locked = ::flock(fd, LOCK_EX);
    while (locked == -1 && errno == EINTR);
    if (locked == -1) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

QString TurnPath() {
    const QString key = KeyPath();
    return key.isEmpty() ? QString() : key + QStringLiteral(".lock");
}

QString KeyPath() {
    const QString folder = RuntimeFolder();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("MyFileMappingObject");
}

Writer::Writer() = default;

Writer::~Writer() {
    release();
}

bool Writer::write(const QByteArray& bytes) {
    release();
    if (bytes.size() > Size)
        return false;
    m_turn = TakeTurn();
    std::unique_ptr<QSharedMemory> memory = Attached();
    if (!memory) {
        release();
        return false;
    }
    char* data = static_cast<char*>(memory->data());
    std::memset(data, 0, Size);
    std::memcpy(data, bytes.constData(), bytes.size());
    m_memory = std::move(memory);
    return true;
}

void Writer::release() {
    if (m_memory && m_memory->isAttached())
        m_memory->detach();
    m_memory.reset();
    if (m_turn != -1) {
        ::close(m_turn); // drops the lock
        m_turn = -1;
    }
}

QByteArray Read(qint64 count) {
    if (count <= 0 || count > Size)
        return {};
    auto memory = Block();
    if (!memory || !memory->attach(QSharedMemory::ReadOnly))
        return {};
    QByteArray bytes;
    if (count <= memory->size())
        bytes = QByteArray(static_cast<const char*>(memory->constData()), count);
    memory->detach();
    return bytes;
}

} // namespace platform::HandOverBlock
