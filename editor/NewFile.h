#pragma once

#include <QByteArray>
#include <QString>

// Writing a file that must not exist yet.
namespace NewFile {

// Writes the bytes to a temporary file in the target's folder and renames it to the target without
// replacing anything, so a failed write leaves no file behind. False, with nothing changed, when the
// target exists (a link pointing nowhere included), also when it appeared during the write. Throws
// RunTimeError when the folder is missing or not writable, the disk is full or the write fails
// otherwise: 76 path not found, 70 permission denied, 61 disk full, 75 any other file error.
bool Write(const QString& fileName, const QByteArray& bytes);

} // namespace NewFile
