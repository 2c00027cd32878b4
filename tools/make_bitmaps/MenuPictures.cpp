// The popup menus' pictures, by key, and the exit question's sad face.

#include "MenuPictures.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>
#include <cstdio>
#include <utility>

namespace {

// 16 x 16 line drawings.
const std::pair<const char*, const char*> kPictures[] =
    {
        // The text controls' menus.
        {"undo",
         R"(<path d="M6 3 L2 7 L6 11 M2 7 H10 A4 4 0 0 1 10 15 H7" fill="none" stroke="#2a5caa" stroke-width="1.6"/>)"},
        {"redo",
         R"(<path d="M10 3 L14 7 L10 11 M14 7 H6 A4 4 0 0 0 6 15 H9" fill="none" stroke="#2a5caa" stroke-width="1.6"/>)"},
        {"cut",
         R"(<circle cx="4.5" cy="12" r="2.5" fill="none" stroke="#444" stroke-width="1.4"/><circle cx="11.5" cy="12" r="2.5" fill="none" stroke="#444" stroke-width="1.4"/><path d="M6 10 L12 1 M10 10 L4 1" stroke="#444" stroke-width="1.4"/>)"},
        {"copy",
         R"(<rect x="2" y="1.5" width="8" height="10" fill="#fff" stroke="#555"/><rect x="6" y="4.5" width="8" height="10" fill="#fff" stroke="#555"/>)"},
        {"paste",
         R"(<rect x="2" y="2.5" width="10" height="12" fill="#d9b26f" stroke="#7a5a22"/><rect x="5" y="1" width="4" height="3" fill="#999"/><rect x="7" y="6.5" width="7" height="8" fill="#fff" stroke="#555"/>)"},
        {"delete", R"(<path d="M3 3 L13 13 M13 3 L3 13" stroke="#c62828" stroke-width="2.2"/>)"},
        {"search",
         R"(<circle cx="6.5" cy="6.5" r="4.5" fill="none" stroke="#444" stroke-width="1.8"/><path d="M10 10 L15 15" stroke="#444" stroke-width="2.4"/>)"},
        {"add", R"(<path d="M8 2 V14 M2 8 H14" stroke="#2e7d32" stroke-width="2.6"/>)"},
        {"play", R"(<path d="M4 2 L14 8 L4 14 Z" fill="#2e7d32"/>)"},
        {"pause",
         R"(<rect x="3" y="2" width="3.5" height="12" fill="#444"/><rect x="9.5" y="2" width="3.5" height="12" fill="#444"/>)"},
        {"forward", R"(<path d="M1 3 L8 8 L1 13 Z M8 3 L15 8 L8 13 Z" fill="#444"/>)"},
        {"backward", R"(<path d="M15 3 L8 8 L15 13 Z M8 3 L1 8 L8 13 Z" fill="#444"/>)"},
        // The main window's and the card windows' menus.
        {"ltr",
         R"(<path d="M2 3 H11 M2 6 H9 M2 9 H11" stroke="#555" stroke-width="1.4"/><path d="M3 13 H13 M10.5 10.5 L13 13 L10.5 15.5" fill="none" stroke="#2a5caa" stroke-width="1.5"/>)"},
        {"rtl",
         R"(<path d="M5 3 H14 M7 6 H14 M5 9 H14" stroke="#555" stroke-width="1.4"/><path d="M13 13 H3 M5.5 10.5 L3 13 L5.5 15.5" fill="none" stroke="#2a5caa" stroke-width="1.5"/>)"},
        {"browse",
         R"(<rect x="1.5" y="2.5" width="13" height="11" rx="1" fill="#fff" stroke="#3c5d9e"/><path d="M4 5.5 H12 M4 8 H12 M4 10.5 H9" stroke="#3c5d9e" stroke-width="1.2"/>)"},
        {"browse2",
         R"(<rect x="1.5" y="1.5" width="5.5" height="5.5" fill="#dce6f5" stroke="#3c5d9e"/><rect x="9" y="1.5" width="5.5" height="5.5" fill="#dce6f5" stroke="#3c5d9e"/><rect x="1.5" y="9" width="5.5" height="5.5" fill="#dce6f5" stroke="#3c5d9e"/><rect x="9" y="9" width="5.5" height="5.5" fill="#dce6f5" stroke="#3c5d9e"/>)"},
        {"browse3",
         R"(<path d="M1.5 3.5 H6 L7.5 5 H14.5 V13.5 H1.5 Z" fill="#f2c94c" stroke="#9a7b1c"/><path d="M1.5 6.5 H14.5" stroke="#9a7b1c"/>)"},
        {"cardstyling",
         R"(<rect x="1.5" y="3.5" width="10" height="8" rx="1" fill="#fff" stroke="#555"/><path d="M9 13 L14.5 2.5" stroke="#8d5524" stroke-width="2"/><circle cx="9" cy="13" r="1.6" fill="#d81b60"/>)"},
        {"language",
         R"(<circle cx="8" cy="8" r="6.5" fill="#e3f0fb" stroke="#2a5caa"/><ellipse cx="8" cy="8" rx="2.8" ry="6.5" fill="none" stroke="#2a5caa"/><path d="M1.5 8 H14.5 M2.8 4.5 H13.2 M2.8 11.5 H13.2" stroke="#2a5caa" stroke-width="0.8"/>)"},
        {"user",
         R"(<circle cx="8" cy="5" r="3.2" fill="#7aa7d9" stroke="#2a5caa"/><path d="M2 15 C2 10 14 10 14 15 Z" fill="#7aa7d9" stroke="#2a5caa"/>)"},
        {"info",
         R"(<circle cx="8" cy="8" r="6.5" fill="#2a7fd4"/><rect x="7" y="7" width="2" height="5.5" fill="#fff"/><circle cx="8" cy="4.5" r="1.2" fill="#fff"/>)"},
        {"pastetext",
         R"(<rect x="2" y="2.5" width="10" height="12" fill="#d9b26f" stroke="#7a5a22"/><rect x="5" y="1" width="4" height="3" fill="#999"/><rect x="7" y="6.5" width="7" height="8" fill="#fff" stroke="#555"/><path d="M8.7 13 L10.5 8 L12.3 13 M9.4 11.3 H11.6" fill="none" stroke="#2a5caa" stroke-width="1"/>)"},
        {"export",
         R"(<path d="M2.5 9 V14 H13.5 V9" fill="none" stroke="#555" stroke-width="1.5"/><path d="M8 11 V2 M4.5 5.5 L8 2 L11.5 5.5" fill="none" stroke="#2e7d32" stroke-width="1.8"/>)"},
        {"import",
         R"(<path d="M2.5 9 V14 H13.5 V9" fill="none" stroke="#555" stroke-width="1.5"/><path d="M8 1.5 V10.5 M4.5 7 L8 10.5 L11.5 7" fill="none" stroke="#2a5caa" stroke-width="1.8"/>)"},
        {"edit",
         R"(<path d="M3 13 L4 9.5 L11.5 2 L14 4.5 L6.5 12 Z" fill="#f2c94c" stroke="#7a5a22"/><path d="M3 13 L4 9.5 L6.5 12 Z" fill="#444"/>)"},
        {"rename",
         R"(<rect x="1.5" y="4.5" width="13" height="7" fill="#fff" stroke="#555"/><path d="M3.5 10 L5 6 L6.5 10 M4 8.7 H6" fill="none" stroke="#333" stroke-width="0.9"/><path d="M10 3 V13 M8.5 3 H11.5 M8.5 13 H11.5" stroke="#2a5caa" stroke-width="1.1"/>)"},
        {"SelectAll",
         R"(<rect x="1.5" y="1.5" width="13" height="13" fill="#e3f0fb" stroke="#2a5caa" stroke-dasharray="2 1.5"/><path d="M4 5 H12 M4 8 H12 M4 11 H10" stroke="#2a5caa" stroke-width="1.2"/>)"},
        {"createcard",
         R"(<rect x="1.5" y="3.5" width="10" height="11" rx="1" fill="#fff" stroke="#555"/><circle cx="12" cy="4" r="3.6" fill="#2e7d32"/><path d="M12 2 V6 M10 4 H14" stroke="#fff" stroke-width="1.4"/>)"},
        {"close",
         R"(<path d="M5 4.2 A5.5 5.5 0 1 0 11 4.2" fill="none" stroke="#c62828" stroke-width="1.8"/><path d="M8 1.5 V8" stroke="#c62828" stroke-width="1.8"/>)"},
        {"dictionary",
         R"(<path d="M3 2 H12.5 V14 H3 Z" fill="#7b3f00" stroke="#4a2600"/><path d="M4.5 2 V14" stroke="#c99a5b"/><path d="M6.5 5 H11 M6.5 7.5 H11" stroke="#f2d8b0" stroke-width="1.1"/>)"},
        {"insertaudio",
         R"(<path d="M6 12 V3 L14 1.5 V10.5" fill="none" stroke="#6a1b9a" stroke-width="1.5"/><ellipse cx="4.3" cy="12.3" rx="2.3" ry="1.8" fill="#6a1b9a"/><ellipse cx="12.3" cy="10.8" rx="2.3" ry="1.8" fill="#6a1b9a"/>)"},
        {"insertpicture",
         R"(<rect x="1.5" y="2.5" width="13" height="11" fill="#e3f0fb" stroke="#555"/><path d="M2 13 L6.5 7.5 L9.5 11 L11.5 9 L14 12 V13 Z" fill="#43a047"/><circle cx="11" cy="5.5" r="1.5" fill="#f9a825"/>)"},
        {"insertvideo",
         R"(<rect x="1.5" y="2.5" width="13" height="11" fill="#333"/><path d="M1.5 5 H14.5 M1.5 11 H14.5" stroke="#fff" stroke-dasharray="1.2 1.3"/><path d="M6.5 6 L10.5 8 L6.5 10 Z" fill="#fff"/>)"},
        {"record",
         R"(<circle cx="8" cy="8" r="6.3" fill="#fff" stroke="#777"/><circle cx="8" cy="8" r="4" fill="#d32f2f"/>)"},
        {"speak",
         R"(<path d="M1.5 6 H4.5 L8.5 2.5 V13.5 L4.5 10 H1.5 Z" fill="#555"/><path d="M10.5 5.5 A3.5 3.5 0 0 1 10.5 10.5 M12.3 3.5 A6 6 0 0 1 12.3 12.5" fill="none" stroke="#2a5caa" stroke-width="1.3"/>)"},
        {"translate",
         R"(<rect x="1" y="1" width="8.5" height="8.5" rx="1" fill="#2a5caa"/><path d="M3.2 8 L5.25 2.8 L7.3 8 M4 6.2 H6.5" fill="none" stroke="#fff" stroke-width="1"/><rect x="6.5" y="6.5" width="8.5" height="8.5" rx="1" fill="#fff" stroke="#2e7d32"/><path d="M8.5 9.2 H13 M10.75 8 V9.2 M12.5 9.2 C12 12 10 13.3 8.7 13.5 M9.5 10.8 C10.5 12.3 12 13.3 13.3 13.5" fill="none" stroke="#2e7d32" stroke-width="0.9"/>)"},
        {"Translation",
         R"(<path d="M1.5 2.5 H10.5 V8.5 H5 L2.5 10.5 V8.5 H1.5 Z" fill="#2a5caa"/><path d="M6.5 7.5 H14.5 V13 H13.5 V15 L11 13 H6.5 Z" fill="#43a047" stroke="#fff" stroke-width="0.8"/>)"},
        {"move",
         R"(<path d="M8 1.5 V14.5 M1.5 8 H14.5" stroke="#555" stroke-width="1.3"/><path d="M8 1 L5.8 3.6 H10.2 Z M8 15 L5.8 12.4 H10.2 Z M1 8 L3.6 5.8 V10.2 Z M15 8 L12.4 5.8 V10.2 Z" fill="#555"/>)"},
        {"resettiming",
         R"(<circle cx="8.5" cy="8.5" r="5.8" fill="#fff" stroke="#555" stroke-width="1.2"/><path d="M8.5 5 V8.5 L11 10" fill="none" stroke="#333" stroke-width="1.2"/><path d="M1 3 L3 6.5 L6 4" fill="none" stroke="#c62828" stroke-width="1.4"/>)"},
        {"suspend",
         R"(<circle cx="8" cy="8" r="6.5" fill="#f9a825"/><rect x="5.2" y="4.5" width="2" height="7" fill="#fff"/><rect x="8.8" y="4.5" width="2" height="7" fill="#fff"/>)"},
        {"sub",
         R"(<rect x="1" y="2.5" width="14" height="11" rx="1.5" fill="#333"/><path d="M3 9 H8 M9.5 9 H13 M3 11.3 H6 M7.5 11.3 H13" stroke="#fff" stroke-width="1.2"/>)"},
        {"style3",
         R"(<path d="M2.5 13.5 L6.5 2.5 H8.5 L12.5 13.5" fill="none" stroke="#333" stroke-width="1.5"/><path d="M4.3 9 H10.7" stroke="#333" stroke-width="1.3"/><rect x="1" y="14" width="14" height="2" fill="#d32f2f"/>)"},
        {"style4",
         R"(<path d="M10 1.5 L14.5 6 L8 12.5 L3.5 8 Z" fill="#fff" stroke="#555"/><path d="M3.5 8 L8 12.5 L5 14.5 L1.5 11 Z" fill="#1e88e5"/><path d="M13.5 10 C15 12.5 15 14 13.5 14.5 C12 14 12 12.5 13.5 10 Z" fill="#1e88e5"/>)"},
        {"clean",
         R"(<path d="M12 1.5 L8 7.5" stroke="#8d5524" stroke-width="1.8"/><path d="M5 7 H11 L14 14.5 H2 Z" fill="#f2c94c" stroke="#9a7b1c"/><path d="M5 14.5 L6 10 M8 14.5 V10 M11 14.5 L10 10" stroke="#9a7b1c" stroke-width="0.8"/>)"},
        {"update3",
         R"(<path d="M13.2 6 A5.5 5.5 0 0 0 3 5" fill="none" stroke="#2e7d32" stroke-width="1.8"/><path d="M2.8 10 A5.5 5.5 0 0 0 13 11" fill="none" stroke="#2e7d32" stroke-width="1.8"/><path d="M14.5 2.5 V7 H10 Z M1.5 13.5 V9 H6 Z" fill="#2e7d32"/>)"},
        {"lt",
         R"(<path d="M10.5 1.5 A3.5 3.5 0 0 0 10 7.5 L3 14.5 L1.5 13 L8.5 6 A3.5 3.5 0 0 0 14.5 5.5 L12 6 L10 4 Z" fill="#607d8b" stroke="#37474f" stroke-width="0.8"/>)"},
        {"8memory-card",
         R"(<path d="M3.5 1.5 H10.5 L13 4 V14.5 H3.5 Z" fill="#3c5d9e" stroke="#1f3566"/><path d="M5.5 2.5 V5 M7.5 2.5 V5 M9.5 2.5 V5" stroke="#f2c94c" stroke-width="1.2"/><rect x="5" y="8" width="6.5" height="4.5" fill="#fff"/>)"},
};

// The renderer scales the SVG's viewBox to the painter's whole device, so one document fills
// either a 16 or a 32 pixel square. Areas outside the shapes stay transparent because the image is
// cleared first.
QImage Render(const QByteArray& svg, int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(svg);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter);
    return image;
}

// The PNG format is given explicitly, so the file type does not depend on the file name. Each path
// is printed as "wrote" or "FAILED".
bool SavePng(const QImage& image, const QString& path) {
    const bool ok = image.save(path, "PNG");
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

} // namespace

bool WriteMenuPictures(const QString& folder) {
    // The folder and any missing parents are created. A failure here is not checked and shows up
    // only as failed saves below.
    QDir().mkpath(folder);
    // The flag starts true and is combined with &=, so every picture is attempted and a single
    // failed file makes the result false.
    bool ok = true;
    for (const auto& [key, body] : kPictures) {
        // Each table entry is only an SVG fragment. This wrapper supplies the root element with a
        // 16 by 16 viewBox, so a fragment point at 8,8 lands at pixel 8 in the small picture and
        // at pixel 16 in the large one.
        const QByteArray svg = QByteArrayLiteral("<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16' "
                                                 "viewBox='0 0 16 16'>") +
                               QByteArray(body) + QByteArrayLiteral("</svg>");
        // The file name is the key exactly as written, case included, so "SelectAll" becomes
        // SelectAll.png.
        const QString name = QDir(folder).filePath(QString::fromLatin1(key));
        ok &= SavePng(Render(svg, 16), name + ".png");
        // The @2x suffix follows Qt's high-DPI naming, so Qt's image loading can pick the 32-pixel
        // file on screens with a device pixel ratio of 2.
        ok &= SavePng(Render(svg, 32), name + "@2x.png");
    }
    return ok;
}

// The sad face is painted directly at its final 41 by 35 size on opaque white, with no enlarged
// work image and no transparency.
QImage SadFace() {
    QImage image(41, 35, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // A 33-pixel circle starting at x 4 leaves 4 pixels on each side of the 41-pixel width and
    // spans y 1 to 34 of the 35-pixel height.
    const QRectF face(4, 1, 33, 33);
    // The gradient's centre is moved up and left from the face centre (20.5, 17.5) to (15.5,
    // 11.5), so the light yellow sits top-left and darkens toward the rim.
    QRadialGradient shade(face.center() - QPointF(5, 6), 22);
    shade.setColorAt(0, QColor(255, 224, 102));
    shade.setColorAt(1, QColor(247, 181, 41));
    p.setBrush(shade);
    p.setPen(QPen(QColor(181, 120, 20), 1.2));
    p.drawEllipse(face);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(92, 58, 20));
    // The eye centres at x 14.5 and 26.5 lie 6 pixels either side of the face's centre line at
    // 20.5.
    p.drawEllipse(QRectF(12.5, 10.5, 4, 5.5));
    p.drawEllipse(QRectF(24.5, 10.5, 4, 5.5));
    // A drawn-down mouth and a tear.
    QPainterPath mouth;
    // The control point (20.5, 20) lies above both ends at y 27.5, so the curve bows upward in the
    // middle and reads as a frown. The curve is symmetric about x 20.5.
    mouth.moveTo(13, 27.5);
    mouth.quadTo(20.5, 20, 28, 27.5);
    // The brush is cleared before stroking, otherwise the open mouth path would be filled with the
    // eyes' brown.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(92, 58, 20), 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(mouth);
    QPainterPath tear;
    // Two quadratic curves run from (29.5, 15.5) down to (29.5, 21.5) and back, with mirrored
    // control points at x 32.5 and 26.5. Together they close a drop shape beside the right eye.
    tear.moveTo(29.5, 15.5);
    tear.quadTo(32.5, 20.5, 29.5, 21.5);
    tear.quadTo(26.5, 20.5, 29.5, 15.5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(79, 160, 230));
    p.drawPath(tear);
    return image;
}
