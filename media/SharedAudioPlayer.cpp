/*
 * Plays one audio file at a time through an AudioBackend, a QtAudioBackend unless one is passed
 * in. Its controls are either the study screen's player bar or a docked
 * PlaySoundWhileVideoFrmIsOpenedFrm window. loadAudio opens a file, or toggles play and pause when
 * the same file is loaded again. CloseAudio saves the position, closes the backend and hides or
 * unloads the controls. While playing, Timer2 ticks every 100 ms to learn the duration, store it
 * in MediaDurations and move the slider or window caption. The backend's queued state changes
 * update the play/pause pictures and handle the end of the file.
 */
#include "media/SharedAudioPlayer.h"

#include "controls/FormsModule.h"
#include "media/MediaHooks.h"
#include "media/MediaLog.h"
#include "media/MediaMod.h"
#include "media/PlaySoundWhileVideoFrmIsOpenedFrm.h"
#include "media/QtAudioBackend.h"
#include "media/StudyPlayerBar.h"
#include "platform/Caught.h"
#include "store/BaseMod.h"
#include "store/MathModule.h"
#include "store/SessionMedia.h"
#include "store/StringMod.h"

#include <QEvent>
#include <algorithm>

using namespace MediaMod;

namespace {

// Audio and a playing video do not run together: the loaded video window is paused whenever audio
// starts or resumes.
void PauseVideoWhenPlaying() {
    if (VideoWindow* video = LoadedVideoWindow(); video && video->playState() == Playing)
        video->Pause();
}

} // namespace

SharedAudioPlayer::SharedAudioPlayer(std::unique_ptr<AudioBackend> backend, QObject* parent)
    : QObject(parent), m_wmp1(backend ? std::move(backend) : std::make_unique<QtAudioBackend>()) {
    Timer2.setInterval(100);
    connect(&Timer2, &QTimer::timeout, this, &SharedAudioPlayer::Timer2_Timer);
    connect(m_wmp1.get(), &AudioBackend::PlayStateChange, this, &SharedAudioPlayer::wmp1_PlayStateChange);
    connect(m_wmp1.get(), &AudioBackend::MediaError, this, &SharedAudioPlayer::wmp1_MediaError);
}

// Uninstalls itself only if it is still the installed player. CloseAudio saves the position while
// the backend still exists.
SharedAudioPlayer::~SharedAudioPlayer() {
    if (Audio() == this)
        InstallAudioPlayer(nullptr);
    CloseAudio();
    disconnect(m_ownerWatch);
    m_wmp1->disconnect(this);
}

PlaySoundWhileVideoFrmIsOpenedFrm* SharedAudioPlayer::PlayAudioWindow() const {
    return m_window;
}

int SharedAudioPlayer::playState() const {
    return m_wmp1->playState();
}

// ---- controls -----------------------------------------------------------------------------------

bool SharedAudioPlayer::ControlsAreBar() const {
    // The bar is also chosen once the owner is closed, so pictures then go to the bar rather than
    // to a window that is gone.
    return AudioInStudyView || AudioOwnerHwnd == AudioOwnerClosed;
}

void SharedAudioPlayer::ControlsPausePicture() {
    if (ControlsAreBar()) {
        if (StudyPlayerBar* bar = MediaHooks::PlayerBar())
            bar->pausePicture();
    } else if (m_window) {
        m_window->pausePicture();
    }
}

void SharedAudioPlayer::ControlsPlayPicture() {
    if (ControlsAreBar()) {
        if (StudyPlayerBar* bar = MediaHooks::PlayerBar())
            bar->playPicture();
    } else if (m_window) {
        m_window->playPicture();
    }
}

// The window is created once and reparented to a new owner. Only on the main window is it placed
// at the bottom and kept there on resize through eventFilter. The owner's window gets the
// activation back after the raise.
void SharedAudioPlayer::DockPlayAudioWindow(QWidget* InsideFrm) {
    if (!m_window)
        m_window = new PlaySoundWhileVideoFrmIsOpenedFrm(InsideFrm);
    else if (m_window->parentWidget() != InsideFrm)
        m_window->setParent(InsideFrm);
    m_window->move(DockPoint(InsideFrm, m_window));
    if (InsideFrm && MediaHooks::IsMainWindow(InsideFrm))
        InsideFrm->installEventFilter(this);
    m_window->show();
    m_window->raise();
    if (InsideFrm)
        InsideFrm->window()->activateWindow();
}

