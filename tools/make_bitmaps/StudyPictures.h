#pragma once

#include <QImage>

// The study screen's run-time pictures, 32 x 32 on white.
QImage OpenHand(const QColor& colour); // 33 blue: suspend the card; 34 red: unsuspend it
QImage Star(bool filled);              // 37 empty, 38 filled (orange), both with a blue outline
QImage Pencil(bool withLock);          // 39 pencil: edit the card; 40 pencil with a lock: lock editing
QImage ChooserArrow(bool up);          // 16 x 16: 78 down (card-set chooser closed), 79 up (open)
