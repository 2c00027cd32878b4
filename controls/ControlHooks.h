#pragma once

#include <QString>
#include <functional>
#include <memory>

class card;
namespace platform {
class Recordset;
}

// What the own controls ask of the windows above them: the card tools of the shell and the commands
// of the active media player. Those subsystems sit above the controls, so they install their handlers
// at start-up (the program's main wires them); a request without a handler does nothing.
namespace ControlHooks {

struct Handlers {
    // FormsModule.HotKeyCtlF: card search for a word; true when at least one card matched.
    std::function<bool(const QString& word)> HotKeyCtlF;
    // FormsModule.OpenCreateCardFrm: a new create-card window (card-set ID -1: none chosen).
    std::function<void(const QString& front, const QString& back, qint32 cardSetId)> OpenCreateCardFrm;
    // FormsModule.OpenLanguageToolsFrm: the language tools with the text in their search box.
    std::function<void(const QString& text)> OpenLanguageToolsFrm;
    // MediaMod.ActivePlayerKind: "video", "audio" or "" (no player holds the media keys).
    std::function<QString()> ActivePlayerKind;
    // MediaMod.IsActivePlayerPlaying: the active player is playing.
    std::function<bool()> IsActivePlayerPlaying;
    // MediaMod.TogglePlayPause, RewindActivePlayer, ForwardActivePlayer.
    std::function<void()> TogglePlayPause;
    std::function<void()> RewindActivePlayer;
    std::function<void()> ForwardActivePlayer;
    // The play state of the video window's player (2 = paused); 0 when there is no video window.
    std::function<int()> VideoPlayState;
    // MediaMod.CloseAllMedia: closes the video window and the shared audio player.
    std::function<void()> CloseAllMedia;

    // The windows the quick commands open, each wired by the subsystem that builds it.
    // MathModule.OpenDisplayCardFrm: a preview window for the card (the window keeps the object).
    std::function<void(std::shared_ptr<card> xCard, bool editing)> OpenDisplayCardFrm;
    // The card search window preset with the word and the rows found for it, modal, owned by the main window.
    std::function<void(const QString& searchWord, const platform::Recordset& rows)> ShowSearchCardInputFrm;
    // A new create-card window: made, filled with the texts and the card set (-1: none chosen), shown
    // modeless and owned by the main window, the focus in its front.
    std::function<void(const QString& front, const QString& back, qint32 cardSetId)> ShowNewCreateCardFrm;
    // The language tools window with the text in its search box, modal, owned by the main window.
    std::function<void(const QString& text)> ShowLanguageToolsFrm;
    // MathModule.OpenImportExportFrm: the package window for the path, modal over the main window
    // (mode 1 imports); returns when it closes.
    std::function<void(const QString& path, qint32 mode)> OpenImportExportFrm;

    // IntroFrm.AddNewDeck: asks for a name, creates the card set and lists it in the main window; the new
    // set's ID, 0 when none was created (the name dialog cancelled, or the store refused it).
    std::function<qint32()> AddNewDeck;
    // The card-set name dialog, modal over the main window, with its caption and the name preset in its
    // box: the name without leading and trailing blanks, "" when the learner cancelled.
    std::function<QString(const QString& caption, const QString& presetName)> AskNewDeckName;

    // The learner's close of the main window, as by its close box: from the browser and the study screen
    // it returns to the mode the window came from.
    std::function<void()> CloseMainWindowByUser;
};

// The installed handlers (empty at start).
Handlers& handlers();

bool HotKeyCtlF(const QString& word);
void OpenCreateCardFrm(const QString& front, const QString& back, qint32 cardSetId);
void OpenLanguageToolsFrm(const QString& text);
QString ActivePlayerKind();
bool IsActivePlayerPlaying();
void TogglePlayPause();
void RewindActivePlayer();
void ForwardActivePlayer();
int VideoPlayState();
void CloseAllMedia();
void OpenImportExportFrm(const QString& path, qint32 mode);
qint32 AddNewDeck();
QString AskNewDeckName(const QString& caption, const QString& presetName);
// Without a handler the main window is closed as by the program.
void CloseMainWindowByUser();

} // namespace ControlHooks
