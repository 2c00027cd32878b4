#pragma once

#include "controls/Picture.h"

#include <QByteArray>

// Makes a new bitmap picture of a requested pixel size from a picture of any kind, drawn onto a
// solid background, stretched or fitted with its proportions kept and centred. Callers start the
// imaging layer before a rescale and stop it after it; the result stays valid after the stop.
namespace modGDIPlusResize {

// Starts the imaging layer; the token is handed back to StopGDIPlus. Never 0 on success.
qint32 StartGDIPlus();
void StopGDIPlus(qint32 token);

// A bitmap picture (type 1) of exactly width x height pixels with the source drawn on backColor
// (0x00BBGGRR); none when the source cannot be loaded as the given kind, the layer is not started,
// or a size is below 1 pixel. With keepAspect the source is fitted and centred (rounding halves to
// even), otherwise stretched to the full size.
Picture ResizePicture(const Picture& handle, qint32 kind, qint32 width, qint32 height, qint32 backColor,
                      bool keepAspect);

// The 22-byte placeable-metafile header (little-endian) whose bounding box is width x height.
QByteArray MakePlaceableHeader(qint32 width, qint32 height);

} // namespace modGDIPlusResize
