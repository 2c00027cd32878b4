#include "editor/cJpeg.h"

#include "editor/JpegDct.h"
#include "editor/JpegOutput.h"
#include "editor/NewFile.h"
#include "store/RunTimeError.h"

#include <QFileInfo>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <new>

namespace {

// The frame header holds the size in 16 bits; the padded size of a component is also capped, so that
// a huge rectangle fails cleanly instead of exhausting memory.
constexpr qint32 kMaxSide = 65535;
constexpr qint64 kMaxSamples = qint64(1) << 28;

constexpr char kComment[] = "Picture pasted into a card\r\nBaseline JPEG, 8-bit samples\r\n"
                            "Huffman tables made for this picture";

struct Weights {
    float r, g, b, offset;
};
// Y with the level shift; Cb and Cr need none, as their +128 and the shift cancel.
constexpr Weights kWeights[3] = {
    {0.299f, 0.587f, 0.114f, -128.0f}, {-0.16874f, -0.33126f, 0.5f, 0.0f}, {0.5f, -0.41869f, -0.08131f, 0.0f}};

[[noreturn]] void SubscriptOutOfRange() {
    throw RunTimeError(9, QStringLiteral("cJpeg"), QStringLiteral("Subscript out of range"));
}

// The number of significant bits of the magnitude, 0 for 0.
inline int Category(int value) {
    return std::bit_width(quint32(std::abs(value)));
}

// A symbol's code followed by `category` extra bits of the value: the value itself, or value - 1
// when negative.
inline void Emit(JpegOutput& out, const JpegHuffman::Table& table, int symbol, int value = 0, int category = 0) {
    const int size = table.size[symbol];
    if (size == 0)
        throw RunTimeError(1, QStringLiteral("cJpeg"), QStringLiteral("Bad Huffman Table"));
    const quint32 extra = quint32(value < 0 ? value - 1 : value) & ((1u << category) - 1);
    out.putBits((quint32(table.code[symbol]) << category) | extra, size + category);
}

// Round to nearest, halves to even, for |value| < 2^22: adding 1.5 x 2^23 leaves no fraction bits.
inline int RoundHalfEven(float value) {
    return int((value + 12582912.0f) - 12582912.0f);
}

// Each pixel of the cw x ch result is the mean of an hRatio x vRatio patch of the picture (a format
// of 3 or 4 bytes a pixel), patches laid from the top-left corner; the picture's last column and row
// stand in for pixels past its edge, as they do in the grid of a full-size component.
template <bool Rgb888> QImage Average(const QImage& part, int hRatio, int vRatio, int cw, int ch) {
    QImage result(cw, ch, QImage::Format_RGB888);
    if (result.isNull())
        return {};
    const int patch = hRatio * vRatio;
    // (sum + patch / 2) / patch as a multiplication: sums stay below 2^12, so 20 bits of fraction
    // give the exact quotient.
    const quint64 reciprocal = (quint64(1) << 20) / quint64(patch) + 1;
    constexpr int bytesPerPixel = Rgb888 ? 3 : 4;
    const int width = part.width(), height = part.height();
    std::vector<int> offsets(size_t(cw) * hRatio); // byte offsets of each patch's columns
    for (int i = 0; i < cw * hRatio; ++i)
        offsets[i] = std::min(i, width - 1) * bytesPerPixel;
    for (int j = 0; j < ch; ++j) {
        const uchar* lines[4]; // ratios are at most 4
        for (int dy = 0; dy < vRatio; ++dy)
            lines[dy] = part.constScanLine(std::min(j * vRatio + dy, height - 1));
        uchar* out = result.scanLine(j);
        const int* offset = offsets.data();
        for (int i = 0; i < cw; ++i, offset += hRatio) {
            int r = patch / 2, g = patch / 2, b = patch / 2;
            for (int dy = 0; dy < vRatio; ++dy)
                for (int dx = 0; dx < hRatio; ++dx) {
                    const uchar* p = lines[dy] + offset[dx];
                    if constexpr (Rgb888) {
                        r += p[0];
                        g += p[1];
                        b += p[2];
                    } else {
                        const QRgb pixel = *reinterpret_cast<const QRgb*>(p);
                        r += qRed(pixel);
                        g += qGreen(pixel);
                        b += qBlue(pixel);
                    }
                }
            *out++ = uchar((quint64(r) * reciprocal) >> 20);
            *out++ = uchar((quint64(g) * reciprocal) >> 20);
            *out++ = uchar((quint64(b) * reciprocal) >> 20);
        }
    }
    return result;
}

// The component's picture: the source rectangle copied, or brought to cw x ch, as Format_RGB888 or
// Format_RGB32. Null when it cannot be made.
QImage Draw(const QImage& source, const QRect& rect, int cw, int ch, int hRatio, int vRatio) {
    QImage part = rect == source.rect() ? source : source.copy(rect);
    if (part.format() != QImage::Format_RGB888 && part.format() != QImage::Format_RGB32)
        part = part.convertToFormat(QImage::Format_RGB32);
    if (part.isNull() || (cw == rect.width() && ch == rect.height()))
        return part;
    // A decoder spreads each sample over Hmax / H x Vmax / V pixels from the top-left corner: with
    // whole ratios each sample is the mean of exactly those pixels, so samples and pixels stay in line
    // at odd sizes too. Other ratios are stretched.
    if (hRatio > 0 && vRatio > 0)
        return part.format() == QImage::Format_RGB888 ? Average<true>(part, hRatio, vRatio, cw, ch)
                                                      : Average<false>(part, hRatio, vRatio, cw, ch);
    part = part.scaled(cw, ch, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return part.format() == QImage::Format_RGB32 ? part : part.convertToFormat(QImage::Format_RGB32);
}

// Reads the drawing as blocks of the padded grid (the last column and row repeated past cw and ch),
// turns them into samples, transforms and quantises them.
template <bool Rgb888>
void SampleBlocks(const QImage& drawing, int cw, int ch, const Weights& w, const cJpeg::QuantTable& quant,
                  int blocksWide, int blocksHigh, qint16* out, quint64* nonzero) {
    std::array<quint8, 64> natural; // zig-zag index -> natural position
    float divisors[64];             // in natural order
    for (int position = 0; position < 64; ++position) {
        natural[JpegTables::ZigZag()[position]] = quint8(position);
        divisors[position] = quant.divisors[JpegTables::ZigZag()[position]];
    }
    // The same products as weight x byte, looked up.
    float red[256], green[256], blue[256];
    for (int v = 0; v < 256; ++v) {
        red[v] = w.r * float(v);
        green[v] = w.g * float(v);
        blue[v] = w.b * float(v);
    }
    const int pw = blocksWide * 8;
    std::vector<float> rows(size_t(pw) * 8); // one block row of samples
    float block[64];
    for (int by = 0; by < blocksHigh; ++by) {
        for (int y = 0; y < 8; ++y) {
            const uchar* line = drawing.constScanLine(std::min(by * 8 + y, ch - 1));
            float* samples = rows.data() + size_t(y) * pw;
            for (int x = 0; x < cw; ++x) {
                int r, g, b;
                if constexpr (Rgb888) {
                    r = line[3 * x];
                    g = line[3 * x + 1];
                    b = line[3 * x + 2];
                } else {
                    const QRgb pixel = reinterpret_cast<const QRgb*>(line)[x];
                    r = qRed(pixel);
                    g = qGreen(pixel);
                    b = qBlue(pixel);
                }
                float sample = red[r];
                sample += green[g];
                sample += blue[b];
                sample += w.offset;
                samples[x] = sample;
            }
            std::fill(samples + cw, samples + pw, samples[cw - 1]);
        }
        for (int bx = 0; bx < blocksWide; ++bx, out += 64, ++nonzero) {
            for (int y = 0; y < 8; ++y)
                std::copy_n(rows.data() + size_t(y) * pw + bx * 8, 8, block + y * 8);
            JpegDct::Forward(block);
            int values[64];
            for (int position = 0; position < 64; ++position)
                values[position] = RoundHalfEven(block[position] * divisors[position]);
            quint8 flags[64];
            for (int z = 0; z < 64; ++z) {
                const int value = values[natural[z]];
                out[z] = qint16(value);
                flags[z] = value != 0;
            }
            // Eight 0/1 bytes to eight bits by one multiplication each.
            quint64 mask = 0;
            for (int i = 0; i < 8; ++i)
                mask |= ((qFromLittleEndian<quint64>(flags + 8 * i) * 0x0102040810204080ULL) >> 56) << (8 * i);
            *nonzero = mask;
        }
    }
}

} // namespace

cJpeg::cJpeg() {
    SetSamplingFrequencies(2, 2, 1, 1, 1, 1);
    setQuality(75);
}

void cJpeg::setQuality(qint32 quality) {
    if (quality < 1 || quality > 100)
        return;
    m_quality = quality;
    m_quant[0].values = JpegTables::Scaled(JpegTables::LuminanceBase(), quality);
    m_quant[0].divisors = JpegTables::Divisors(m_quant[0].values);
    m_quant[1].values = JpegTables::Scaled(JpegTables::ChrominanceBase(), quality);
    m_quant[1].divisors = JpegTables::Divisors(m_quant[1].values);
}

void cJpeg::SetSamplingFrequencies(qint32 H1, qint32 V1, qint32 H2, qint32 V2, qint32 H3, qint32 V3) {
    const auto valid = [](qint32 factor) { return factor >= 1 && factor <= 4; };
    const bool grey = H2 == 0 && V2 == 0 && H3 == 0 && V3 == 0;
    if (!valid(H1) || !valid(V1) || (!grey && !(valid(H2) && valid(V2) && valid(H3) && valid(V3))))
        throw RunTimeError(1, QStringLiteral("cJpeg"), QStringLiteral("Invalid Sampling Value"));

    const auto component = [](qint32 id, qint32 H, qint32 V, qint32 tq) {
        Component c;
        c.id = id;
        c.H = H;
        c.V = V;
        c.tq = tq;
        return c;
    };
    m_components.clear();
    if (grey) {
        m_components.push_back(component(1, 1, 1, 0));
    } else {
        m_components.push_back(component(1, H1, V1, 0));
        m_components.push_back(component(2, H2, V2, 1));
        m_components.push_back(component(3, H3, V3, 1));
    }
    m_Hmax = m_Vmax = 1;
    for (const Component& c : m_components) {
        m_Hmax = std::max(m_Hmax, c.H);
        m_Vmax = std::max(m_Vmax, c.V);
    }
}

qint32 cJpeg::SampleHDC(const QImage& hDC, qint32 Width, qint32 Height, qint32 SrcLeft, qint32 SrcTop) {
    // Whatever happens, no stale picture is left to save.
    for (Component& c : m_components) {
        c.coef = std::vector<qint16>();
        c.nonzero = std::vector<quint64>();
    }
    if (hDC.isNull() || Width <= 0 || Height <= 0 || Width > kMaxSide || Height > kMaxSide)
        return 1;
    const qint64 padded = ((qint64(Width) + 7) & ~7) * ((qint64(Height) + 7) & ~7);
    if (padded > kMaxSamples) // no component is larger than the picture
        return 1;

    const QRect rect(SrcLeft, SrcTop, Width, Height);
    try {
        std::vector<std::vector<qint16>> stores(m_components.size());
        std::vector<std::vector<quint64>> masks(m_components.size());
        QImage drawing;
        int drawnWidth = 0, drawnHeight = 0;
        for (size_t i = 0; i < m_components.size(); ++i) {
            Component& c = m_components[i];
            const int cw = int((qint64(Width) * c.H + m_Hmax - 1) / m_Hmax);
            const int ch = int((qint64(Height) * c.V + m_Vmax - 1) / m_Vmax);
            const int pw = (cw + 7) & ~7, ph = (ch + 7) & ~7;
            // Components of one size (Cb and Cr by default) share one drawing.
            if (drawing.isNull() || cw != drawnWidth || ch != drawnHeight) {
                const int hRatio = m_Hmax % c.H == 0 ? m_Hmax / c.H : 0;
                const int vRatio = m_Vmax % c.V == 0 ? m_Vmax / c.V : 0;
                drawing = Draw(hDC, rect, cw, ch, hRatio, vRatio);
                if (drawing.isNull() || drawing.width() != cw || drawing.height() != ch)
                    return 1;
                drawnWidth = cw;
                drawnHeight = ch;
            }
            c.blocksWide = pw / 8;
            c.blocksHigh = ph / 8;
            stores[i].resize(size_t(pw) * size_t(ph));
            masks[i].resize(size_t(c.blocksWide) * size_t(c.blocksHigh));
            const Weights& w = kWeights[m_components.size() == 1 ? 0 : i];
            if (drawing.format() == QImage::Format_RGB888)
                SampleBlocks<true>(drawing, cw, ch, w, m_quant[c.tq], c.blocksWide, c.blocksHigh, stores[i].data(),
                                   masks[i].data());
            else
                SampleBlocks<false>(drawing, cw, ch, w, m_quant[c.tq], c.blocksWide, c.blocksHigh, stores[i].data(),
                                    masks[i].data());
        }
        for (size_t i = 0; i < m_components.size(); ++i) {
            m_components[i].coef = std::move(stores[i]);
            m_components[i].nonzero = std::move(masks[i]);
        }
    } catch (const std::bad_alloc&) {
        return 1;
    }
    m_sampledWith[0] = m_quant[0].values;
    m_sampledWith[1] = m_quant[1].values;
    m_X = Width;
    m_Y = Height;
    return 0;
}

qint32 cJpeg::SaveFile(const QString& FileName) {
    if (FileName.isEmpty())
        return 1;
    const QFileInfo target(FileName);
    if (target.exists() || target.isSymLink())
        return 2;
    const QByteArray bytes = Encode();
    return NewFile::Write(FileName, bytes) ? 0 : 2;
}

std::vector<cJpeg::Scan> cJpeg::Scans() const {
    std::vector<Scan> scans;
    for (size_t i = 0; i < m_components.size();) {
        Scan scan{int(i)};
        int blocks = m_components[i].H * m_components[i].V;
        for (++i; i < m_components.size() && scan.size() < 3; ++i) {
            const int more = m_components[i].H * m_components[i].V;
            if (blocks + more > 10)
                break;
            scan.push_back(int(i));
            blocks += more;
        }
        scans.push_back(scan);
    }
    return scans;
}

// Calls visit(component index, block, nonzero mask) for each block of the scan in coding order; block
// is null for a dummy block past the component's stored grid in an interleaved scan.
template <class Visit> void cJpeg::ForEachBlock(const Scan& scan, Visit&& visit) const {
    if (scan.size() == 1) {
        const Component& c = m_components[scan[0]];
        const size_t blocks = size_t(c.blocksWide) * size_t(c.blocksHigh);
        for (size_t b = 0; b < blocks; ++b)
            visit(scan[0], c.coef.data() + b * 64, c.nonzero[b]);
        return;
    }
    const int mcusWide = (m_X + 8 * m_Hmax - 1) / (8 * m_Hmax);
    const int mcusHigh = (m_Y + 8 * m_Vmax - 1) / (8 * m_Vmax);
    for (int n = 0; n < mcusHigh; ++n)
        for (int m = 0; m < mcusWide; ++m)
            for (const int ci : scan) {
                const Component& c = m_components[ci];
                for (int v = 0; v < c.V; ++v)
                    for (int h = 0; h < c.H; ++h) {
                        const int row = n * c.V + v, column = m * c.H + h;
                        if (row < c.blocksHigh && column < c.blocksWide) {
                            const size_t b = size_t(row) * size_t(c.blocksWide) + size_t(column);
                            visit(ci, c.coef.data() + b * 64, c.nonzero[b]);
                        } else {
                            visit(ci, static_cast<const qint16*>(nullptr), quint64(0));
                        }
                    }
            }
}

QByteArray cJpeg::Encode() {
    for (const Component& c : m_components)
        if (c.coef.empty())
            SubscriptOutOfRange();
    const std::vector<Scan> scans = Scans();

    // First pass: count the symbols exactly as the scans will write them.
    std::array<std::array<qint64, 257>, 4> dcCounts{}, acCounts{};
    for (const Scan& scan : scans) {
        std::array<int, 3> predictor{};
        ForEachBlock(scan, [&](int ci, const qint16* block, quint64 nonzero) {
            auto& dc = dcCounts[m_components[ci].tq];
            auto& ac = acCounts[m_components[ci].tq];
            if (!block) { // DC difference 0, then an end-of-block
                ++dc[0];
                ++ac[0x00];
                return;
            }
            ++dc[Category(block[0] - predictor[ci])];
            predictor[ci] = block[0];
            int last = 0; // the last nonzero coefficient coded so far
            for (quint64 left = nonzero & ~quint64(1); left != 0; left &= left - 1) {
                const int k = std::countr_zero(left);
                int run = k - last - 1;
                for (; run >= 16; run -= 16)
                    ++ac[0xF0];
                ++ac[run * 16 + Category(block[k])];
                last = k;
            }
            if (last < 63)
                ++ac[0x00];
        });
    }

    const int tableSlots = m_components.size() == 1 ? 1 : 2;
    qint64 bits = 0;
    for (int slot = 0; slot < tableSlots; ++slot) {
        JpegHuffman::BuildTable(dcCounts[slot], m_dc[slot]);
        JpegHuffman::MakeCodes(m_dc[slot], true);
        JpegHuffman::BuildTable(acCounts[slot], m_ac[slot]);
        JpegHuffman::MakeCodes(m_ac[slot], false);
        for (int s = 0; s < 256; ++s) {
            bits += dcCounts[slot][s] * (m_dc[slot].size[s] + s);
            bits += acCounts[slot][s] * (m_ac[slot].size[s] + (s & 15));
        }
    }

    // Second pass: the file, into a buffer sized from the estimate with headroom.
    const qint64 estimate = (bits + 7) / 8;
    JpegOutput out(qsizetype(std::nearbyint(double(estimate) * 1.3 + 1000.0)) + 1);
    WriteHeaders(out);
    for (const Scan& scan : scans) {
        out.putWord(0xFFDA);
        out.putWord(quint16(6 + 2 * scan.size()));
        out.putByte(quint8(scan.size()));
        for (const int ci : scan) {
            const Component& c = m_components[ci];
            out.putByte(quint8(c.id));
            out.putByte(quint8(c.tq * 16 + c.tq));
        }
        out.putByte(0);  // Ss
        out.putByte(63); // Se
        out.putByte(0);  // Ah, Al
        WriteScan(out, scan);
    }
    out.putWord(0xFFD9);
    return out.take();
}

void cJpeg::WriteHeaders(JpegOutput& out) const {
    out.putWord(0xFFD8);

    out.putWord(0xFFE0);
    out.putWord(16);
    for (const char c : {'J', 'F', 'I', 'F', '\0'})
        out.putByte(quint8(c));
    out.putWord(0x0101); // version 1.01
    out.putByte(0);      // no units: the densities give the aspect ratio
    out.putWord(1);
    out.putWord(1);
    out.putByte(0); // no thumbnail
    out.putByte(0);

    const int commentLength = int(sizeof(kComment)) - 1;
    out.putWord(0xFFFE);
    out.putWord(quint16(commentLength + 2));
    for (int i = 0; i < commentLength; ++i)
        out.putByte(quint8(kComment[i]));

    const int tables = m_components.size() == 1 ? 1 : 2;
    for (int slot = 0; slot < tables; ++slot) {
        out.putWord(0xFFDB);
        out.putWord(67);
        out.putByte(quint8(slot));
        for (const quint16 value : m_sampledWith[slot])
            out.putByte(quint8(value));
    }

    out.putWord(0xFFC0);
    out.putWord(quint16(8 + 3 * m_components.size()));
    out.putByte(8);
    out.putWord(quint16(m_Y));
    out.putWord(quint16(m_X));
    out.putByte(quint8(m_components.size()));
    for (const Component& c : m_components) {
        out.putByte(quint8(c.id));
        out.putByte(quint8(c.H * 16 + c.V));
        out.putByte(quint8(c.tq));
    }

    for (int slot = 0; slot < tables; ++slot)
        for (const int tableClass : {0, 1}) {
            const JpegHuffman::Table& table = tableClass == 0 ? m_dc[slot] : m_ac[slot];
            out.putWord(0xFFC4);
            out.putWord(quint16(2 + 1 + 16 + table.huffval.size()));
            out.putByte(quint8(tableClass * 16 + slot));
            for (const quint8 n : table.bits)
                out.putByte(n);
            for (const quint8 symbol : table.huffval)
                out.putByte(symbol);
        }
}

void cJpeg::WriteScan(JpegOutput& out, const Scan& scan) const {
    std::array<int, 3> predictor{};
    ForEachBlock(scan, [&](int ci, const qint16* block, quint64 nonzero) {
        const JpegHuffman::Table& dc = m_dc[m_components[ci].tq];
        const JpegHuffman::Table& ac = m_ac[m_components[ci].tq];
        if (!block) {
            Emit(out, dc, 0);
            Emit(out, ac, 0x00);
            return;
        }
        const int diff = block[0] - predictor[ci];
        predictor[ci] = block[0];
        const int dcCategory = Category(diff);
        Emit(out, dc, dcCategory, diff, dcCategory);
        int last = 0;
        for (quint64 left = nonzero & ~quint64(1); left != 0; left &= left - 1) {
            const int k = std::countr_zero(left);
            int run = k - last - 1;
            for (; run >= 16; run -= 16)
                Emit(out, ac, 0xF0);
            const int category = Category(block[k]);
            Emit(out, ac, run * 16 + category, block[k], category);
            last = k;
        }
        if (last < 63)
            Emit(out, ac, 0x00);
    });
    out.flushBits();
}
