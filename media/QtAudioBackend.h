#pragma once

#include "media/AudioBackend.h"

#include <QPointer>

class QMediaPlayer;

// The program's audio player: a QMediaPlayer with an audio output, made afresh for every file (a player
// that is reused after a seek sometimes reports the end of the next file at once). Its events reach the
// shared audio player through the event loop, never from inside the media player's own notifications,
// so that a handler may close or reopen the file.
class QtAudioBackend : public AudioBackend {
    Q_OBJECT
public:
    explicit QtAudioBackend(QObject* parent = nullptr);
    ~QtAudioBackend() override;

    int playState() const override;
    void open(const QString& path) override;
    void close() override;
    void play() override;
    void pause() override;
    void stop() override;
    double position() const override;
    void setPosition(double seconds) override;
    double duration() const override;
    void setRate(double rate) override;
    double rate() const override;

    // Where the pictures of a video go (a QVideoSink, QVideoWidget or QGraphicsVideoItem); every file
    // opened from now on draws there. None for audio.
    void setVideoOutput(QObject* output);

private:
    void releasePlayer();
    int stateNow() const;
    void followState();
    void applyPendingPosition();
    bool canSeek() const;
    qint64 clamped(qint64 ms) const;
    void reportError();

    QMediaPlayer* m_player = nullptr; // the open file's player; none without a file
    QPointer<QObject> m_videoOutput;
    int m_state = 0;
    double m_rate = 1;
    // A position asked for before the file could seek (milliseconds); -1 for none.
    qint64 m_pendingMs = -1;
    // Counts the files opened, so that an event of a file that is gone is dropped.
    quint64 m_generation = 0;
    bool m_errorReported = false;
};
