/*
 * Forwards each request to its std::function in one shared Handlers table, returning false, "" or
 * 0 when that slot is empty. Subsystems install by assigning into the reference handlers()
 * returns.
 */
#include "controls/ControlHooks.h"

#include "controls/FormsModule.h"

namespace ControlHooks {

Handlers& handlers() {
    // A function-local static, made at the first call and shared by every caller, so handlers
    // installed once serve all later requests.
    static Handlers installed;
    return installed;
}

bool HotKeyCtlF(const QString& word) {
    return handlers().HotKeyCtlF ? handlers().HotKeyCtlF(word) : false;
}

void OpenCreateCardFrm(const QString& front, const QString& back, qint32 cardSetId) {
    if (handlers().OpenCreateCardFrm)
        handlers().OpenCreateCardFrm(front, back, cardSetId);
}

void OpenLanguageToolsFrm(const QString& text) {
    if (handlers().OpenLanguageToolsFrm)
        handlers().OpenLanguageToolsFrm(text);
}

QString ActivePlayerKind() {
    return handlers().ActivePlayerKind ? handlers().ActivePlayerKind() : QString();
}

bool IsActivePlayerPlaying() {
    return handlers().IsActivePlayerPlaying ? handlers().IsActivePlayerPlaying() : false;
}

void TogglePlayPause() {
    if (handlers().TogglePlayPause)
        handlers().TogglePlayPause();
}

void RewindActivePlayer() {
    if (handlers().RewindActivePlayer)
        handlers().RewindActivePlayer();
}

void ForwardActivePlayer() {
    if (handlers().ForwardActivePlayer)
        handlers().ForwardActivePlayer();
}

// With no handler this reports 0, the same value as when there is no video window.
int VideoPlayState() {
    return handlers().VideoPlayState ? handlers().VideoPlayState() : 0;
}

void CloseAllMedia() {
    if (handlers().CloseAllMedia)
        handlers().CloseAllMedia();
}

void OpenImportExportFrm(const QString& path, qint32 mode) {
    if (handlers().OpenImportExportFrm)
        handlers().OpenImportExportFrm(path, mode);
}

// With no handler this reports 0, the same value as when no set was created.
qint32 AddNewDeck() {
    return handlers().AddNewDeck ? handlers().AddNewDeck() : 0;
}

QString AskNewDeckName(const QString& caption, const QString& presetName) {
    return handlers().AskNewDeckName ? handlers().AskNewDeckName(caption, presetName) : QString();
}

// This is the only forwarder with a fallback: with no handler, FormsModule::MainWindow is closed
// directly. When neither exists, nothing happens.
void CloseMainWindowByUser() {
    if (handlers().CloseMainWindowByUser)
        handlers().CloseMainWindowByUser();
    else if (FormsModule::MainWindow)
        FormsModule::MainWindow->close();
}

} // namespace ControlHooks
