#pragma once

#include <QImage>

// A picture buffer as a device-independent bitmap would hold it, for the JPEG encoder to read:
// 24 bits as Format_RGB888, 8 and 4 bits as Format_Indexed8 (256 or 16 colours), 1 bit as
// Format_Mono. A new object holds no picture: hDC() is a null image and the size 0 x 0.
class cImage {
public:
    qint32 Width() const { return m_width; }
    qint32 Height() const { return m_height; }
    // The picture, for cJpeg::SampleHDC; null when there is none.
    const QImage& hDC() const { return m_image; }
    // Bytes per row of the bitmap, rows padded to four bytes: 1, 4, 8 or 24 bits per pixel packed
    // (a 4-bit picture is held one byte a pixel all the same); 0 before any picture.
    qint32 BytesPerScanLine() const;

    // A new picture with every pixel 0; for 1, 4 and 8 bits a grey colour table of 2, 16 or 256
    // entries from black to white. False, holding no picture, for any other bit count or when the
    // picture cannot be made (no pixels, too large).
    bool Create(qint32 Width, qint32 Height, qint16 BitCount);

    // Copies the picture in. BitCount 0 takes the picture's own depth (16 bits and anything above 24
    // become 24) and, for 1 and 8 bits, its own colour table; the caller's variable receives the bit
    // count used. A picture with transparency becomes 24 bits over white. Other colours are matched
    // to the nearest entry of the colour table. False when no picture could be made.
    bool CopyStdPicture(const QImage& Picture, qint16& BitCount);

private:
    void Release();

    QImage m_image;
    qint32 m_width = 0;
    qint32 m_height = 0;
    qint16 m_bitCount = 0;
};
