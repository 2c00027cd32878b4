// The program's wiring of the windows that the lower layers reach only through hooks.

#include "shell/ProgramMain.h"
#include "browse/CardSetBrowserCtl.h"
#include "browse/CardSetsList.h"
#include "controls/ControlHooks.h"
#include "controls/FormsModule.h"
#include "controls/WebAddressOpener.h"
#include "editor/CreateCardFrm.h"
#include "langtools/LanguageToolsFrm.h"
#include "media/MediaHooks.h"
#include "media/MediaMod.h"
#include "packages/CardSetExport.h"
#include "packages/ImportExportFrm.h"
#include "packages/PackageHooks.h"
#include "packages/PackageRunRepair.h"
#include "platform/DoEvents.h"
#include "shell/IntroFrm.h"
#include "shell/PackageRepair.h"
#include "shell/ProgramEnd.h"
#include "shell/ProgramWiring.h"
#include "store/CardDatabase.h"
#include "store/CardSetStatus.h"
#include "store/LanguageDatabase.h"
#include "study/BrowserBackViewer.h"
#include "study/CardWindowOpening.h"
#include "study/StudyCardSetCtl.h"

#include <QPointer>
#include <QTimer>

namespace GraphicsModule {

namespace {

// How often the main window's warm-up is looked at before the card window is made ahead.
constexpr int CardWindowWarmUpPollMs = 500;
// How long after the card window the create-card window is made ahead.
constexpr int CreateCardWindowAfterMs = 1000;

} // namespace

void WireMnemora() {
    // Web addresses open through the program's watched opener: a missing browser is said.
    WebAddressOpener::Install();
    // The media keys of every window reach the media commands; their notices and the resume prompt go
    // over the main window once it has loaded.
    MediaMod::InstallControlHooks();
    NewDBFunctionsMod::WhileFileLocked = [] { platform::DoEvents(); };
    MediaHooks::handlers().MainWindow = [] { return FormsModule::MainWindow.data(); };

    // The package window opens from the main window's commands and the hand-over of a second start; it
    // puts the main window back on its card-set list first.
    PackageHooks::Install();
    PackageHooks::handlers().ShowCardSetList = [] {
        if (auto* window = qobject_cast<IntroFrm*>(FormsModule::MainWindow.data())) {
            window->Mode = 0;
            window->Adjustmode();
        }
    };
    PackageRepair::ImportRepair() = PackageRunRepair::RepairInterruptedRun;
    // The export run takes the set and the target the main window's command chose.
    ControlHooks::handlers().OpenImportExportFrm = [](const QString& path, qint32 mode) {
        if (auto* window = qobject_cast<IntroFrm*>(FormsModule::MainWindow.data())) {
            CardSetExport::ExportListID = window->ExportListID;
            CardSetExport::ExportToPath = window->ExportToPath;
        }
        MathModule::OpenImportExportFrm(path, mode);
    };
    PackageHooks::handlers().CardSetImported = [](qint32 id, const QString& name, bool matchedDownloadableSet) {
        auto* window = qobject_cast<IntroFrm*>(FormsModule::MainWindow.data());
        if (!window || !window->DecksList)
            return;
        if (matchedDownloadableSet) {
            window->DecksList->removeDownloadLink(id);
            window->DecksList->UpdateSuspended4ItemByValue(id, NewDBFunctionsMod::CheckCardSetStatus4IntroFrm(id));
        } else {
            // As a set made by hand: the list lays out its rows again, or the new one is never shown.
            window->AddNewCardSet2List(id, name);
        }
    };

    // Cards open in preview windows of their own from the card search and the browser.
    ControlHooks::handlers().OpenDisplayCardFrm = MathModule::OpenDisplayCardFrm;

    // Ctrl+G, the editors' menus and the create buttons open a create-card window over the main window.
    ControlHooks::handlers().ShowNewCreateCardFrm = [](const QString& front, const QString& back, qint32 cardSetId) {
        CreateCardFrm::Open(front, back, cardSetId);
    };

    // Ctrl+T and the language-tools commands: the tools open modal over the main window.
    ControlHooks::handlers().ShowLanguageToolsFrm = [](const QString& text) {
        LanguageToolsFrm::Show(FormsModule::OwnerWindow(), text);
    };

    // The browser's back button and Escape close the main window as the learner does: back to the mode
    // the window came from.
    ControlHooks::handlers().CloseMainWindowByUser = [] {
        if (auto* window = qobject_cast<IntroFrm*>(FormsModule::MainWindow.data()))
            window->CloseByUser();
    };

    // The browser shows the selected card's back in the study screen's read-only back page.
    BrowserBackViewer::Install();

    // The card-set browser and the study screen live in the main window; "Browse" and the overview's start
    // buttons open them.
    WireProgram([](IntroFrm* window) {
        window->setCardSetBrowserScreen(new CardSetBrowserCtl);
        auto* study = new StudyCardSetCtl;
        window->setStudyScreen(study);
        // The shared audio player shows its bar along the study screen's bottom edge.
        const QPointer<StudyCardSetCtl> screen(study);
        MediaHooks::handlers().PlayerBar = [screen]() -> StudyPlayerBar* { return screen.data(); };
        // A card window waits loaded for the first card, made once the window's own warm-up is over. The
        // screens are made at their first use or in that warm-up, mostly after the start has finished.
        const auto prepareCardWindow = [window] {
            auto* idle = new QTimer(window);
            QObject::connect(idle, &QTimer::timeout, window, [window, idle] {
                if (!window->WarmedUp())
                    return;
                idle->stop();
                idle->deleteLater();
                MathModule::PrepareDisplayCardFrm();
                // The create-card window a moment later, so that the two loads do not share the cores.
                QTimer::singleShot(CreateCardWindowAfterMs, window, [] {
                    if (!ProgramIsEnding())
                        CreateCardFrm::Prepare();
                });
            });
            idle->start(CardWindowWarmUpPollMs);
        };
        if (window->Started())
            prepareCardWindow();
        else
            QObject::connect(window, &IntroFrm::startUpFinished, window, prepareCardWindow);
    });
}

void CloseMnemoraDatabases() {
    StringMod::CloseLanguageDatabase();
    NewDBFunctionsMod::CloseListsRS();
}

} // namespace GraphicsModule
