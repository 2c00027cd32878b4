#pragma once

#include <QString>

// The picture work of the editor's inserts that runs off the GUI thread: it touches files and plain
// memory only.
namespace PictureFiles {

enum class Made {
    Written, // the file is there, whole
    Nothing, // the picture could not be read or encoded: nothing was written
    Failed,  // the file could not be written
};

// The picture file at source as a baseline JPEG of quality 100 at its full size at target, with the
// encoder's default sampling, once the file is there and no longer in use.
Made WriteJpeg(const QString& source, const QString& target);

} // namespace PictureFiles
