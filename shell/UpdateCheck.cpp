#include "shell/UpdateCheck.h"

#include "shell/GetUrlText.h"
#include "shell/UpdaterHandOff.h"
#include "store/GraphicsModule.h"

namespace GraphicsModule {

ServerResponseObj ServerResponse;

void FetchUpdateInfo() {
    StoreUpdateReply(ServerResponse, GraphicsHelperFunctionsMod::DownloadUpdateInfoPage());
}

bool UpdateIsRequired() {
    return !ServerResponse.IniContent().isEmpty() && !ServerResponse.Check_for_updates();
}

QString OfferedUpdatesLink() {
    return GraphicsHelperFunctionsMod::UsableUpdatesLink(ServerResponse.UpdatesLink());
}

void CheckForUpdates() {
    FetchUpdateInfo();
    if (UpdateIsRequired())
        GraphicsHelperFunctionsMod::WhenUpdateIsRequiredNow(OfferedUpdatesLink());
}

} // namespace GraphicsModule

namespace GraphicsHelperFunctionsMod {

QString DownloadUpdateInfoPage() {
    return GetUrlText(GraphicsModule::UpdateInfoPageLink());
}

} // namespace GraphicsHelperFunctionsMod
