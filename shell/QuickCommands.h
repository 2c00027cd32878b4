#pragma once

#include <QString>

// The three commands of the shortcut keys, menus, buttons and the word-selection bar: the card search
// by front text, a new create-card window and the language tools, each for a text. The windows they
// open belong to higher subsystems and are reached through ControlHooks; the own controls reach these
// commands through ControlHooks too (InstallQuickCommands).
namespace FormsModule {

// Searches the card fronts for the blank-trimmed word: exactly one card opens in a preview window,
// otherwise the search window opens preset with the word and the cards found. Playing media pause
// meanwhile. True when at least one card matched (false also when the search failed).
bool HotKeyCtlF(const QString& searchWord);

// Focuses the create-card window already open for the blank-trimmed front, or opens a new one with
// the texts and the card set (-1: none chosen). A request while one is being opened does nothing.
void OpenCreateCardFrm(const QString& front, const QString& back, qint32 cardSetId);

// Opens the language tools with the text in their search box. Playing media pause and stay paused.
void OpenLanguageToolsFrm(const QString& text);

// Makes the three the handlers of ControlHooks (the program's main calls it once at start).
void InstallQuickCommands();

} // namespace FormsModule
