#pragma once

#include <QPointer>
#include <QWidget>

namespace platform {

// Holds a widget's painting for a scope (one repaint at the end of a layout pass), on every path out.
// Only the widget's own switch is put back: updatesEnabled() also reads false while a parent holds its
// painting, and writing that back would keep the widget from ever painting again, since a parent that
// resumes does not reach a child whose own switch is off. The widget may go away meanwhile.
class PaintHold {
public:
    explicit PaintHold(QWidget* widget)
        : m_widget(widget), m_wasOn(!widget->testAttribute(Qt::WA_ForceUpdatesDisabled)) {
        widget->setUpdatesEnabled(false);
    }
    ~PaintHold() {
        if (m_widget)
            m_widget->setUpdatesEnabled(m_wasOn);
    }
    PaintHold(const PaintHold&) = delete;
    PaintHold& operator=(const PaintHold&) = delete;

private:
    QPointer<QWidget> m_widget;
    bool m_wasOn;
};

} // namespace platform
