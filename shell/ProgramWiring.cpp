#include "shell/ProgramWiring.h"

#include "browse/NewDeckNameFrm.h"
#include "browse/SearchCardInputFrm.h"
#include "controls/ControlHooks.h"
#include "controls/FormsModule.h"
#include "controls/HostedScreenSource.h"
#include "controls/MainWindowModeSource.h"
#include "controls/PlainTextBox.h"
#include "editor/ClipboardCtl.h"
#include "editor/EditorHooks.h"
#include "editor/InsertRecordFileFrm.h"
#include "media/MediaMod.h"
#include "media/SharedAudioPlayer.h"
#include "media/VideoFrm.h"
#include "platform/TerminationSignals.h"
#include "shell/IntroFrm.h"
#include "shell/NavigationHooks.h"
#include "shell/PreferencesFrm.h"
#include "shell/ProgramEnd.h"
#include "shell/QuickCommands.h"
#include "shell/StartUpSequence.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

namespace GraphicsModule {

void WireProgram(const std::function<void(IntroFrm*)>& handOverScreens) {
    MainWindowModeSource::install([] {
        const auto* window = qobject_cast<const IntroFrm*>(FormsModule::MainWindow.data());
        return window ? window->Mode : 0;
    });
    HostedScreenSource::install([]() -> CardSetBrowserScreen* {
        auto* window = qobject_cast<IntroFrm*>(FormsModule::MainWindow.data());
        return window ? window->CardSetBrowserCtl1() : nullptr;
    });
    // The card search, the create-card window and the language tools for the shortcut keys and menus;
    // the search window and the card-set name dialog open over the main window.
    FormsModule::InstallQuickCommands();
    ControlHooks::Handlers& hooks = ControlHooks::handlers();
    hooks.ShowSearchCardInputFrm = [](const QString& word, const platform::Recordset& rows) {
        SearchCardInputFrm::Show(FormsModule::OwnerWindow(), word, rows);
    };
    hooks.AskNewDeckName = [](const QString& caption, const QString& presetName) {
        return NewDeckNameFrm::Ask(FormsModule::OwnerWindow(), caption, presetName);
    };
    FormsModule::navigationHandlers().ShowPreferencesFrm = PreferencesFrm::ShowFor;
    FormsModule::navigationHandlers().CreateRecordingsMp3 = [] {
        if (auto* window = qobject_cast<IntroFrm*>(FormsModule::MainWindow.data()))
            window->CreateRecordingsMp3();
    };
    hooks.AddNewDeck = []() -> qint32 {
        auto* window = qobject_cast<IntroFrm*>(FormsModule::MainWindow.data());
        return window && window->AddNewDeck() ? window->NewDeckID : 0;
    };
    EditorHooks::OpenRecordingWindow() = InsertRecordFileFrm::Open;
    MediaMod::InstallVideoWindowFactory([]() -> VideoWindow* { return new VideoFrm; });
    StartUpSequence::SetMainWindowLoader([handOverScreens]() -> QWidget* {
        auto* window = new IntroFrm;
        window->setAttribute(Qt::WA_DeleteOnClose);
        MediaMod::InstallAudioPlayer(window->Audio());
        window->ClipboardCtl1->PlainTextBox1 = window->PlainTextBox1;
        window->setScreenMaker(handOverScreens);
        return window;
    });
    QObject::connect(platform::TerminationSignals::instance(), &platform::TerminationSignals::received, qApp,
                     [] { CloseProgramWindows(); });
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, qApp, [] { CloseProgramWindows(); });
}

void CloseProgramWindows() {
    SetProgramIsEnding(true);
    // Before the main window the program entry closes the start-up's windows itself.
    QPointer<QWidget> main = FormsModule::MainWindow;
    // An open question (the exit question too) goes first: the close path goes on without its answer.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && main)
        modal->close();
    // A recording is kept or dropped before the windows save their cards and the main window clears the
    // session's unsaved media.
    InsertRecordFileFrm::CloseForProgramEnd();
    if (!main || !main->isVisible() || main->close())
        return;
    // Refused while the window works: asked again once the work is over.
    auto* again = new QTimer(qApp);
    QObject::connect(again, &QTimer::timeout, again, [again, main] {
        if (!main || !main->isVisible() || main->close())
            again->deleteLater();
    });
    again->start(250);
}

} // namespace GraphicsModule
