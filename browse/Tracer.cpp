/*
 * Passes one widget to modHook for tracing. When the hook hands back a wheel or move event, the
 * widget handles it first and then the matching signal is raised.
 */
#include "browse/Tracer.h"

#include "browse/modHook.h"

#include <QPointer>
#include <QWheelEvent>
#include <QWidget>

Tracer::Tracer(QObject* parent) : QObject(parent) {}

Tracer::~Tracer() {
    StopMouseTracing();
}

void Tracer::StartMouseTracing(QWidget* window) {
    modHook::Hook(window, this);
}

void Tracer::StopMouseTracing() {
    modHook::Unhook();
}

bool Tracer::WindowProc2(QWidget* window, QEvent* event) {
    // The widget's own handling may delete this Tracer. In that case no signal is raised, and true
    // still reports the event as handled.
    const QPointer<Tracer> self(this);
    // QWidget::event is protected; through QObject it is the widget's own handling, filters aside.
    static_cast<QObject*>(window)->event(event);
    if (!self)
        return true;
    if (event->type() == QEvent::Move) {
        emit OnFormMove();
    } else if (event->type() == QEvent::Wheel) {
        const int turn = static_cast<QWheelEvent*>(event)->angleDelta().y();
        if (turn > 0)
            emit OnMouseWheelUp();
        else if (turn < 0)
            emit OnMouseWheelDown();
    }
    return true;
}
