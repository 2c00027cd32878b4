#include "platform/gui/Browser.h"
#include "platform/gui/PageWait.h"
#include "platform/gui/Rendering.h"

#include "platform/Twips.h"
#include "platform/gui/BrowserParts.h"
#include "platform/gui/Keys.h"
#include "platform/gui/StepTrace.h"

#include <QApplication>
#include <QChildEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFocusEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QTimer>
#include <QWebChannel>
#include <QWebEngineContextMenuRequest>
#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <memory>

namespace platform {

namespace {

// Chromium takes a page given as text through a data: URL, which it limits to 2 MB; larger documents
// are put in place by our script after a small page has loaded.
constexpr qsizetype DirectLoadLimit = 1'400'000;

QWebEngineProfile* sharedProfile() {
    // Off the record: no cookies, cache or storage on disk; the pages are local. It lives as long as
    // the program: pages of windows that are never deleted must not outlive their profile.
    static QWebEngineProfile* profile = nullptr;
    if (!profile) {
        profile = new QWebEngineProfile;
        profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        profile->setSpellCheckEnabled(false);
    }
    return profile;
}

QWebEngineProfile* remoteProfile() {
    // The outside pages get a profile of their own that keeps nothing between navigations: no cache,
    // no cookies on disk, and nothing shared with the program's own pages.
    static QWebEngineProfile* profile = nullptr;
    if (!profile) {
        profile = new QWebEngineProfile;
        profile->setHttpCacheType(QWebEngineProfile::NoCache);
        profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        profile->setSpellCheckEnabled(false);
    }
    return profile;
}

QString webChannelScript() {
    QFile file(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

// Our side of the page, in the isolated world: connects the channel, keeps link clicks from
// navigating and forwards the DOM events the control asked for.
const char* const BridgeScript = R"JS(
(function () {
    if (window.__mnemoraStarted || typeof qt === 'undefined' || !qt.webChannelTransport)
        return;
    window.__mnemoraStarted = true;
    var handlers = {};
    function describe(e) {
        var d = { type: e.type };
        var t = e.target;
        if (t && t.nodeType === 1) {
            d.targetId = t.id || '';
            d.targetTag = t.tagName || '';
            if ((t.tagName === 'INPUT' || t.tagName === 'TEXTAREA') && typeof t.value === 'string') {
                d.value = t.value;
                if (typeof t.selectionStart === 'number') {
                    d.selectionStart = t.selectionStart; d.selectionEnd = t.selectionEnd;
                }
            }
        }
        if (e.type === 'selectionchange' || e.type === 'select') {
            var a = document.activeElement;
            if (a && (a.tagName === 'INPUT' || a.tagName === 'TEXTAREA') && typeof a.selectionStart === 'number') {
                d.selection = a.value.substring(a.selectionStart, a.selectionEnd);
                d.activeValueLength = a.value.length;
            } else {
                var s = window.getSelection();
                d.selection = s ? s.toString() : '';
            }
        }
        if (typeof e.keyCode === 'number') {
            d.keyCode = e.keyCode; d.ctrlKey = !!e.ctrlKey; d.shiftKey = !!e.shiftKey; d.altKey = !!e.altKey;
        }
        if (typeof e.clientX === 'number') {
            d.button = e.button; d.x = e.clientX; d.y = e.clientY;
        }
        if (e.type === 'click' && t && t.closest) {
            var a = t.closest('a[href]');
            if (a) d.href = a.href;
        }
        // What our own scripts' events carry (a CustomEvent's detail object).
        if (e.detail && typeof e.detail === 'object') d.detail = e.detail;
        return d;
    }
    window.__mnemoraListen = function (types) {
        Object.keys(handlers).forEach(function (k) { document.removeEventListener(k, handlers[k], true); });
        handlers = {};
        (types || []).forEach(function (k) {
            handlers[k] = function (e) { if (window.__mnemoraBridge) window.__mnemoraBridge.domEvent(describe(e)); };
            document.addEventListener(k, handlers[k], true);
        });
    };
    function guardLink(e) {
        var t = e.target;
        var a = t && t.closest ? t.closest('a[href]') : null;
        if (!a) return;
        e.preventDefault();
        if (window.__mnemoraBridge && (e.type === 'click' || e.button === 1))
            window.__mnemoraBridge.linkClicked(a.href);
    }
    document.addEventListener('click', guardLink, true);
    document.addEventListener('auxclick', guardLink, true);
    document.addEventListener('submit', function (e) { e.preventDefault(); }, true);
    new QWebChannel(qt.webChannelTransport, function (channel) {
        var bridge = channel.objects.bridge;
        window.__mnemoraBridge = bridge;
        window.__mnemoraListen(bridge.listenTypes);
        window.__mnemoraReady = true;
        bridge.ready();
    });
})();
)JS";

// Ends a waitFor as soon as the awaited answer has come, instead of at the wait's next look: a step
// that asks the page a dozen questions would otherwise spend most of its time between looks.
struct Waker {
    QPointer<QEventLoop> loop;
    void wake() const {
        if (loop)
            loop->quit();
    }
};

// Waits until done() is true or the time is up (see PageWait for what runs meanwhile); false when the
// time ran out or the browser went away.
template <typename Done>
bool waitFor(const QPointer<Browser>& browser, int timeoutMs, Done done, Waker* waker = nullptr) {
    QEventLoop loop;
    if (waker)
        waker->loop = &loop;
    QTimer tick;
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (!browser || done())
            loop.quit();
    });
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    tick.start();
    limit.start(timeoutMs);
    if (browser && !done()) {
        StepTrace::Note("wait");
        PageWait::run(loop, browser);
    }
    return browser && done();
}

QString canonicalFolder(const QString& folder) {
    if (folder.isEmpty())
        return QString();
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonical.isEmpty() ? QString() : canonical + QLatin1Char('/');
}

} // namespace

