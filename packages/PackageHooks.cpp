#include "packages/PackageHooks.h"

#include "controls/ControlHooks.h"
#include "packages/ImportExportFrm.h"

namespace PackageHooks {

Handlers& handlers() {
    static Handlers installed;
    return installed;
}

void ShowCardSetList() {
    if (handlers().ShowCardSetList)
        handlers().ShowCardSetList();
}

void Install() {
    ControlHooks::handlers().OpenImportExportFrm = MathModule::OpenImportExportFrm;
}

} // namespace PackageHooks
