#pragma once

#include <QString>
#include <QStringList>

// The updater program's start: one instance per user, an interrupted update finished first, then
// the window with the one argument.
namespace UpdaterProgram {

// The command line's arguments as one text without double quotes, trimmed.
QString ArgumentOf(const QStringList& arguments);

int Main(int argc, char* argv[]);

} // namespace UpdaterProgram
