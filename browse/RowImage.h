#pragma once

#include "controls/Picture.h"

#include <QWidget>

// The small picture beside a list row (a mark or a gear): it takes the picture's size, paints it and
// reports the mouse buttons pressed and released on it (1 left, 2 right, 4 middle).
class RowImage : public QWidget {
    Q_OBJECT
public:
    explicit RowImage(QWidget* parent = nullptr);

    Picture picture() const { return m_picture; }
    // Shows the picture and takes its size; none keeps the size.
    void setPicture(const Picture& picture);

signals:
    void MouseDown(qint16 Button);
    void MouseUp(qint16 Button);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Picture m_picture;
};
