#pragma once

#include <QString>

class QMimeData;

// The one rule for subtitle files dropped on the video window or the subtitle settings window: a list
// of exactly one local file whose extension, in any letter case, is "srt" or "vtt".
namespace SubtitleDrop {

// The dropped file's path (blank-trimmed); "" when the drop is not one such file.
QString AcceptedFile(const QMimeData* data);

} // namespace SubtitleDrop
