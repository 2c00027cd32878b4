#pragma once

#include <QByteArray>
#include <QtEndian>

// The JPEG encoder's output: a byte buffer of fixed size and the bit writer of the entropy-coded
// data. Every byte is checked against the buffer's end: writing past it throws RunTimeError 9.
class JpegOutput {
public:
    explicit JpegOutput(qsizetype capacity);

    void putByte(quint8 byte) {
        if (m_position >= m_capacity)
            full();
        m_data[m_position++] = char(byte);
    }
    // High byte first.
    void putWord(quint16 word) {
        putByte(quint8(word >> 8));
        putByte(quint8(word & 0xFF));
    }

    // `count` bits (0 to 32; `bits` holds no higher ones), most significant first. A completed byte
    // is appended, and a 0 byte after each 0xFF byte.
    void putBits(quint32 bits, int count) {
        m_accumulator = (m_accumulator << count) | bits;
        m_pending += count;
        if (m_pending >= 32)
            drain();
    }
    // Completes a partly filled byte with 1-bits and appends it, stuffed the same way.
    void flushBits();

    qsizetype size() const { return m_position; }
    // The bytes written; the buffer is released.
    QByteArray take();

private:
    // Appends the whole bytes of the accumulator: four at once while none of them is 0xFF.
    void drain() {
        while (m_pending >= 32) {
            const quint32 word = quint32(m_accumulator >> (m_pending - 32));
            const quint32 inverse = ~word; // a 0xFF byte is a zero byte here
            if (((inverse - 0x01010101u) & ~inverse & 0x80808080u) != 0 || m_position + 4 > m_capacity)
                break;
            qToBigEndian(word, m_data + m_position);
            m_position += 4;
            m_pending -= 32;
        }
        while (m_pending >= 8) {
            m_pending -= 8;
            const quint8 byte = quint8(m_accumulator >> m_pending);
            putByte(byte);
            if (byte == 0xFF)
                putByte(0);
        }
    }
    [[noreturn]] static void full();

    QByteArray m_buffer;
    char* m_data = nullptr;
    qsizetype m_capacity = 0;
    qsizetype m_position = 0;
    quint64 m_accumulator = 0;
    int m_pending = 0; // bits in the accumulator not yet appended, below 32 between calls
};
