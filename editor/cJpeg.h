#pragma once

#include "editor/JpegHuffman.h"
#include "editor/JpegTables.h"

#include <QImage>
#include <QString>
#include <vector>

class JpegOutput;

// Encodes a picture into a baseline JPEG file (JFIF 1.01, Huffman tables made for each file).
// The caller's order: create, setQuality, SampleHDC, SaveFile. Errors are RunTimeError: 1 for an
// invalid sampling factor or a bad Huffman table, 9 for a full output buffer or a save without a
// sampled picture; file errors as NewFile::Write reports them.
class cJpeg {
public:
    // One quantisation table slot: values and divisors in zig-zag order.
    struct QuantTable {
        JpegTables::Table values{};
        JpegTables::DivisorTable divisors{};
    };

    // Y sampled 2 x 2, Cb and Cr 1 x 1, quality 75.
    cJpeg();

    qint32 Quality() const { return m_quality; }
    // 1 to 100 rebuilds quantisation tables 0 and 1; any other value is ignored.
    void setQuality(qint32 quality);

    // Each factor 1 to 4; H2, V2, H3 and V3 all 0 make a grey picture (one component, 1 x 1). Throws
    // RunTimeError 1 "Invalid Sampling Value" before anything changes; otherwise sampled data is dropped.
    void SetSamplingFrequencies(qint32 H1, qint32 V1, qint32 H2, qint32 V2, qint32 H3, qint32 V3);

    // Reads the rectangle (SrcLeft, SrcTop, Width, Height) of the picture into the components'
    // coefficients, quantised with the tables of the quality set now (a later setQuality does not
    // change what SaveFile writes): 0 done, 1 failed (no pixels, wider or higher than a JPEG frame holds, too large for
    // memory). A failure drops what was sampled before, so a following SaveFile cannot store a stale
    // picture. Pixels outside the picture read as black.
    qint32 SampleHDC(const QImage& hDC, qint32 Width, qint32 Height, qint32 SrcLeft, qint32 SrcTop);

    // Encodes the sampled picture and writes it as a new file: 0 written, 1 empty name, 2 the file
    // exists (hidden and read-only ones included) or appeared meanwhile. A failed save leaves no file.
    qint32 SaveFile(const QString& FileName);

    const QuantTable& QuantizationTable(int slot) const { return m_quant[slot]; }

private:
    struct Component {
        qint32 id = 0;
        qint32 H = 1, V = 1;
        qint32 tq = 0;         // quantisation table, also the DC and AC table slot
        qint32 blocksWide = 0; // stored block grid
        qint32 blocksHigh = 0;
        std::vector<qint16> coef;     // 64 per block in zig-zag order, blocks in raster order
        std::vector<quint64> nonzero; // per block: bit k set when coefficient k is not 0
    };
    using Scan = std::vector<int>; // component indexes

    std::vector<Scan> Scans() const;
    template <class Visit> void ForEachBlock(const Scan& scan, Visit&& visit) const;
    QByteArray Encode();
    void WriteHeaders(JpegOutput& out) const;
    void WriteScan(JpegOutput& out, const Scan& scan) const;

    qint32 m_quality = 0;
    QuantTable m_quant[4];
    JpegTables::Table m_sampledWith[2]; // the tables the coefficients were quantised with
    std::vector<Component> m_components;
    qint32 m_Hmax = 1, m_Vmax = 1;
    qint32 m_X = 0, m_Y = 0;
    JpegHuffman::Table m_dc[4], m_ac[4];
};
