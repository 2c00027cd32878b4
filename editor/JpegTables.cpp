/*
 * Builds the zig-zag map by walking the block's 15 anti-diagonals, and keeps it and the reordered
 * example tables in function-local statics made once on first use. Scaled and Divisors work in
 * zig-zag order throughout, so a divisor shares the slot of the entry it divides by.
 */
#include "editor/JpegTables.h"

#include <algorithm>
#include <cmath>

namespace JpegTables {
namespace {

// In natural order, row by row.
constexpr quint16 kLuminance[64] = {
    16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55, //
    14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62, //
    18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92, //
    49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99,
};
constexpr quint16 kChrominance[64] = {
    17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99, //
    24, 26, 56, 99, 99, 99, 99, 99, 47, 66, 99, 99, 99, 99, 99, 99, //
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, //
    99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
};

std::array<quint8, 64> MakeZigZag() {
    std::array<quint8, 64> map{};
    int index = 0;
    for (int diagonal = 0; diagonal < 15; ++diagonal) {
        // Even diagonals run up and to the right, odd ones down and to the left.
        const int first = std::max(0, diagonal - 7), last = std::min(diagonal, 7);
        // first and last keep both coordinates in 0..7: diagonal 9 runs i from 2 to 7, six cells.
        for (int i = first; i <= last; ++i) {
            const int row = diagonal % 2 == 0 ? diagonal - i : i;
            // Diagonal 2 gives (2,0), (1,1), (0,2) the indices 3, 4, 5, so map[16] is 3 and map[2]
            // is 5.
            map[row * 8 + (diagonal - row)] = quint8(index++);
        }
    }
    return map;
}

Table InZigZagOrder(const quint16 (&natural)[64]) {
    Table table{};
    // Position 8 (row 1, column 0) has zig-zag index 2, so its entry lands in table[2].
    for (int position = 0; position < 64; ++position)
        table[ZigZag()[position]] = natural[position];
    return table;
}

} // namespace

const double ScaleFactors[8] = {0.353553390593273, 0.25489778955208,  0.270598050073098, 0.300672443467523,
                                0.353553390593273, 0.449988111568207, 0.653281482438186, 1.28145772387074};

const std::array<quint8, 64>& ZigZag() {
    static const std::array<quint8, 64> map = MakeZigZag();
    return map;
}

const Table& LuminanceBase() {
    static const Table table = InZigZagOrder(kLuminance);
    return table;
}

const Table& ChrominanceBase() {
    static const Table table = InZigZagOrder(kChrominance);
    return table;
}

Table Scaled(const Table& base, qint32 quality) {
    // Quality 75 gives scale 50, and base 16 becomes (800 + 50) / 100 = 8.5, rounded to 8; quality
    // 50 gives scale 100 and keeps 16 (16.5 rounds to 16).
    const double scale = quality < 50 ? std::nearbyint(5000.0 / quality) : 200.0 - 2.0 * quality;
    Table table{};
    for (int i = 0; i < 64; ++i) {
        const double entry = std::nearbyint((base[i] * scale + 50.0) / 100.0);
        // Quality 100 gives scale 0: each entry is (0 + 50) / 100 = 0.5, rounds to 0 and is lifted
        // to 1.
        table[i] = quint16(std::clamp(entry, 1.0, 255.0));
    }
    return table;
}

DivisorTable Divisors(const Table& table) {
    DivisorTable divisors{};
    for (int row = 0; row < 8; ++row)
        for (int column = 0; column < 8; ++column) {
            const int z = ZigZag()[row * 8 + column];
            // Position (0,0): 0.353553 squared is 0.125, and divided by an entry of 16 it gives
            // 0.0078125.
            divisors[z] = float(ScaleFactors[row] * ScaleFactors[column] / table[z]);
        }
    return divisors;
}

} // namespace JpegTables
