/*
 * Downloads one http or https address at a time into a private temporary file with
 * QNetworkAccessManager and reports by signals: DownloadProgress with the bytes stored so far,
 * then DownloadComplete or DownloadFailed. m_reply is the reply in flight, m_reading the file it
 * writes, and m_data the file that Bytes and SaveAs read, with m_byteCount its usable length. A
 * new start or DownloadCancel drops the running reply first, and since that reply's signals are
 * disconnected, a dropped reply reports nothing more.
 */
#include "langtools/netgrab/NetGrab.h"

#include "platform/TempFolder.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QTimer>
#include <QUrl>

#include <limits>

namespace {

// The size of each read and copy step, 256 KiB; the reply's read buffer holds four of them, so at
// most 1 MiB waits in memory.
constexpr qint64 kChunk = 256 * 1024;

// 0 when the reply has no HTTP status, which passes every "below 300" test.
int httpStatus(QNetworkReply* reply) {
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

} // namespace

NetGrab::NetGrab(QObject* parent) : QObject(parent), m_network(new QNetworkAccessManager(this)) {
    // Qt follows redirects except those that lower security, such as https to http.
    m_network->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
}

NetGrab::~NetGrab() {
    dropReply();
}

// Reopens the data file by name, so the temporary file's own handle is not moved, and reads at
// most m_byteCount bytes; after a cancel or a failure that count is 0 and nothing comes back.
QByteArray NetGrab::Bytes() const {
    if (!m_data || m_byteCount <= 0)
        return QByteArray();
    QFile file(m_data->fileName());
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.read(m_byteCount);
}

void NetGrab::dropReply() {
    if (!m_reply)
        return;
    // m_reply is cleared before the abort, so any handler reached during it sees no running reply.
    QNetworkReply* reply = m_reply;
    m_reply = nullptr;
    // Disconnected first: a cancelled read raises nothing, now or later.
    reply->disconnect(this);
    reply->abort();
    // deleteLater, because this can run inside one of the reply's own signals.
    reply->deleteLater();
}

void NetGrab::DownloadCancel() {
    if (!m_reply)
        return;
    dropReply();
    // A cut-off body is not a download: nothing of it may be saved as if it were whole.
    if (m_data == m_reading)
        m_byteCount = 0;
    m_reading.reset();
}

void NetGrab::DownloadStart(const QString& URL, qint32 Mode) {
    if (URL.isEmpty())
        return;
    if (Busy())
        DownloadCancel();
    m_duration = 0;
    // Each start gets a new tick; a deferred failure compares it and is dropped once another start
    // has come.
    m_startTick = ++m_nextTick;
    m_received = 0;
    m_abortNumber = 0;
    m_abortText.clear();
    m_clock.start();
    const qint64 tick = m_startTick;
    // A start that fails at once still ends in an event, after the caller has returned.
    const auto failLater = [this, tick](qint32 number, const QString& text) {
        QTimer::singleShot(0, this, [this, tick, number, text] {
            if (m_startTick == tick && !m_reply)
                fail(number, text);
        });
    };

    // StrictMode rejects malformed addresses instead of repairing them; only http and https with a
    // host go on.
    const QUrl url(URL.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        url.host().isEmpty()) {
        failLater(ErrBadScheme, QStringLiteral("Only http and https addresses can be downloaded: %1").arg(URL));
        return;
    }
    const QString folder = platform::PrivateTempFolder();
    // QTemporaryFile replaces XXXXXX with a unique part; the file is shared because m_data can
    // keep it after m_reading moves on to the next download.
    auto file = std::make_shared<QTemporaryFile>(folder + QStringLiteral("netgrab-XXXXXX"));
    if (folder.isEmpty() || !file->open()) {
        failLater(ErrLocalFile, QStringLiteral("No temporary file for the download: %1").arg(file->errorString()));
        return;
    }
    m_reading = file;

    QNetworkRequest request(url);
    // A reply that receives nothing for m_transferTimeout milliseconds ends with
    // OperationCanceledError, which onFinished reports as ErrTimeout.
    request.setTransferTimeout(m_transferTimeout);
    if (Mode == ReadFromServer) {
        request.setRawHeader("Cache-Control", "no-cache");
        request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    }
    QNetworkReply* reply = m_network->get(request);
    m_reply = reply;
    reply->setReadBufferSize(4 * kChunk);
    // The lambdas carry their reply, so signals of a replaced reply are recognised and ignored.
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] { onReadyRead(reply); });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { onFinished(reply); });
}

