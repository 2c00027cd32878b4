#pragma once

#include <QString>

namespace UpdaterFrmMod {

// The password the update archives are made with: 14 characters, built at run time.
QString Updates7ZPassword();

} // namespace UpdaterFrmMod
