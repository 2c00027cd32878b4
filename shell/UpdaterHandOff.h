#pragma once

#include <QString>
#include <functional>

// Handing the update over to the separate updater program in the program folder.
namespace GraphicsHelperFunctionsMod {

inline constexpr char UpdaterFileName[] = "Mnemora_Updater";
inline constexpr char UpdaterUpdatedFileName[] = "Mnemora_Updater.updated";
inline constexpr char UpdateArchiveFileName[] = "updates.7z";
// The updater's argument when the archive already waits in the program folder.
inline constexpr char ArbitraryUpdatesLink[] = "arbitraryUpdates_Link";

// What WhenUpdateIsRequiredNow did.
enum class UpdateHandOff {
    ArchiveWaiting,    // updates.7z waits: it is installed at the next start
    UpdaterRunning,    // the updater is already at work
    UpdaterStarted,    // the updater was started with the link
    UpdaterNotStarted, // the updater is missing or could not be run
};

// The program folder (BaseMod::AppFolder once the start-up has set it), ending in "/".
QString ProgramFolder();

// Starts the updater of the program folder with the argument as its one argument; true when it runs.
bool StartUpdater(const QString& argument);

// Tells the user that an update is required and starts the updater with the download link, unless
// an archive already waits or the updater runs.
UpdateHandOff WhenUpdateIsRequiredNow(const QString& link);

// Shows a notice with the information icon, an OK button and the title, and waits for it to go.
// Tests install a routine of their own to read the notices; an empty routine restores the box.
using NoticeRoutine = std::function<void(const QString& text, const QString& title)>;
void SetNoticeRoutine(NoticeRoutine routine);
void ShowNotice(const QString& text, const QString& title);

} // namespace GraphicsHelperFunctionsMod
