/*
 * Converts between single bytes and text, one for one: bytes 0x80 to 0x9F go through the 32-entry
 * table and every other byte becomes the character of the same value. Encoding searches the same
 * table the other way.
 */
#include "store/SystemCodePage.h"

namespace SystemCodePage {
namespace {

// Windows-1252 at 0x80-0x9F; 0x81, 0x8D, 0x8F, 0x90 and 0x9D are undefined and stay C1 controls.
constexpr char16_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

} // namespace

QString decode(const QByteArray& bytes) {
    // One character per byte, so the text is always exactly as long as the input.
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        *out++ = QChar(b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : char16_t(b));
    }
    return text;
}

QByteArray encode(const QString& text) {
    QByteArray bytes(text.size(), Qt::Uninitialized);
    char* out = bytes.data();
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        char b = '?';
        // A character outside both ranges and missing from the table, such as U+0100, becomes "?",
        // and so does each half of a surrogate pair.
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            b = char(u);
        } else {
            for (int i = 0; i < 32; ++i) {
                if (kHigh[i] == u) {
                    b = char(0x80 + i);
                    break;
                }
            }
        }
        *out++ = b;
    }
    return bytes;
}

} // namespace SystemCodePage
