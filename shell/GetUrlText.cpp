#include "shell/GetUrlText.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace GraphicsHelperFunctionsMod {

namespace {

bool isWebScheme(const QUrl& url) {
    return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
}

// An answer came, whatever its HTTP status: a page served with 404 or 500 still has its text.
bool answered(const QNetworkReply* reply) {
    const int error = reply->error();
    return error == QNetworkReply::NoError || (error > 200 && error < 300) || (error > 400 && error < 500);
}

} // namespace

UrlTextRequest::UrlTextRequest(const QString& url, int timeLimitMs, QObject* parent) : QObject(parent) {
    QCoreApplication* app = QCoreApplication::instance();
    const QUrl address(url);
    if (!app || QCoreApplication::closingDown() || !address.isValid() || !isWebScheme(address)) {
        m_finished = true; // nothing to ask: ended before anyone could wait for it
        return;
    }
    m_manager = new QNetworkAccessManager(this);
    QNetworkRequest request(address);
    request.setRawHeader("User-Agent", "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)");
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(10);
    request.setTransferTimeout(0); // the one time limit below covers the whole request
    QNetworkReply* reply = m_manager->get(request);
    m_reply = reply;

    connect(reply, &QNetworkReply::finished, this, [this] { end(answered(m_reply)); });
    connect(reply, &QNetworkReply::redirected, this, [this, reply](const QUrl& target) {
        if (isWebScheme(target))
            emit reply->redirectAllowed();
        else
            end(false);
    });
    connect(reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        if (received > UrlTextMaxBytes || total > UrlTextMaxBytes)
            end(false);
    });
    connect(app, &QCoreApplication::aboutToQuit, this, [this] { end(false); });
    m_limit.setSingleShot(true);
    connect(&m_limit, &QTimer::timeout, this, [this] { end(false); });
    m_limit.start(timeLimitMs);
}

UrlTextRequest::~UrlTextRequest() {
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

void UrlTextRequest::end(bool answeredInFull) {
    if (m_finished)
        return;
    m_finished = true;
    m_limit.stop();
    if (m_reply) {
        if (answeredInFull) {
            const QByteArray body = m_reply->readAll();
            if (body.size() <= UrlTextMaxBytes)
                m_text = QString::fromUtf8(body); // bad bytes become U+FFFD
        }
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
    emit finished();
}

void UrlTextRequest::abandon() {
    end(false);
}

bool UrlTextRequest::waitFor(int waitMs) {
    if (m_finished)
        return true;
    QEventLoop loop;
    connect(this, &UrlTextRequest::finished, &loop, &QEventLoop::quit);
    QTimer limit;
    limit.setSingleShot(true);
    connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    limit.start(waitMs);
    // Returns at once when the application has been told to quit: its loops all end, and so does the request.
    if (!m_finished)
        loop.exec();
    return m_finished;
}

QString GetUrlText(const QString& url, int timeLimitMs) {
    UrlTextRequest request(url, timeLimitMs);
    // The request's own limit ends it; the wait ends early only when the application is quitting.
    if (!request.waitFor(timeLimitMs + 1000))
        request.abandon();
    return request.text();
}

} // namespace GraphicsHelperFunctionsMod
