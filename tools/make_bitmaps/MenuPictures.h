#pragma once

#include <QImage>
#include <QString>

// Writes "<key>.png" (16 x 16) and "<key>@2x.png" (32 x 32) for every key of the popup menus' image list.
bool WriteMenuPictures(const QString& folder);
// Bitmap 120: the sad face of the exit question, 41 x 35 on white.
QImage SadFace();
