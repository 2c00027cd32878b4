#pragma once

#include <QString>
#include <functional>

// The start-up repair of a package run that did not end, given by the package piece (which sits
// beside the shell): true when it handled the value of Setting\ExportImport.
namespace PackageRepair {

std::function<bool(const QString& exportImport)>& ImportRepair();

} // namespace PackageRepair
