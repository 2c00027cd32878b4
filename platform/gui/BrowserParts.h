#pragma once

// Inner parts of platform::Browser; hosts use Browser.h only.

#include <QPointer>
#include <QStringList>
#include <QVariantMap>
#include <QWebEnginePage>
#include <QWebEngineUrlRequestInterceptor>

namespace platform {

class Browser;

// Keeps a page offline and inside its folders: file: only below the allowed folders, the network only
// when the host allows it, data: blob: about: always, anything else never.
class BrowserInterceptor : public QWebEngineUrlRequestInterceptor {
    Q_OBJECT
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override;
    bool allowed(const QUrl& url) const;

    QStringList folders; // canonical folder paths ending in "/"
    bool network = false;
    bool media = true; // audio and video requests
};

// The page: refuses every navigation except the load the control asked for, and shows no dialogs.
class BrowserPage : public QWebEnginePage {
    Q_OBJECT
public:
    BrowserPage(QWebEngineProfile* profile, Browser* owner);
    void allowNextNavigation() { m_allowNext = true; }
    // Remote pages: the next typed navigation (ours) may pass, and so may the server's redirects of
    // it until it ends.
    void allowNextRemoteNavigation() {
        m_allowNextRemote = true;
        m_allowRedirects = true;
        m_remoteUrl.clear();
    }
    void navigationEnded() {
        m_allowNextRemote = false; // not taken by an about: address, which is not asked about
        m_allowRedirects = false;
    }
    // Whether the address the page was last sent to (before the server's redirects) is url, as our
    // code gave it or as the engine wrote it when it took our navigation.
    bool isRequestedUrl(const QUrl& url) const {
        const QUrl requested = requestedUrl();
        return requested == url || (!m_remoteUrl.isEmpty() && requested == m_remoteUrl);
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;
    QStringList chooseFiles(FileSelectionMode mode, const QStringList& oldFiles,
                            const QStringList& acceptedMimeTypes) override;
    void javaScriptAlert(const QUrl& securityOrigin, const QString& msg) override;
    bool javaScriptConfirm(const QUrl& securityOrigin, const QString& msg) override;
    bool javaScriptPrompt(const QUrl& securityOrigin, const QString& msg, const QString& defaultValue,
                          QString* result) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int lineNumber,
                                  const QString& sourceID) override;

private:
    QPointer<Browser> m_owner;
    bool m_allowNext = false;
    bool m_allowNextRemote = false;
    bool m_allowRedirects = false;
    QUrl m_remoteUrl; // our remote navigation's address as the engine took it
};

// The page a "new window" request gets: it reports where the window would have gone, loads nothing
// and goes away.
class BrowserPopupCatcher : public QWebEnginePage {
    Q_OBJECT
public:
    BrowserPopupCatcher(QWebEngineProfile* profile, Browser* owner);

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;

private:
    QPointer<Browser> m_owner;
};

// The object our page script talks to through the web channel (isolated world only).
class BrowserBridge : public QObject {
    Q_OBJECT
    Q_PROPERTY(QStringList listenTypes READ listenTypes CONSTANT)
public:
    explicit BrowserBridge(Browser* owner);
    QStringList listenTypes() const;

    Q_INVOKABLE void ready();
    Q_INVOKABLE void domEvent(const QVariantMap& event);
    Q_INVOKABLE void linkClicked(const QString& href);

private:
    QPointer<Browser> m_owner;
};

} // namespace platform
