#pragma once

#include <QtGlobal>
#include <functional>

// The main window's mode (MainWindowMode: 0 card-set list, 1 overview, 3 statistics, 4 browser, 5 study)
// as the controls below the shell read it. The main window sits above them, so the program's main
// installs the source; until then the mode reads 0.
namespace MainWindowModeSource {

void install(std::function<qint32()> source);
qint32 Mode();

} // namespace MainWindowModeSource
