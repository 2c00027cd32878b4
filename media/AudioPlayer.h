#pragma once

#include <QString>

class QWidget;

// The shared audio player of the main window, as the media commands reach it. The main window sits above
// the media commands, so it implements this and the program's main installs it
// (MediaMod::InstallAudioPlayer); until then no audio plays and an audio marker opens nothing.
// Play states are the media commands' codes: 1 stopped, 2 paused, 3 playing, 8 ended.
class AudioPlayer {
public:
    virtual ~AudioPlayer() = default;

    // The loaded file, relative to the media folder; empty when none is loaded.
    virtual QString m_AudioFileName() const = 0;
    virtual int playState() const = 0;

    // Loads a file for a form and plays it (ForceResumeIt is not read).
    virtual void loadAudio(QWidget* InsideFrm, const QString& FileName, bool AutoPlay, bool& ForceResumeIt) = 0;
    // Pauses when playing, else plays.
    virtual void PlayPauseSub() = 0;
    virtual void RewindAudio() = 0;
    virtual void ForwardAudio() = 0;
    // Stores the position and closes the file.
    virtual void CloseAudio() = 0;
    // The position in seconds.
    virtual double GetWmpPosition() const = 0;
    virtual void StopWmp() = 0;
    // Pauses, sets the position (seconds) and plays.
    virtual void seek2pos(double Pos) = 0;
    virtual void Play() = 0;
    virtual void Pause() = 0;
    // Plays from the start.
    virtual void restart() = 0;
};
