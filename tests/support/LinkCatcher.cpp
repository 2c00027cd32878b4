/*
 * While the object lives, http and https links opened through QDesktopServices reach its open slot
 * instead of a browser.
 */
#include "tests/support/LinkCatcher.h"

#include <QDesktopServices>

namespace testsupport {

LinkCatcher::LinkCatcher() {
    QDesktopServices::setUrlHandler("https", this, "open");
    QDesktopServices::setUrlHandler("http", this, "open");
}

LinkCatcher::~LinkCatcher() {
    QDesktopServices::unsetUrlHandler("https");
    QDesktopServices::unsetUrlHandler("http");
}

} // namespace testsupport
