#pragma once

#include <QImage>
#include <QString>

// The card-set browser's pictures.
QImage BannerChevron(bool up); // 76 down, 77 up: a white chevron on RGB(66,103,178), 16 x 16
// The mode buttons' pictures by key ("add", "browse", "star" in colour, their "...gray" forms in grey),
// 24 x 24 with transparency.
QImage ModePicture(const QString& key);
// Writes 76, 77 and mode_<key>.png into folder; false when a file could not be written.
bool WriteBrowserPictures(const QString& folder);
