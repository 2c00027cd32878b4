#pragma once

#include <QString>

// Paths use "/" and folder paths end in "/".
namespace platform::Paths {

// The folder of the running program, ending in "/". MNEMORA_PROGRAM_DIR or SetAppFolder overrides it.
QString AppFolder();
void SetAppFolder(const QString& folder);

// Adds the final "/" when missing (an empty path stays empty).
QString WithTrailingSlash(const QString& path);
QString WithoutTrailingSlash(const QString& path);

// The "short form" of a path: the path itself when it exists, else the empty text.
QString ShortPath(const QString& path);

// True for a plain file name: not empty, no "/", "\", NUL and not "." or "..".
bool IsPlainFileName(const QString& name);

} // namespace platform::Paths
