#pragma once

#include "controls/PropertyBag.h"

#include <QImage>
#include <QTimer>
#include <QWidget>

// A looping busy animation: paints one bitmap resource per timer tick from the frame set of its Mode
// (1: grey ring, frames 49-60 every 100 ms, 32 x 32 px; 3: chasing arrows, 61-68 every 90 ms,
// 64 x 64 px; 4: thinking face, 69-72 every 100 ms, 64 x 64 px).
// The frame set, count and interval are set when the layout is loaded: a host calls ReadProperties
// (with Mode in the bag, or an empty bag for Mode 1) before PlayAction.
class MyGifCtl : public QWidget, public PersistedProperties {
    Q_OBJECT
public:
    explicit MyGifCtl(QWidget* parent = nullptr);

    qint32 Mode() const { return m_Mode; }
    // Stores the mode and resizes; the frame set stays as loaded.
    void setMode(qint32 value);
    void StopAction();
    void PlayAction();

    void ReadProperties(const PropertyBag& bag) override;
    void WriteProperties(PropertyBag& bag) const override;

    qint16 FirstFrame() const { return m_first; }
    qint16 FrameCount() const { return m_count; }
    qint16 NextFrame() const { return m_next; }
    const QTimer& Timer1() const { return m_Timer1; }
    // The mode's size, so layouts leave the control as it sizes itself.
    QSize sizeHint() const override;

signals:
    void Click();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private slots:
    void Timer1_Timer();

private:
    void paintFrame(int id);
    void applySize();

    qint32 m_Mode = 0;
    qint16 m_first = 0;
    qint16 m_count = 0;
    qint16 m_next = 0;
    bool m_pressed = false;
    QTimer m_Timer1;
    QImage m_surface;
};
