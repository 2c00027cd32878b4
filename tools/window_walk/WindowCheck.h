#pragma once

#include <QRect>
#include <QString>
#include <QStringList>

class QWidget;

// What a learner would trip over in a shown window, found by measuring: text wider or taller than the
// space its control gives it, controls cut off by the edge of their window, and windows reaching out of
// the screen's available area. Each finding is one line naming the window, the control and its text.
namespace WindowCheck {

// The room a window manager's title bar needs for the title: the text in a bold font, beside the
// window's icon and up to three buttons with gaps around each.
int TitleBarWidthNeeded(const QString& title);

// Text wider or taller than its space in the window and its children: labels (word wrap honoured),
// buttons, check and radio boxes, group-box titles, drop-down lists, the program's drawn buttons and
// list rows, and the window's title.
QStringList ClippedText(QWidget* window);

// Text of one control lying over the text of another beside it (controls of the same parent), as a
// control that grew after the window was mirrored for right to left may.
QStringList OverlappingText(QWidget* window);

// The window's frame outside the available area, and controls with text cut off by an edge of the
// window (scrolled contents excepted).
QStringList OutsideTheirPlace(QWidget* window, const QRect& available);

} // namespace WindowCheck
