/*
 * Holds the file, process and settings work behind the start-up steps: replacing the updater with
 * a newer copy, checking that the helper programs are there, ending a recorder left running and
 * deleting its recording, finding and handing off a waiting update archive, and loading the
 * language globals. ReadLanguageSettings has to run before SetLanguageGlobals, which derives its
 * values from the UserLang and DisplayLanguage that it sets.
 */
#include "shell/StartUpSteps.h"

#include "platform/DoEvents.h"
#include "platform/Processes.h"
#include "platform/Settings.h"
#include "shell/UpdaterHandOff.h"
#include "store/BaseMod.h"
#include "store/FileHandlingMod.h"
#include "store/GraphicsModule.h"
#include "store/LanguageDatabase.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

namespace GraphicsHelperFunctionsMod {

// An empty default, which the start takes as the first start and answers by asking for a language.
QString UserLanguageSetting() {
    return platform::GetSetting(QStringLiteral("Settings"), QStringLiteral("UserLang"), QString());
}

QString DisplayLanguageSetting() {
    return platform::GetSetting(QStringLiteral("Settings"), QStringLiteral("User_Display_Language"),
                                QStringLiteral("English"));
}

void ApplyUpdaterSelfUpdate() {
    const QString folder = ProgramFolder();
    // File names are appended to ProgramFolder() with no separator added between them.
    const QString updated = folder + QLatin1String(UpdaterUpdatedFileName);
    const QString updater = folder + QLatin1String(UpdaterFileName);
    if (!QFileInfo(updated).isFile() || FileHandlingMod::CheckFileInUse(updater))
        return; // the running updater is left alone; the next start tries again
    // An archive made elsewhere may not carry the permission to run it.
    QFile(updated).setPermissions(QFile(updated).permissions() | QFile::ExeOwner | QFile::ExeUser);
    // rename() replaces the old file in one step: there is never a moment without an updater.
    ::rename(QFile::encodeName(updated).constData(), QFile::encodeName(updater).constData());
}

bool HelperFilesPresent() {
    const QString folder = ProgramFolder();
    // Stops at the first of the six names that is missing.
    for (const char* name : {UpdaterFileName, "Mnemora_7z", "Mnra_fmedia", "fmedia.conf", "lang.db", "mp3cat"}) {
        if (!FileHandlingMod::FileExists(folder + QLatin1String(name)))
            return false;
    }
    return true;
}

} // namespace GraphicsHelperFunctionsMod

namespace StartUpSteps {

namespace {

// The longest wait, in milliseconds, for a killed recorder to be gone.
constexpr int kRecorderWaitMs = 5000;

} // namespace

void EndBrokenRecording() {
    EndBrokenRecording(GraphicsHelperFunctionsMod::ProgramFolder() + QLatin1String(RecorderProgramName));
}

void EndBrokenRecording(const QString& recorderPath) {
    // The program folder as it was named and as the system names it (links resolved) both count.
    QStringList paths{recorderPath};
    // canonicalFilePath is empty when the file does not exist, leaving only the given path.
    if (const QString real = QFileInfo(recorderPath).canonicalFilePath(); !real.isEmpty() && real != recorderPath)
        paths << real;
    const auto running = [&paths] {
        return std::any_of(paths.begin(), paths.end(),
                           [](const QString& path) { return platform::IsFileRunning(path); });
    };
    // Kills under every known path, then polls every 20 ms with events processed, for at most 5000
    // ms; the recording is deleted afterwards even when the recorder is still running at the end
    // of the wait.
    if (running()) {
        for (const QString& path : paths)
            platform::KillProcessesRunning(path);
        QElapsedTimer clock;
        clock.start();
        while (running() && clock.elapsed() < kRecorderWaitMs) {
            platform::DoEvents();
            QThread::msleep(20);
        }
    }
    // An empty setting means there is no recording to delete; the setting itself is left unchanged
    // here.
    const QString recording = platform::GetSetting(QStringLiteral("Settings"), QStringLiteral("lastRecord"));
    if (recording.isEmpty())
        return;
    // Only a file itself: never a folder, and never what a symbolic link leads to.
    const QByteArray path = QFile::encodeName(recording);
    struct stat entry;
    // lstat does not follow links, so a link's target is never removed and only a regular file at
    // that path is deleted.
    if (::lstat(path.constData(), &entry) == 0 && S_ISREG(entry.st_mode))
        ::unlink(path.constData());
}

bool UpdateArchiveWaiting() {
    return FileHandlingMod::FileExists(GraphicsHelperFunctionsMod::ProgramFolder() +
                                       QLatin1String(GraphicsHelperFunctionsMod::UpdateArchiveFileName));
}

bool HandOffWaitingArchive() {
    // True when the updater was started; the caller then ends the start.
    return GraphicsHelperFunctionsMod::StartUpdater(QLatin1String(GraphicsHelperFunctionsMod::ArbitraryUpdatesLink));
}

void ReadLanguageSettings() {
    GraphicsModule::UserLang = GraphicsHelperFunctionsMod::UserLanguageSetting();
    GraphicsModule::DisplayLanguage = GraphicsHelperFunctionsMod::DisplayLanguageSetting();
}

void SetLanguageGlobals() {
    const StringMod::LanguageInfo row = StringMod::FindLanguageByName(GraphicsModule::UserLang);
    // UserLangEn is a copy of UserLang, while the code and native name come from the database row
    // found by that name.
    GraphicsModule::UserLangEn = GraphicsModule::UserLang;
    GraphicsModule::TranslationLangCode = row.CC;
    GraphicsModule::NativeLangName = row.langName;
    // A case-sensitive exact match: only "Arabic" turns right-to-left on.
    BaseMod::RightToLeft = GraphicsModule::DisplayLanguage == QLatin1String("Arabic");
}

} // namespace StartUpSteps