// --- BrowserInterceptor ------------------------------------------------------------------------

void BrowserInterceptor::interceptRequest(QWebEngineUrlRequestInfo& info) {
    if (!allowed(info.requestUrl()) || (!media && info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMedia))
        info.block(true);
}

bool BrowserInterceptor::allowed(const QUrl& url) const {
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("data") || scheme == QLatin1String("blob") || scheme == QLatin1String("about"))
        return true;
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("ws") ||
        scheme == QLatin1String("wss"))
        return network;
    if (scheme == QLatin1String("file")) {
        const QString path = QFileInfo(url.toLocalFile()).canonicalFilePath();
        if (path.isEmpty())
            return false;
        for (const QString& folder : folders) {
            if (!folder.isEmpty() && path.startsWith(folder))
                return true;
        }
        return false;
    }
    return false; // qrc:, ftp:, and anything else a page might name
}

// --- BrowserPage -------------------------------------------------------------------------------

BrowserPage::BrowserPage(QWebEngineProfile* profile, Browser* owner) : QWebEnginePage(profile, owner), m_owner(owner) {}

bool BrowserPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) {
    if (!isMainFrame)
        return true; // frames inside the page; what they may load is limited by the interceptor
    // Only our own load (a page given as text) may pass; a refresh timer of the page before must not
    // take its place.
    if (m_allowNext && type == NavigationTypeTyped && url.scheme() == QLatin1String("data")) {
        m_allowNext = false;
        return true;
    }
    // A remote page goes only where our code sent it (and where the server redirects that load).
    if (m_allowNextRemote && type == NavigationTypeTyped) {
        m_allowNextRemote = false;
        m_remoteUrl = url;
        return true;
    }
    if (m_allowRedirects && type == NavigationTypeRedirect)
        return true;
    // The mouse's back and forward buttons (and a reload) would bring back one of our own earlier
    // pages: refused, and not reported as a link of the page.
    if (type != NavigationTypeBackForward && type != NavigationTypeReload && m_owner)
        m_owner->onNavigationRefused(url);
    return false;
}

QWebEnginePage* BrowserPage::createWindow(WebWindowType) {
    // A page that asks for a new window gets one that only reports where it would go.
    auto* catcher = new BrowserPopupCatcher(profile(), m_owner);
    return catcher;
}

QStringList BrowserPage::chooseFiles(FileSelectionMode, const QStringList&, const QStringList&) {
    return {};
}

