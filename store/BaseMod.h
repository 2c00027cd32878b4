#pragma once

#include <QString>

// Program-wide paths and display state, set at start-up and by the data-folder windows.
namespace BaseMod {

extern QString AppFolder;   // program folder, ending in "/"
extern QString DataPath;    // data folder (short form), ending in "/"; empty until chosen
extern QString MediaFolder; // DataPath + "J/"
extern bool RightToLeft;    // the display language is exactly "Arabic"
// The package path given on the command line (short form; empty when none or missing), until the
// main window has imported it.
extern QString CommandLinePath;

// Sets AppFolder to the program folder, and reads Setting\DataPath into DataPath and MediaFolder
// (both empty when the setting is missing or the folder does not exist).
void DefineDataPath();

// Sets DataPath to the given folder (short form, final "/") and MediaFolder beside it.
void SetDataPath(const QString& folder);

} // namespace BaseMod
