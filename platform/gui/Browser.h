#pragma once

#include <QList>
#include <QPoint>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QWidget>
#include <functional>

class QMenu;
class QAction;
class QWebEngineView;
class QWebChannel;
class QTimer;

namespace platform {

class BrowserPage;
class BrowserBridge;
class BrowserInterceptor;
class BrowserPopupCatcher;

// A key that reached a browser page, as the program's handlers read it: Windows virtual-key code
// (platform/gui/Keys.h) and the modifier state.
struct BrowserKey {
    // Query comes first, before a key press reaches the page (Qt's shortcut stage): the handler only
    // answers whether it will swallow that key, and acts on Down. A key it claims there is not taken
    // by the engine's editing shortcuts nor by the window's shortcuts.
    enum Kind { Query, Down, Up };
    Kind kind = Down;
    int keyCode = 0; // Windows virtual-key code; 0 when the key has none
    bool ctrl = false;
    bool shift = false;
    bool alt = false;
    bool autoRepeat = false;
    QString text; // the characters the key types, if any
};

// What the engine knew of the page at a right click, for the flags of the host's popup menu. The
// engine works it out when the menu is asked for, before the mouse button comes up, which a script
// asked at that moment cannot do reliably.
struct BrowserMenuContext {
    QPoint globalPos;
    bool canUndo = false;
    bool canRedo = false;
    bool canCut = false;
    bool canCopy = false;
    bool canPaste = false;
    bool canDelete = false;
    bool canSelectAll = false;
    bool editable = false; // the click was in an editable part (input, text area, editable element)
    QString selectedText;  // plain text
    QUrl linkUrl;          // the link under the pointer, if any
};

// A DOM event that the page's application-world script reported (see Browser::listen).
// Fields present for every event: "type", and of its target "targetId", "targetTag";
// for keys "keyCode", "ctrlKey", "shiftKey", "altKey"; for mouse events "button", "x", "y" (page CSS
// pixels); for events on a text input or text area its "value", "selectionStart", "selectionEnd"; for
// "click" on a link its "href"; for "selectionchange" and "select" the page's selected text as
// Browser::selectedText() gives it ("selection"), plus "activeValueLength" when the focus is in a text
// input or text area (the length of its text); for events that our own scripts raise with an object as
// their detail, that object ("detail").
using BrowserEvent = QVariantMap;

// Browser: the one browser control under every browser-hosted part of the program (HTML label,
// page viewer, plain text area, card viewer and editor, subtitle overlays, language tools).
//
// Safety model. Card backs and imported pages are the learner's (or a package author's) HTML, so a
// page is treated as untrusted content:
//  - The page's own JavaScript is off (<script>, inline handlers such as onerror= and javascript:
//    links never run), unless a host switches it on with setPageScriptsEnabled() for pages it trusts.
//  - Our own scripts run in an isolated world (QWebEngineScript::ApplicationWorld). They share the
//    DOM with the page but not its JavaScript globals; the QWebChannel that carries DOM events to
//    C++ is attached to that world only, so nothing in the page can reach it.
//  - Nothing replaces the loaded page: every navigation that the page or the user starts (link,
//    form, meta refresh, dropped file, target=_blank) is refused and reported by navigationBlocked();
//    only loadHtml() changes the page.
//  - Offline by default: the page may read local files only inside its local folder (the base folder
//    given to loadHtml(), plus addAllowedFolder()), and no network request leaves it unless
//    setNetworkAllowed(true).
//  - Remote pages (Content::Remote, the language tools' hidden pages only) are the exception: the
//    control goes to a web address that our code names (navigate()), with the network on, the page's
//    own scripts on (a page that builds itself cannot be read otherwise), no local file at all, and a
//    profile of their own that keeps nothing (off the record, no HTTP cache). Our scripts and the
//    channel stay in the isolated world there too, and a navigation the page itself starts to another
//    document is still refused.
//  - The browser's own context menu never shows; contextMenuRequested() lets the host pop up its own
//    QMenu (popupMenu()).
//  - Keys go to keyHandler() before the page sees them; the handler decides which ones the page never
//    gets (reload, print, find, new window are not bound by the engine here in any case).
//  - Files dragged onto the view never reach the engine: with setFileDropsEnabled(true) they are
//    reported by urlsDropped(), otherwise the drop is refused. Dragged text still drops into editable
//    elements of the page.
//
// Waiting. loadHtml() and evaluate() wait for the engine in a PageWait (platform/gui/PageWait.h): the
// learner's input and the closing of windows wait until it is over, but timers and other windows'
// work may run in the middle, so a caller holds its objects by QPointer across the call. Both guard
// against the control being destroyed while they wait. The signals (navigationBlocked, urlsDropped,
// contextMenuRequested, domEvent) are delivered from the event loop, never from inside the engine, so
// their handlers may show menus and wait for scripts. At the end of the program (aboutToQuit) the
// page lets go of the engine; a control left over after that stays empty.
//
// A host control, in short:
//     m_wb = new platform::Browser(this);
//     m_wb->setOverhang(25, 50, 50);                     // optional: hide the page's edges
//     m_wb->setKeyHandler([this](const platform::BrowserKey& k) { return k.keyCode == 116; }); // no F5
//     connect(m_wb, &platform::Browser::navigationBlocked, this, [](const QUrl& url) { /* a link */ });
//     connect(m_wb, &platform::Browser::contextMenuRequested, this,
//             [this](const platform::BrowserMenuContext& c) {
//                 QMenu menu; ...;
//                 if (m_wb->popupMenu(menu, c.globalPos) == copy) m_wb->execCommand("copy"); });
//     m_wb->listen({"input", "selectionchange"});         // DOM events through domEvent()
//     m_wb->loadHtml(templateText, BaseMod::DataPath);    // waits; false when the page did not come
//     m_wb->run("document.body.innerHTML=" + platform::Browser::jsString(html));
// Scripts given to run()/evaluate() are ours and see the whole DOM; build them with jsString() for
// every text that comes from a card or a file, never by pasting the text in.
//
// Tests: WebEngine must be started once per program (QTWEBENGINE_DISABLE_SANDBOX=1 as root); reuse
// the views between cases.
class Browser : public QWidget {
    Q_OBJECT
public:
    // What the control shows, fixed when it is made: the program's own pages, or outside pages that
    // our code navigates to (see the safety model above).
    enum class Content { Local, Remote };
    explicit Browser(QWidget* parent = nullptr, Content content = Content::Local);
    ~Browser() override;
    Content content() const { return m_content; }

