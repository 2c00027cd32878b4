/*
 * Implements the base widget that hosts a platform::Browser and the helpers that make such a
 * browser a read-only page. The base makes its Browser either in its constructor or at the first
 * browser() call, places it in a margin-free vertical layout and then calls the virtual
 * browserMade. SetUpReadOnlyPage installs a key filter, a right-click handler that opens
 * CopyOnlyMenu, and forwarding of refused navigations and drops to a callback.
 */
#include "controls/BrowserControlSupport.h"

#include "platform/gui/Browser.h"

#include <QAction>
#include <QMenu>
#include <QVBoxLayout>

using platform::Browser;
using platform::BrowserKey;

BrowserHostedControl::BrowserHostedControl(QWidget* parent, bool later) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Called from the constructor, browser() runs browserMade while the object is still a
    // BrowserHostedControl, so only this class's empty version runs, not a derived override.
    if (!later)
        browser();
}

// The browser is made once, through const_cast and the mutable m_wb, so the const accessor can
// create it; later calls return the same object.
Browser* BrowserHostedControl::browser() const {
    if (m_wb)
        return m_wb;
    auto* self = const_cast<BrowserHostedControl*>(this);
    m_wb = new Browser(self);
    m_wb->setOverhang(25, 50, 50);
    layout()->addWidget(m_wb);
    m_wb->show();
    self->browserMade(*m_wb);
    return m_wb;
}

void BrowserHostedControl::browserMade(Browser&) {}

// Goes through browser(), so a control that left its browser for later gets it made here.
qint16 BrowserHostedControl::copyFlag() {
    return browser()->queryCommandEnabled(QStringLiteral("copy")) ? 0 : 2;
}

namespace {

// The keys of a read-only page (SetUpReadOnlyPage); Ctrl+C copies and Ctrl+A selects all in the page.
bool readOnlyPageKey(Browser& browser, const BrowserKey& key, bool swallowSpace) {
    // Key-up is never claimed. Only Down runs the scroll scripts, so a Query gets the same answer
    // without scrolling.
    if (key.kind == BrowserKey::Up)
        return false;
    const bool act = key.kind == BrowserKey::Down; // a Query only asks whether the key is ours
    switch (key.keyCode) {
    case 116: // F5
    case 8:   // Backspace
    case 9:   // Tab
        return true;
    case 32: // Space
        // Without swallowSpace, Space reaches the Ctrl check below and is never claimed.
        if (swallowSpace)
            return true;
        break;
    case 40: // Down
        if (act)
            browser.run(QStringLiteral("window.scrollBy(0,100);"));
        return true;
    case 38: // Up
        if (act)
            browser.run(QStringLiteral("window.scrollBy(0,-100);"));
        return true;
    default:
        break;
    }
    // P, Right, Left, F, N and O are claimed only with Ctrl held; any other key is left to the
    // page.
    if (!key.ctrl)
        return false;
    switch (key.keyCode) {
    case 80: // P
    case 39: // Right
    case 37: // Left
    case 70: // F
    case 78: // N
    case 79: // O
        return true;
    default:
        return false;
    }
}

void forwardLinks(Browser& browser, QObject* context, const std::function<void(const QString&)>& onLink) {
    QObject::connect(&browser, &Browser::navigationBlocked, context, [onLink](const QUrl& url) {
        const QString text = BrowserControlSupport::UrlText(url);
        if (text != QLatin1String("about:blank"))
            onLink(text);
    });
    // Only the first URL of a drop is reported; an empty drop reports nothing.
    QObject::connect(&browser, &Browser::urlsDropped, context, [onLink](const QList<QUrl>& urls) {
        if (!urls.isEmpty())
            onLink(BrowserControlSupport::DropText(urls.first()));
    });
}

} // namespace

namespace BrowserControlSupport {

QString UrlText(const QUrl& url) {
    return url.toString();
}

QString DropText(const QUrl& url) {
    return url.isLocalFile() ? url.toLocalFile() : url.toString();
}

void CopyOnlyMenu(Browser& browser, const QPoint& globalPos, qint16 copyFlag) {
    QMenu menu; // no parent: the control may go away while the menu is open
    QAction* copy = menu.addAction(QStringLiteral("Copy"));
    copy->setData(6);
    copy->setEnabled(copyFlag == 0);
    // The copy runs only when the chosen action is the Copy item; dismissing the menu does
    // nothing.
    if (browser.popupMenu(menu, globalPos) == copy)
        browser.execCommand(QStringLiteral("copy"));
}

void SetUpReadOnlyPage(Browser& browser, QObject* context, bool swallowSpace,
                       const std::function<void(const QString&)>& onLink) {
    // The handler keeps a reference to browser, and that handler is stored on the same browser.
    browser.setKeyHandler(
        [&browser, swallowSpace](const BrowserKey& key) { return readOnlyPageKey(browser, key, swallowSpace); });
    // These connections use context as receiver, so Qt drops them when the control is destroyed.
    QObject::connect(&browser, &Browser::contextMenuRequested, context,
                     [&browser](const platform::BrowserMenuContext& menu) {
                         // The engine's view of the selection at the right click (see BrowserMenuContext).
                         CopyOnlyMenu(browser, menu.globalPos, menu.canCopy ? 0 : 2);
                     });
    forwardLinks(browser, context, onLink);
}

void ReplaceBody(Browser& browser, const QString& html) {
    // The HTML goes in as Browser::jsString's literal; when the page has no body yet, the script
    // changes nothing.
    browser.run(QStringLiteral("if(document.body){document.body.innerHTML=%1;window.scrollTo(0,0);}")
                    .arg(Browser::jsString(html)));
}

} // namespace BrowserControlSupport
