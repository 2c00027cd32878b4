#pragma once

#include <QString>

// The start-up's settings and program-folder checks.
namespace GraphicsHelperFunctionsMod {

// Settings\UserLang (default "") and Settings\User_Display_Language (default "English").
QString UserLanguageSetting();
QString DisplayLanguageSetting();

// Puts a delivered Mnemora_Updater.updated in the updater's place, unless the old updater runs.
void ApplyUpdaterSelfUpdate();

// True when the updater, the archive tool, the recorder with its configuration, lang.db and
// mp3cat are in the program folder (a folder of that name counts).
bool HelperFilesPresent();

} // namespace GraphicsHelperFunctionsMod

// The start-up steps that need no window, in the order the splash window runs them.
namespace StartUpSteps {

inline constexpr char RecorderProgramName[] = "Mnra_fmedia";

// Ends a recorder left running by an earlier run (waiting, events running, up to 5 s for it to go)
// and deletes the unfinished recording that Settings\lastRecord names; the setting stays. Only a recorder
// run from this program folder (recorderPath) is ended: one of another copy of the program, or of a test
// running beside it, records for someone else.
void EndBrokenRecording();
void EndBrokenRecording(const QString& recorderPath);

// True when updates.7z waits in the program folder.
bool UpdateArchiveWaiting();
// Hands the waiting archive to the updater; true when the updater started.
bool HandOffWaitingArchive();

// Reads the two language settings into GraphicsModule::UserLang and DisplayLanguage.
void ReadLanguageSettings();
// Sets the other language globals from UserLang's row in the language database, and the
// right-to-left flag from DisplayLanguage.
void SetLanguageGlobals();

} // namespace StartUpSteps
