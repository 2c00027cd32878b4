#pragma once

// A small HTTP server on 127.0.0.1 for the tests: each path gets a fixed answer, or none at all
// (the connection is accepted and left waiting). The last request's header lines are kept.

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

namespace testsupport {

class LocalHttpServer : public QObject {
public:
    struct Answer {
        int status = 200;
        QByteArray body;
        QByteArray headers; // further header lines, each ending in "\r\n"
        bool never = false; // accept the request and never answer
    };

    LocalHttpServer() {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
            }
        });
    }

    void setAnswer(const QByteArray& path, const Answer& answer) { m_answers.insert(path, answer); }
    void setPage(const QByteArray& path, const QByteArray& body, int status = 200) {
        setAnswer(path, Answer{status, body, {}, false});
    }
    QString url(const QByteArray& path) const {
        return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()) + QString::fromLatin1(path);
    }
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
        const QList<QByteArray> words = request.left(request.indexOf("\r\n")).split(' ');
        const QByteArray path = words.size() > 1 ? words.at(1) : QByteArray("/");
        requestedPaths.append(path);
        const Answer answer = m_answers.value(path, Answer{404, "<html><body>Not here</body></html>", {}, false});
        if (answer.never)
            return;
        socket->write("HTTP/1.1 " + QByteArray::number(answer.status) + " Answer\r\nContent-Type: text/plain\r\n" +
                      "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\nConnection: close\r\n" +
                      answer.headers + "\r\n" + answer.body);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QByteArray, Answer> m_answers;
    QHash<QTcpSocket*, QByteArray> m_pending;
    QByteArray m_lastRequest;
};

} // namespace testsupport
