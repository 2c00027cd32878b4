#pragma once

#include <QObject>
#include <QString>

// The media player under the shared audio player: one file at a time, opened by path without starting.
// Positions and durations are seconds. Play states are the media commands' codes (1 stopped, 2 paused,
// 3 playing, 8 ended), 9 while a file is still opening and 0 with no file. The program's player is
// QtAudioBackend; tests may hand the shared audio player another.
class AudioBackend : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual int playState() const = 0;
    virtual void open(const QString& path) = 0;
    virtual void close() = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;
    virtual double position() const = 0;
    // Clamped to the file; a position set before the file can seek takes effect once it can.
    virtual void setPosition(double seconds) = 0;
    // 0 until known.
    virtual double duration() const = 0;
    // Rates of 0 or less change nothing.
    virtual void setRate(double rate) = 0;
    virtual double rate() const = 0;

signals:
    // The play state changed to NewState.
    void PlayStateChange(int NewState);
    // The open file cannot be played; told once for each file.
    void MediaError();
};
