#include "platform/WindowEndpoint.h"

#include "platform/Paths.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QtEndian>

#include <utility>

#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr int ConnectWaitMs = 3000;
const QByteArray DoneAnswer = QByteArrayLiteral("done");

// The answer of the hand-over whose procedure runs now (innermost, when one runs inside another).
std::function<void()>* CurrentAnswer = nullptr;

QString SocketPath(const QString& name) {
    const QString folder = RuntimeFolder();
    return folder.isEmpty() ? QString() : folder + name;
}

// Takes every complete frame off the socket; false when the socket sent something that is no frame
// (the caller then drops the connection).
bool TakeFrames(QLocalSocket* socket, QList<QByteArray>& payloads) {
    for (;;) {
        if (socket->bytesAvailable() < 4)
            return true;
        const QByteArray head = socket->peek(4);
        const quint32 length = qFromBigEndian<quint32>(head.constData());
        if (length > quint32(MaxFramePayload))
            return false;
        if (socket->bytesAvailable() < 4 + qint64(length))
            return true;
        socket->skip(4);
        payloads.append(socket->read(length));
    }
}

// Connects to the endpoint; false when the name cannot be one or nothing accepts there.
bool Connect(QLocalSocket& socket, const QString& name) {
    if (!Endpoints::IsValidName(name))
        return false;
    const QString path = SocketPath(name);
    if (path.isEmpty())
        return false;
    socket.connectToServer(path);
    return socket.waitForConnected(ConnectWaitMs);
}

bool WriteAll(QLocalSocket& socket, const QByteArray& bytes) {
    socket.write(bytes);
    while (socket.bytesToWrite() > 0) {
        if (!socket.waitForBytesWritten(ConnectWaitMs))
            return false;
    }
    return true;
}

} // namespace

QString RuntimeFolder() {
    const QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (base.isEmpty())
        return QString();
    const QString folder = base + QStringLiteral("/Mnemora");
    const QByteArray native = QFile::encodeName(folder);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return QString();
    // Only a real folder of this user will do: nobody else may plant sockets or the lock there.
    struct stat info {};
    if (::lstat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
        return QString();
    if ((info.st_mode & 0077) != 0 && ::chmod(native.constData(), 0700) != 0)
        return QString();
    return folder + QLatin1Char('/');
}

std::optional<EndpointFrame> EndpointFrame::parse(const QByteArray& payload) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(payload);
    if (decoder.hasError())
        return std::nullopt;
    if (text == QLatin1String("activate"))
        return activate();
    static const QString passPrefix = QStringLiteral("1025 ");
    if (text.startsWith(passPrefix)) {
        const QStringView digits = QStringView(text).mid(passPrefix.size());
        if (digits.isEmpty() || digits.size() > 18)
            return std::nullopt;
        for (const QChar c : digits) {
            if (c < QLatin1Char('0') || c > QLatin1Char('9'))
                return std::nullopt;
        }
        return passFile(digits.toLongLong());
    }
    static const QString textPrefix = QStringLiteral("settext ");
    if (text.startsWith(textPrefix))
        return setText(text.mid(textPrefix.size()));
    return std::nullopt;
}

QByteArray EndpointFrame::payload() const {
    switch (kind) {
    case Activate:
        return QByteArrayLiteral("activate");
    case PassFile:
        return QByteArrayLiteral("1025 ") + QByteArray::number(count);
    case SetText:
        return QByteArrayLiteral("settext ") + text.toUtf8();
    }
    return {};
}

QByteArray EncodeFrame(const QByteArray& payload) {
    QByteArray bytes(4, Qt::Uninitialized);
    qToBigEndian<quint32>(quint32(payload.size()), bytes.data());
    return bytes + payload;
}

WindowEndpoint::WindowEndpoint(QObject* parent) : QObject(parent) {}

WindowEndpoint::~WindowEndpoint() {
    close();
}

bool WindowEndpoint::listen() {
    static int counter = 0;
    const QString name = QStringLiteral("window-%1-%2").arg(QCoreApplication::applicationPid()).arg(++counter);
    return listenAs(name);
}

