#pragma once

#include <QString>

class QWidget;

// Setting\DataPath names a folder that is not there (a drive not mounted, a folder moved away). The
// setting is the learner's and stays as it is until they choose: the question names the folder and
// offers to look again, to choose the folder where it is now, or to end the program.
namespace MissingDataFolder {

// The question's text for the folder as the setting names it.
QString Text(const QString& folder);

// Asks over owner until BaseMod's data folder is set (true) or the learner ends the program (false).
bool Resolve(QWidget* owner, const QString& folder);

} // namespace MissingDataFolder
