#include "platform/gui/PaintedOnScreen.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace platform {

namespace {

// Lives on the widget until it has reported once.
class PaintWatch : public QObject {
public:
    PaintWatch(QWidget* widget, std::function<void()> then, int limitMs)
        : QObject(widget), m_widget(widget), m_then(std::move(then)) {
        widget->installEventFilter(this);
        m_limit.setSingleShot(true);
        connect(&m_limit, &QTimer::timeout, this, &PaintWatch::report);
        m_limit.start(limitMs);
        widget->update();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The window's backing store goes out after every widget of this paint pass has painted: the
        // report waits for the event loop, which that pass returns to.
        if (watched == m_widget && event->type() == QEvent::Paint && !m_painted) {
            m_painted = true;
            QTimer::singleShot(0, this, &PaintWatch::report);
        }
        return false;
    }

private:
    void report() {
        if (m_reported)
            return;
        m_reported = true;
        m_limit.stop();
        if (m_widget)
            m_widget->removeEventFilter(this);
        // On a display server the flush is a request like any other: a round trip proves it was handled.
        QGuiApplication::sync();
        const std::function<void()> then = std::move(m_then);
        deleteLater();
        if (then)
            then();
    }

    QPointer<QWidget> m_widget;
    std::function<void()> m_then;
    QTimer m_limit;
    bool m_painted = false;
    bool m_reported = false;
};

} // namespace

void WhenPaintedOnScreen(QWidget* widget, std::function<void()> then, int limitMs) {
    if (widget)
        new PaintWatch(widget, std::move(then), limitMs);
}

} // namespace platform
