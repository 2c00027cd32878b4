#pragma once

#include <QImage>
#include <QMetaType>
#include <QRectF>
#include <QSize>
#include <memory>

class QPainter;
class QSvgRenderer;

// A picture as the own controls hold it: a raster image (bitmap or icon) or a vector drawing
// (metafile or enhanced metafile), with a size in HIMETRIC units (1/100 mm) at 96 dpi.
// Copies share the same picture; a default-constructed Picture is "none".
class Picture {
public:
    enum Type : qint32 { None = 0, Bitmap = 1, Metafile = 2, Icon = 3, EnhMetafile = 4 };

    Picture() = default;
    // A raster picture; type Bitmap or Icon (an icon keeps its transparency).
    static Picture FromImage(const QImage& image, Type type = Bitmap);
    // A vector picture from SVG data; type Metafile or EnhMetafile. None when the data is not SVG.
    static Picture FromSvg(const QByteArray& svg, Type type = EnhMetafile);
    // A bitmap resource of the program (":/BITMAP/<id>"); none when it is missing.
    static Picture FromResource(int id);
    // The same, loaded once and kept for the program's run (animation frames, button faces).
    static Picture CachedResource(int id);
    // A picture file: ".svg" gives a vector picture, ".ico" an icon, anything else a bitmap.
    static Picture Load(const QString& fileName);

    bool isNull() const { return !d; }
    Type type() const;
    qint32 Width() const;  // HIMETRIC
    qint32 Height() const; // HIMETRIC
    QSize pixelSize() const;
    bool isVector() const;
    // The raster image (bitmaps and icons); a null image for vector pictures.
    QImage image() const;
    QSvgRenderer* renderer() const;

    // Draws the whole picture into target (pixels); a negative width mirrors it left to right.
    void Render(QPainter& painter, const QRectF& target) const;
    // The picture drawn at the given pixel size over a transparent ground.
    QImage toImage(const QSize& size) const;

    // Same picture object.
    bool operator==(const Picture& other) const { return d == other.d; }
    bool operator!=(const Picture& other) const { return d != other.d; }

    // Pixels at 96 dpi to HIMETRIC and back, rounded to the nearest whole number.
    static qint32 PixelsToHimetric(int pixels);
    static int HimetricToPixels(qint32 himetric);

private:
    struct Data;
    std::shared_ptr<const Data> d;
};

Q_DECLARE_METATYPE(Picture)
