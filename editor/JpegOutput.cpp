/*
 * Creates the bounded buffer, pads the bit stream to a whole byte and hands over only the bytes
 * written; after take the capacity is 0, so any further byte throws.
 */
#include "editor/JpegOutput.h"

#include "store/RunTimeError.h"

JpegOutput::JpegOutput(qsizetype capacity)
    : m_buffer(capacity, Qt::Uninitialized), m_data(m_buffer.data()), m_capacity(capacity) {}

void JpegOutput::full() {
    throw RunTimeError(9, QStringLiteral("cJpeg"), QStringLiteral("Subscript out of range"));
}

void JpegOutput::flushBits() {
    drain();
    // Fewer than 8 bits remain after drain; 3 of them take 5 one-bits, (1 << 5) - 1 = 31.
    if (m_pending > 0)
        putBits((1u << (8 - m_pending)) - 1, 8 - m_pending);
    drain();
    m_accumulator = 0;
}

QByteArray JpegOutput::take() {
    m_buffer.truncate(m_position);
    QByteArray bytes = std::move(m_buffer);
    m_buffer = QByteArray();
    m_data = nullptr;
    m_capacity = m_position = 0;
    return bytes;
}
