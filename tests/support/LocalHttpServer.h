#pragma once

// A small HTTP server on 127.0.0.1 for the tests: each path gets a fixed answer, or none at all
// (the connection is accepted and left waiting). A body may be sent without a length, cut off part
// way, or generated in chunks as the client takes it, so that a large body never sits in memory.
// The last request's header lines are kept.

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <memory>

namespace testsupport {

class LocalHttpServer : public QObject {
public:
    struct Answer {
        int status = 200;
        QByteArray body;
        QByteArray headers;    // further header lines, each ending in "\r\n"
        bool never = false;    // accept the request and never answer
        bool noLength = false; // no Content-Length: the body ends when the connection closes
        qint64 cutAfter = -1;  // announce the whole body, send this many bytes, then close
        bool hold = false;     // with cutAfter: keep the connection open instead of closing it
        qint64 generated = 0;  // instead of body: this many bytes of a pattern, sent as they are taken
        QByteArray contentType = "application/octet-stream";
    };

    explicit LocalHttpServer(quint16 port = 0) {
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
            }
        });
        listen(port);
    }

    bool listen(quint16 port = 0) { return m_server.listen(QHostAddress::LocalHost, port); }
    // Stops taking connections; open ones are dropped.
    void close() {
        m_server.close();
        for (QTcpSocket* socket : findChildren<QTcpSocket*>())
            socket->abort();
    }
    quint16 port() const { return m_port ? m_port : m_server.serverPort(); }

    void setAnswer(const QByteArray& path, const Answer& answer) { m_answers.insert(path, answer); }
    void setPage(const QByteArray& path, const QByteArray& body, int status = 200,
                 const QByteArray& contentType = "application/octet-stream") {
        Answer answer;
        answer.status = status;
        answer.body = body;
        answer.contentType = contentType;
        setAnswer(path, answer);
    }
    // A web page, as a browser takes it.
    void setHtml(const QByteArray& path, const QByteArray& body, int status = 200) {
        setPage(path, body, status, "text/html; charset=utf-8");
    }
    QString url(const QByteArray& path) const {
        return QStringLiteral("http://127.0.0.1:%1").arg(m_port ? m_port : m_server.serverPort()) +
               QString::fromLatin1(path);
    }
    // Addresses keep naming this port after close(), so that a client can meet a server that is down.
    void keepPort() { m_port = m_server.serverPort(); }
    // The value of a header of the last request, as it arrived.
    QByteArray lastHeader(const QByteArray& name) const {
        for (const QByteArray& line : m_lastRequest.split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon > 0 && line.left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
                return line.mid(colon + 1).trimmed();
        }
        return QByteArray();
    }
    QList<QByteArray> requestedPaths;

private:
    void read(QTcpSocket* socket) {
        QByteArray& request = m_pending[socket];
        request += socket->readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        m_lastRequest = request;
        m_pending.remove(socket);
        const QList<QByteArray> words = m_lastRequest.left(m_lastRequest.indexOf("\r\n")).split(' ');
        const QByteArray path = words.size() > 1 ? words.at(1) : QByteArray("/");
        requestedPaths.append(path);
        Answer notFound;
        notFound.status = 404;
        notFound.body = "<html><body>Not here</body></html>";
        notFound.contentType = "text/html";
        const Answer answer = m_answers.value(path, notFound);
        if (answer.never)
            return;
        const qint64 size = answer.generated > 0 ? answer.generated : answer.body.size();
        QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) +
                          " Answer\r\nContent-Type: " + answer.contentType + "\r\nConnection: close\r\n";
        if (!answer.noLength)
            head += "Content-Length: " + QByteArray::number(size) + "\r\n";
        socket->write(head + answer.headers + "\r\n");
        const qint64 toSend = answer.cutAfter >= 0 ? qMin(answer.cutAfter, size) : size;
        if (answer.generated <= 0) {
            socket->write(answer.body.left(toSend));
            if (!answer.hold)
                socket->disconnectFromHost();
            return;
        }
        // Generated bodies go out a chunk at a time as the socket drains.
        // Shared by the feed's connection, which goes with the socket (one that the server outlives).
        auto left = std::make_shared<qint64>(toSend);
        auto feed = [socket, left] {
            static const QByteArray chunk(64 * 1024, 'm');
            while (*left > 0 && socket->bytesToWrite() < 4 * chunk.size()) {
                const qint64 n = qMin<qint64>(*left, chunk.size());
                socket->write(chunk.constData(), n);
                *left -= n;
            }
            if (*left == 0) {
                *left = -1;
                socket->disconnectFromHost();
            }
        };
        connect(socket, &QTcpSocket::bytesWritten, socket, feed);
        feed();
    }

    QTcpServer m_server;
    quint16 m_port = 0;
    QHash<QByteArray, Answer> m_answers;
    QHash<QTcpSocket*, QByteArray> m_pending;
    QByteArray m_lastRequest;
};

} // namespace testsupport
