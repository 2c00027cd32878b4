/*
 * Holds the stored update reply and fills it in one of two ways. FetchUpdateInfo fetches in one
 * blocking call. Otherwise StartUpdateFetch sends a request kept in a static QPointer, and
 * FinishUpdateFetch waits for it and stores its text. The QPointer turns null when the request's
 * owner deletes it. A null request makes FinishUpdateFetch fall back to a blocking fetch.
 */
#include "shell/UpdateCheck.h"

#include "shell/GetUrlText.h"
#include "shell/UpdaterHandOff.h"
#include "store/GraphicsModule.h"

#include <QPointer>

namespace GraphicsModule {

ServerResponseObj ServerResponse;

namespace {

QPointer<GraphicsHelperFunctionsMod::UrlTextRequest>& StartedFetch() {
    static QPointer<GraphicsHelperFunctionsMod::UrlTextRequest> request;
    return request;
}

} // namespace

void FetchUpdateInfo() {
    StoreUpdateReply(ServerResponse, GraphicsHelperFunctionsMod::DownloadUpdateInfoPage());
}

void StartUpdateFetch(QObject* owner) {
    // Deleting a request still under way drops it; deleting a null pointer does nothing.
    delete StartedFetch().data();
    StartedFetch() = new GraphicsHelperFunctionsMod::UrlTextRequest(
        UpdateInfoPageLink(), GraphicsHelperFunctionsMod::UrlTextTimeLimitMs, owner);
}

void FinishUpdateFetch(int waitMs) {
    const QPointer<GraphicsHelperFunctionsMod::UrlTextRequest> request = StartedFetch();
    // Cleared before the wait, so a call made while the wait runs events finds no request and
    // cannot reuse this one.
    StartedFetch() = nullptr;
    if (!request) {
        FetchUpdateInfo();
        return;
    }
    request->waitFor(waitMs);
    if (!request) // its owner went while the wait let events run
        return;
    request->abandon(); // nothing more to wait for: an answer after this would come too late
    StoreUpdateReply(ServerResponse, request->text());
    delete request.data();
}

bool UpdateIsRequired() {
    // An empty IniContent means no usable reply is stored, so no update is required.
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
