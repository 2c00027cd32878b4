#pragma once

#include <QString>
#include <functional>

namespace FileHandlingMod {

// A new MediaFileName: prefix + number (2 to 991, none for "r_") + local time "yymmddhhmmss" + "." +
// extension. The name is free: no file of that name is in the media folder and it was not given out
// before in this run (NewMediaFiles, whatever its prefix). It is added to NewMediaFiles; the file is
// not created. When every number of the current second is taken (for "r_": the one name), the next
// second is used, so the call never waits. Throws RunTimeError 5 when the extension or prefix would
// not give a plain file name.
QString NewMediaFileName(const QString& extension, const QString& prefix);

// The source of random fractions in [0, 1) that NewMediaFileName draws its numbers from; an empty
// function restores the default generator (seeded once for the run). For tests.
using RandomFraction = std::function<double()>;
void SetMediaNameRandomSource(RandomFraction source);

} // namespace FileHandlingMod