void BrowserPage::javaScriptAlert(const QUrl&, const QString&) {}

bool BrowserPage::javaScriptConfirm(const QUrl&, const QString&) {
    return false;
}

bool BrowserPage::javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*) {
    return false;
}

void BrowserPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int, const QString&) {}

BrowserPopupCatcher::BrowserPopupCatcher(QWebEngineProfile* profile, Browser* owner)
    : QWebEnginePage(profile, owner), m_owner(owner) {
    settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    QTimer::singleShot(10000, this, &QObject::deleteLater);
}

bool BrowserPopupCatcher::acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame) {
    if (isMainFrame && m_owner && !url.isEmpty())
        m_owner->onNavigationRefused(url);
    deleteLater();
    return false;
}

// --- BrowserBridge -----------------------------------------------------------------------------

BrowserBridge::BrowserBridge(Browser* owner) : QObject(owner), m_owner(owner) {}

QStringList BrowserBridge::listenTypes() const {
    return m_owner ? m_owner->m_listenTypes : QStringList();
}

void BrowserBridge::ready() {
    if (!m_owner)
        return;
    m_owner->m_bridgeGeneration = m_owner->m_generation;
    if (m_owner->m_navigating && m_owner->m_awaitingDocument)
        m_owner->endNavigation(false, QUrl(), 0);
}

void BrowserBridge::domEvent(const QVariantMap& event) {
    if (m_owner)
        m_owner->emitLater([event](Browser& owner) { emit owner.domEvent(event); });
}

void BrowserBridge::linkClicked(const QString& href) {
    if (m_owner)
        m_owner->onNavigationRefused(QUrl(href));
}

// --- Browser -----------------------------------------------------------------------------------