    // --- Loading -----------------------------------------------------------------------------
    // Replaces the page with the given HTML document text. baseFolder (a folder path ending in "/",
    // usually the data folder) is the base URL for relative references and the folder whose files the
    // page may read; empty: no base, no file access. Waits until the document is loaded and our
    // script bridge is ready (or timeoutMs passed); true when it is. Documents of any size are taken.
    bool loadHtml(const QString& html, const QString& baseFolder = QString(), int timeoutMs = 30000);
    // The same load without a wait: returns at once, and then() gets what loadHtml would return, from
    // the event loop (false also when a later load replaced this one). Nothing comes once the control
    // is gone.
    void loadHtmlThen(const QString& html, const QString& baseFolder, std::function<void(bool)> then,
                      int timeoutMs = 30000);
    // True between a successful loadHtml() and the next one.
    bool isLoaded() const { return m_loaded; }
    QString baseFolder() const { return m_baseFolder; }
    // Further folders the page may read files from (for instance the program folder). Folder paths.
    void addAllowedFolder(const QString& folder);
    // The further folders, in place of those added before.
    void setAllowedFolders(const QStringList& folders);
    // Whether the page may read the files of its base folder (on by default). A host whose page may read
    // only one folder inside its base turns this off and allows that folder.
    void setBaseFolderReadable(bool on) { m_baseReadable = on; }

