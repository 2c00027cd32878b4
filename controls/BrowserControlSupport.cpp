#include "controls/BrowserControlSupport.h"

#include "platform/gui/Browser.h"

#include <QAction>
#include <QMenu>

namespace BrowserControlSupport {

QString UrlText(const QUrl& url) {
    return url.toString();
}

QString DropText(const QUrl& url) {
    return url.isLocalFile() ? url.toLocalFile() : url.toString();
}

void CopyOnlyMenu(platform::Browser& browser, const QPoint& globalPos, qint16 copyFlag) {
    QMenu menu; // no parent: the control may go away while the menu is open
    QAction* copy = menu.addAction(QStringLiteral("Copy"));
    copy->setData(6);
    copy->setEnabled(copyFlag == 0);
    if (browser.popupMenu(menu, globalPos) == copy)
        browser.execCommand(QStringLiteral("copy"));
}

} // namespace BrowserControlSupport
