/*
 * Holds the program-wide folder globals and fills them: DefineDataPath sets the program folder,
 * then passes the stored DataPath setting to SetDataPath, which also derives the media folder.
 */
#include "store/BaseMod.h"

#include "platform/Paths.h"
#include "platform/Settings.h"

namespace BaseMod {

QString AppFolder;
QString DataPath;
QString MediaFolder;
bool RightToLeft = false;
QString CommandLinePath;

void SetDataPath(const QString& folder) {
    DataPath = platform::Paths::WithTrailingSlash(platform::Paths::ShortPath(folder));
    // An empty data path leaves MediaFolder empty too, not a bare "J/".
    MediaFolder = DataPath.isEmpty() ? QString() : DataPath + QStringLiteral("J/");
}

void DefineDataPath() {
    AppFolder = platform::Paths::WithTrailingSlash(platform::Paths::ShortPath(platform::Paths::AppFolder()));
    SetDataPath(platform::GetSetting(QStringLiteral("Setting"), QStringLiteral("DataPath")));
}

} // namespace BaseMod
