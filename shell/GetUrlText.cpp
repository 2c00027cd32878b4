#include "shell/GetUrlText.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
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

QString GetUrlText(const QString& url, int timeLimitMs) {
    QCoreApplication* app = QCoreApplication::instance();
    const QUrl address(url);
    if (!app || QCoreApplication::closingDown() || !address.isValid() || !isWebScheme(address))
        return QString();

    QNetworkAccessManager manager;
    QNetworkRequest request(address);
    request.setRawHeader("User-Agent", "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)");
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(10);
    request.setTransferTimeout(0); // the one time limit below covers the whole request
    QNetworkReply* reply = manager.get(request);

    QEventLoop loop;
    bool finished = false;
    bool failed = false;
    const auto fail = [&] {
        failed = true;
        loop.quit();
    };
    QObject::connect(reply, &QNetworkReply::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QObject::connect(reply, &QNetworkReply::redirected, &loop, [&](const QUrl& target) {
        if (isWebScheme(target))
            emit reply->redirectAllowed();
        else
            fail();
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, &loop, [&](qint64 received, qint64 total) {
        if (received > UrlTextMaxBytes || total > UrlTextMaxBytes)
            fail();
    });
    QObject::connect(app, &QCoreApplication::aboutToQuit, &loop, fail);
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, fail);
    limit.start(timeLimitMs);

    // Returns at once when the application has been told to quit: its loops all end.
    loop.exec();
    QString text;
    if (finished && !failed && answered(reply)) {
        const QByteArray body = reply->readAll();
        if (body.size() <= UrlTextMaxBytes)
            text = QString::fromUtf8(body); // bad bytes become U+FFFD
    }
    reply->disconnect(&loop);
    reply->abort();
    delete reply;
    return text;
}

} // namespace GraphicsHelperFunctionsMod
