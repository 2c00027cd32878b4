#pragma once

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace platform {

// Keeps the user's clicks, keys and wheel turns away from a window for a scope, on every path out: they
// are dropped, as a disabled window drops them, but without disabling every control of the window, which
// repaints the whole window twice. The window may go away meanwhile.
class InputHold : public QObject {
public:
    explicit InputHold(QWidget* window) : m_window(window) {
        if (QCoreApplication::instance())
            QCoreApplication::instance()->installEventFilter(this);
    }
    ~InputHold() override {
        if (QCoreApplication::instance())
            QCoreApplication::instance()->removeEventFilter(this);
    }
    InputHold(const InputHold&) = delete;
    InputHold& operator=(const InputHold&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
            return m_window && watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == m_window;
        default:
            return false;
        }
    }

private:
    QPointer<QWidget> m_window;
};

} // namespace platform
