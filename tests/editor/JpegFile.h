/*
 * A reader that checks and decodes baseline JPEG files. Parse walks the markers from SOI to EOI
 * and keeps each segment's body, plus, after an SOS, the entropy-coded bytes up to the next real
 * marker. From SOF0 it takes the image size and each component's sampling factors and works out
 * the component's block grid. From DHT it builds a (length, code) lookup per table key. DecodeScan
 * then takes one SOS, unstuffs its data and decodes every block with those lookups, counting the
 * symbols used and the bits left over. Each error string holds the first fault found, and is empty
 * when there was none.
 */
#pragma once

// A reader of baseline JPEG files for the encoder's tests, written apart from the encoder: it splits
// a file into its segments, checks Huffman tables, and decodes the entropy-coded data of each scan
// into blocks, laying out MCUs from the frame header alone.

#include <QByteArray>
#include <QList>
#include <QString>
#include <algorithm>
#include <climits>
#include <map>
#include <vector>

namespace jpegfile {

struct Segment {
    quint8 marker = 0; // the byte after 0xFF
    QByteArray body;   // after the length field
    QByteArray data;   // for SOS: the entropy-coded data that follows it, stuffing included
};

struct FrameComponent {
    // H and V are the component's sampling factors and tq its quantization table selector, as read
    // from the SOF0 body.
    int id = 0, H = 0, V = 0, tq = 0;
    // Derived in Parse as the component's scaled size rounded up to whole 8-pixel blocks.
    int blocksWide = 0, blocksHigh = 0; // the component's own block grid
};

struct Table {
    QByteArray bits; // 16 counts
    QByteArray huffval;
    // Keyed by both length and code, because the same number can be a different code at another
    // length (1 at length 1 versus 01 at length 2).
    std::map<std::pair<int, int>, int> symbols; // (length, code) -> symbol
};

struct File {
    QList<Segment> segments;
    int X = 0, Y = 0;
    std::vector<FrameComponent> components;
    // The key is the DHT class/slot byte, Tc·16+Th: DC tables land at 0–15 and AC tables at 16–31.
    // DecodeScan builds its keys the same way.
    std::map<int, Table> tables; // class x 16 + slot
    QString error;               // empty when the structure was read
};

struct Block {
    int component = 0; // index in the frame
    // Set for blocks that interleaved MCUs code past the right or bottom edge of the component's
    // grid.
    bool dummy = false;
    int dcDiff = 0;
    bool endsWithEob = false; // an end-of-block was coded
    int coefficients = 0;     // nonzero AC coefficients
};

struct Scan {
    std::vector<int> components; // indexes in the frame
    std::vector<Block> blocks;
    std::map<int, std::map<int, int>> symbolsUsed; // table key -> symbol -> count
    // The bits left after the last block, and whether every one of them was 1.
    int paddingBits = 0;
    bool paddingOnes = false;
    QString error;
};

// Big-endian 16-bit read. The caller must keep at+1 inside bytes.
inline quint16 Word(const QByteArray& bytes, int at) {
    return quint16((quint8(bytes[at]) << 8) | quint8(bytes[at + 1]));
}

// The Huffman table checks: at most 256 symbols, DC symbols up to 11, no repeats, no all-1s code
// word, at least one symbol. Empty when the table passes.
inline QString CheckTable(const QByteArray& bits, const QByteArray& huffval, bool dc) {
    int total = 0;
    for (const char n : bits)
        total += quint8(n);
    if (total == 0 || total > 256 || total != huffval.size())
        return QStringLiteral("symbol count %1 for %2 values").arg(total).arg(huffval.size());
    QList<bool> seen(256, false);
    for (const char s : huffval) {
        if (dc && quint8(s) > 11)
            return QStringLiteral("DC symbol %1").arg(quint8(s));
        if (seen[quint8(s)])
            return QStringLiteral("symbol %1 twice").arg(quint8(s));
        seen[quint8(s)] = true;
    }
    // Walks the canonical code space. After adding length L's count, code is the next free code,
    // and it must stay below 2^L. Example: 3 symbols at length 2 take 00, 01 and 10, leaving code
    // 3 < 4. A 4th symbol would take 11, the all-1s code, and push code to 4.
    quint32 code = 0;
    for (int length = 1; length <= 16; ++length) {
        code += quint8(bits[length - 1]);
        if (code >= (1u << length))
            return QStringLiteral("length %1 reaches the all-1s code").arg(length);
        code <<= 1;
    }
    return {};
}

inline File Parse(const QByteArray& bytes) {
    File file;
    if (!bytes.startsWith("\xFF\xD8")) {
        file.error = QStringLiteral("no SOI");
        return file;
    }
    // SOI is kept as a segment with an empty body, so segment indexes follow the file's order of
    // markers.
    file.segments.append(Segment{0xD8, {}, {}});
    int at = 2;
    while (at < bytes.size()) {
        if (at + 1 >= bytes.size() || quint8(bytes[at]) != 0xFF) {
            file.error = QStringLiteral("no marker at %1").arg(at);
            return file;
        }
        const quint8 marker = quint8(bytes[at + 1]);
        if (marker == 0xD9) {
            file.segments.append(Segment{marker, {}, {}});
            if (at + 2 != bytes.size())
                file.error = QStringLiteral("bytes after EOI");
            break;
        }
        // The two length bytes after the marker must exist.
        if (at + 3 >= bytes.size()) {
            file.error = QStringLiteral("cut short");
            return file;
        }
        const int length = Word(bytes, at + 2);
        // The length field counts its own two bytes, so the body is length-2 bytes; mid stops at
        // the end of bytes if the field overstates it.
        Segment segment{marker, bytes.mid(at + 4, length - 2), {}};
        at += 2 + length;
        if (marker == 0xDA) { // the data runs to the next marker: 0xFF not followed by 0
            const int start = at;
            // An 0xFF 0x00 pair is stuffing and is stepped over whole. Any 0xFF followed by a
            // nonzero byte, including a restart marker, ends the data.
            while (at + 1 < bytes.size() && !(quint8(bytes[at]) == 0xFF && bytes[at + 1] != 0))
                at += quint8(bytes[at]) == 0xFF ? 2 : 1;
            segment.data = bytes.mid(start, at - start);
        }
        file.segments.append(segment);
        if (marker == 0xC0) {
            const QByteArray& b = segment.body;
            // SOF0 body layout: precision at 0, Y at 1, X at 3, component count at 5, then 3 bytes
            // per component (id, H<<4|V, tq).
            file.Y = Word(b, 1);
            file.X = Word(b, 3);
            int hmax = 1, vmax = 1;
            for (int i = 0; i < quint8(b[5]); ++i) {
                FrameComponent c{quint8(b[6 + 3 * i]),
                                 quint8(b[7 + 3 * i]) >> 4,
                                 quint8(b[7 + 3 * i]) & 15,
                                 quint8(b[8 + 3 * i]),
                                 0,
                                 0};
                hmax = std::max(hmax, c.H);
                vmax = std::max(vmax, c.V);
                file.components.push_back(c);
            }
            for (FrameComponent& c : file.components) {
                // Example: X=100 with H=1 and hmax=2 gives cw=50 and blocksWide=7. With H=2 it
                // gives cw=100 and blocksWide=13.
                const int cw = (file.X * c.H + hmax - 1) / hmax, ch = (file.Y * c.V + vmax - 1) / vmax;
                c.blocksWide = (cw + 7) / 8;
                c.blocksHigh = (ch + 7) / 8;
            }
        } else if (marker == 0xC4) {
            Table table;
            // Reads one table per DHT segment: the class/slot byte, 16 counts, then that many
            // values.
            table.bits = segment.body.mid(1, 16);
            int total = 0;
            for (const char n : table.bits)
                total += quint8(n);
            table.huffval = segment.body.mid(17, total);
            // Canonical assignment: codes count up within a length and shift left between lengths.
            // Example: counts 0,2,1 with values a,b,c give a=00, b=01, c=100.
            int code = 0, k = 0;
            for (int length = 1; length <= 16; ++length) {
                for (int n = 0; n < quint8(table.bits[length - 1]) && k < table.huffval.size(); ++n)
                    table.symbols[{length, code++}] = quint8(table.huffval[k++]);
                code <<= 1;
            }
            // A later table with the same key replaces the earlier one.
            file.tables[quint8(segment.body[0])] = table;
        }
    }
    if (file.segments.last().marker != 0xD9)
        file.error = QStringLiteral("no EOI");
    return file;
}

// Decodes the data of the scan-th SOS segment.
inline Scan DecodeScan(const File& file, int scanIndex) {
    Scan scan;
    const Segment* sos = nullptr;
    // scanIndex counts down on each SOS, so the zero-based scanIndex-th one matches. Later ones
    // see a negative count and are skipped.
    for (const Segment& s : file.segments)
        if (s.marker == 0xDA && scanIndex-- == 0)
            sos = &s;
    if (!sos) {
        scan.error = QStringLiteral("no such scan");
        return scan;
    }
    std::vector<std::pair<int, int>> tables; // (DC key, AC key) per scan component
    for (int i = 0; i < quint8(sos->body[0]); ++i) {
        const int id = quint8(sos->body[1 + 2 * i]), sel = quint8(sos->body[2 + 2 * i]);
        for (size_t c = 0; c < file.components.size(); ++c)
            if (file.components[c].id == id)
                scan.components.push_back(int(c));
        // The selector's high nibble picks the DC table; the low nibble plus 16 picks the AC
        // table, matching Parse's keys.
        tables.push_back({sel >> 4, 16 + (sel & 15)});
    }

    // Unstuffed bits.
    std::vector<quint8> bytes;
    // The byte after each 0xFF is the stuffed 0 and is dropped.
    for (int i = 0; i < sos->data.size(); ++i) {
        bytes.push_back(quint8(sos->data[i]));
        if (quint8(sos->data[i]) == 0xFF)
            ++i; // the stuffed 0
    }
    qsizetype bit = 0;
    const qsizetype totalBits = qsizetype(bytes.size()) * 8;
    // Reads bits MSB first and returns -1 once the data is used up.
    auto readBit = [&]() -> int {
        if (bit >= totalBits)
            return -1;
        const int b = (bytes[bit / 8] >> (7 - bit % 8)) & 1;
        ++bit;
        return b;
    };
    // Grows the code one bit at a time up to 16 bits until (length, code) is in the table, and
    // counts that symbol under the table key. Returns -1 for a missing table, the end of the data,
    // or no match within 16 bits.
    auto decode = [&](int key) -> int {
        const auto found = file.tables.find(key);
        if (found == file.tables.end())
            return -1;
        int code = 0;
        for (int length = 1; length <= 16; ++length) {
            const int b = readBit();
            if (b < 0)
                return -1;
            code = code * 2 + b;
            const auto symbol = found->second.symbols.find({length, code});
            if (symbol != found->second.symbols.end()) {
                ++scan.symbolsUsed[key][symbol->second];
                return symbol->second;
            }
        }
        return -1;
    };
    auto receive = [&](int size) -> int {
        int value = 0;
        for (int i = 0; i < size; ++i) {
            const int b = readBit();
            if (b < 0)
                return INT_MIN;
            value = value * 2 + b;
        }
        // Sign extension: a value whose top bit is 0 is negative. Example: size 3 with bits 010
        // gives 2 < 4, so 2-8+1 = -5. Size 0 yields 0. INT_MIN marks the end of the data.
        return size > 0 && value < (1 << (size - 1)) ? value - (1 << size) + 1 : value;
    };
    auto decodeBlock = [&](int index, bool dummy) -> bool {
        Block block{scan.components[index], dummy, 0, false, 0};
        const int dcSize = decode(tables[index].first);
        if (dcSize < 0 || dcSize > 11)
            return false;
        block.dcDiff = receive(dcSize);
        if (block.dcDiff == INT_MIN)
            return false;
        // Each AC symbol holds a zero run in its high nibble and a size in its low nibble.
        // Example: rs=0x23 at k=1 moves k to 3, reads 3 bits and leaves k at 4. 0 is end-of-block.
        // 0xF0 skips 16 (a run of 15 plus 1). A block that fills all 63 ends with endsWithEob
        // false.
        for (int k = 1; k < 64;) {
            const int rs = decode(tables[index].second);
            if (rs < 0)
                return false;
            if (rs == 0) {
                block.endsWithEob = true;
                break;
            }
            k += rs >> 4;
            if ((rs & 15) == 0) { // ZRL
                k += 1;
                continue;
            }
            if (k > 63 || receive(rs & 15) == INT_MIN)
                return false;
            ++block.coefficients;
            ++k;
        }
        scan.blocks.push_back(block);
        return true;
    };

    bool ok = true;
    // A single-component scan is not interleaved: it codes just the component's own grid, with no
    // dummy blocks.
    if (scan.components.size() == 1) {
        const FrameComponent& c = file.components[scan.components[0]];
        for (int b = 0; ok && b < c.blocksWide * c.blocksHigh; ++b)
            ok = decodeBlock(0, false);
    } else {
        int hmax = 1, vmax = 1;
        for (const FrameComponent& c : file.components) {
            hmax = std::max(hmax, c.H);
            vmax = std::max(vmax, c.V);
        }
        // Interleaved scans count MCUs from the full image size. Example: X=100 with hmax=2 gives
        // 7 MCUs across. A component with H=2 then codes 14 columns against its 13, so the last
        // column is dummy.
        const int mcusWide = (file.X + 8 * hmax - 1) / (8 * hmax), mcusHigh = (file.Y + 8 * vmax - 1) / (8 * vmax);
        for (int n = 0; ok && n < mcusHigh; ++n)
            for (int m = 0; ok && m < mcusWide; ++m)
                for (size_t i = 0; ok && i < scan.components.size(); ++i) {
                    const FrameComponent& c = file.components[scan.components[i]];
                    for (int v = 0; ok && v < c.V; ++v)
                        for (int h = 0; ok && h < c.H; ++h)
                            ok = decodeBlock(int(i), n * c.V + v >= c.blocksHigh || m * c.H + h >= c.blocksWide);
                }
    }
    if (!ok) {
        scan.error = QStringLiteral("entropy-coded data ends or breaks after %1 blocks").arg(scan.blocks.size());
        return scan;
    }
    // Padding is whatever the blocks did not consume. 8 or more bits means a whole byte is left,
    // which is reported while the decoded blocks are still returned.
    scan.paddingBits = int(totalBits - bit);
    scan.paddingOnes = true;
    for (int b; (b = readBit()) >= 0;)
        scan.paddingOnes = scan.paddingOnes && b == 1;
    if (scan.paddingBits >= 8)
        scan.error = QStringLiteral("%1 bits left after the last block").arg(scan.paddingBits);
    return scan;
}

} // namespace jpegfile
