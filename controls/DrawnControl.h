#pragma once

#include "controls/OleColor.h"
#include "controls/Picture.h"
#include "controls/PropertyBag.h"

#include <QFont>
#include <QImage>
#include <QWidget>

class QMimeData;
class QPainter;

// What the program's owner-drawn buttons and list rows share: a picture kept between paints, a look
// state (normal, hover, pressed) that repaints only when it changes, and drops reported to the host.
class DrawnControl : public QWidget, public PersistedProperties {
    Q_OBJECT
public:
    explicit DrawnControl(QWidget* parent = nullptr);

    // Show the normal (0), hover (1) or pressed (2) look; repaint only on a change.
    void DrawNormal();
    void DrawLarge();
    void DrawSmall();
    // -1 unknown (the next Draw method repaints), 0 normal, 1 hover, 2 pressed.
    qint32 ButtonState() const { return m_ButtonState; }

signals:
    void mDragDrop(const QMimeData* Data);

protected:
    // Lays out and paints the whole control in the current state.
    virtual void redraw() = 0;
    // ButtonState -1, then DrawNormal: repaints in state 0.
    void fullRepaint();
    // Stores a picture property, or leaves it out when there is no picture.
    static void WritePicture(PropertyBag& bag, const QString& name, const Picture& picture);

    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

    QImage m_surface;
    qint32 m_ButtonState = -1;

private:
    void setState(qint32 state);
};

// Painting helpers of the drawn controls.
namespace DrawnPaint {

// A mouse button as the controls report it: 1 left, 2 right, 4 middle, 0 any other.
qint16 ButtonCode(Qt::MouseButton button);
// A picture extent in HIMETRIC as twips at 96 dpi.
qint16 HimetricToTwips(qint32 himetric, int twipsPerPixel);
// The caption font: family, then DejaVu Sans where it is missing; a size of 0 or less reads as 1 point.
// Its weight is left to the caller (unset, a widget's font inherits it).
QFont CaptionFont(const QString& family, double pointSize);
// The size of text word-wrapped at wrapWidth pixels (at least 1); empty text measures 0 x 0.
QSize MeasureWrapped(const QFont& font, const QString& text, int wrapWidth);
// A frame of 1-pixel lines around a w x h pixel box with rounded corners, filled with fill.
void RoundedFrame(QPainter& painter, const QColor& colour, const QBrush& fill, double w, double h, double radius);
// A picture at its own size with its top left corner at leftTwips, topTwips; mirrored left to right
// within the same place on request.
void PictureAt(QPainter& painter, const Picture& picture, double leftTwips, double topTwips, bool mirrored = false);
// A caption in rect (pixels) on surface, underlined on request.
void CaptionText(QImage& surface, const QFont& font, qint32 colour, const QRect& rect, const QString& text,
                 Qt::Alignment alignment, bool wrap, bool rightToLeft, bool underline);

// A progress value as the bars keep it: above 100 gives 100, not a number 0 (nothing done yet).
double ProgressValue(double value);

// What a progress bar looks like.
struct ProgressLook {
    QColor back;
    QColor frame;
    QColor bar;
    double radius;
    bool antialiased;
};
// Paints a progress bar over the whole surface: frame, a bar barPixels long and the caption as one
// line from the centred position of its measured block (captionTwips; a long caption runs past the edge).
void ProgressBar(QImage& surface, const ProgressLook& look, int barPixels, const QFont& font, const QString& caption,
                 const QSizeF& captionTwips);

} // namespace DrawnPaint
