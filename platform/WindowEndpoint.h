#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class QLocalServer;
class QLocalSocket;

// Windows of one program addressed from another process. A window that other processes must reach
// listens on an endpoint: a local socket in this user's private runtime folder under a name unique
// per user and process. That name is what settings keep as the window's handle; "-1" means no
// window, and so does a name that does not accept a connection.
//
// Messages are frames: a 4-byte big-endian length, then that many bytes of UTF-8 text:
//   "activate"        bring the program's top window forward
//   "1025 <count>"    a path of <count> bytes waits in the hand-over block; answered "done" when handled
//   "settext <text>"  the window's command text
// Unknown and malformed frames are dropped.
namespace platform {

// This user's private runtime folder of the program (mode 0700), ending in "/"; empty when it
// cannot be made.
QString RuntimeFolder();

struct EndpointFrame {
    enum Kind { Activate, PassFile, SetText };
    Kind kind = Activate;
    qint64 count = 0; // PassFile: the path's byte count
    QString text;     // SetText: the text

    static EndpointFrame activate() { return {Activate, 0, {}}; }
    static EndpointFrame passFile(qint64 count) { return {PassFile, count, {}}; }
    static EndpointFrame setText(const QString& text) { return {SetText, 0, text}; }

    // The frame's text; nullopt for anything that is not one of the three forms.
    static std::optional<EndpointFrame> parse(const QByteArray& payload);
    QByteArray payload() const;
};

// Largest frame text accepted; a longer announced length ends the connection.
constexpr qint32 MaxFramePayload = 64 * 1024;

// Length prefix and payload, ready to write.
QByteArray EncodeFrame(const QByteArray& payload);

class WindowEndpoint : public QObject {
    Q_OBJECT
public:
    // Handles one frame. Installing a procedure returns the one before it, so that a handler can
    // take the frames it knows and pass the rest on.
    using WindowProc = std::function<void(const EndpointFrame&)>;

    explicit WindowEndpoint(QObject* parent = nullptr);
    ~WindowEndpoint() override;

    // Listens under a new name unique to this user and process.
    bool listen();
    // Listens under a fixed name. A socket left behind by a process that is gone is replaced;
    // one that still accepts connections is not, and false is returned.
    bool listenAs(const QString& name);
    void close();
    bool isListening() const;
    // The endpoint's name, or "-1" when it does not listen.
    QString name() const;

    WindowProc setWindowProc(WindowProc proc);

    // For a procedure that handles a hand-over ("1025") later than it returns: takes the sender's
    // answer, which then goes when the returned function is called instead of when the procedure
    // returns. Empty outside a hand-over's procedure, and for a second take.
    static std::function<void()> TakeAnswer();

private:
    void acceptConnections();
    void readFrames(QLocalSocket* socket);
    void dispatch(QLocalSocket* socket, const EndpointFrame& frame);

    QLocalServer* m_server = nullptr;
    WindowProc m_proc;
};

// Clients of an endpoint, by name.
namespace Endpoints {

// The discovery endpoint of the running instance.
QString DiscoveryName();
// True for a name that may address an endpoint: a plain file name, not "-1".
bool IsValidName(const QString& name);
// "Is there a window": the endpoint accepts a connection.
bool IsWindow(const QString& name);
// Delivers one frame; false when the endpoint cannot be reached.
bool Send(const QString& name, const EndpointFrame& frame);
// Delivers one frame and waits for the answer "done", with no time limit while the connection
// lives; false when the endpoint cannot be reached or goes away before it answers.
bool SendAndAwaitDone(const QString& name, const EndpointFrame& frame);

} // namespace Endpoints
} // namespace platform
