#include "platform/HandOverBlock.h"

#include "platform/WindowEndpoint.h"

#include <QSharedMemory>
#include <cstring>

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

} // namespace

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
    auto memory = Block();
    if (!memory)
        return false;
    if (!memory->create(Size)) {
        if (memory->error() != QSharedMemory::AlreadyExists || !memory->attach())
            return false;
        // Left by a process that died while it held the block. Detaching the last user removes it,
        // so one too small for a path is made anew.
        if (memory->size() < Size) {
            memory->detach();
            if (!memory->create(Size))
                return false;
        }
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
