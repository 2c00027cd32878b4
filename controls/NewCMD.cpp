#include "controls/NewCMD.h"

#include "platform/Twips.h"

#include <QPainter>

using platform::Twips::RoundHalfEven;

namespace {
constexpr int TPPX = platform::Twips::TwipsPerPixelX;
constexpr int TPPY = platform::Twips::TwipsPerPixelY;
} // namespace

NewCMD::NewCMD(QWidget* parent) : cmd(parent) {}

void NewCMD::setButtonType(qint32 value) {
    m_ButtonType = value;
    PropertyChanged("ButtonType");
    faceChanged(false);
}

void NewCMD::ReadProperties(const PropertyBag& bag) {
    bag.Read<qint32>("ButtonType", m_ButtonType, 0);
    readCommonProperties(bag, false);
}

void NewCMD::WriteProperties(PropertyBag& bag) const {
    bag.WriteProperty("ButtonType", m_ButtonType);
    writeCommonProperties(bag, false);
}

int NewCMD::FaceResourceId(qint32 ButtonType, qint32 ButtonState, bool Enabled) {
    if (ButtonType < 0 || ButtonType > 9)
        return 0;
    if (!Enabled) {
        // Grey face on white (105) or on the window colour (104), as the skin's corners.
        static constexpr int disabled[10] = {105, 105, 105, 104, 104, 104, 105, 104, 105, 104};
        return disabled[ButtonType];
    }
    if (ButtonState < 0 || ButtonState > 2)
        return 0;
    const int normal = ButtonType <= 5 ? 86 + 3 * ButtonType : 88 + 3 * ButtonType;
    return normal + ButtonState;
}

void NewCMD::DrawButtonFace() {
    const int id = FaceResourceId(m_ButtonType, m_ButtonState, Enabled());
    if (id == 0 || m_surface.isNull())
        return;
    const QImage face = Picture::CachedResource(id).image();
    if (face.isNull())
        return;
    QPainter painter(&m_surface);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(rect(), face);
}

void NewCMD::paintFrameForRedraw(qint32) {
    DrawButtonFace();
}

void NewCMD::paintFrameForTick(qint32) {
    DrawButtonFace();
}

void NewCMD::paintDownloadFrame(bool phase) {
    clearSurface();
    DrawButtonFace();
    DrawPicture(Picture::CachedResource(phase ? 28 : 29));
    drawCaption(phase ? FontHoverColor() : FontColor());
}

void NewCMD::DrawPicture(const Picture& picture) {
    if (picture.isNull() || m_surface.isNull())
        return;
    const QSize size(Picture::HimetricToPixels(picture.Width()), Picture::HimetricToPixels(picture.Height()));
    // White leaves the face as it is: a transparent part counts as white.
    QImage icon(size, QImage::Format_RGB32);
    icon.fill(Qt::white);
    {
        QPainter iconPainter(&icon);
        picture.Render(iconPainter, QRectF(QPointF(0, 0), QSizeF(size)));
    }
    QPoint topLeft(static_cast<int>(RoundHalfEven(PictureLeft() / TPPX)),
                   static_cast<int>(RoundHalfEven(PictureTop() / TPPY)));
    if (PictureAlign() == 2 && ReversePicForR2L()) {
        // Mirrored with its right edge half the picture's HIMETRIC width (taken as twips) along.
        const int rightEdge = static_cast<int>(RoundHalfEven((PictureLeft() + picture.Width() / 2.0) / TPPX));
        topLeft.setX(rightEdge - size.width());
        icon = icon.mirrored(true, false);
    }
    // Face OR NOT icon, taken per channel as a screen blend of the inverted icon: the same for pure
    // black and white (and any channel at 0 or 255), and smooth on an icon's antialiased edges where a
    // bitwise OR would leave coloured fringes.
    icon.invertPixels(QImage::InvertRgb);
    QPainter painter(&m_surface);
    painter.setCompositionMode(QPainter::CompositionMode_Screen);
    painter.drawImage(topLeft, icon);
}
