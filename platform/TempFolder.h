#pragma once

#include <QString>

namespace platform {

// A private folder of this process (mode 0700, removed at exit), ending in "/".
// Nothing else can plant a file there, unlike a fixed name in /tmp.
QString PrivateTempFolder();

} // namespace platform