// Example: an owner 700 px high and a window 60 px high give (0, 640). A window taller than its
// owner sits at the top.
QPoint SharedAudioPlayer::DockPoint(const QWidget* InsideFrm, const QWidget* window) {
    if (!InsideFrm || !MediaHooks::IsMainWindow(InsideFrm))
        return {0, 0};
    return {0, std::max(0, InsideFrm->height() - window->height())};
}

bool SharedAudioPlayer::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize && m_window && watched == m_window->parentWidget())
        m_window->move(DockPoint(m_window->parentWidget(), m_window));
    return QObject::eventFilter(watched, event);
}

void SharedAudioPlayer::UnloadPlayAudioWindow() {
    // Forgotten first: the next audio outside the study view makes a new window.
    QPointer<PlaySoundWhileVideoFrmIsOpenedFrm> window = m_window;
    m_window = nullptr;
    if (window)
        window->close();
}

// Keeps one destroyed connection, for the latest owner only. If that owner is destroyed while it
// still owns an open file, the audio closes. The destroyed object's address is compared as an
// integer with AudioOwnerHwnd.
void SharedAudioPlayer::WatchOwner(QWidget* InsideFrm) {
    if (m_watchedOwner == InsideFrm)
        return;
    disconnect(m_ownerWatch);
    m_watchedOwner = InsideFrm;
    if (!InsideFrm)
        return;
    m_ownerWatch = connect(InsideFrm, &QObject::destroyed, this, [this](QObject* gone) {
        m_watchedOwner = nullptr;
        if (!m_fileName.isEmpty() && AudioOwnerHwnd == reinterpret_cast<qintptr>(gone))
            CloseAudio();
    });
}

// ---- members ------------------------------------------------------------------------------------

void SharedAudioPlayer::loadAudio(QWidget* InsideFrm, const QString& FileName, bool AutoPlay, bool&) {
    try {
        // Without an owner, the main window owns the file.
        if (!InsideFrm)
            InsideFrm = MediaHooks::MainWindow();
        QPointer<QWidget> form(InsideFrm);
        Timer2.stop();
        // Timer2 records the duration afresh for the new file.
        DurationRecorded = false;

        // A second click on the marker of the loaded file pauses or resumes it.
        if (FileName == m_fileName) {
            const int state = playState();
            // Any other state, such as the end of the file, makes the second click do nothing.
            if (state == Playing || state == Paused || state == Stopped) {
                AudioPlayerActive = true;
                TogglePlayPause();
            }
            return;
        }

        // A file from another owner closes the current one first, which also stores its position.
        if (!m_fileName.isEmpty() && AudioOwnerHwnd != HwndOf(InsideFrm))
            CloseAudio();
        // With the same owner CloseAudio was not called, so the old file's position is saved here.
        if (!m_fileName.isEmpty())
            MediaPositions.SetItem(m_fileName, GetWmpPosition());

        double start = 0;
        // A file played before has a known duration. Only a file longer than a minute, opened
        // without autoplay, asks where to start; -1 from the prompt cancels the load.
        if (MediaDurations.Exists(FileName)) {
            AudioDuration = MediaDurations.Item(FileName).toDouble();
            if (!AutoPlay && AudioDuration > 60)
                start = AskResumePosition(FileName, AudioDuration, false);
        }
        // The prompt lets window events run: the form may have gone meanwhile.
        if (start == -1 || (InsideFrm && !form)) {
            CloseAudio();
            return;
        }

        // Reset so that Timer2 takes the real duration from the backend; the stored value was only
        // for the prompt.
        AudioDuration = 0;
        m_fileName = FileName;
        m_wmp1->open(BaseMod::MediaFolder + FileName);
        // A new file gets defaults: duration 0 and rate code 10.
        if (!MediaDurations.Exists(FileName))
            MediaDurations.Add(FileName, 0.0);
        if (!MediaRateCodes.Exists(FileName))
            MediaRateCodes.Add(FileName, 10);
        AudioRateCode = MediaRateCodes.Item(FileName).toInt();
        m_wmp1->setRate(RateFromCode(qint32(AudioRateCode)));
        // Given right after open; the backend holds a position set before the file can seek and
        // applies it later.
        m_wmp1->setPosition(start);
        m_wmp1->play();

        PauseVideoWhenPlaying();
        AudioPlayerActive = true;
        Timer2.start();

        AudioInStudyView = MediaHooks::IsStudyView(InsideFrm);
        // Outside the study view, the docked window is reused only when it is showing for the same
        // owner; otherwise it is docked again.
        if (!AudioInStudyView) {
            if (!(m_window && m_window->isVisible() && AudioOwnerHwnd == HwndOf(InsideFrm)))
                DockPlayAudioWindow(InsideFrm);
            m_window->pausePicture();
            FormsModule::SetRateButtonPicture(m_window->AudioVideoRateBtn, qint32(AudioRateCode));
        }
        // The owner is recorded last, after any CloseAudio above has marked it closed.
        Parent = InsideFrm;
        AudioOwnerHwnd = HwndOf(InsideFrm);
        WatchOwner(InsideFrm);
    } catch (...) {
        platform::LogCaught(lcMedia(), Q_FUNC_INFO);
        m_fileName.clear();
    }
}