    // --- Remote pages (Content::Remote only) -----------------------------------------------------
    // Starts going to an http, https or about: address and returns at once; busy() is true until the
    // page has loaded or failed. Failures (network errors and HTTP status 400 or more, a body or not)
    // set navigationFailed() and are reported by navigateError(). False when nothing was started.
    bool navigate(const QUrl& url);
    // Loads the current address again.
    void reload();
    // Goes to an empty page and waits for it (at most timeoutMs) while window events run.
    bool blank(int timeoutMs = 10000);
    // A navigation is under way.
    bool busy() const { return m_navigating; }
    // The last navigation failed (cleared by the next one).
    bool navigationFailed() const { return m_navigationFailed; }
    // The last navigation has ended, loaded or failed (a page's "complete" state).
    bool navigationDone() const { return m_navigationDone; }
    // The address of the page shown (empty before the first page).
    QUrl location() const;

    // --- Policy ------------------------------------------------------------------------------
    // The page's own JavaScript; off by default. Takes effect at the next load.
    void setPageScriptsEnabled(bool on);
    // Network requests of the page (pictures, styles, online pages); off by default.
    void setNetworkAllowed(bool on);
    // Whether files and URLs dropped on the view are taken (reported by urlsDropped()) or refused.
    void setFileDropsEnabled(bool on) { m_fileDrops = on; }
    bool fileDropsEnabled() const { return m_fileDrops; }
    // The view lies this far outside the control on each side, in twips (left and top offset, extra
    // width and height), so that the page's frame or scroll bars can be kept out of sight.
    void setOverhang(int leftTopTwips, int extraWidthTwips, int extraHeightTwips);
    // Background of the view before and around the page (Qt::transparent for overlays).
    void setPageBackground(const QColor& color);

    // --- Scripts (application world) -------------------------------------------------------------
    // Runs script in the isolated world and waits for its value while window events run.
    // ok (optional) is false when the page is gone, the script threw or timeoutMs passed.
    QVariant evaluate(const QString& script, bool* ok = nullptr, int timeoutMs = 10000);
    // Runs script in the isolated world without waiting; callback (optional) gets its value, or an
    // invalid one when the page goes first (releasePage). Nothing comes once the control is being
    // deleted: its owner may be half destroyed by then.
    void run(const QString& script, const std::function<void(const QVariant&)>& callback = {});
    // Same world, for scripts that must be there before the page's own parts load: they are added to
    // every later document at creation (before its scripts and pictures), in the isolated world.
    void addUserScript(const QString& name, const QString& source);

    // Editing commands of the document (document.execCommand / queryCommandEnabled), run from our
    // world: "undo", "redo", "cut", "copy", "paste", "delete", "selectAll", and the formatting
    // commands of an editable page. Clipboard commands are allowed for our scripts only.
    bool execCommand(const QString& command, const QString& value = QString());
    bool queryCommandEnabled(const QString& command);
    // The selected text of the page (plain text; inside an input or text area its characters).
    QString selectedText();
    // Quotes a text as a JavaScript string literal (for building scripts).
    static QString jsString(const QString& text);

    // --- DOM events ---------------------------------------------------------------------------
    // Asks for DOM events of these types ("input", "keyup", "click", "mousemove", "focusout",
    // "selectionchange", "dblclick", "mouseup", ...), listened for on the document in the capture
    // phase; they arrive through domEvent(). Stays in force across loads.
    void listen(const QStringList& types);
    // Link clicks are always taken by our script (never navigate) and arrive as navigationBlocked().

    // --- Keys ---------------------------------------------------------------------------------
    // Called for every key press and release that is meant for the page (and first with Kind Query
    // for each press); return true to swallow it (the page never sees it). Without a handler every key
    // passes.
    void setKeyHandler(std::function<bool(const BrowserKey&)> handler) { m_keyHandler = std::move(handler); }

    // --- Menus --------------------------------------------------------------------------------
    // Shows menu at a global position and returns the chosen action (nullptr when dismissed).
    QAction* popupMenu(QMenu& menu, const QPoint& globalPos);

