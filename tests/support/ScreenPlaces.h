#pragma once

// Where the program's controls stand in a main window of a given size, by the windows' own layout
// rules: for the tests and benchmarks that click them on a real display.

#include "platform/Twips.h"
#include "shell/IntroFrmLayout.h"
#include "study/StudyCardSetCtlLayout.h"

#include <QPoint>
#include <QRect>
#include <QSize>

namespace screenplaces {

// A point or a box placed in twips inside the window, in pixels.
inline QPoint pixels(const QPointF& twips) {
    return QPoint(platform::Twips::ToPixelsX(twips.x()), platform::Twips::ToPixelsY(twips.y()));
}
inline QRect pixels(const QRectF& twips) {
    return QRect(pixels(twips.topLeft()), pixels(twips.bottomRight()));
}

// The overview's places in a main window of that client size.
inline IntroFrmLayout::Result overviewLayout(const QSize& client) {
    IntroFrmLayout::Input input;
    input.mode = 1;
    input.scaleWidth = client.width() * 15.0;
    input.scaleHeight = client.height() * 15.0;
    input.width = input.scaleWidth;
    input.height = input.scaleHeight;
    input.places = {{"TopPic", {0, 0, 19200, 480}},
                    {"Picture2", {5880, 1800, 7440, 5400}},
                    {"CardSetStatusBar", {0, 10395, 19200, 405}},
                    {"ShowStatisticsCMD", {8400, 7260, 2400, 420}}};
    return IntroFrmLayout::Arrange(input);
}

inline QPoint showStatisticsPoint(const QSize& client) {
    return pixels(overviewLayout(client).places.value("ShowStatisticsCMD").center());
}

// "Browse" keeps its place inside the overview panel.
inline QPoint browsePoint(const QSize& client) {
    const QRectF panel = overviewLayout(client).places.value("Picture2");
    return pixels(panel.topLeft() + QRectF(240, 195, 2040, 540).center());
}

// Where a control of the study screen (which fills a main window of that client size) is, in twips.
inline QRectF studyPlace(const QSize& client, const QString& control) {
    StudyCardSetCtlLayout::Input input;
    input.scaleWidth = client.width() * 15.0;
    input.scaleHeight = client.height() * 15.0;
    input.places = StudyCardSetCtlLayout::DesignPlaces();
    return StudyCardSetCtlLayout::Arrange(input).places.value(control);
}

// The centre of a rating star (0 the leftmost), in pixels.
inline QPoint starPoint(const QSize& client, int index) {
    const QRectF stars = studyPlace(client, "PassBottomsContainer");
    constexpr int StarLefts[5] = {0, 543, 1086, 1629, 2175};
    return pixels(QPointF(stars.left() + StarLefts[index] + 240, stars.top() + 240));
}

} // namespace screenplaces