double SharedAudioPlayer::GetWmpPosition() const {
    return m_wmp1->position();
}

void SharedAudioPlayer::StopWmp() {
    m_wmp1->stop();
}

void SharedAudioPlayer::Play() {
    PauseVideoWhenPlaying();
    const int state = playState();
    if (state == MediaEnded || state == Stopped) {
        // A rate chosen while the player was stopped takes effect now.
        m_wmp1->setRate(RateFromCode(MediaRateCodes.Item(m_fileName).toInt()));
    }
    m_wmp1->play();
    AudioPlayerActive = true;
    ControlsPausePicture();
    Timer2.start();
}

// The picture and the timer change even when not playing, so the controls show "play" afterwards.
void SharedAudioPlayer::Pause() {
    if (playState() == Playing)
        m_wmp1->pause();
    ControlsPlayPicture();
    Timer2.stop();
}

void SharedAudioPlayer::PlayPauseSub() {
    try {
        if (playState() == Playing)
            Pause();
        else
            Play();
    } catch (...) {
        platform::LogCaught(lcMedia(), Q_FUNC_INFO);
    }
}

// Example: at 118 s of 120 s, 123 > 120, so it seeks to 119.9 rather than past the end.
void SharedAudioPlayer::ForwardAudio() {
    const int state = playState();
    if (state == Stopped || state == MediaEnded)
        return;
    const double position = m_wmp1->position();
    const double duration = m_wmp1->duration();
    m_wmp1->setPosition(position + 5 > duration ? duration - 0.1 : position + 5);
}

void SharedAudioPlayer::RewindAudio() {
    const int state = playState();
    if (state == Stopped || state == MediaEnded) {
        // After the end, Back plays the last 5 seconds again.
        m_wmp1->setPosition(std::max(0.0, AudioDuration - 5));
        Play();
    } else {
        // Otherwise it goes 5 seconds back, never before 0.
        m_wmp1->setPosition(std::max(0.0, m_wmp1->position() - 5));
    }
}

// Pause, seek, play: playback resumes at Pos whatever the state was, and Play sets the picture and
// restarts Timer2.
void SharedAudioPlayer::seek2pos(double Pos) {
    try {
        Pause();
        m_wmp1->setPosition(Pos);
        Play();
    } catch (...) {
        platform::LogCaught(lcMedia(), Q_FUNC_INFO);
    }
}

void SharedAudioPlayer::restart() {
    seek2pos(0);
}

void SharedAudioPlayer::CloseAudio() {
    try {
        if (m_fileName.isEmpty())
            return;
        MediaPositions.SetItem(m_fileName, GetWmpPosition());
        // The name is cleared before the backend closes and the window unloads, so a call back
        // into CloseAudio returns at once.
        m_fileName.clear();
        m_wmp1->close();
        if (ControlsAreBar()) {
            if (StudyPlayerBar* bar = MediaHooks::PlayerBar()) {
                bar->PlayerCtl1Visible(false);
                bar->FormApperance();
            }
        } else {
            // Its closing calls CloseAudio again, which finds no file.
            UnloadPlayAudioWindow();
        }
        // AudioOwnerClosed makes ControlsAreBar true until the next load sets an owner.
        AudioOwnerHwnd = AudioOwnerClosed;
        Timer2.stop();
        AudioInStudyView = false;
        AudioPlayerActive = false;
        AudioDuration = 0;
    } catch (...) {
        platform::LogCaught(lcMedia(), Q_FUNC_INFO);
    }
}

