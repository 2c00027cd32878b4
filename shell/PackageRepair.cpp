/*
 * Holds one process-wide repair function, which stays empty until a caller assigns through the
 * returned reference.
 */
#include "shell/PackageRepair.h"

namespace PackageRepair {

std::function<bool(const QString& exportImport)>& ImportRepair() {
    static std::function<bool(const QString&)> installed;
    return installed;
}

} // namespace PackageRepair
