#pragma once

#include "media/AudioPlayer.h"
#include "media/VideoWindow.h"
#include "store/MediaKind.h"
#include "store/SessionMedia.h"

#include <QString>

class QWidget;
class cmd;

// The single entry through which every window plays, pauses, skips and slows down card media: it opens
// the file of a media marker in the player of its kind (the main window's shared audio player or the
// video window) and routes the media commands to whichever player is active. Everything runs on the GUI
// thread. The per-run dictionaries MediaDurations, MediaPositions and MediaRateCodes are in
// store/SessionMedia.h, MediaKindOf in store/MediaKind.h.
namespace MediaMod {

// Play states of the players.
enum PlayState : int { Stopped = 1, Paused = 2, Playing = 3, MediaEnded = 8 };

// The form whose audio is loaded, as HwndOf gives it: 0 before the first audio load, -1 after the audio
// was closed.
extern qintptr AudioOwnerHwnd;
constexpr qintptr AudioOwnerClosed = -1;
qintptr HwndOf(const QWidget* form);
// The loaded audio was opened by the main window while it shows the study screen.
extern bool AudioInStudyView;
// The audio player, not the video window, receives the media commands while both hold a file.
extern bool AudioPlayerActive;
// A video or subtitle file is being loaded; media requests are answered with "Please wait..." meanwhile.
extern bool MediaBusy;
// The answer of the resume prompt: -1 closed without a choice, 0 Replay, 1 Resume.
extern qint32 ResumeChoice;
// A rate menu was put up and its request has not been completed yet.
extern bool RateMenuShown;
// The video window's subtitle placement.
extern qint32 SubtitleLayoutMode;

// ---- the players --------------------------------------------------------------------------------

// The audio player; nullptr uninstalls it (the main window does so before it goes).
void InstallAudioPlayer(AudioPlayer* player);
AudioPlayer* Audio();
void InstallVideoWindowFactory(VideoWindowFactory factory);
// The loaded video window; nullptr when there is none.
VideoWindow* LoadedVideoWindow();
bool VideoWindowLoaded();
// The loaded video window, else a new one from the factory; nullptr without a factory.
VideoWindow* CreateVideoWindow();
// Unloads the video window when it is loaded.
void UnloadVideoWindow();
// The video window calls this when it unloads by itself (its close box).
void VideoWindowUnloaded(VideoWindow* window);
// The video player's play state; 0 when no video window is loaded.
int VideoPlayState();

// ---- commands -----------------------------------------------------------------------------------

// The rate of a RateCode: 10 normal 1.0, 20 0.95, 30 0.9, 40 0.8; any other code 0.
double RateFromCode(qint32 Code);

// "audio", "video" or "" for no active player. With both players holding a file, AudioPlayerActive decides.
QString ActivePlayerKind();
// The active player plays.
bool IsActivePlayerPlaying();
// Play or pause, 5 seconds back, 5 seconds forward in the active player; nothing without one.
void TogglePlayPause();
void RewindActivePlayer();
void ForwardActivePlayer();

// Plays the file that a media marker names (the serialized image element, alt="M, name"), with a notice
// at the form's notificationLBL when that cannot be: while a load is busy, for the recording in
// progress, and for a missing file or a name that is not a plain file name.
void PlayMediaCommandSub(const QString& ElementHtml, QWidget* ParentForm, bool AutoPlay);
// Opens a file of the media folder in the player of its kind; other kinds open nothing.
void PlayMediaFile(const QString& FileName, QWidget* InsideFrm, bool AutoPlay);
// Closes the audio when that form owns it (card windows call it when they close).
void CloseAudioOfForm(QWidget* Form);
// Closes the video window and the audio.
void CloseAllMedia();
// Plays the first audio marker of a card back whose file exists, as the main window's.
void AutoPlayFirstAudio(const QString& CardBackHtml);

// The start position in seconds for reopening a file whose duration is known, or -1 when the user closed
// the prompt: 0 for a file not played in this run or stopped within its last 10 seconds, the stored
// position when ForceResume, else the answer of the resume prompt shown over the main window.
double AskResumePosition(const QString& FileName, double Duration, bool ForceResume);

// The rate popup menu at the pointer, owned by OwnerForm, with the file's rate code checked: the chosen
// code (10, 20, 30 or 40), or 0 when dismissed. A dismissed menu leaves RateMenuShown set, so that the
// next request (the click that dismissed it) only clears it and gives 0.
qint32 RateMenuChoice(QWidget* OwnerForm, const QString& file);

// The rate popup menu for the loaded audio at the pointer, owned by OwnerForm. A choice stores the file's
// rate code, gives RateButton its picture and restarts the audio at its position at the new rate. A
// dismissed menu leaves RateMenuShown set, so that the next request (the click that dismissed it) only
// clears it.
void ShowAudioRateMenu(cmd* RateButton, QWidget* OwnerForm);

// Waits while window events run, in an event loop (no busy loop).
void WaitSeconds(double Seconds);

// Installs the media commands into ControlHooks for the controls below (the program's main).
void InstallControlHooks();

} // namespace MediaMod
