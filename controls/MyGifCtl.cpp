#include "controls/MyGifCtl.h"

#include "controls/Picture.h"
#include "platform/Twips.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

const QColor kBackground(240, 240, 240);

// Each mode's frame resources, frame interval and square size in pixels.
struct FrameSet {
    qint32 mode;
    qint16 first;
    qint16 count;
    int interval;
    int pixels;
};
constexpr FrameSet kFrameSets[] = {{1, 49, 12, 100, 32}, {3, 61, 8, 90, 64}, {4, 69, 4, 100, 64}};

// The mode's frame set; null for a mode without one.
const FrameSet* FrameSetOf(qint32 mode) {
    for (const FrameSet& set : kFrameSets)
        if (set.mode == mode)
            return &set;
    return nullptr;
}

// The control's size for a mode; empty for a mode without a frame set.
QSize ModeSize(qint32 mode) {
    const FrameSet* set = FrameSetOf(mode);
    if (!set)
        return {};
    return {platform::Twips::ToPixelsX(platform::Twips::FromPixelsX(set->pixels)),
            platform::Twips::ToPixelsY(platform::Twips::FromPixelsY(set->pixels))};
}

} // namespace

MyGifCtl::MyGifCtl(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(&m_Timer1, &QTimer::timeout, this, &MyGifCtl::Timer1_Timer);
}

void MyGifCtl::setMode(qint32 value) {
    m_Mode = value;
    PropertyChanged("Mode");
    applySize();
}

void MyGifCtl::StopAction() {
    m_Timer1.stop();
}

void MyGifCtl::PlayAction() {
    if (m_Timer1.interval() > 0)
        m_Timer1.start();
}

void MyGifCtl::ReadProperties(const PropertyBag& bag) {
    bag.Read<qint32>("Mode", m_Mode, 1);
    // A mode without a frame set keeps the last one (none at first: the control stays blank).
    if (const FrameSet* set = FrameSetOf(m_Mode)) {
        m_Timer1.setInterval(set->interval);
        m_count = set->count;
        m_first = set->first;
    }
    m_next = m_first;
    applySize(); // the surface takes the mode's size before the first frame is painted
    paintFrame(m_next);
}

void MyGifCtl::WriteProperties(PropertyBag& bag) const {
    bag.WriteProperty("Mode", m_Mode, 1);
}

void MyGifCtl::Timer1_Timer() {
    paintFrame(m_next);
    ++m_next;
    if (m_next >= m_first + m_count)
        m_next = m_first;
}

void MyGifCtl::paintFrame(int id) {
    if (m_surface.size() != size())
        m_surface = size().isEmpty() ? QImage() : QImage(size(), QImage::Format_RGB32);
    if (m_surface.isNull())
        return;
    m_surface.fill(kBackground);
    const QImage frame = id > 0 ? Picture::CachedResource(id).image() : QImage();
    if (!frame.isNull()) {
        QPainter painter(&m_surface);
        painter.drawImage(0, 0, frame);
    }
    update();
}

QSize MyGifCtl::sizeHint() const {
    const QSize size = ModeSize(m_Mode);
    return size.isEmpty() ? QWidget::sizeHint() : size;
}

void MyGifCtl::applySize() {
    const QSize wanted = ModeSize(m_Mode);
    if (wanted.isEmpty())
        return;
    updateGeometry();
    if (size() != wanted)
        resize(wanted);
}

void MyGifCtl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), kBackground);
    if (!m_surface.isNull())
        painter.drawImage(0, 0, m_surface);
}

void MyGifCtl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    applySize();
    // The surface keeps its picture; a larger control shows the background around it.
    if (m_surface.size() != size() && !size().isEmpty()) {
        QImage grown(size(), QImage::Format_RGB32);
        grown.fill(kBackground);
        if (!m_surface.isNull()) {
            QPainter painter(&grown);
            painter.drawImage(0, 0, m_surface);
        }
        m_surface = grown;
    }
}

void MyGifCtl::mousePressEvent(QMouseEvent* event) {
    m_pressed = event->button() == Qt::LeftButton;
}

void MyGifCtl::mouseReleaseEvent(QMouseEvent* event) {
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    if (click)
        emit Click();
}
