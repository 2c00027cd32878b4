/*
 * Hands an update to the separate updater program. WhenUpdateIsRequiredNow checks in order for a
 * waiting archive and then a busy updater; otherwise it records the offer and starts the updater
 * detached, with the link. Every message goes through ShowNotice, which translates the text.
 * ShowNotice then passes it to an installed routine or to a modal information box. ProgramFolder
 * prefers BaseMod::AppFolder and falls back on platform::Paths.
 */
#include "shell/UpdaterHandOff.h"

#include "platform/Paths.h"
#include "platform/UpdateOffer.h"
#include "shell/UpdateCheck.h"
#include "store/BaseMod.h"
#include "store/FileHandlingMod.h"
#include "store/StringMod.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>

namespace GraphicsHelperFunctionsMod {

namespace {

NoticeRoutine& noticeRoutine() {
    // A function-local static created on first use, empty until SetNoticeRoutine installs a
    // routine.
    static NoticeRoutine routine;
    return routine;
}

void showMessageBox(const QString& text, const QString& title) {
    // Parented to the active window, if there is one; exec blocks until the box is closed.
    QMessageBox box(QMessageBox::Information, title, text, QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

} // namespace

void SetNoticeRoutine(NoticeRoutine routine) {
    noticeRoutine() = std::move(routine);
}

void ShowNotice(const QString& text, const QString& title) {
    // Only the text is translated; the title is passed on as given.
    const QString translated = StringMod::Translate(text);
    if (noticeRoutine())
        noticeRoutine()(translated, title);
    else
        showMessageBox(translated, title);
}

QString ProgramFolder() {
    if (!BaseMod::AppFolder.isEmpty())
        return BaseMod::AppFolder;
    return platform::Paths::AppFolder();
}

bool StartUpdater(const QString& argument) {
    const QString folder = ProgramFolder();
    const QString updater = folder + QLatin1String(UpdaterFileName);
    const QFileInfo file(updater);
    // Returns false without starting anything when the updater file is missing, is not a regular
    // file or lacks execute permission.
    if (!file.isFile() || !file.isExecutable())
        return false;
    // One argument, never a command line: the link cannot smuggle in more.
    return QProcess::startDetached(updater, {argument}, folder);
}

UpdateHandOff WhenUpdateIsRequiredNow(const QString& link) {
    const QString folder = ProgramFolder();
    // Checked first: while updates.7z waits, nothing else happens, not even the updater check.
    if (FileHandlingMod::FileExists(folder + QLatin1String(UpdateArchiveFileName))) {
        ShowNotice(QStringLiteral("An update is already waiting. It will be installed when Mnemora restarts."),
                   QStringLiteral("Mnemora Updater"));
        return UpdateHandOff::ArchiveWaiting;
    }
    // Both early returns come before NoteOffered, so an offer is recorded only when an updater
    // start is attempted.
    if (FileHandlingMod::CheckFileInUse(folder + QLatin1String(UpdaterFileName))) {
        ShowNotice(QStringLiteral("The Mnemora Updater is already busy with it."), QStringLiteral("Mnemora"));
        return UpdateHandOff::UpdaterRunning;
    }
    ShowNotice(QStringLiteral("A new version of Mnemora is available. The Mnemora Updater now downloads it and "
                              "installs it. Please wait a while."),
               QStringLiteral("Mnemora"));
    // Noted first: the updater marks this very update when it is not installed.
    platform::UpdateOffer::NoteOffered(GraphicsModule::ServerResponse.LatestVersionNumber(), link);
    // Started detached, with the program folder as its working directory, so the updater runs on
    // independently of this process.
    if (StartUpdater(link))
        return UpdateHandOff::UpdaterStarted;
    // By this point NoteOffered has already recorded the offer, even though the updater did not
    // start.
    ShowNotice(QStringLiteral("The Mnemora Updater could not be started, so the new version is not installed. "
                              "Please install Mnemora again."),
               QStringLiteral("Mnemora"));
    return UpdateHandOff::UpdaterNotStarted;
}

} // namespace GraphicsHelperFunctionsMod
