// The main window's recordings compilation: the day's voice recordings joined into one MP3 file.

#include "browse/CardSetsList.h"
#include "controls/FormsModule.h"
#include "controls/cmd.h"
#include "media/SelectTapeDateFrm.h"
#include "platform/Caught.h"
#include "platform/Clock.h"
#include "platform/DoEvents.h"
#include "shell/IntroFrm.h"
#include "shell/RecordingsCompilation.h"
#include "shell/ShellLog.h"
#include "store/BaseMod.h"
#include "store/SessionMedia.h"
#include "store/StringMod.h"

#include <QDir>
#include <QPointer>
#include <QScopeGuard>

// Asks for a day, gathers that day's recordings from the media folder, skipping discarded ones,
// asks where to save, then merges them into the chosen MP3. It does nothing while the card-set
// list is in its waiting state.
void IntroFrm::CreateRecordingsMp3() {
    if (DecksList->WaitingState)
        return;
    // Each notice is translated and shown as a tool tip over notificationLBL for 2000 ms.
    const auto notice = [this](const char* text) {
        FormsModule::ShowToolTip(this, notificationLBL, StringMod::Translate(QString::fromLatin1(text)), 2000, true,
                                 true);
    };
    try {
        QDate day;
        {
            SelectTapeDateFrm picker(this);
            picker.exec();
            if (picker.m_date.isEmpty())
                return;
            day = picker.chosenDate();
            picker.Unload();
        }
        // The names carry the recording time: in name order they join in the order they were made.
        const QStringList names =
            QDir(BaseMod::MediaFolder)
                .entryList({QStringLiteral("r_") + day.toString(QStringLiteral("yyMMdd")) + QStringLiteral("*.mp3")},
                           QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
        // Starts from a single empty command list, so no command from an earlier run is carried
        // into this merge.
        FileHandlingMod::Mp3CatCommands = {QStringList()};
        bool found = false;
        // DoEvents lets other events run, and one of them may delete this window; the guarded
        // pointer turns null then, and the loop stops before touching members.
        const QPointer<IntroFrm> self(this);
        for (const QString& name : names) {
            if (!DiscardedMediaFiles.Exists(name)) {
                BaseMod::DefineCommand(name);
                found = true;
            }
            platform::DoEvents();
            if (!self) // the program ended meanwhile
                return;
        }
        // Covers both no matching file and every matching file being discarded.
        if (!found) {
            notice("There is no voice recordings at selected date!");
            return;
        }
        // The proposed file name carries today's date, not the chosen day.
        const QString target = FormsModule::ShowBrowseDialog(
            false, QStringLiteral("Save"),
            QStringLiteral("Recordings File ") + platform::Clock::Today().toString(QStringLiteral("yyyy-MM-dd")),
            QStringLiteral("Audio File (*.mp3)|*.mp3"));
        if (target.isEmpty())
            return;
        WaitingGIFVisibility(true);
        // Hides the waiting animation on every way out of this scope, including an exception from
        // the merge.
        const auto ready = qScopeGuard([this] { WaitingGIFVisibility(false); });
        BaseMod::MergeRecordingsToMp3(target, this);
    } catch (...) {
        platform::LogCaught(lcShell(), Q_FUNC_INFO);
        notice("Sorry, The process failed!!!");
    }
}