    // --- Focus and parts ----------------------------------------------------------------------
    // Gives the page keyboard focus.
    void focusPage();
    // The widget that receives the page's input events (for tests that send keys and drops).
    QWidget* inputWidget() const;
    QWebEngineView* view() const { return m_view; }

signals:
    // The page or the user tried to go to url; it was refused and the page stays.
    void navigationBlocked(const QUrl& url);
    // Files or URLs were dropped on the view (only with setFileDropsEnabled(true)).
    void urlsDropped(const QList<QUrl>& urls);
    // A right click or the menu key asked for a context menu (the engine's own never shows).
    void contextMenuRequested(const platform::BrowserMenuContext& context);
    // A DOM event of a type asked for with listen().
    void domEvent(const BrowserEvent& event);
    // Keyboard focus left the page (not for our own popup menus).
    void pageFocusLost();
    // The page got the keyboard focus (a click into it, focusPage()), also where no element of the page
    // can take the focus (a read-only page); not when our own popup menu gives it back.
    void pageFocused();
    // A page finished loading (ok false: it failed).
    void loadFinished(bool ok);
    // A navigation of navigate() failed: statusCode is the HTTP status (400 or more), or 0 for a
    // network error.
    void navigateError(const QUrl& url, int statusCode);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class BrowserPage;
    friend class BrowserBridge;
    friend class BrowserPopupCatcher;
    void placeView();
    void releasePage();
    void watchChild(QObject* child);
    bool handleKey(QEvent* event);
    bool handleDrag(QEvent* event);
    // Reports a refused navigation (navigationBlocked) once the engine's callback has returned.
    void onNavigationRefused(const QUrl& url);
    // Emits one of the browser's signals from the event loop, never from inside the engine, so that
    // hosts may wait inside their handlers (menus, scripts); nothing arrives once the browser is gone.
    void emitLater(std::function<void(Browser&)> emission);
    void emitPending();

    void onLoadingChanged(int status, const QUrl& url, int errorDomain, int errorCode);
    // Loads the address of navigate(), at its start and again when the page before cut it short.
    void startNavigationLoad();
    // Ends navigate()'s navigation; a failure is reported by navigateError().
    void endNavigation(bool failed, const QUrl& url, int statusCode);
    static constexpr int MaxNavigationStarts = 4;
    // Starts a load of the document (a small stand-in when it is too large to give directly); its
    // generation, or -1 without a page.
    int startLoad(const QString& html, const QString& baseFolder, bool* direct);
    static QString replaceDocumentScript(const QString& html);

    Content m_content = Content::Local;
    QWebEngineView* m_view = nullptr;
    BrowserPage* m_page = nullptr;
    QWebChannel* m_channel = nullptr;
    BrowserBridge* m_bridge = nullptr;
    BrowserInterceptor* m_interceptor = nullptr;
    std::function<bool(const BrowserKey&)> m_keyHandler;
    QString m_baseFolder;
    QStringList m_extraFolders;
    QStringList m_listenTypes;
    int m_generation = 0;
    int m_bridgeGeneration = -1;
    bool m_loaded = false;
    bool m_loadStarted = false;
    bool m_loadDone = false;
    bool m_rendererGone = false;
    bool m_going = false; // in the destructor: answers that the page gives as it goes are dropped
    bool m_navigating = false;
    bool m_navigationFailed = false;
    bool m_navigationDone = false;
    bool m_earlierLoadEvents = false; // loading events queued before the navigation's load still arrive
    QUrl m_navigationUrl;
    int m_navigationStarts = 0;
    bool m_awaitingDocument = false; // the engine told no end of the navigation: its document ends it
    bool m_fileDrops = false;
    bool m_baseReadable = true;
    bool m_inPopup = false;
    int m_overhangLeftTop = 0;
    int m_overhangWidth = 0;
    int m_overhangHeight = 0;
    QSet<QObject*> m_watched;
    QTimer* m_emitTimer = nullptr;
    QList<std::function<void(Browser&)>> m_pendingSignals;
};

} // namespace platform
