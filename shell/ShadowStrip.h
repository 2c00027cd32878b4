#pragma once

#include <QColor>
#include <QWidget>

// A soft shadow strip of the windows' bars: dark at the bar's edge, fading into the ground beside it.
// Mouse presses go to the window below it, so a strip never blocks a drag or a click.
class ShadowStrip : public QWidget {
    Q_OBJECT
public:
    enum class Edge { Top, Bottom }; // which edge of the strip touches the bar
    explicit ShadowStrip(Edge edge, QWidget* parent = nullptr, QColor ground = Qt::white);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Edge m_edge;
    QColor m_ground;
};
