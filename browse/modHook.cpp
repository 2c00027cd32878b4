#include "browse/modHook.h"

#include "browse/Tracer.h"

#include <QEvent>
#include <QPointer>
#include <QVariant>
#include <QWidget>

namespace modHook {

namespace {

const char* const kProperty = "MouseHook";

// The hook on the traced widget: its wheel and move events go to the widget's Tracer, which lets
// the widget handle them and then reports them.
class HookWindowProc : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Wheel && event->type() != QEvent::Move)
            return false;
        auto* window = qobject_cast<QWidget*>(watched);
        Tracer* tracer = window ? TracerFromWindow(window) : nullptr;
        return tracer && tracer->WindowProc2(window, event);
    }
};

struct State {
    HookWindowProc filter;
    QPointer<QWidget> traced;
    bool hooked = false;
    QMetaObject::Connection destroyed;
};

State& state() {
    static State s;
    return s;
}

} // namespace

QWidget* TracedWindow() {
    return state().traced;
}

bool IsHooked() {
    return state().hooked && state().traced;
}

Tracer* TracerFromWindow(QWidget* window) {
    return window ? qobject_cast<Tracer*>(window->property(kProperty).value<QObject*>()) : nullptr;
}

void Hook(QWidget* window, Tracer* tracer) {
    State& s = state();
    if (!window)
        return;
    // One traced widget: a hook left on another one would outlive its purpose.
    if (IsHooked() && s.traced != window)
        Unhook();
    s.traced = window;
    if (window->property(kProperty).value<QObject*>())
        return;
    window->setProperty(kProperty, QVariant::fromValue(static_cast<QObject*>(tracer)));
    window->installEventFilter(&s.filter);
    s.hooked = true;
    QObject::disconnect(s.destroyed);
    s.destroyed = QObject::connect(window, &QObject::destroyed, &s.filter, [] {
        state().hooked = false;
        QObject::disconnect(state().destroyed);
    });
}

void Unhook() {
    State& s = state();
    if (IsHooked()) {
        s.traced->removeEventFilter(&s.filter);
        s.traced->setProperty(kProperty, QVariant());
    }
    s.hooked = false;
    QObject::disconnect(s.destroyed);
}

} // namespace modHook
