#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QTemporaryFile;

// Fetches one address at a time without blocking the GUI thread. The body is streamed into a file
// of the program's private temporary folder as it arrives, so a large download never sits in memory.
// Progress, completion and failure reach the host as signals.
class NetGrab : public QObject {
    Q_OBJECT
public:
    // Read options: ReadFromServer never answers from a cache; Revalidate (the default) adds nothing,
    // as there is no cache to revalidate.
    static constexpr qint32 ReadFromServer = 16;
    static constexpr qint32 Revalidate = 512;

    // Error numbers of failures that are the control's own; others are QNetworkReply's.
    static constexpr qint32 ErrBadScheme = 301;   // QNetworkReply::ProtocolUnknownError
    static constexpr qint32 ErrTooLarge = 1001;   // the body passed the host's limit
    static constexpr qint32 ErrTimeout = 1002;    // no data for the transfer timeout
    static constexpr qint32 ErrLocalFile = 1003;  // the body could not be written to the temporary file
    static constexpr qint32 ErrHttpStatus = 1004; // an HTTP status of 400 or more

    explicit NetGrab(QObject* parent = nullptr);
    ~NetGrab() override;

    // True from a start until its completion or failure; a cancel does not end it.
    bool Busy() const { return m_startTick != 0; }
    // The data of the current or last read, read back from its file.
    QByteArray Bytes() const;
    // Milliseconds the last completed read took; 0 while a read runs.
    qint32 Duration() const { return m_duration; }

    void DownloadCancel();
    void DownloadStart(const QString& URL, qint32 Mode = Revalidate);
    // Writes the data to FileName through a temporary file beside it; an existing file stays when
    // there is nothing to write or the write fails.
    bool SaveAs(const QString& FileName);

    // The total the server announced; -1 when it named none.
    qint64 sizeBytes = -1;

    // Host settings: the largest body accepted, and how long a read may go without data.
    void setSizeLimit(qint64 bytes) { m_sizeLimit = bytes; }
    qint64 sizeLimit() const { return m_sizeLimit; }
    void setTransferTimeout(int milliseconds) { m_transferTimeout = milliseconds; }
    int transferTimeout() const { return m_transferTimeout; }

signals:
    void DownloadComplete(qint64 nBytes);
    void DownloadFailed(qint32 ErrNum, const QString& ErrDesc);
    void DownloadProgress(qint64 nBytes);

private:
    void onReadyRead(QNetworkReply* reply);
    void onFinished(QNetworkReply* reply);
    void fail(qint32 number, const QString& description);
    void dropReply();

    QNetworkAccessManager* m_network = nullptr;
    QNetworkReply* m_reply = nullptr;
    // The file of the current read, and the one whose bytes Bytes and SaveAs give.
    std::shared_ptr<QTemporaryFile> m_reading;
    std::shared_ptr<QTemporaryFile> m_data;
    qint64 m_byteCount = 0;
    qint64 m_received = 0;
    qint64 m_startTick = 0;
    qint64 m_nextTick = 0;
    qint32 m_duration = 0;
    qint64 m_sizeLimit = 10LL * 1024 * 1024;
    int m_transferTimeout = 30000;
    QElapsedTimer m_clock;
    // Set when the control itself ended the reply, so its abort is reported with the real reason.
    qint32 m_abortNumber = 0;
    QString m_abortText;
};
