/*
 * Turns symbol counts into a JPEG Huffman table, then the table into codes. BuildTable merges
 * counts into code lengths, folds any length over 16 down to 16, and writes the BITS and HUFFVAL
 * form. MakeCodes reads that form back and gives each symbol its canonical code and length. It
 * throws RunTimeError on a table it cannot use.
 */
#include "editor/JpegHuffman.h"

#include "store/RunTimeError.h"

#include <algorithm>

namespace JpegHuffman {
namespace {

constexpr int kSymbols = 257;

[[noreturn]] void BadTable() {
    throw RunTimeError(1, QStringLiteral("cJpeg"), QStringLiteral("Bad Huffman Table"));
}

} // namespace

void BuildTable(const std::array<qint64, 257>& counts, Table& table) {
    std::array<qint64, kSymbols> freq = counts;
    // The reserved symbol 256 gets a count of 1, so it always takes one of the longest codes; no
    // real symbol then gets an all-1s code. With a single used symbol, there are still two counts
    // to merge.
    freq[256] = 1;
    std::array<int, kSymbols> codeSize{};
    std::array<int, kSymbols> others;
    others.fill(-1);

    for (;;) {
        // The smallest nonzero count, then the next smallest; ties go to the larger symbol.
        int c1 = -1, c2 = -1;
        qint64 v = 0;
        for (int i = 0; i < kSymbols; ++i)
            if (freq[i] != 0 && (c1 < 0 || freq[i] <= v)) {
                v = freq[i];
                c1 = i;
            }
        v = 0;
        for (int i = 0; i < kSymbols; ++i)
            if (freq[i] != 0 && i != c1 && (c2 < 0 || freq[i] <= v)) {
                v = freq[i];
                c2 = i;
            }
        if (c2 < 0)
            break;
        freq[c1] += freq[c2];
        freq[c2] = 0;
        ++codeSize[c1];
        // Each merged tree is a chain through others. Every member of c1's chain gets one bit
        // longer, and c2's chain is hung on its end.
        while (others[c1] >= 0) {
            c1 = others[c1];
            ++codeSize[c1];
        }
        others[c1] = c2;
        ++codeSize[c2];
        while (others[c2] >= 0) {
            c2 = others[c2];
            ++codeSize[c2];
        }
    }

    // 257 symbols can need lengths up to 256.
    std::array<int, kSymbols + 1> bits{};
    int longest = 0;
    for (int i = 0; i < kSymbols; ++i)
        if (codeSize[i] > 0) {
            ++bits[codeSize[i]];
            longest = std::max(longest, codeSize[i]);
        }
    // Two codes of length i are siblings. One of them takes their parent's place at i - 1. The
    // other pairs with a shorter code at j, which then moves down to j + 1. The count of codes is
    // unchanged.
    for (int i = longest; i > 16; --i)
        while (bits[i] > 0) {
            int j = i - 2;
            while (bits[j] == 0)
                --j;
            bits[i] -= 2;
            bits[i - 1] += 1;
            bits[j + 1] += 2;
            bits[j] -= 1;
        }
    int i = 16;
    while (i > 0 && bits[i] == 0)
        --i;
    if (i > 0)
        --bits[i]; // the reserved symbol has the last, longest code

    // table.bits[n] counts the codes of length n + 1.
    for (int n = 0; n < 16; ++n)
        table.bits[n] = quint8(bits[n + 1]);
    table.huffval.clear();
    // Only symbols 0..255 are listed, so the reserved symbol gets no value.
    for (int length = 1; length <= longest; ++length)
        for (int symbol = 0; symbol < 256; ++symbol)
            if (codeSize[symbol] == length)
                table.huffval.push_back(quint8(symbol));
}

void MakeCodes(Table& table, bool dc) {
    int total = 0;
    for (const quint8 n : table.bits)
        total += n;
    if (total > 256 || total > int(table.huffval.size()) || total == 0)
        BadTable();

    table.code.fill(0);
    table.size.fill(0);
    std::array<bool, 256> seen{};
    int k = 0;
    quint32 code = 0;
    for (int length = 1; length <= 16; ++length) {
        for (int n = 0; n < table.bits[length - 1]; ++n, ++k) {
            const quint8 symbol = table.huffval[k];
            // A DC table holds only the categories 0 to 11.
            if ((dc && symbol > 11) || seen[symbol])
                BadTable();
            seen[symbol] = true;
            table.code[symbol] = quint16(code++);
            table.size[symbol] = quint8(length);
        }
        // The all-1s word of a length stays unused.
        if (code >= (1u << length))
            BadTable();
        // Canonical codes: bits {0, 2, 1} give 00 and 01 at length 2, and then code 2 shifts to 4,
        // giving 100 at length 3.
        code <<= 1;
    }
}

} // namespace JpegHuffman
