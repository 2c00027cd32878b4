// Draws the program's built-in bitmaps as 24-bit PNGs:
//   24, 25     selection marks of the list rows, filled and empty, 22 x 22 on the window colour
//   27         gear beside each card set of the main list, 22 x 22 on white
//   28, 29     download icon, two frames, 32 x 34, black glyph on white
//   35, 36     play and pause icons of the players' play/pause buttons, 24 x 24 on the window colour
//   48, 47     the same play and pause icons at 16 x 16, for the small tool bar of the subtitle list
//   30, 31     card-set status: blue play triangle (cards to study now), green tick (nothing now), 32 x 34 on white
//   32, 75     suspended card of the card list: a tilted red card, 25 x 25 on white / on the window colour
//   84, 85     other cards: the same card in blue, 25 x 25 on white / on RGB(242,242,242)
//   86 - 117   button faces, 300 x 112 (ten skins in normal, hover and pressed; 104 and 105 disabled)
//   49 - 60    busy ring, 32 x 32 on the window colour
//   61 - 68    two chasing arrows, 64 x 64 on white
//   69 - 72    thinking face, 64 x 64 on white
//   80 - 83    playback rate 1.0, 0.95, 0.9, 0.8: a speedometer whose needle sits lower for slower rates,
//              32 x 32 on white
//   120        sad face, 41 x 35 on white
//   33, 34     suspend and unsuspend a card: a blue and a red open hand, 32 x 32 on white
//   37, 38     rating stars, empty and filled, 32 x 32 on white
//   39, 40     edit a card and lock its editing: a pencil, a pencil with a lock, 32 x 32 on white
//   76, 77     the browser banner's chevrons, down and up, 16 x 16 (and the mode buttons' pictures)
//   118, 119   the card-set bar's chevrons, down (picker closed) and up (picker open), 16 x 16 on white
//   PlayerBack, PlayerForward, PlayerReplay, PlayerClose: the other player buttons, 24 x 24 on the window colour
// the popup menus' pictures by key into the folder MENU beside the output folder,
// and the program icon "AAA", 256 x 256 with transparency, into the folder ICON beside it.
// Usage: make_bitmaps <output folder>   (the repository's resources/BITMAP/)

#include "BrowserPictures.h"
#include "MenuPictures.h"
#include "StudyPictures.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <cstdio>

