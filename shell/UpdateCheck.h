#pragma once

#include "shell/ServerResponseObj.h"

#include <QString>

class QObject;

// The update check: at every start, and from the File menu.
namespace GraphicsModule {

// The last update reply; the start-up resets it, and only a usable reply replaces it.
extern ServerResponseObj ServerResponse;

// Reads the update-information page into ServerResponse; a failed fetch keeps the stored reply.
void FetchUpdateInfo();

// The start-up's check in two halves, so that the request runs beside the splash window's waits.
// StartUpdateFetch sends it (a request already under way is dropped); the owner's end ends it too.
void StartUpdateFetch(QObject* owner);
// Stores what the started request brought as FetchUpdateInfo does, waiting at most waitMs more for
// it; without a started request, fetches now (up to its whole time limit). An unanswered request is
// given up: the stored reply stays as it was.
void FinishUpdateFetch(int waitMs);

// True when the stored reply names a version other than this program's.
bool UpdateIsRequired();
// The stored reply's download link as the updater gets it (blanks around it removed).
QString OfferedUpdatesLink();

// The File menu's check: fetches the page and, when an update is required, hands it over to the
// updater (WhenUpdateIsRequiredNow). The caller reads ServerResponse for its own messages.
void CheckForUpdates();

} // namespace GraphicsModule

namespace GraphicsHelperFunctionsMod {

// The update-information page's text; "" on any failure.
QString DownloadUpdateInfoPage();

} // namespace GraphicsHelperFunctionsMod
