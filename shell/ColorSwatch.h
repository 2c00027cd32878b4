#pragma once

#include <QWidget>
#include <functional>

// A colour value shown as a filled box that the learner clicks to change. It keeps the value exactly
// as given (0x00BBGGRR), so a stored value the box cannot show as such is written back unchanged.
class ColorSwatch : public QWidget {
public:
    explicit ColorSwatch(QWidget* parent = nullptr);

    qint32 Color() const { return m_color; }
    void setColor(qint32 value);

    // Runs at a left-button click on the box.
    std::function<void()> Click;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    qint32 m_color = 0;
    bool m_pressed = false;
};
