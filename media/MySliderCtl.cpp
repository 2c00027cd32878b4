/*
 * Builds the slider from two child widgets, a full-width track and a thumb raised above it, and
 * routes their mouse and drop events through this widget's event filter. SliderScale holds Min,
 * Max and Value and turns values and pointer positions into thumb positions. Each change of width
 * goes to the scale through UpdateScale before the thumb is placed again. Property setters store
 * the value, repaint or move the thumb, and report the property name through PropertyChanged.
 * ReadProperties and WriteProperties carry the colours, Min, Max and Value through a PropertyBag,
 * with 0, 10 and 0 as the defaults for the last three.
 */
#include "media/MySliderCtl.h"

#include "controls/mCommon.h"
#include "platform/Twips.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMouseEvent>

using platform::Twips::ToPixelsX;
using platform::Twips::ToPixelsY;

namespace {

// Sets the palette's Window role, which autoFillBackground paints, to the stored colour number
// after mCommon::TranslateColor converts it.
void Paint(QWidget* widget, qint32 colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, OleColor::ToQColor(mCommon::TranslateColor(colour)));
    widget->setPalette(palette);
}

} // namespace

MySliderCtl::MySliderCtl(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    m_SliderBack = new QWidget(this);
    m_SliderBack->setObjectName(QStringLiteral("SliderBack"));
    m_Slider = new QWidget(this);
    m_Slider->setObjectName(QStringLiteral("Slider"));
    // Both children get the same setup: the filter lets this widget handle their presses, moves,
    // releases and drops in eventFilter, and accepting drops lets the drag events reach that
    // filter.
    for (QWidget* child : {m_SliderBack, m_Slider}) {
        child->setAutoFillBackground(true);
        child->setAcceptDrops(true);
        child->installEventFilter(this);
    }
    m_Slider->raise();
    m_Slider->resize(ToPixelsX(165), ToPixelsY(300));
    // The scale needs the thumb's width to map a value to a left edge; later resizes change only
    // the thumb's height, so this width holds.
    m_scale.setThumbWidth(m_Slider->width());
    ApplyColors();
    resize(ToPixelsX(9135), ToPixelsY(315));
}

// ---- properties -------------------------------------------------------------------------------

void MySliderCtl::setSliderBackColor(qint32 value) {
    m_SliderBackColor = value;
    ApplyColors();
    PropertyChanged(QStringLiteral("SliderBackColor"));
}

void MySliderCtl::setSliderColor(qint32 value) {
    m_SliderColor = value;
    ApplyColors();
    PropertyChanged(QStringLiteral("SliderColor"));
}

// Changing the range does not move the thumb; it moves at the next setValue or resize.
void MySliderCtl::setMax(qint32 value) {
    m_scale.setMax(value);
    PropertyChanged(QStringLiteral("Max"));
}

void MySliderCtl::setMin(qint32 value) {
    m_scale.setMin(value);
    PropertyChanged(QStringLiteral("Min"));
}

// The thumb is placed from the value passed in, not from the value read back from the scale.
void MySliderCtl::setValue(qint32 value) {
    m_scale.setValue(value);
    PropertyChanged(QStringLiteral("Value"));
    PlaceThumb(m_scale.ThumbLeftFor(value));
}

// Min, Max and Value reach the scale only when Read returns true. number is preloaded with the
// scale's current Max and then its Value before those reads. The method ends by repainting and
// refreshing the scale's width, but it does not move the thumb.
void MySliderCtl::ReadProperties(const PropertyBag& bag) {
    bag.Read<qint32>(QStringLiteral("SliderBackColor"), m_SliderBackColor, DefaultBackColor);
    bag.Read<qint32>(QStringLiteral("SliderColor"), m_SliderColor, DefaultColor);
    qint32 number = 0;
    if (bag.Read<qint32>(QStringLiteral("Min"), number, 0))
        m_scale.setMin(number);
    number = m_scale.Max();
    if (bag.Read<qint32>(QStringLiteral("Max"), number, 10))
        m_scale.setMax(number);
    number = m_scale.Value();
    if (bag.Read<qint32>(QStringLiteral("Value"), number, 0))
        m_scale.setValue(number);
    ApplyColors();
    UpdateScale();
}

void MySliderCtl::WriteProperties(PropertyBag& bag) const {
    bag.WriteProperty(QStringLiteral("SliderBackColor"), m_SliderBackColor);
    bag.WriteProperty(QStringLiteral("SliderColor"), m_SliderColor);
    bag.WriteProperty(QStringLiteral("Min"), m_scale.Min(), 0);
    bag.WriteProperty(QStringLiteral("Max"), m_scale.Max(), 10);
    bag.WriteProperty(QStringLiteral("Value"), m_scale.Value(), 0);
}

