#include "shell/ProgramEntry.h"

#include "controls/FormsModule.h"
#include "controls/mCommon.h"
#include "editor/InsertRecordFileFrm.h"
#include "platform/Caught.h"
#include "platform/Settings.h"
#include "platform/SingleInstance.h"
#include "platform/TerminationSignals.h"
#include "platform/WindowEndpoint.h"
#include "shell/LoginFrm.h"
#include "shell/ProgramEnd.h"
#include "shell/ShellLog.h"
#include "shell/StartUpMod.h"
#include "shell/UpdateCheck.h"
#include "store/BaseMod.h"
#include "store/FileHandlingMod.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QPointer>
#include <QWidget>

#if defined(__SANITIZE_ADDRESS__)
#define MNEMORA_LEAK_CHECK_AT_EXIT 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MNEMORA_LEAK_CHECK_AT_EXIT 1
#endif
#endif

namespace GraphicsModule {
namespace {

// How long the windows have to close after a termination signal before the process ends regardless.
// The tests' sanitized build ends later: its leak check at the exit looks up every leaked stack, which
// took longer than the whole close on a loaded machine, and a check cut off ends the process as killed.
#ifdef MNEMORA_LEAK_CHECK_AT_EXIT
constexpr int TerminationGraceMs = 120000;
#else
constexpr int TerminationGraceMs = 20000;
#endif

QWidget* TopLevelTagged(const QString& tag) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == tag && window->isVisible())
            return window;
    }
    return nullptr;
}

// Every step of the entry ignores its own failure and the next one runs.
template <class F> void Try(F&& step) {
    try {
        step();
    } catch (...) {
        platform::LogCaught(lcShell(), Q_FUNC_INFO);
    }
}

} // namespace

QString CommandLineToPath(const QStringList& arguments) {
    QString line = arguments.join(QLatin1Char(' '));
    line.remove(QLatin1Char('"'));
    return FileHandlingMod::ShortPath(line);
}

void CloseAllWindows() {
    // The open modal windows first, top down, so that the windows under them are free to go. A dialog
    // that insists on an answer (a first-start choice) gets none: it ends as cancelled.
    QPointer<QWidget> previous;
    while (QWidget* found = QApplication::activeModalWidget()) {
        if (found == previous)
            break; // neither closes nor can be ended
        QPointer<QWidget> modal(found);
        modal->close();
        if (auto* dialog = qobject_cast<QDialog*>(modal.data()); dialog && dialog->isVisible())
            dialog->done(QDialog::Rejected);
        previous = modal;
    }
    // A recording is kept or dropped before the windows save their cards.
    InsertRecordFileFrm::CloseForProgramEnd();
    // Closing one window may delete others: each is looked at through a guard.
    QList<QPointer<QWidget>> windows;
    for (QWidget* window : QApplication::topLevelWidgets())
        windows << window;
    for (const QPointer<QWidget>& window : windows) {
        // The splash window counts while it loads, before it shows.
        if (window && (window->isVisible() || window->objectName() == QLatin1String("LoginFrm")))
            window->close();
    }
}

void BringTopWindowForward() {
    QWidget* window = QApplication::activeModalWidget();
    if (!window)
        window = TopLevelTagged(QStringLiteral("IntroFrm"));
    if (!window)
        window = TopLevelTagged(QStringLiteral("LoginFrm"));
    if (!window)
        return;
    FormsModule::BringForward(window);
}

bool Main(const QStringList& arguments) {
    Try([&] { BaseMod::CommandLinePath = CommandLineToPath(arguments.mid(1)); });

    // The lock and the discovery endpoint live as long as the program.
    static platform::SingleInstance instance;
    if (instance.tryLock() == platform::SingleInstance::Result::AnotherInstance) {
        Try([] { StartUpMod::ActivatePrevInstance(BaseMod::CommandLinePath); });
        return false;
    }
    // The update page is asked for now: its answer comes while the splash window waits, and the start
    // looks at it only when it gets there.
    Try([] { StartUpdateFetch(qApp); });

    // No window of an earlier run may be addressed: its names may still stand in the settings.
    Try([] {
        platform::SaveSetting(QStringLiteral("HWNDS"), QStringLiteral("CCIT"), QStringLiteral("-1"));
        platform::SaveSetting(QStringLiteral("Settings"), QStringLiteral("MainHwnd"), QStringLiteral("-1"));
    });
    Try([] {
        auto* discovery = new platform::WindowEndpoint(qApp);
        discovery->setWindowProc([](const platform::EndpointFrame& frame) {
            if (frame.kind == platform::EndpointFrame::Activate)
                BringTopWindowForward();
        });
        discovery->listenAs(platform::Endpoints::DiscoveryName());
    });
    Try([] {
        // From the session's end or a termination signal on, every close is the program's.
        QObject::connect(qApp, &QGuiApplication::commitDataRequest, qApp, [] {
            SetProgramIsEnding(true);
            QuitWhenNoWindowLeft();
        });
        // Whatever keeps the orderly end from getting through, the program still ends.
        platform::TerminationSignals::instance()->setEndGrace(TerminationGraceMs);
        QObject::connect(platform::TerminationSignals::instance(), &platform::TerminationSignals::received, qApp, [] {
            SetProgramIsEnding(true);
            QuitWhenNoWindowLeft();
            CloseAllWindows();
        });
    });
    Try([] { mCommon::DisableNavigationSounds(); });
    Try([] {
        QPointer<LoginFrm> splash = new LoginFrm;
        splash->Form_Load();
        // A window that its load closed (the program ending) is not shown.
        if (splash && !splash->Unloaded())
            splash->show();
    });
    return true;
}

} // namespace GraphicsModule
