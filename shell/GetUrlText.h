#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class QNetworkAccessManager;
class QNetworkReply;

namespace GraphicsHelperFunctionsMod {

inline constexpr int UrlTextTimeLimitMs = 10000;
inline constexpr qint64 UrlTextMaxBytes = 64 * 1024;

// One HTTP GET that runs while its owner goes on; finished() comes once. The text is the body decoded
// as UTF-8, whatever the status. It is "" on any network error, after timeLimitMs for the whole
// request, for a body over 64 KiB, for a redirect to anything but http or https, when the request is
// abandoned, and when the application quits. An address that is not http or https, or an application
// closing down, ends it at once: isFinished() from the start.
class UrlTextRequest : public QObject {
    Q_OBJECT
public:
    explicit UrlTextRequest(const QString& url, int timeLimitMs = UrlTextTimeLimitMs, QObject* parent = nullptr);
    ~UrlTextRequest() override;

    bool isFinished() const { return m_finished; }
    QString text() const { return m_text; }
    // Waits while window events run until the request has ended or waitMs have passed; true when it ended.
    bool waitFor(int waitMs);
    // Ends the request now, with no text.
    void abandon();

signals:
    void finished();

private:
    void end(bool answered);

    QNetworkAccessManager* m_manager = nullptr;
    QPointer<QNetworkReply> m_reply;
    QTimer m_limit;
    QString m_text;
    bool m_finished = false;
};

// The same request, waited for while window events run (callers disable what must not be used
// meanwhile).
QString GetUrlText(const QString& url, int timeLimitMs = UrlTextTimeLimitMs);

} // namespace GraphicsHelperFunctionsMod