namespace {

const QColor kWindow(240, 240, 240);
const QColor kWhite(255, 255, 255);

bool Save(const QImage& image, const QString& folder, const QString& name) {
    const QString path = QDir(folder).filePath(name + ".png");
    const bool ok = image.convertToFormat(QImage::Format_RGB888).save(path, "PNG");
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

bool Save(const QImage& image, const QString& folder, int id) {
    return Save(image, folder, QString::number(id));
}

QImage Canvas(int w, int h, const QColor& ground) {
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(ground);
    return image;
}

// ---- download icon -------------------------------------------------------------------------

QImage DownloadFrame(int arrowDrop) {
    QImage image = Canvas(32, 34, kWhite);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    // Arrow: shaft and head, lower in the second frame.
    const double top = 3 + arrowDrop;
    p.drawRoundedRect(QRectF(13.5, top, 5, 11), 1.5, 1.5);
    QPainterPath head;
    head.moveTo(7, top + 10);
    head.lineTo(25, top + 10);
    head.lineTo(16, top + 19);
    head.closeSubpath();
    p.drawPath(head);
    // Tray.
    QPainterPath tray;
    tray.moveTo(4, 22);
    tray.lineTo(4, 29);
    tray.quadTo(4, 31, 6, 31);
    tray.lineTo(26, 31);
    tray.quadTo(28, 31, 28, 29);
    tray.lineTo(28, 22);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::black, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(tray);
    return image;
}

// ---- list marks and status icons -------------------------------------------------------------

// Drawn at 4x and scaled down, so that small round shapes stay smooth.
constexpr int kScale = 4;

QImage Shrink(const QImage& big, int w, int h) {
    return big.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage SelectionMark(bool filled) {
    QImage big = Canvas(22 * kScale, 22 * kScale, kWindow);
    QPainter p(&big);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(kScale, kScale);
    const QColor accent(0, 120, 215);
    p.setPen(QPen(filled ? accent : QColor(130, 130, 130), 1.6));
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(11, 11), 8, 8);
    if (filled) {
        p.setPen(Qt::NoPen);
        p.setBrush(accent);
        p.drawEllipse(QPointF(11, 11), 4.5, 4.5);
    }
    p.end();
    return Shrink(big, 22, 22);
}

QImage Gear() {
    QImage big = Canvas(22 * kScale, 22 * kScale, kWhite);
    QPainter p(&big);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(kScale, kScale);
    p.translate(11, 11);
    const QColor grey(105, 105, 105);
    p.setPen(Qt::NoPen);
    p.setBrush(grey);
    for (int tooth = 0; tooth < 8; ++tooth) {
        p.save();
        p.rotate(tooth * 45.0);
        p.drawRoundedRect(QRectF(-2, -9.5, 4, 5), 0.8, 0.8);
        p.restore();
    }
    QPainterPath wheel;
    wheel.addEllipse(QPointF(0, 0), 6.8, 6.8);
    QPainterPath hole;
    hole.addEllipse(QPointF(0, 0), 2.8, 2.8);
    p.drawPath(wheel.subtracted(hole));
    p.end();
    return Shrink(big, 22, 22);
}

QImage PlayTriangle() {
    QImage big = Canvas(32 * kScale, 34 * kScale, kWhite);
    QPainter p(&big);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(kScale, kScale);
    QPainterPath triangle;
    triangle.moveTo(9, 6);
    triangle.lineTo(27, 17);
    triangle.lineTo(9, 28);
    triangle.closeSubpath();
    p.setPen(QPen(QColor(30, 110, 220), 2.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(QColor(30, 110, 220));
    p.drawPath(triangle);
    p.end();
    return Shrink(big, 32, 34);
}

QImage Tick() {
    QImage big = Canvas(32 * kScale, 34 * kScale, kWhite);
    QPainter p(&big);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(kScale, kScale);
    QPainterPath tick;
    tick.moveTo(5, 18);
    tick.lineTo(12.5, 25.5);
    tick.lineTo(27, 9);
    p.setPen(QPen(QColor(40, 160, 60), 4.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(tick);
    p.end();
    return Shrink(big, 32, 34);
}

// A card of the card list, tilted, in its colour (red: suspended, blue: not), 25 x 25 on ground.
QImage TiltedCard(const QColor& colour, const QColor& ground) {
    QImage big = Canvas(25 * kScale, 25 * kScale, ground);
    QPainter p(&big);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(kScale, kScale);
    p.translate(12.5, 12.5);
    p.rotate(-14);
    p.setPen(QPen(colour.darker(135), 1.1));
    p.setBrush(colour);
    p.drawRoundedRect(QRectF(-7, -9.5, 14, 19), 1.8, 1.8);
    // Two text lines on the card's face.
    p.setPen(QPen(QColor(255, 255, 255, 210), 1.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(-4, -4), QPointF(4, -4));
    p.drawLine(QPointF(-4, 0), QPointF(2, 0));
    p.end();
    return Shrink(big, 25, 25);
}

// A chevron pointing down or up, 16 x 16 on white.
QImage Chevron(bool up) {
    QImage big = Canvas(16 * kScale, 16 * kScale, kWhite);
    QPainter p(&big);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(kScale, kScale);
    if (up) {
        p.translate(0, 16);
        p.scale(1, -1);
    }
    p.setPen(QPen(QColor(0, 0, 192), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(3.5, 6), QPointF(8, 10.5), QPointF(12.5, 6)}));
    p.end();
    return Shrink(big, 16, 16);
}

// ---- button faces --------------------------------------------------------------------------

QColor Shade(const QColor& c, double factor) {
    auto channel = [factor](int v) {
        const double out = factor >= 1 ? v + (255 - v) * (factor - 1) : v * factor;
        return qBound(0, qRound(out), 255);
    };
    return QColor(channel(c.red()), channel(c.green()), channel(c.blue()));
}

// Blurs an alpha mask with three box passes (close to a Gaussian).
QImage Blur(const QImage& mask, int radius) {
    QImage a = mask.convertToFormat(QImage::Format_Alpha8);
    const int w = a.width(), h = a.height();
    for (int pass = 0; pass < 3; ++pass) {
        QImage b = a;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                int sum = 0, n = 0;
                for (int k = -radius; k <= radius; ++k) {
                    const int xx = x + k;
                    if (xx >= 0 && xx < w) {
                        sum += a.constScanLine(y)[xx];
                        ++n;
                    }
                }
                b.scanLine(y)[x] = uchar(sum / n);
            }
        }
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                int sum = 0, n = 0;
                for (int k = -radius; k <= radius; ++k) {
                    const int yy = y + k;
                    if (yy >= 0 && yy < h) {
                        sum += b.constScanLine(yy)[x];
                        ++n;
                    }
                }
                a.scanLine(y)[x] = uchar(sum / n);
            }
        }
    }
    return a;
}

QImage Face(const QColor& skin, const QColor& corner, bool withShadow, bool pressed) {
    const int W = 300, H = 112, shadow = 7;
    const double radius = 12;
    QImage image = Canvas(W, H, corner);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QRectF face(0, 0, W - shadow, H - shadow);
    if (pressed)
        face.translate(3, 3); // sits where the shadow was: pushed down
    if (withShadow) {
        QImage mask(W, H, QImage::Format_Alpha8);
        mask.fill(0);
        {
            QPainter m(&mask);
            m.setRenderHint(QPainter::Antialiasing);
            m.setPen(Qt::NoPen);
            m.setBrush(QColor(0, 0, 0, 120));
            m.drawRoundedRect(face.translated(4, 4).adjusted(0, 0, -1, -1), radius, radius);
        }
        const QImage soft = Blur(mask, 2);
        QImage shade(W, H, QImage::Format_ARGB32_Premultiplied);
        shade.fill(QColor(60, 60, 60));
        QPainter s(&shade);
        s.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        s.drawImage(0, 0, soft);
        s.end();
        p.drawImage(0, 0, shade);
    }
    QPainterPath outline;
    outline.addRoundedRect(face, radius, radius);
    p.setPen(Qt::NoPen);
    p.setBrush(skin);
    p.drawPath(outline);
    // A darker band along the bottom edge and a faint light line along the top.
    p.save();
    p.setClipPath(outline);
    p.fillRect(QRectF(face.left(), face.bottom() - 12, face.width(), 12), Shade(skin, 0.86));
    QLinearGradient blend(0, face.bottom() - 20, 0, face.bottom() - 12);
    blend.setColorAt(0, skin);
    blend.setColorAt(1, Shade(skin, 0.86));
    p.fillRect(QRectF(face.left(), face.bottom() - 20, face.width(), 8), blend);
    p.fillRect(QRectF(face.left(), face.top(), face.width(), 3), Shade(skin, 1.12));
    p.restore();
    return image;
}

struct Skin {
    QColor normal;
    QColor hover;
    QColor pressed;
};

Skin MakeSkin(const QColor& normal) {
    return {normal, Shade(normal, 1.18), Shade(normal, 0.95)};
}

// ---- busy frames -----------------------------------------------------------------------------

QImage Ring(int frame) {
    // Drawn at 4x and scaled down for smooth spokes.
    const int scale = 4;
    QImage big = Canvas(32 * scale, 32 * scale, kWindow);
    QPainter p(&big);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(16 * scale, 16 * scale);
    const QColor trail[4] = {QColor(70, 70, 70), QColor(120, 120, 120), QColor(155, 155, 155), QColor(185, 185, 185)};
    const QColor light(212, 212, 212);
    for (int spoke = 0; spoke < 12; ++spoke) {
        const int behind = (frame - spoke + 12) % 12; // 0: the dark spoke; 1..3 trail behind it
        const QColor colour = behind < 4 ? trail[behind] : light;
        p.save();
        p.rotate(spoke * 30.0);
        p.setPen(QPen(colour, 2.6 * scale, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(0, -7.5 * scale), QPointF(0, -13.5 * scale));
        p.restore();
    }
    p.end();
    return big.scaled(32, 32, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage ChasingArrows(int frame) {
    const int scale = 4;
    QImage big = Canvas(64 * scale, 64 * scale, kWhite);
    QPainter p(&big);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(32 * scale, 32 * scale);
    p.rotate(frame * 22.5); // two arrows half a turn apart: eight steps of 22.5 degrees loop seamlessly
    const double r = 20 * scale;
    const QColor blues[2] = {QColor(30, 110, 220), QColor(70, 150, 240)};
    for (int arrow = 0; arrow < 2; ++arrow) {
        p.save();
        p.rotate(arrow * 180.0);
        p.setPen(QPen(blues[arrow], 6 * scale, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // Qt angles run counter-clockwise from 3 o'clock; the arc spans 120 degrees ending at the head.
        p.drawArc(QRectF(-r, -r, 2 * r, 2 * r), 30 * 16, 120 * 16);
        // Head at the arc's clockwise end (30 degrees), pointing clockwise.
        const double a = qDegreesToRadians(30.0);
        const QPointF tip(r * std::cos(a), -r * std::sin(a));
        const QPointF tangent(std::sin(a), std::cos(a)); // clockwise direction
        const QPointF normal(std::cos(a), -std::sin(a));
        QPainterPath head;
        head.moveTo(tip + tangent * 10 * scale);
        head.lineTo(tip + normal * 9 * scale - tangent * 2 * scale);
        head.lineTo(tip - normal * 9 * scale - tangent * 2 * scale);
        head.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(blues[arrow]);
        p.drawPath(head);
        p.restore();
    }
    p.end();
    return big.scaled(64, 64, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage ThinkingFace(int frame) {
    const int scale = 4;
    QImage big = Canvas(64 * scale, 64 * scale, kWhite);
    QPainter p(&big);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale);
    const QColor yellow(255, 204, 51), edge(222, 160, 20), dark(70, 50, 30);
    const QPointF centre(28, 36);
    // Head.
    p.setPen(QPen(edge, 1.5));
    p.setBrush(yellow);
    p.drawEllipse(centre, 23, 23);
    // Eyes look left, up, right, up; brows follow.
    const QPointF look[4] = {{-1.6, 0.4}, {0, -1.6}, {1.6, 0.4}, {0, -1.6}};
    const double browTilt[4] = {8, 14, 8, 2};
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(19, 33), 4.5, 5.5);
    p.drawEllipse(QPointF(35, 33), 4.5, 5.5);
    p.setBrush(dark);
    p.drawEllipse(QPointF(19, 33) + look[frame], 2.4, 2.8);
    p.drawEllipse(QPointF(35, 33) + look[frame], 2.4, 2.8);
    p.setPen(QPen(dark, 2.2, Qt::SolidLine, Qt::RoundCap));
    p.save();
    p.translate(19, 25);
    p.rotate(-browTilt[frame]);
    p.drawLine(QPointF(-4.5, 0), QPointF(4.5, 0));
    p.restore();
    p.save();
    p.translate(35, 24);
    p.rotate(browTilt[(frame + 2) % 4]);
    p.drawLine(QPointF(-4.5, 0), QPointF(4.5, 0));
    p.restore();
    // Mouth: a small doubtful line.
    QPainterPath mouth;
    mouth.moveTo(20, 48);
    mouth.cubicTo(24, 46, 28, 50, 34, 47);
    p.setBrush(Qt::NoBrush);
    p.drawPath(mouth);
    // Hand scratching the top of the head, moving a little each frame.
    const double lift[4] = {0, -2.5, 0, -1.5};
    const double sway[4] = {0, 1.5, 3, 1.5};
    p.save();
    p.translate(47 + sway[frame], 14 + lift[frame]);
    p.rotate(-25);
    p.setPen(QPen(edge, 1.2));
    p.setBrush(yellow);
    for (int finger = 0; finger < 3; ++finger)
        p.drawRoundedRect(QRectF(-6 + finger * 4, -9, 3.6, 9), 1.8, 1.8);
    p.drawRoundedRect(QRectF(-7, -2, 13, 10), 4, 4);
    p.drawRoundedRect(QRectF(-2, 7, 7, 12), 3, 3); // wrist
    p.restore();
    p.end();
    return big.scaled(64, 64, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// ---- program icon --------------------------------------------------------------------------

// Two cards fanned on a blue tile, a star on the front one.
QImage ProgramIcon() {
    QImage image(256, 256, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient tile(0, 0, 0, 256);
    tile.setColorAt(0, QColor(70, 150, 240));
    tile.setColorAt(1, QColor(40, 80, 170));
    p.setPen(Qt::NoPen);
    p.setBrush(tile);
    p.drawRoundedRect(QRectF(8, 8, 240, 240), 48, 48);

    const auto card = [&p](double angle, const QPointF& centre, const QColor& face) {
        p.save();
        p.translate(centre);
        p.rotate(angle);
        p.setBrush(QColor(0, 0, 0, 60));
        p.drawRoundedRect(QRectF(-62, -82 + 6, 124, 164), 14, 14);
        p.setBrush(face);
        p.drawRoundedRect(QRectF(-66, -86, 124, 164), 14, 14);
        p.restore();
    };
    card(-14, QPointF(112, 132), QColor(225, 235, 250));
    card(8, QPointF(144, 128), Qt::white);

    // A five-pointed star on the front card.
    p.save();
    p.translate(138, 122);
    p.rotate(8);
    QPainterPath star;
    for (int k = 0; k < 10; ++k) {
        const double r = k % 2 == 0 ? 40 : 17;
        const double a = qDegreesToRadians(-90.0 + k * 36.0);
        const QPointF point(r * std::cos(a), r * std::sin(a));
        if (k == 0)
            star.moveTo(point);
        else
            star.lineTo(point);
    }
    star.closeSubpath();
    p.setBrush(QColor(254, 194, 83));
    p.setPen(QPen(QColor(222, 150, 30), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(star);
    p.restore();
    return image;
}

// ---- rate speedometers -----------------------------------------------------------------------

QImage Speedometer(int slower) {
    const int scale = 4;
    QImage big = Canvas(32 * scale, 32 * scale, kWhite);
    QPainter p(&big);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale);
    const QPointF centre(16, 20);
    const double r = 12.5;
    const QRectF dial(centre.x() - r, centre.y() - r, 2 * r, 2 * r);
    // Dial: a half ring from slow (left, grey) to fast (right, orange), with ticks.
    p.setPen(QPen(QColor(190, 190, 190), 3.2, Qt::SolidLine, Qt::FlatCap));
    p.drawArc(dial, 90 * 16, 90 * 16);
    p.setPen(QPen(QColor(255, 121, 0), 3.2, Qt::SolidLine, Qt::FlatCap));
    p.drawArc(dial, 0, 90 * 16);
    p.setPen(QPen(QColor(90, 90, 90), 1.2, Qt::SolidLine, Qt::RoundCap));
    for (int tick = 0; tick <= 4; ++tick) {
        const double a = qDegreesToRadians(180.0 - tick * 45.0);
        const QPointF dir(std::cos(a), -std::sin(a));
        p.drawLine(centre + dir * (r - 5.5), centre + dir * (r - 3.5));
    }
    // Needle: straight up at the normal rate, turned towards the slow side for each step slower.
    const double angles[4] = {60, 95, 125, 155}; // degrees from the right, counter-clockwise
    const double a = qDegreesToRadians(angles[slower]);
    const QPointF tip = centre + QPointF(std::cos(a), -std::sin(a)) * (r - 3);
    p.setPen(QPen(QColor(40, 40, 40), 2.2, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(centre, tip);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 40, 40));
    p.drawEllipse(centre, 2.4, 2.4);
    // Base line.
    p.setPen(QPen(QColor(120, 120, 120), 1.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(centre.x() - r - 1.5, centre.y() + 4), QPointF(centre.x() + r + 1.5, centre.y() + 4));
    p.end();
    return big.scaled(32, 32, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// ---- player buttons --------------------------------------------------------------------------

enum class PlayerGlyph { Play, Pause, Back, Forward, Replay, Close };

QImage PlayerIcon(PlayerGlyph glyph) {
    const int scale = 4;
    QImage big = Canvas(24 * scale, 24 * scale, kWindow);
    QPainter p(&big);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale);
    const QColor ink(60, 60, 60);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    auto triangle = [&](double left, double right, double top, double bottom) {
        QPainterPath path;
        path.moveTo(left, top);
        path.lineTo(right, (top + bottom) / 2);
        path.lineTo(left, bottom);
        path.closeSubpath();
        p.drawPath(path);
    };
    switch (glyph) {
    case PlayerGlyph::Play:
        triangle(7, 19, 4.5, 19.5);
        break;
    case PlayerGlyph::Pause:
        p.drawRoundedRect(QRectF(6, 5, 4.2, 14), 1, 1);
        p.drawRoundedRect(QRectF(13.8, 5, 4.2, 14), 1, 1);
        break;
    case PlayerGlyph::Forward:
        triangle(3, 12.5, 6, 18);
        triangle(11.5, 21, 6, 18);
        break;
    case PlayerGlyph::Back:
        triangle(21, 11.5, 6, 18);
        triangle(12.5, 3, 6, 18);
        break;
    case PlayerGlyph::Replay: {
        // A ring open at the top right, its arrow head pointing along the ring.
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(ink, 2.4, Qt::SolidLine, Qt::FlatCap));
        const QRectF ring(5, 5, 14, 14);
        p.drawArc(ring, 60 * 16, 290 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        QPainterPath head;
        head.moveTo(11.5, 1.8);
        head.lineTo(17.2, 5.6);
        head.lineTo(11.8, 9.4);
        head.closeSubpath();
        p.drawPath(head);
        break;
    }
    case PlayerGlyph::Close:
        p.setPen(QPen(ink, 2.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(6.5, 6.5), QPointF(17.5, 17.5));
        p.drawLine(QPointF(17.5, 6.5), QPointF(6.5, 17.5));
        break;
    }
    p.end();
    return big.scaled(24, 24, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_bitmaps <output folder>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(folder);
    bool ok = true;

    ok &= Save(SelectionMark(true), folder, 24);
    ok &= Save(SelectionMark(false), folder, 25);
    ok &= Save(Gear(), folder, 27);
    ok &= Save(DownloadFrame(4), folder, 28);
    ok &= Save(DownloadFrame(0), folder, 29);
    ok &= Save(PlayTriangle(), folder, 30);
    ok &= Save(Tick(), folder, 31);
    const QColor cardRed(215, 45, 45), cardBlue(40, 95, 200);
    ok &= Save(TiltedCard(cardRed, kWhite), folder, 32);
    ok &= Save(TiltedCard(cardRed, kWindow), folder, 75);
    ok &= Save(TiltedCard(cardBlue, kWhite), folder, 84);
    ok &= Save(TiltedCard(cardBlue, QColor(242, 242, 242)), folder, 85);

    // Skins by ButtonType: green, red, blue on white and on the window colour, sky blue and amber.
    const QColor green(107, 174, 58), red(217, 80, 50), blue(60, 93, 158), sky(0, 183, 246), amber(254, 194, 83);
    struct Type {
        QColor colour;
        QColor corner;
    };
    const Type types[10] = {{green, kWhite}, {red, kWhite}, {blue, kWhite}, {green, kWindow}, {red, kWindow},
                            {blue, kWindow}, {sky, kWhite}, {sky, kWindow}, {amber, kWhite},  {amber, kWindow}};
    for (int b = 0; b < 10; ++b) {
        Skin skin = MakeSkin(types[b].colour);
        if (b == 0 || b == 3)
            skin = {green, QColor(127, 191, 69), QColor(102, 169, 56)};
        const int normal = b <= 5 ? 86 + 3 * b : 88 + 3 * b;
        ok &= Save(Face(skin.normal, types[b].corner, true, false), folder, normal);
        ok &= Save(Face(skin.hover, types[b].corner, true, false), folder, normal + 1);
        ok &= Save(Face(skin.pressed, types[b].corner, false, true), folder, normal + 2);
    }
    ok &= Save(Face(QColor(223, 223, 223), kWindow, true, false), folder, 104);
    ok &= Save(Face(QColor(223, 223, 223), kWhite, true, false), folder, 105);

    for (int k = 0; k < 12; ++k)
        ok &= Save(Ring(k), folder, 49 + k);
    for (int k = 0; k < 8; ++k)
        ok &= Save(ChasingArrows(k), folder, 61 + k);
    for (int k = 0; k < 4; ++k)
        ok &= Save(ThinkingFace(k), folder, 69 + k);
    for (int k = 0; k < 4; ++k)
        ok &= Save(Speedometer(k), folder, 80 + k);
    ok &= Save(SadFace(), folder, 120);
    ok &= Save(Chevron(false), folder, 118);
    ok &= Save(Chevron(true), folder, 119);
    ok &= Save(OpenHand(QColor(40, 100, 210)), folder, 33);
    ok &= Save(OpenHand(QColor(215, 45, 45)), folder, 34);
    ok &= Save(Star(false), folder, 37);
    ok &= Save(Star(true), folder, 38);
    ok &= Save(Pencil(false), folder, 39);
    ok &= Save(Pencil(true), folder, 40);
    ok &= Save(ChooserArrow(false), folder, 78);
    ok &= Save(ChooserArrow(true), folder, 79);
    ok &= Save(PlayerIcon(PlayerGlyph::Play), folder, 35);
    ok &= Save(PlayerIcon(PlayerGlyph::Pause), folder, 36);
    ok &=
        Save(PlayerIcon(PlayerGlyph::Play).scaled(16, 16, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), folder, 48);
    ok &= Save(PlayerIcon(PlayerGlyph::Pause).scaled(16, 16, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), folder,
               47);
    ok &= Save(PlayerIcon(PlayerGlyph::Back), folder, QStringLiteral("PlayerBack"));
    ok &= Save(PlayerIcon(PlayerGlyph::Forward), folder, QStringLiteral("PlayerForward"));
    ok &= Save(PlayerIcon(PlayerGlyph::Replay), folder, QStringLiteral("PlayerReplay"));
    ok &= Save(PlayerIcon(PlayerGlyph::Close), folder, QStringLiteral("PlayerClose"));
    ok &= WriteBrowserPictures(folder);
    ok &= WriteMenuPictures(QDir(folder).absoluteFilePath(QStringLiteral("../MENU")));

    const QString iconFolder = QDir(folder).absoluteFilePath(QStringLiteral("../ICON"));
    QDir().mkpath(iconFolder);
    const QString iconPath = QDir(iconFolder).filePath(QStringLiteral("AAA.png"));
    const bool iconOk = ProgramIcon().convertToFormat(QImage::Format_ARGB32).save(iconPath, "PNG");
    std::printf("%s %s\n", iconOk ? "wrote" : "FAILED", qPrintable(iconPath));
    ok &= iconOk;
    return ok ? 0 : 1;
}
