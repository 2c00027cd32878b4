#pragma once

class QWidget;
class Tracer;

// The mouse-wheel tracing state, once for the whole program: at most one widget is traced. The
// traced widget carries the dynamic property "MouseHook" naming its Tracer (not owned), and the
// module's event filter, which hands the widget's wheel and move events to that Tracer.
namespace modHook {

// The widget of the last start that was given a widget (it stays named after a stop); nullptr
// when none, or when it was destroyed.
QWidget* TracedWindow();
// Whether the traced widget carries the filter and the property now.
bool IsHooked();
// The Tracer that the widget's "MouseHook" property names; nullptr when it has none.
Tracer* TracerFromWindow(QWidget* window);

// Used by Tracer. Hook: makes window the traced widget and, unless it carries the property
// already, hooks it for tracer; a widget hooked before is unhooked first. Unhook: takes the filter
// and the property off the traced widget; harmless when nothing is hooked.
void Hook(QWidget* window, Tracer* tracer);
void Unhook();

} // namespace modHook
