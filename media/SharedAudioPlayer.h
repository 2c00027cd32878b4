#pragma once

#include "media/AudioBackend.h"
#include "media/AudioPlayer.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <memory>

class PlaySoundWhileVideoFrmIsOpenedFrm;

// The main window's shared audio player: one hidden player through which all card audio plays, one file
// at a time, for the form that opened it. The main window owns the one instance and the program's main
// installs it as MediaMod's audio player. Its controls on screen are the study screen's player bar when
// the main window opened the file in the study view (or no audio is open), else the Play Audio window,
// which it docks into the top left corner of the form that opened the file. Positions are seconds.
//
// A form that is gone counts as closed: its audio closes. Notices go to the form that opened the audio,
// or to the main window when that form is gone or the audio plays in the study view.
class SharedAudioPlayer : public QObject, public AudioPlayer {
    Q_OBJECT
public:
    // backend: the media player; the program's own (QtAudioBackend) when none is given.
    explicit SharedAudioPlayer(std::unique_ptr<AudioBackend> backend = nullptr, QObject* parent = nullptr);
    ~SharedAudioPlayer() override;

    AudioBackend* wmp1() const { return m_wmp1.get(); }

    // Duration of the loaded file as the player reported it; 0 until known.
    double AudioDuration = 0;
    // RateCode of the loaded file.
    double AudioRateCode = 0;
    // The duration of this load has been stored and shown.
    bool DurationRecorded = false;
    // The form that loaded the audio.
    QPointer<QWidget> Parent;
    // The position timer (100 ms) runs while the audio plays.
    QTimer Timer2;
    // How long the Play Audio window stays after a file of 3 seconds or less ended (ms).
    int CloseAfterEndMs = 5000;

    QString m_AudioFileName() const override { return m_fileName; }
    int playState() const override;

    // Loads a file of the media folder for a form and plays it; the same file again pauses or resumes it.
    void loadAudio(QWidget* InsideFrm, const QString& FileName, bool AutoPlay, bool& ForceResumeIt) override;
    double GetWmpPosition() const override;
    void StopWmp() override;
    void Play() override;
    void Pause() override;
    // 5 seconds forward, to just before the end at most.
    void ForwardAudio() override;
    // 5 seconds back; after the end the last 5 seconds play again.
    void RewindAudio() override;
    // Stores the position, closes the file and its controls.
    void CloseAudio() override;
    void PlayPauseSub() override;
    void restart() override;
    void seek2pos(double Pos) override;

    // The Play Audio window while one is open.
    PlaySoundWhileVideoFrmIsOpenedFrm* PlayAudioWindow() const;

protected:
    // Keeps the Play Audio window at the main window's foot when the main window is resized.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void wmp1_PlayStateChange(int NewState);
    void wmp1_MediaError();
    void Timer2_Timer();

    // The audio's controls are the player bar (else the Play Audio window).
    bool ControlsAreBar() const;
    void ControlsPausePicture();
    void ControlsPlayPicture();
    void DockPlayAudioWindow(QWidget* InsideFrm);
    // Where the Play Audio window stands in the form: its top left corner, or in the main window its
    // bottom left corner, where it covers none of the main window's tool bars.
    static QPoint DockPoint(const QWidget* InsideFrm, const QWidget* window);
    void UnloadPlayAudioWindow();
    void WatchOwner(QWidget* InsideFrm);

    std::unique_ptr<AudioBackend> m_wmp1;
    QString m_fileName;
    QPointer<PlaySoundWhileVideoFrmIsOpenedFrm> m_window;
    QObject* m_watchedOwner = nullptr; // compared only, never used: it may be gone
    QMetaObject::Connection m_ownerWatch;
};