Browser::Browser(QWidget* parent, Content content) : QWidget(parent), m_content(content) {
    Rendering::BeforeFirstPage();
    const bool remote = content == Content::Remote;
    m_view = new QWebEngineView(this);
    m_page = new BrowserPage(remote ? remoteProfile() : sharedProfile(), this);
    m_interceptor = new BrowserInterceptor(this);
    m_page->setUrlRequestInterceptor(m_interceptor);

    QWebEngineSettings* s = m_page->settings();
    s->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    // Clipboard commands are run by our own scripts; the page's scripts are off.
    s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, true);
    s->setAttribute(QWebEngineSettings::JavascriptCanPaste, true);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::LocalStorageEnabled, false);
    s->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);
    s->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
    s->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
    s->setAttribute(QWebEngineSettings::HyperlinkAuditingEnabled, false);
    s->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
    s->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    s->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
    s->setAttribute(QWebEngineSettings::WebGLEnabled, false);
    s->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
    if (remote) {
        // The outside page builds itself with its scripts; it reads no local file and no clipboard.
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
        setPageScriptsEnabled(true);
        m_interceptor->network = true;
        // Nobody sees or hears these pages: their audio and video are not even fetched (the page's
        // recording is downloaded once, by the reader, not again by the page's own player).
        m_interceptor->media = false;
        m_page->setAudioMuted(true);
    }

    // Signals go out from a timer of their own: a handler that waits for a script from inside the
    // delivery of posted events would wait for nothing, since the engine's answers come as posted
    // events too and those are not delivered again while one is being handled.
    m_emitTimer = new QTimer(this);
    m_emitTimer->setSingleShot(true);
    m_emitTimer->setInterval(0);
    connect(m_emitTimer, &QTimer::timeout, this, &Browser::emitPending);

    m_bridge = new BrowserBridge(this);
    m_channel = new QWebChannel(this);
    m_channel->registerObject(QStringLiteral("bridge"), m_bridge);
    m_page->setWebChannel(m_channel, QWebEngineScript::ApplicationWorld);

    QWebEngineScript channelJs;
    channelJs.setName(QStringLiteral("mnemora-webchannel"));
    channelJs.setSourceCode(webChannelScript());
    channelJs.setWorldId(QWebEngineScript::ApplicationWorld);
    channelJs.setInjectionPoint(QWebEngineScript::DocumentCreation);
    channelJs.setRunsOnSubFrames(false);
    m_page->scripts().insert(channelJs);

    QWebEngineScript bridgeJs;
    bridgeJs.setName(QStringLiteral("mnemora-bridge"));
    bridgeJs.setSourceCode(QString::fromUtf8(BridgeScript));
    bridgeJs.setWorldId(QWebEngineScript::ApplicationWorld);
    bridgeJs.setInjectionPoint(QWebEngineScript::DocumentReady);
    bridgeJs.setRunsOnSubFrames(false);
    m_page->scripts().insert(bridgeJs);

    m_view->setPage(m_page);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    // Engine callbacks are answered later, from the event loop, so that hosts may wait inside their
    // handlers (menus, scripts) without nesting inside the engine.
    connect(m_view, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        BrowserMenuContext context;
        context.globalPos = m_view->mapToGlobal(pos);
        if (QWebEngineContextMenuRequest* request = m_view->lastContextMenuRequest()) {
            const auto flags = request->editFlags();
            context.canUndo = flags.testFlag(QWebEngineContextMenuRequest::CanUndo);
            context.canRedo = flags.testFlag(QWebEngineContextMenuRequest::CanRedo);
            context.canCut = flags.testFlag(QWebEngineContextMenuRequest::CanCut);
            context.canCopy = flags.testFlag(QWebEngineContextMenuRequest::CanCopy);
            context.canPaste = flags.testFlag(QWebEngineContextMenuRequest::CanPaste);
            context.canDelete = flags.testFlag(QWebEngineContextMenuRequest::CanDelete);
            context.canSelectAll = flags.testFlag(QWebEngineContextMenuRequest::CanSelectAll);
            context.editable = request->isContentEditable();
            context.selectedText = request->selectedText();
            context.linkUrl = request->linkUrl();
        }
        emitLater([context](Browser& self) { emit self.contextMenuRequested(context); });
    });
    connect(m_page, &QWebEnginePage::loadStarted, this, [this] { m_loadStarted = true; });
    connect(m_page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
        onLoadingChanged(info.status(), info.url(), info.errorDomain(), info.errorCode());
    });
    connect(m_page, &QWebEnginePage::loadFinished, this, [this](bool ok) {
        if (m_loadStarted) {
            m_loadStarted = false;
            m_loadDone = true;
        }
        emit loadFinished(ok);
    });

    // A page whose renderer died answers no script; callers get their failure at once instead of
    // waiting out the time limit, until the next load starts a new renderer.
    connect(m_page, &QWebEnginePage::renderProcessTerminated, this, [this] {
        m_loaded = false;
        m_rendererGone = true;
    });
    connect(qApp, &QCoreApplication::aboutToQuit, this, &Browser::releasePage);

    m_view->installEventFilter(this);
    for (QObject* child : m_view->children())
        watchChild(child);
    setFocusProxy(m_view);
    placeView();
}

Browser::~Browser() {
    // A parent deletes its children after its own destructor has run: an answer the page gives as it
    // goes (an invalid one) would call into an owner whose parts are already gone.
    m_going = true;
    releasePage();
}

void Browser::releasePage() {
    // The page must go before the view that shows it, and before the engine shuts down at the end of
    // the program (windows that are never deleted would keep it too long).
    if (!m_page)
        return;
    m_loaded = false;
    m_view->setPage(nullptr);
    delete m_page;
    m_page = nullptr;
}

int Browser::startLoad(const QString& html, const QString& baseFolder, bool* direct) {
    m_loaded = false;
    if (!m_page)
        return -1;
    const int generation = ++m_generation;
    m_rendererGone = false;
    m_baseFolder = baseFolder;
    m_interceptor->folders.clear();
    if (m_content == Content::Local) { // a remote control never reads local files
        if (m_baseReadable)
            m_interceptor->folders.append(canonicalFolder(baseFolder));
        for (const QString& folder : std::as_const(m_extraFolders))
            m_interceptor->folders.append(canonicalFolder(folder));
    }

    const QUrl base =
        baseFolder.isEmpty()
            ? QUrl(QStringLiteral("about:blank"))
            : QUrl::fromLocalFile(baseFolder.endsWith(QLatin1Char('/')) ? baseFolder : baseFolder + QLatin1Char('/'));
    *direct = html.size() < DirectLoadLimit && html.toUtf8().size() < DirectLoadLimit;
    m_loadStarted = false;
    m_loadDone = false;
    m_page->allowNextNavigation();
    m_page->setHtml(*direct ? html : QStringLiteral("<!DOCTYPE html><html><head></head><body></body></html>"), base);
    return generation;
}