// ---- events -------------------------------------------------------------------------------------

void SharedAudioPlayer::Timer2_Timer() {
    if (playState() != Playing)
        return;
    // The backend may report 0 right after opening; the duration is taken on the first tick that
    // knows it.
    if (AudioDuration == 0) {
        const double duration = m_wmp1->duration();
        if (duration > 0)
            AudioDuration = duration;
    }
    StudyPlayerBar* bar = AudioInStudyView ? MediaHooks::PlayerBar() : nullptr;
    // Once per file: the bar is shown and set up only when the duration is known. The slider
    // counts hundredths, so 125.5 s gives a maximum of 12550.
    if (AudioDuration > 0 && !DurationRecorded) {
        DurationRecorded = true;
        MediaDurations.SetItem(m_fileName, AudioDuration);
        if (bar) {
            bar->PlayerCtl1Visible(true);
            bar->FormApperance();
            bar->SetSlider(0, qint32(MathModule::IntegerPart(AudioDuration * 100)), 0,
                           StringMod::SecondsToClockLong(AudioDuration), m_fileName);
            bar->pausePicture();
            bar->SetAudioVideoRateBtnPicture(qint32(AudioRateCode));
        }
    }
    if (AudioInStudyView) {
        // Skipped while the user drags, so the tick does not move the thumb being dragged.
        if (bar && AudioOwnerHwnd != AudioOwnerClosed && !bar->DragSeek()) {
            const qint32 value = qint32(MathModule::IntegerPart(GetWmpPosition() * 100));
            bar->UpdateSliderValue(value, StringMod::SecondsToClockLong(value / 100.0));
        }
    } else if (m_window) {
        // Outside the study view, the window's caption shows the whole seconds played.
        m_window->setCaptionW(StringMod::SecondsToClockLong(MathModule::IntegerPart(GetWmpPosition())));
    }
}

void SharedAudioPlayer::wmp1_PlayStateChange(int NewState) {
    try {
        if (NewState == Paused) {
            ControlsPlayPicture();
        } else if (NewState == Playing) {
            ControlsPausePicture();
        } else if (NewState == MediaEnded && !m_fileName.isEmpty()) {
            // A finished file's saved position goes back to 0.
            MediaPositions.SetItem(m_fileName, 0.0);
            Timer2.stop();
            if (ControlsAreBar()) {
                if (StudyPlayerBar* bar = MediaHooks::PlayerBar()) {
                    bar->SetPlayerSliderToMax();
                    bar->playPicture();
                }
            } else if (AudioDuration > 3 || !m_window) {
                // Its closing closes the audio.
                if (m_window)
                    UnloadPlayAudioWindow();
                else
                    CloseAudio();
            } else {
                // A short file: the window stays a while for a replay.
                m_window->playPicture();
                m_window->CloseAfterMinuteTimer.setInterval(CloseAfterEndMs);
                m_window->CloseAfterMinuteTimer.start();
            }
        }
        // Playing again stops the timer that would close the window after the end.
        if (NewState == Playing && !AudioInStudyView && m_window) {
            m_window->CloseAfterMinuteTimer.setInterval(0);
            m_window->CloseAfterMinuteTimer.stop();
        }
    } catch (...) {
        platform::LogCaught(lcMedia(), Q_FUNC_INFO);
    }
}

void SharedAudioPlayer::wmp1_MediaError() {
    try {
        // The message goes to the owner form, or to the main window for the study view or when the
        // owner is gone; then the file closes.
        QWidget* form = AudioInStudyView ? MediaHooks::MainWindow() : Parent.data();
        if (!form)
            form = MediaHooks::MainWindow();
        if (form)
            FormsModule::ShowToolTip(form, MediaHooks::NotificationLabel(form),
                                     StringMod::Translate(QStringLiteral(
                                         "Windows Media Player encountered a problem while playing the file")),
                                     1500, true, true);
        CloseAudio();
    } catch (...) {
        platform::LogCaught(lcMedia(), Q_FUNC_INFO);
    }
}
