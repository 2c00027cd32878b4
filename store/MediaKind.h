#pragma once

#include <QString>

namespace MediaMod {

// The kind of a media file by its extension: "video", "audio", "picture", "subtitles" or "".
// The lower-case extension is looked up by substring in the lists of each kind, in that order,
// and a later match wins (so an empty extension, found in every list, gives "subtitles").
QString MediaKindOf(const QString& fileName);

} // namespace MediaMod