void NetGrab::onReadyRead(QNetworkReply* reply) {
    if (reply != m_reply || !m_reading)
        return;
    const int status = httpStatus(reply);
    if (status >= 300) {
        // An error page or a redirect's own body is not the download.
        reply->skip(reply->bytesAvailable());
        return;
    }
    // The announced length is checked before anything is read, so an oversized body is refused
    // before it is stored; without one, the running count below checks each chunk: with a limit of
    // 1000 and 600 bytes stored, a 500-byte chunk aborts.
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    sizeBytes = announced.isValid() ? announced.toLongLong() : -1;
    if (m_sizeLimit > 0 && sizeBytes > m_sizeLimit) {
        m_abortNumber = ErrTooLarge;
        m_abortText = QStringLiteral("The download is larger than %1 bytes.").arg(m_sizeLimit);
        // The abort's finished signal still reaches onFinished, which reports m_abortNumber
        // instead of the cancellation.
        reply->abort();
        return;
    }
    while (reply->bytesAvailable() > 0) {
        const QByteArray chunk = reply->read(kChunk);
        if (chunk.isEmpty())
            break;
        if (m_sizeLimit > 0 && m_received + chunk.size() > m_sizeLimit) {
            m_abortNumber = ErrTooLarge;
            m_abortText = QStringLiteral("The download is larger than %1 bytes.").arg(m_sizeLimit);
            reply->abort();
            return;
        }
        if (m_reading->write(chunk) != chunk.size()) {
            m_abortNumber = ErrLocalFile;
            m_abortText = QStringLiteral("The download could not be stored: %1").arg(m_reading->errorString());
            reply->abort();
            return;
        }
        m_received += chunk.size();
    }
    if (!m_reading->flush()) {
        m_abortNumber = ErrLocalFile;
        m_abortText = QStringLiteral("The download could not be stored: %1").arg(m_reading->errorString());
        reply->abort();
        return;
    }
    // Partial data is readable at once: Bytes sees what has arrived while the download runs.
    m_data = m_reading;
    m_byteCount = m_received;
    emit DownloadProgress(m_byteCount);
}

void NetGrab::onFinished(QNetworkReply* reply) {
    if (reply != m_reply)
        return;
    // What is left in the reply's buffer belongs to the body.
    if (reply->error() == QNetworkReply::NoError && reply->bytesAvailable() > 0)
        onReadyRead(reply);
    // The read above can emit DownloadProgress, whose receivers may cancel or start a download;
    // then this reply is no longer the running one.
    if (reply != m_reply)
        return;
    m_reply = nullptr;
    reply->disconnect(this);
    reply->deleteLater();
    // Elapsed milliseconds, clamped to fit qint32.
    m_duration = static_cast<qint32>(qMin<qint64>(m_clock.elapsed(), std::numeric_limits<qint32>::max()));
    const int status = httpStatus(reply);
    if (m_abortNumber != 0) {
        fail(m_abortNumber, m_abortText);
        return;
    }
    if (reply->error() == QNetworkReply::OperationCanceledError) {
        // Only the transfer timeout ends a reply this way: a cancel disconnects it first.
        fail(ErrTimeout, QStringLiteral("The server sent no data for %1 seconds.").arg(m_transferTimeout / 1000.0));
        return;
    }
    // Checked before the general error, so an HTTP error is reported with its status and reason
    // phrase, such as "The server answered 404 Not Found".
    if (status >= 400) {
        fail(ErrHttpStatus, QStringLiteral("The server answered %1 %2")
                                .arg(status)
                                .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString()));
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        fail(reply->error(), reply->errorString());
        return;
    }
    if (status >= 300) {
        fail(ErrHttpStatus, QStringLiteral("The server's redirection was not followed (%1).").arg(status));
        return;
    }
    // Qt decodes a compressed body, so its byte count need not match Content-Length; only a plain
    // body is checked, and 600 of 1000 announced bytes fails as a closed connection.
    const bool plain = reply->rawHeader("Content-Encoding").isEmpty();
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    if (plain && announced.isValid() && m_received < announced.toLongLong()) {
        fail(QNetworkReply::RemoteHostClosedError,
             QStringLiteral("The connection ended after %1 of %2 bytes.").arg(m_received).arg(announced.toLongLong()));
        return;
    }
    // Zero marks that no start is pending, as fail does too.
    m_startTick = 0;
    m_data = m_reading;
    m_reading.reset();
    m_byteCount = m_received;
    sizeBytes = announced.isValid() ? announced.toLongLong() : -1;
    emit DownloadComplete(m_byteCount);
}

void NetGrab::fail(qint32 number, const QString& description) {
    // A failure leaves nothing usable: the length is zeroed and the half-written file released, so
    // Bytes and SaveAs give nothing.
    m_startTick = 0;
    m_byteCount = 0;
    m_reading.reset();
    emit DownloadFailed(number, description);
}

bool NetGrab::SaveAs(const QString& FileName) {
    if (m_byteCount <= 0 || !m_data || FileName.isEmpty())
        return false;
    QFile source(m_data->fileName());
    if (!source.open(QIODevice::ReadOnly))
        return false;
    // Written beside the target and renamed over it: an old file stays whole when this fails.
    QSaveFile target(FileName);
    if (!target.open(QIODevice::WriteOnly))
        return false;
    // Copies exactly m_byteCount bytes; a source that ends early counts as a failure.
    qint64 left = m_byteCount;
    while (left > 0) {
        const QByteArray chunk = source.read(qMin(left, kChunk));
        if (chunk.isEmpty() || target.write(chunk) != chunk.size()) {
            // A commit after cancelWriting discards the written copy and returns false, leaving
            // FileName as it was.
            target.cancelWriting();
            target.commit();
            return false;
        }
        left -= chunk.size();
    }
    return target.commit();
}
