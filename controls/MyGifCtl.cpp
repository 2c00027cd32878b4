#include "controls/MyGifCtl.h"

#include "controls/Picture.h"
#include "platform/Twips.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

const QColor kBackground(240, 240, 240);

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
    switch (m_Mode) {
    case 1:
        m_Timer1.setInterval(100);
        m_count = 12;
        m_first = 49;
        break;
    case 3:
        m_Timer1.setInterval(90);
        m_count = 8;
        m_first = 61;
        break;
    case 4:
        m_Timer1.setInterval(100);
        m_count = 4;
        m_first = 69;
        break;
    default:
        break; // no frame set: the control stays blank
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

namespace {
// The control's size for a mode; empty for a mode without a frame set.
QSize ModeSize(qint32 mode) {
    const int pixels = mode == 1 ? 32 : (mode == 3 || mode == 4) ? 64 : 0;
    if (pixels == 0)
        return {};
    return {platform::Twips::ToPixelsX(platform::Twips::FromPixelsX(pixels)),
            platform::Twips::ToPixelsY(platform::Twips::FromPixelsY(pixels))};
}
} // namespace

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
