#pragma once

#include "controls/OleColor.h"

#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

// A plain coloured panel of the main window (bars, band, containers). A left-button press on it drags
// the window, as on its title bar.
class Panel : public QWidget {
public:
    Panel(QWidget* parent, qint32 colour) : QWidget(parent) {
        QPalette p = palette();
        p.setColor(QPalette::Window, OleColor::ToQColor(colour));
        setPalette(p);
        setAutoFillBackground(true);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && window()->windowHandle())
            window()->windowHandle()->startSystemMove();
    }
};