QString Browser::replaceDocumentScript(const QString& html) {
    // A fresh document from the text, put in place of the small one; our listeners sit on the document
    // and stay.
    return QStringLiteral("(function(h){var d=new DOMParser().parseFromString(h,'text/html');"
                          "document.replaceChild(document.adoptNode(d.documentElement),"
                          "document.documentElement);return true;})(") +
           jsString(html) + QStringLiteral(")");
}

bool Browser::loadHtml(const QString& html, const QString& baseFolder, int timeoutMs) {
    QPointer<Browser> self(this);
    bool direct = true;
    const int generation = startLoad(html, baseFolder, &direct);
    if (generation < 0)
        return false;
    if (!waitFor(self, timeoutMs, [&] { return m_loadDone || m_generation != generation; }))
        return false;
    if (m_generation != generation || !m_page)
        return false; // another load started while this one waited
    // A failed load is not final here: a navigation the page started (a meta refresh) that was refused
    // or cut short reports as a failed load too, before or after ours. The page is there once our
    // script reports from it.
    if (!waitFor(self, timeoutMs,
                 [&] { return m_bridgeGeneration == generation || m_rendererGone || m_generation != generation; }) ||
        m_bridgeGeneration != generation)
        return false;
    if (!direct) {
        bool ok = false;
        const QVariant done = evaluate(replaceDocumentScript(html), &ok, timeoutMs);
        if (!self || !ok || !done.toBool())
            return false;
    }
    if (m_generation != generation || !m_page)
        return false;
    m_loaded = true;
    return true;
}

void Browser::loadHtmlThen(const QString& html, const QString& baseFolder, std::function<void(bool)> then,
                           int timeoutMs) {
    bool direct = true;
    const int generation = startLoad(html, baseFolder, &direct);
    if (generation < 0) {
        QTimer::singleShot(0, this, [then] { then(false); });
        return;
    }
    // Looked at from the event loop, as loadHtml's wait looks; the look goes with the control.
    auto* look = new QTimer(this);
    look->setInterval(5);
    QElapsedTimer since;
    since.start();
    connect(look, &QTimer::timeout, this, [this, look, since, timeoutMs, generation, direct, html, then] {
        const bool stale = m_generation != generation || !m_page;
        const bool ready = m_loadDone && (m_bridgeGeneration == generation || m_rendererGone);
        if (!stale && !ready && since.elapsed() < timeoutMs)
            return;
        look->stop();
        look->deleteLater();
        if (stale || !ready || m_bridgeGeneration != generation) {
            then(false);
            return;
        }
        if (direct) {
            m_loaded = true;
            then(true);
            return;
        }
        const QPointer<Browser> self(this);
        run(replaceDocumentScript(html), [self, generation, then](const QVariant& done) {
            if (!self)
                return;
            const bool loaded = done.toBool() && self->m_generation == generation && self->m_page;
            self->m_loaded = loaded;
            then(loaded);
        });
    });
    look->start();
}

