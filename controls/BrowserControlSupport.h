#pragma once

#include <QPoint>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <functional>

namespace platform {
class Browser;
struct BrowserKey;
struct BrowserMenuContext;
} // namespace platform

// The widget part of every browser-hosted control: a platform::Browser that fills the control, with
// the page's frame and scroll bars kept out of sight.
class BrowserHostedControl : public QWidget {
    Q_OBJECT
public:
    QWidget* hwnd() { return this; }
    // The control's browser; a control that left it for later makes it here.
    platform::Browser* browser() const;
    // 0 when "copy" is enabled (text selected), else 2.
    qint16 copyFlag();

protected:
    // later: the browser is made at its first use (browser()), and browserMade sets it up then: the
    // first browser starts the engine, which a window that holds the control but shows no page yet
    // need not wait for.
    explicit BrowserHostedControl(QWidget* parent = nullptr, bool later = false);
    virtual void browserMade(platform::Browser& browser);

    // Made in the constructor unless the control left it for later; then use browser().
    mutable platform::Browser* m_wb = nullptr;
};

// Pieces that the browser-hosted controls share.
namespace BrowserControlSupport {

// The text a control reports for a refused navigation: the address as the page gave it.
QString UrlText(const QUrl& url);
// The text a control reports for a dropped file: its local path; other dropped URLs as their text.
QString DropText(const QUrl& url);

// The one-item popup menu of the read-only pages: "Copy" (id 6), enabled when copyFlag is 0; choosing
// it copies the page's selection.
void CopyOnlyMenu(platform::Browser& browser, const QPoint& globalPos, qint16 copyFlag);

// Makes browser a read-only page of a control (context: the control): reload, Backspace and Tab (and
// Space when swallowSpace) do nothing, Up and Down scroll, and the window's Ctrl shortcuts (P, Right,
// Left, F, N, O) are kept from the page; the popup menu is CopyOnlyMenu; every refused navigation but
// the empty page's, and the first of any dropped files or URLs, reach onLink as the text a control
// reports for them (UrlText, DropText).
void SetUpReadOnlyPage(platform::Browser& browser, QObject* context, bool swallowSpace,
                       const std::function<void(const QString&)>& onLink);

// Puts html in place of the page body's content and scrolls to the top.
void ReplaceBody(platform::Browser& browser, const QString& html);

} // namespace BrowserControlSupport