bool WindowEndpoint::listenAs(const QString& name) {
    close();
    const QString path = Endpoints::IsValidName(name) ? SocketPath(name) : QString();
    if (path.isEmpty())
        return false;
    // Listening with access options puts the new socket in place over any file of that name, so
    // a living endpoint has to be asked first.
    if (Endpoints::IsWindow(name))
        return false;
    QLocalServer::removeServer(path);
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(path)) {
        delete server;
        return false;
    }
    m_server = server;
    m_server->setObjectName(name);
    connect(m_server, &QLocalServer::newConnection, this, &WindowEndpoint::acceptConnections);
    return true;
}

void WindowEndpoint::close() {
    if (!m_server)
        return;
    m_server->close(); // also removes the socket file
    m_server->deleteLater();
    m_server = nullptr;
}

bool WindowEndpoint::isListening() const {
    return m_server && m_server->isListening();
}

QString WindowEndpoint::name() const {
    return isListening() ? m_server->objectName() : QStringLiteral("-1");
}

WindowEndpoint::WindowProc WindowEndpoint::setWindowProc(WindowProc proc) {
    WindowProc previous = std::move(m_proc);
    m_proc = std::move(proc);
    return previous;
}

void WindowEndpoint::acceptConnections() {
    while (QLocalSocket* socket = m_server ? m_server->nextPendingConnection() : nullptr) {
        // Sockets belong to the endpoint, not the server, so that closing the endpoint leaves a
        // hand-over that is being handled able to answer.
        socket->setParent(this);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrames(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            readFrames(socket);
            socket->deleteLater();
        });
        readFrames(socket);
    }
}

void WindowEndpoint::readFrames(QLocalSocket* socket) {
    QList<QByteArray> payloads;
    const bool wellFormed = TakeFrames(socket, payloads);
    for (const QByteArray& payload : payloads) {
        if (const auto frame = EndpointFrame::parse(payload))
            dispatch(socket, *frame);
    }
    if (!wellFormed)
        socket->abort();
}

void WindowEndpoint::dispatch(QLocalSocket* socket, const EndpointFrame& frame) {
    // Handled from the event loop, never inside the socket's own signal: a handler may run a modal
    // window for minutes, and other frames must still arrive meanwhile.
    QPointer<QLocalSocket> guarded(socket);
    QMetaObject::invokeMethod(
        this,
        [this, guarded, frame] {
            std::function<void()> answer;
            if (frame.kind == EndpointFrame::PassFile) {
                answer = [guarded] {
                    if (guarded && guarded->state() == QLocalSocket::ConnectedState) {
                        guarded->write(EncodeFrame(DoneAnswer));
                        guarded->flush();
                    }
                };
            }
            std::function<void()>* outer = std::exchange(CurrentAnswer, &answer);
            const WindowProc proc = m_proc; // the handler may install another procedure meanwhile
            if (proc)
                proc(frame);
            CurrentAnswer = outer;
            if (answer)
                answer();
        },
        Qt::QueuedConnection);
}

std::function<void()> WindowEndpoint::TakeAnswer() {
    return CurrentAnswer ? std::exchange(*CurrentAnswer, nullptr) : std::function<void()>();
}

namespace Endpoints {

QString DiscoveryName() {
    return QStringLiteral("instance");
}

bool IsValidName(const QString& name) {
    return name != QLatin1String("-1") && Paths::IsPlainFileName(name);
}

bool IsWindow(const QString& name) {
    QLocalSocket socket;
    if (!Connect(socket, name))
        return false;
    socket.abort();
    return true;
}

bool Send(const QString& name, const EndpointFrame& frame) {
    QLocalSocket socket;
    if (!Connect(socket, name))
        return false;
    const bool written = WriteAll(socket, EncodeFrame(frame.payload()));
    socket.disconnectFromServer();
    return written;
}

bool SendAndAwaitDone(const QString& name, const EndpointFrame& frame) {
    QLocalSocket socket;
    if (!Connect(socket, name) || !WriteAll(socket, EncodeFrame(frame.payload())))
        return false;
    for (;;) {
        QList<QByteArray> answers;
        if (!TakeFrames(&socket, answers))
            return false;
        if (answers.contains(DoneAnswer))
            return true;
        // Ends at once with false when the receiver closes or dies.
        if (!socket.waitForReadyRead(-1))
            return false;
    }
}

} // namespace Endpoints
} // namespace platform
