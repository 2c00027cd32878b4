#pragma once

#include <QPoint>
#include <QString>
#include <QUrl>

namespace platform {
class Browser;
}

// Pieces that the browser-hosted controls share.
namespace BrowserControlSupport {

// The text a control reports for a refused navigation: the address as the page gave it.
QString UrlText(const QUrl& url);
// The text a control reports for a dropped file: its local path; other dropped URLs as their text.
QString DropText(const QUrl& url);

// The one-item popup menu of the read-only pages: "Copy" (id 6), enabled when copyFlag is 0; choosing
// it copies the page's selection.
void CopyOnlyMenu(platform::Browser& browser, const QPoint& globalPos, qint16 copyFlag);

} // namespace BrowserControlSupport