bool Browser::navigate(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    if (!m_page || m_content != Content::Remote ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https") && scheme != QLatin1String("about")))
        return false;
    ++m_generation;
    m_loaded = false;
    m_rendererGone = false;
    m_navigating = true;
    m_navigationFailed = false;
    m_navigationDone = false;
    m_navigationUrl = url;
    m_navigationStarts = 0;
    startNavigationLoad();
    return true;
}

void Browser::startNavigationLoad() {
    ++m_navigationStarts;
    m_awaitingDocument = false;
    // The engine reports loading through the event queue, so events it queued before this load (the
    // end of the page before, or of a navigation of that page that was refused) are still on their way
    // and say nothing about this one. A marker queued ahead of the load tells them from ours.
    m_earlierLoadEvents = true;
    QMetaObject::invokeMethod(
        this,
        [this, generation = m_generation, start = m_navigationStarts] {
            if (m_generation == generation && m_navigationStarts == start)
                m_earlierLoadEvents = false;
        },
        Qt::QueuedConnection);
    m_page->allowNextRemoteNavigation();
    m_page->load(m_navigationUrl);
}

void Browser::reload() {
    if (m_page)
        navigate(m_page->url());
}

bool Browser::blank(int timeoutMs) {
    QPointer<Browser> self(this);
    if (!navigate(QUrl(QStringLiteral("about:blank"))))
        return false;
    return waitFor(self, timeoutMs, [&] { return m_navigationDone; });
}

QUrl Browser::location() const {
    return m_page ? m_page->url() : QUrl();
}

void Browser::onLoadingChanged(int status, const QUrl& url, int errorDomain, int errorCode) {
    if (m_content != Content::Remote || !m_navigating || m_earlierLoadEvents ||
        status == QWebEngineLoadingInfo::LoadStartedStatus)
        return;
    // The status of a page that came with a body is carried as an error of its own domain.
    const bool httpError = errorDomain == QWebEngineLoadingInfo::HttpStatusCodeDomain && errorCode >= 400;
    const bool failed = status != QWebEngineLoadingInfo::LoadSucceededStatus || httpError;
    // Some ends say nothing of ours: a stop (of a navigation the page tried itself and we refused, or
    // of ours when such a try cut it short), or a failure without an error, which the engine reports
    // when its loading stops for a moment as ours is being committed; after that it may report no
    // end of ours at all.
    const bool told =
        status == QWebEngineLoadingInfo::LoadSucceededStatus ||
        (status == QWebEngineLoadingInfo::LoadFailedStatus && errorDomain != QWebEngineLoadingInfo::NoErrorDomain);
    if (!told && m_page) {
        // The engine loads again: the end is still to come.
        if (m_page->isLoading())
            return;
        if (m_page->isRequestedUrl(m_navigationUrl)) {
            // Ours goes on, or is there: it ends when its document is ready.
            if (m_bridgeGeneration == m_generation)
                endNavigation(false, QUrl(), 0);
            else
                m_awaitingDocument = true;
            return;
        }
        // Ours was cut short and the engine went back to the page before.
        if (m_navigationStarts < MaxNavigationStarts) {
            startNavigationLoad();
            return;
        }
        endNavigation(true, m_navigationUrl, 0);
        return;
    }
    endNavigation(failed, url, errorDomain == QWebEngineLoadingInfo::HttpStatusCodeDomain ? errorCode : 0);
}

void Browser::endNavigation(bool failed, const QUrl& url, int statusCode) {
    m_navigating = false;
    m_navigationDone = true;
    m_awaitingDocument = false;
    if (m_page)
        m_page->navigationEnded();
    if (!failed)
        return;
    m_navigationFailed = true;
    emitLater([url, statusCode](Browser& self) { emit self.navigateError(url, statusCode); });
}

void Browser::addAllowedFolder(const QString& folder) {
    if (m_content == Content::Remote)
        return;
    m_extraFolders.append(folder);
    m_interceptor->folders.append(canonicalFolder(folder));
}

void Browser::setAllowedFolders(const QStringList& folders) {
    m_extraFolders = folders;
    m_interceptor->folders =
        m_baseReadable && !m_baseFolder.isEmpty() ? QStringList{canonicalFolder(m_baseFolder)} : QStringList();
    for (const QString& folder : folders)
        m_interceptor->folders.append(canonicalFolder(folder));
}

void Browser::setPageScriptsEnabled(bool on) {
    if (!m_page)
        return;
    QWebEngineSettings* s = m_page->settings();
    s->setAttribute(QWebEngineSettings::JavascriptEnabled, on);
    // Clipboard access is for our scripts only; a page with its own scripts does not get it.
    s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, !on);
    s->setAttribute(QWebEngineSettings::JavascriptCanPaste, !on);
}

void Browser::setNetworkAllowed(bool on) {
    m_interceptor->network = on;
    if (!m_page)
        return;
    m_page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, on);
}

void Browser::setOverhang(int leftTopTwips, int extraWidthTwips, int extraHeightTwips) {
    m_overhangLeftTop = leftTopTwips;
    m_overhangWidth = extraWidthTwips;
    m_overhangHeight = extraHeightTwips;
    placeView();
}

