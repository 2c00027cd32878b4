/*
 * Keeps the installed audio player and video window factory in file-local state, and sends play,
 * pause, skip and close commands to whichever player ActivePlayerKind picks. The video window is
 * kept together with a guarded pointer to its widget, so once that widget is destroyed,
 * LoadedVideoWindow forgets the window and every command sees none. Each command reads this state
 * when it runs, so the players may be installed before or after InstallControlHooks.
 */
#include "media/MediaMod.h"

#include "controls/ControlHooks.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <limits>

namespace MediaMod {

qintptr AudioOwnerHwnd = 0;
bool AudioInStudyView = false;
bool AudioPlayerActive = false;
bool MediaBusy = false;
qint32 ResumeChoice = 0;
bool RateMenuShown = false;
qint32 SubtitleLayoutMode = 0;

namespace {

AudioPlayer* s_audio = nullptr;
VideoWindowFactory s_videoFactory;
VideoWindow* s_video = nullptr;
QPointer<QWidget> s_videoWidget; // the loaded window is gone once its widget is

} // namespace

// A null form gives 0, the same value as AudioOwnerHwnd before any audio load.
qintptr HwndOf(const QWidget* form) {
    return reinterpret_cast<qintptr>(form);
}

// ---- the players --------------------------------------------------------------------------------

void InstallAudioPlayer(AudioPlayer* player) {
    s_audio = player;
}

AudioPlayer* Audio() {
    return s_audio;
}

void InstallVideoWindowFactory(VideoWindowFactory factory) {
    s_videoFactory = std::move(factory);
}

VideoWindow* LoadedVideoWindow() {
    // The widget was destroyed, so the window pointer is stale and is dropped before any caller
    // can use it.
    if (s_video && !s_videoWidget)
        s_video = nullptr;
    return s_video;
}

bool VideoWindowLoaded() {
    return LoadedVideoWindow() != nullptr;
}

VideoWindow* CreateVideoWindow() {
    if (VideoWindow* loaded = LoadedVideoWindow())
        return loaded;
    if (!s_videoFactory)
        return nullptr;
    VideoWindow* window = s_videoFactory();
    // A window without a widget is not kept, since its lifetime could not be tracked; the caller
    // gets nullptr, as without a factory.
    if (!window || !window->widget())
        return nullptr;
    s_video = window;
    s_videoWidget = window->widget();
    return window;
}

void UnloadVideoWindow() {
    VideoWindow* window = LoadedVideoWindow();
    if (!window)
        return;
    // Forgotten first: what runs while it unloads sees no video window.
    VideoWindowUnloaded(window);
    window->Unload();
}

void VideoWindowUnloaded(VideoWindow* window) {
    // A window other than the loaded one changes nothing, so a late call from an old window cannot
    // forget a newer one.
    if (window && window == s_video) {
        s_video = nullptr;
        s_videoWidget = nullptr;
    }
}

int VideoPlayState() {
    VideoWindow* window = LoadedVideoWindow();
    return window ? window->playState() : 0;
}

// ---- commands -----------------------------------------------------------------------------------

double RateFromCode(qint32 Code) {
    // Example: code 30 gives 0.9, while code 50 gives 0.
    switch (Code) {
    case 10:
        return 1.0;
    case 20:
        return 0.95;
    case 30:
        return 0.9;
    case 40:
        return 0.8;
    default:
        return 0;
    }
}

QString ActivePlayerKind() {
    QString kind;
    const QString audioFile = s_audio ? s_audio->m_AudioFileName() : QString();
    VideoWindow* video = LoadedVideoWindow();
    // Audio is picked when it holds a file and either it has the commands or no video window
    // exists. The video test then overrides it. Example: with both holding files,
    // AudioPlayerActive false gives "video" and true gives "audio". With an audio file and a
    // loaded video window holding no file, false gives "".
    if (!audioFile.isEmpty() && (AudioPlayerActive || !video))
        kind = QStringLiteral("audio");
    if (video && !video->m_VideoFileName().isEmpty() && (audioFile.isEmpty() || !AudioPlayerActive))
        kind = QStringLiteral("video");
    return kind;
}

bool IsActivePlayerPlaying() {
    const QString kind = ActivePlayerKind();
    // Each kind is picked only when its player exists, so s_audio or the loaded window is non-null
    // here.
    if (kind == QLatin1String("audio"))
        return s_audio->playState() == Playing;
    if (kind == QLatin1String("video"))
        return LoadedVideoWindow()->playState() == Playing;
    return false;
}

void TogglePlayPause() {
    const QString kind = ActivePlayerKind();
    if (kind == QLatin1String("video"))
        LoadedVideoWindow()->PlayPauseCmd_Click();
    else if (kind == QLatin1String("audio"))
        s_audio->PlayPauseSub();
}

void RewindActivePlayer() {
    const QString kind = ActivePlayerKind();
    if (kind == QLatin1String("video"))
        LoadedVideoWindow()->cmdBACK_Click();
    else if (kind == QLatin1String("audio"))
        s_audio->RewindAudio();
}

void ForwardActivePlayer() {
    const QString kind = ActivePlayerKind();
    if (kind == QLatin1String("video"))
        LoadedVideoWindow()->cmdFWD_Click();
    else if (kind == QLatin1String("audio"))
        s_audio->ForwardAudio();
}

void CloseAudioOfForm(QWidget* Form) {
    // Only the owning form closes the audio; closing any other form leaves it playing.
    if (s_audio && HwndOf(Form) == AudioOwnerHwnd)
        s_audio->CloseAudio();
}

void CloseAllMedia() {
    if (VideoWindowLoaded()) {
        // Cleared before unloading, so an interrupted video load cannot leave later media requests
        // answered with "Please wait...".
        MediaBusy = false;
        UnloadVideoWindow();
    }
    if (s_audio)
        s_audio->CloseAudio();
}

void WaitSeconds(double Seconds) {
    // Zero, negative and NaN values all return at once; the negated comparison is what catches
    // NaN.
    if (!(Seconds > 0))
        return;
    const double ms = Seconds * 1000.0;
    QEventLoop loop;
    // The delay is capped at the largest int of milliseconds. Example: 3 seconds gives 3000, while
    // a huge value waits about 24.8 days instead of overflowing.
    QTimer::singleShot(ms >= std::numeric_limits<int>::max() ? std::numeric_limits<int>::max() : int(ms),
                       Qt::PreciseTimer, &loop, &QEventLoop::quit);
    // A nested loop: timers, input and other handlers run during the wait and may change the media
    // state before it returns.
    loop.exec();
}

void InstallControlHooks() {
    ControlHooks::Handlers& hooks = ControlHooks::handlers();
    hooks.ActivePlayerKind = ActivePlayerKind;
    hooks.IsActivePlayerPlaying = IsActivePlayerPlaying;
    hooks.TogglePlayPause = TogglePlayPause;
    hooks.RewindActivePlayer = RewindActivePlayer;
    hooks.ForwardActivePlayer = ForwardActivePlayer;
    hooks.VideoPlayState = VideoPlayState;
    hooks.CloseAllMedia = CloseAllMedia;
}

} // namespace MediaMod
