#pragma once

#include "media/AudioBackend.h"

#include <QAudioOutput>
#include <QMediaPlayer>

// The program's audio player: a QMediaPlayer with an audio output. Its events reach the shared audio
// player through the event loop, never from inside the media player's own notifications, so that a
// handler may close or reopen the file.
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

    QMediaPlayer& player() { return m_player; }

private:
    int stateNow() const;
    void followState();
    void applyPendingPosition();
    bool canSeek() const;
    qint64 clamped(qint64 ms) const;
    void reportError();

    QMediaPlayer m_player;
    QAudioOutput m_output;
    bool m_hasFile = false;
    int m_state = 0;
    // A position asked for before the file could seek (milliseconds); -1 for none.
    qint64 m_pendingMs = -1;
    // Counts the files opened, so that an event of a file that is gone is dropped.
    quint64 m_generation = 0;
    bool m_errorReported = false;
};