// The control and its track share SliderBackColor, so any part of the control the track leaves
// uncovered shows the same colour.
void MySliderCtl::ApplyColors() {
    Paint(this, m_SliderBackColor);
    Paint(m_SliderBack, m_SliderBackColor);
    Paint(m_Slider, m_SliderColor);
}

// ---- layout -----------------------------------------------------------------------------------

void MySliderCtl::UpdateScale() {
    // The track spans the full width at its own height; the scale then recomputes its mapping for
    // the new width.
    m_SliderBack->setGeometry(0, 0, width(), m_SliderBack->height());
    m_scale.update(width());
}

// The exact left is kept in m_thumbLeft so that a press hands the scale the computed position. The
// widget moves to that left rounded half to even, so 12.5 becomes 12 and 13.5 becomes 14.
void MySliderCtl::PlaceThumb(double left) {
    m_thumbLeft = left;
    m_Slider->move(static_cast<int>(platform::Twips::RoundHalfEven(left)), 0);
}

// Both children take the new height. The scale learns the new width through UpdateScale before the
// thumb is placed again from the stored Value, so the placement uses the current width.
void MySliderCtl::resizeEvent(QResizeEvent*) {
    m_Slider->resize(m_Slider->width(), height());
    m_SliderBack->resize(m_SliderBack->width(), height());
    UpdateScale();
    PlaceThumb(m_scale.ThumbLeftFor(m_scale.Value()));
}

// ---- mouse and drops --------------------------------------------------------------------------

bool MySliderCtl::eventFilter(QObject* watched, QEvent* event) {
    // Only the two children are handled here. Their presses, moves and releases are consumed even
    // when nothing acts on them, so a press on the track does nothing until its release.
    if (watched != m_Slider && watched != m_SliderBack)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (watched == m_Slider)
            ThumbMouseDown(static_cast<QMouseEvent*>(event));
        return true;
    case QEvent::MouseMove:
        if (watched == m_Slider)
            ThumbMouseMove(static_cast<QMouseEvent*>(event));
        return true;
    case QEvent::MouseButtonRelease:
        if (watched == m_Slider)
            ThumbMouseUp(static_cast<QMouseEvent*>(event));
        else
            TrackMouseUp(static_cast<QMouseEvent*>(event), m_SliderBack);
        return true;
    // Drag enter and drag move must be accepted or the Drop is not delivered. The data goes out
    // through DropData without being read here.
    case QEvent::DragEnter:
        static_cast<QDragEnterEvent*>(event)->acceptProposedAction();
        return true;
    case QEvent::DragMove:
        static_cast<QDragMoveEvent*>(event)->acceptProposedAction();
        return true;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        drop->acceptProposedAction();
        emit DropData(drop->mimeData());
        return true;
    }
    default:
        return QWidget::eventFilter(watched, event);
    }
}

// Hands the scale the thumb's exact left and the press point mapped into this widget's
// coordinates; later calls to drag work from that press.
void MySliderCtl::ThumbMouseDown(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    DragSeek = true;
    m_scale.press(m_thumbLeft, m_Slider->mapTo(this, event->position()).x());
}

// Moves are ignored unless a left press on the thumb came first. Each accepted move places the
// thumb and emits Scroll, never Changed, so hosts can preview the position without seeking.
void MySliderCtl::ThumbMouseMove(QMouseEvent* event) {
    if (!DragSeek)
        return;
    PlaceThumb(m_scale.drag(m_Slider->mapTo(this, event->position()).x(), width()));
    emit Scroll(m_scale.Value());
}

// Releasing any button ends the drag, but only a left-button release reports Changed.
void MySliderCtl::ThumbMouseUp(QMouseEvent* event) {
    DragSeek = false;
    if (event->button() == Qt::LeftButton)
        emit Changed(m_scale.Value());
}

// source is the widget whose coordinates the event carries, either the track or this control. Only
// a left release counts: the scale turns the mapped x into a thumb position, and Changed reports
// the new Value.
void MySliderCtl::TrackMouseUp(QMouseEvent* event, QWidget* source) {
    if (event->button() != Qt::LeftButton)
        return;
    PlaceThumb(m_scale.trackClick(source->mapTo(this, event->position()).x(), width()));
    emit Changed(m_scale.Value());
}

// A release on this control outside both children is treated as a click on the track.
void MySliderCtl::mouseReleaseEvent(QMouseEvent* event) {
    TrackMouseUp(event, this);
}