void Browser::setPageBackground(const QColor& color) {
    if (!m_page)
        return;
    m_page->setBackgroundColor(color);
}

QVariant Browser::evaluate(const QString& script, bool* ok, int timeoutMs) {
    struct Answer {
        bool done = false;
        QVariant value;
        Waker waker;
    };
    auto answer = std::make_shared<Answer>();
    QPointer<Browser> self(this);
    if (!m_page || m_rendererGone) {
        if (ok)
            *ok = false;
        return QVariant();
    }
    StepTrace::Note("call");
    m_page->runJavaScript(script, QWebEngineScript::ApplicationWorld, [answer](const QVariant& value) {
        answer->value = value;
        answer->done = true;
        answer->waker.wake();
    });
    // A page released meanwhile (the end of the program) answers with nothing, which is no answer.
    const bool done = waitFor(
                          self, timeoutMs, [&] { return answer->done || m_rendererGone || !m_page; }, &answer->waker) &&
                      answer->done && m_page;
    if (ok)
        *ok = done;
    return done ? answer->value : QVariant();
}

void Browser::run(const QString& script, const std::function<void(const QVariant&)>& callback) {
    if (!m_page)
        return;
    StepTrace::Note("call");
    if (callback)
        m_page->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                              [self = QPointer<Browser>(this), callback](const QVariant& value) {
                                  if (self && !self->m_going)
                                      callback(value);
                              });
    else
        m_page->runJavaScript(script, QWebEngineScript::ApplicationWorld);
}

void Browser::addUserScript(const QString& name, const QString& source) {
    if (!m_page)
        return;
    QWebEngineScript script;
    script.setName(name);
    script.setSourceCode(source);
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setRunsOnSubFrames(false);
    m_page->scripts().insert(script);
}

bool Browser::execCommand(const QString& command, const QString& value) {
    const QString script =
        value.isNull() ? QStringLiteral("document.execCommand(%1)").arg(jsString(command))
                       : QStringLiteral("document.execCommand(%1,false,%2)").arg(jsString(command), jsString(value));
    return evaluate(script).toBool();
}

bool Browser::queryCommandEnabled(const QString& command) {
    return evaluate(QStringLiteral("document.queryCommandEnabled(%1)").arg(jsString(command))).toBool();
}

QString Browser::selectedText() {
    return evaluate(
               QStringLiteral("(function(){var a=document.activeElement;"
                              "if(a&&(a.tagName==='INPUT'||a.tagName==='TEXTAREA')&&typeof a.selectionStart==='number')"
                              "return a.value.substring(a.selectionStart,a.selectionEnd);"
                              "var s=window.getSelection();return s?s.toString():'';})()"))
        .toString();
}

QString Browser::jsString(const QString& text) {
    // JSON quoting is valid JavaScript; U+2028 and U+2029 are escaped by Qt's JSON writer as well.
    const QByteArray json = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}

void Browser::listen(const QStringList& types) {
    for (const QString& type : types) {
        if (!m_listenTypes.contains(type))
            m_listenTypes.append(type);
    }
    run(QStringLiteral("if(window.__mnemoraListen)window.__mnemoraListen(%1);")
            .arg(QString::fromUtf8(
                QJsonDocument(QJsonArray::fromStringList(m_listenTypes)).toJson(QJsonDocument::Compact))));
}

QAction* Browser::popupMenu(QMenu& menu, const QPoint& globalPos) {
    QPointer<Browser> self(this);
    m_inPopup = true;
    QAction* chosen = menu.exec(globalPos);
    if (self)
        m_inPopup = false;
    return chosen;
}

void Browser::focusPage() {
    m_view->setFocus(Qt::OtherFocusReason);
    if (QWidget* input = inputWidget())
        input->setFocus(Qt::OtherFocusReason);
}

QWidget* Browser::inputWidget() const {
    return m_view->focusProxy() ? m_view->focusProxy() : m_view;
}

void Browser::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeView();
}

