#pragma once

#include <QObject>

class QEvent;
class QWidget;

// Reports the mouse-wheel turns and moves of one widget, the list that has the focus, as events:
// each wheel event with a vertical turn raises exactly one OnMouseWheelUp (turned away from the
// user) or OnMouseWheelDown, whatever its size; a wheel event without a vertical turn (a
// horizontal wheel, the start or end of a touchpad scroll) raises nothing; a move of the widget
// raises OnFormMove. Each is raised after the widget has handled the event as it would untraced.
// Wheel events that the widget's children leave alone reach it too, so turns over its rows count.
//
// Only one widget is traced in the whole program (modHook). Stopping, or the end of any Tracer,
// unhooks the traced widget; a widget that is destroyed leaves nothing behind.
class Tracer : public QObject {
    Q_OBJECT
public:
    explicit Tracer(QObject* parent = nullptr);
    ~Tracer() override;

    // Hooks window for this Tracer (another widget hooked before is unhooked first). Nothing
    // happens for nullptr, or when window is hooked already.
    void StartMouseTracing(QWidget* window);
    // Unhooks the traced widget; harmless when none is.
    void StopMouseTracing();

    // For the hook: lets window handle the wheel or move event, then raises the event. Always
    // true: the widget has had the event.
    bool WindowProc2(QWidget* window, QEvent* event);

signals:
    void OnFormMove();
    void OnMouseWheelUp();
    void OnMouseWheelDown();
};
