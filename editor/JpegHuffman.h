#pragma once

#include <QtGlobal>
#include <array>
#include <vector>

// Huffman tables of the JPEG encoder: an optimal table built from the counts of the symbols a scan
// writes, and the codes of a table given as BITS and HUFFVAL.
namespace JpegHuffman {

// A table as a DHT segment holds it, plus the code of every symbol (length 0: no code).
struct Table {
    std::array<quint8, 16> bits{}; // bits[n]: the number of codes of length n + 1
    std::vector<quint8> huffval;   // the symbols, shortest codes first
    std::array<quint16, 256> code{};
    std::array<quint8, 256> size{};
};

// counts[s] is how often symbol s (0 to 255) is written; counts[256] is ignored and is used for the
// reserved symbol that keeps every code word off all 1-bits. Fills bits and huffval: code lengths
// from the two-smallest merging, longer lengths than 16 folded, symbols by length then value.
void BuildTable(const std::array<qint64, 257>& counts, Table& table);

// The codes from bits and huffval, consecutive within each length. Throws RunTimeError 1 "Bad Huffman
// Table" for more than 256 symbols, a symbol above 11 in a DC table, a repeated symbol, a length whose
// codes would reach its all-1s word, or no symbol at all.
void MakeCodes(Table& table, bool dc);

} // namespace JpegHuffman