void Browser::placeView() {
    const int left = Twips::ToPixelsX(m_overhangLeftTop);
    const int top = Twips::ToPixelsY(m_overhangLeftTop);
    m_view->setGeometry(-left, -top, width() + Twips::ToPixelsX(m_overhangWidth),
                        height() + Twips::ToPixelsY(m_overhangHeight));
}

void Browser::watchChild(QObject* child) {
    if (!child || !child->isWidgetType() || m_watched.contains(child))
        return;
    m_watched.insert(child);
    child->installEventFilter(this);
    connect(child, &QObject::destroyed, this, [this, child] { m_watched.remove(child); });
    for (QObject* grandChild : child->children())
        watchChild(grandChild);
}

bool Browser::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::ChildAdded:
    case QEvent::ChildPolished:
        if (watched == m_view || m_watched.contains(watched))
            watchChild(static_cast<QChildEvent*>(event)->child());
        break;
    case QEvent::ShortcutOverride:
        // Claiming the key here keeps the engine from queueing its own editing command for it (which
        // it would run with the next key that reaches it) and the window's shortcuts from taking it.
        if (watched != m_view && m_watched.contains(watched) && handleKey(event)) {
            event->accept();
            return true;
        }
        break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        if (watched != m_view && m_watched.contains(watched))
            return handleKey(event);
        break;
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        if (m_watched.contains(watched) || watched == m_view)
            return handleDrag(event);
        break;
    case QEvent::FocusOut:
        if (watched != m_view && m_watched.contains(watched)) {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            if (!m_inPopup && reason != Qt::PopupFocusReason)
                emit pageFocusLost();
        }
        break;
    case QEvent::FocusIn:
        if (watched != m_view && m_watched.contains(watched)) {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            if (!m_inPopup && reason != Qt::PopupFocusReason)
                emit pageFocused();
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

bool Browser::handleKey(QEvent* event) {
    if (!m_keyHandler)
        return false;
    auto* keyEvent = static_cast<QKeyEvent*>(event);
    BrowserKey key;
    key.kind = event->type() == QEvent::ShortcutOverride ? BrowserKey::Query
               : event->type() == QEvent::KeyPress       ? BrowserKey::Down
                                                         : BrowserKey::Up;
    key.keyCode = Keys::ToVirtualKey(keyEvent);
    key.ctrl = keyEvent->modifiers().testFlag(Qt::ControlModifier);
    key.shift = keyEvent->modifiers().testFlag(Qt::ShiftModifier);
    key.alt = keyEvent->modifiers().testFlag(Qt::AltModifier);
    key.autoRepeat = keyEvent->isAutoRepeat();
    key.text = keyEvent->text();
    return m_keyHandler(key);
}

bool Browser::handleDrag(QEvent* event) {
    auto* drop = static_cast<QDropEvent*>(event);
    const QMimeData* data = drop->mimeData();
    if (!data || !data->hasUrls())
        return false; // text and HTML drop into editable parts of the page as usual
    // A drag that started in this page (moving a picture inside an editable page) stays the engine's.
    if (auto* source = qobject_cast<QWidget*>(drop->source());
        source && (source == m_view || m_view->isAncestorOf(source)))
        return false;
    if (!m_fileDrops) {
        drop->setDropAction(Qt::IgnoreAction);
        drop->ignore();
        return true;
    }
    drop->acceptProposedAction();
    if (event->type() == QEvent::Drop) {
        const QList<QUrl> urls = data->urls();
        emitLater([urls](Browser& self) { emit self.urlsDropped(urls); });
    }
    return true;
}

void Browser::emitLater(std::function<void(Browser&)> emission) {
    m_pendingSignals.append(std::move(emission));
    if (!m_emitTimer->isActive())
        m_emitTimer->start();
}

void Browser::emitPending() {
    // One at a time, in order; a handler may wait (run window events) in between, so the rest goes out
    // from the next round.
    if (m_pendingSignals.isEmpty())
        return;
    const std::function<void(Browser&)> emission = m_pendingSignals.takeFirst();
    if (!m_pendingSignals.isEmpty())
        m_emitTimer->start();
    emission(*this);
}

void Browser::onNavigationRefused(const QUrl& url) {
    emitLater([url](Browser& self) { emit self.navigationBlocked(url); });
}

} // namespace platform
