/*
 * Routes the package window's two calls up to the main window through one function-local table of
 * handlers that the program's main fills in. Install puts this library's import/export window
 * opener into the control hooks.
 */
#include "packages/PackageHooks.h"

#include "controls/ControlHooks.h"
#include "packages/ImportExportFrm.h"

namespace PackageHooks {

// Created on the first call and then shared by every forwarder and installer for the rest of the
// program.
Handlers& handlers() {
    static Handlers installed;
    return installed;
}

void ShowCardSetList() {
    if (handlers().ShowCardSetList)
        handlers().ShowCardSetList();
}

void CardSetImported(qint32 id, const QString& name, bool matchedDownloadableSet) {
    if (handlers().CardSetImported)
        handlers().CardSetImported(id, name, matchedDownloadableSet);
}

void Install() {
    ControlHooks::handlers().OpenImportExportFrm = MathModule::OpenImportExportFrm;
}

} // namespace PackageHooks
