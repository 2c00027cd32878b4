#pragma once

#include <QString>
#include <functional>

// What the own controls ask of the windows above them: the card tools of the shell and the commands
// of the active media player. Those subsystems sit above the controls, so they install their handlers
// at start-up (the program's main wires them); a request without a handler does nothing.
namespace ControlHooks {

struct Handlers {
    // FormsModule.HotKeyCtlF: card search for a word; true when at least one card matched.
    std::function<bool(const QString& word)> HotKeyCtlF;
    // FormsModule.OpenCreateCardFrm: a new create-card window (card-set ID -1: none chosen).
    std::function<void(const QString& front, const QString& back, qint32 cardSetId)> OpenCreateCardFrm;
    // MediaMod.TogglePlayPause, RewindActivePlayer, ForwardActivePlayer.
    std::function<void()> TogglePlayPause;
    std::function<void()> RewindActivePlayer;
    std::function<void()> ForwardActivePlayer;
    // The play state of the video window's player (2 = paused); 0 when there is no video window.
    std::function<int()> VideoPlayState;
    // MediaMod.CloseAllMedia: closes the video window and the shared audio player.
    std::function<void()> CloseAllMedia;
};

// The installed handlers (empty at start).
Handlers& handlers();

bool HotKeyCtlF(const QString& word);
void OpenCreateCardFrm(const QString& front, const QString& back, qint32 cardSetId);
void TogglePlayPause();
void RewindActivePlayer();
void ForwardActivePlayer();
int VideoPlayState();
void CloseAllMedia();

} // namespace ControlHooks
