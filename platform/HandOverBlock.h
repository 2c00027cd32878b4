#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

class QSharedMemory;

// The block "MyFileMappingObject" that carries a path from a second instance to the running one: a
// shared memory segment of this user, keyed by a file in the private runtime folder. It holds the
// path's UTF-8 bytes from the first byte; the message that announces it carries their count.
namespace platform::HandOverBlock {

// The longest Linux path, so that no existing path is cut.
constexpr int Size = 4096;

// The sending side holds the block while the hand-over runs; it is released with the object. One
// sender at a time: a second one waits in write() until the first has released the block, since the
// running program reads the path only when the sender's message arrives.
class Writer {
public:
    Writer();
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // Creates the block and writes the bytes; false, and nothing written, when they do not fit or it
    // fails. A block left under the key by a process that died, or by any other, is reused when it
    // fits and is writable, else replaced.
    bool write(const QByteArray& bytes);
    void release();

private:
    std::unique_ptr<QSharedMemory> m_memory;
    int m_turn = -1; // the lock that makes it this sender's turn
};

// Exactly count bytes from the start of the block; empty when there is no block or count does not
// fit in it.
QByteArray Read(qint64 count);

// The key file of the block.
QString KeyPath();

// The file whose lock the sender holds (not the key file: the last detach may remove that one).
QString TurnPath();

} // namespace platform::HandOverBlock
