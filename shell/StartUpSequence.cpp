/*
 * Runs the program's start as a chain of named steps, each passed through step(), which announces
 * it to the observer, turns a thrown error into a message, and stops the chain once the splash
 * window is gone. run() joins the early steps with && so the first false ends the start, then
 * hands over to ContinueStartUp for the update check and the main window. The observer and the
 * main-window loader are process-wide function objects that must be set before run() for them to
 * take part. m_splash is a QPointer, so it reads null once the splash is destroyed, which every
 * check of stopped() relies on.
 */
#include "shell/StartUpSequence.h"

#include "controls/FormsModule.h"
#include "platform/Settings.h"
#include "platform/UpdateOffer.h"
#include "shell/LoginFrm.h"
#include "shell/ProgramEnd.h"
#include "shell/SelectLangFrm.h"
#include "shell/StartUpSteps.h"
#include "shell/UpdateCheck.h"
#include "shell/UpdateRecovery.h"
#include "shell/UpdaterHandOff.h"
#include "store/BaseMod.h"
#include "store/GraphicsModule.h"
#include "store/LanguageDatabase.h"
#include "store/MediaFolder.h"
#include "store/RunTimeError.h"
#include "store/StringMod.h"

#include <QEventLoop>
#include <QMessageBox>
#include <QScopeGuard>
#include <QTimer>

namespace {

// A function-local static, so it exists at first use and is shared by every sequence; it stays
// empty until SetStepObserver is called.
StartUpSequence::StepObserver& Observer() {
    static StartUpSequence::StepObserver observer;
    return observer;
}

// Empty until SetMainWindowLoader is called; ContinueStartUp then shows MainWindowMissingMessage
// instead of opening a window.
StartUpSequence::MainWindowLoader& Loader() {
    static StartUpSequence::MainWindowLoader loader;
    return loader;
}

} // namespace

StartUpSequence::StartUpSequence(LoginFrm* splash) : m_splash(splash) {}

void StartUpSequence::SetStepObserver(StepObserver observer) {
    Observer() = std::move(observer);
}

void StartUpSequence::SetMainWindowLoader(MainWindowLoader loader) {
    Loader() = std::move(loader);
}

QString StartUpSequence::MissingFilesMessage() {
    return QStringLiteral("Some program files are missing. Please reinstall Mnemora to fix this.");
}

QString StartUpSequence::MainWindowMissingMessage() {
    return QStringLiteral("The main window of Mnemora could not be opened, so the program ends here.");
}

// True when the splash was destroyed (the QPointer is null) or its Unloaded() reports true.
bool StartUpSequence::stopped() const {
    return !m_splash || m_splash->Unloaded();
}

bool StartUpSequence::step(const QString& name, const QString& purpose, const std::function<bool()>& body) {
    if (stopped())
        return false;
    try {
        if (Observer())
            Observer()(name);
        // Both must hold: a body that returns true but lets the splash go during its run still
        // ends the chain.
        return body() && !stopped();
    } catch (const RunTimeError& error) {
        // The purpose completes the sentence, e.g. "find its folders" gives "Mnemora could not
        // find its folders." followed by the error's description; exceptions of other types are
        // not caught here.
        showError(QStringLiteral("Mnemora could not %1.\n\n%2").arg(purpose, error.description()));
    } catch (const std::exception& error) {
        showError(QStringLiteral("Mnemora could not %1.\n\n%2").arg(purpose, QString::fromLocal8Bit(error.what())));
    }
    // A step that threw counts as passed unless the splash went meanwhile, so one failing step
    // does not end the start.
    return !stopped();
}

void StartUpSequence::showError(const QString& text) {
    QMessageBox::critical(m_splash, QStringLiteral("ERROR"), text);
}

// A local event loop keeps window events running during the wait; one second gives a 1000 ms
// timer.
void StartUpSequence::waitSeconds(int seconds) {
    QEventLoop wait;
    QTimer::singleShot(seconds * 1000, &wait, &QEventLoop::quit);
    // Without a splash only the timer ends the wait.
    if (m_splash)
        QObject::connect(m_splash, &QObject::destroyed, &wait, &QEventLoop::quit);
    wait.exec();
}

// Never closes a splash that is already gone or unloaded.
void StartUpSequence::closeSplash() {
    if (!stopped())
        m_splash->close(); // a close by the program: no question
}

// The steps run nested event loops (message boxes, dialogs, waits), so the timer is stopped before
// any of them.
void StartUpSequence::run() {
    if (m_splash)
        m_splash->ActionAfterShowTimer.stop();
    // Order matters: DefineDataPath comes before the steps that use the folders, and
    // ApplyUpdaterSelfUpdate puts the new updater under its usual name before HelperFilesPresent
    // checks for that name.
    const bool goOn =
        step(QStringLiteral("MainHwnd"), QStringLiteral("reset the main window's setting"),
             [] {
                 // With "-1" stored, a second instance only brings this one forward and hands over
                 // no path until the main window publishes its own name.
                 platform::SaveSetting(QStringLiteral("Settings"), QStringLiteral("MainHwnd"), QStringLiteral("-1"));
                 return true;
             }) &&
        step(QStringLiteral("EndBrokenRecording"), QStringLiteral("clear what an unfinished recording left"),
             [this] { return EndBrokenRecordingStep(); }) &&
        step(QStringLiteral("WaitingUpdate"), QStringLiteral("hand the waiting update to the updater"),
             [this] { return WaitingUpdateStep(); }) &&
        step(QStringLiteral("DefineDataPath"), QStringLiteral("find its folders"),
             [] {
                 BaseMod::DefineDataPath();
                 return true;
             }) &&
        step(QStringLiteral("ApplyUpdaterSelfUpdate"), QStringLiteral("put the new updater in place"),
             [] {
                 GraphicsHelperFunctionsMod::ApplyUpdaterSelfUpdate();
                 return true;
             }) &&
        step(QStringLiteral("CheckNecessaryFilesAtDataPath"), QStringLiteral("prepare the media folder"),
             [] {
                 FileHandlingMod::CheckNecessaryFilesAtDataPath();
                 return true;
             }) &&
        step(QStringLiteral("HelperFilesPresent"), QStringLiteral("check its program files"),
             [this] { return HelperFilesStep(); }) &&
        step(QStringLiteral("ConnectTovConfigDB"), QStringLiteral("open its language database"),
             [this] { return LanguageDatabaseStep(); }) &&
        step(QStringLiteral("ServerResponse"), QStringLiteral("prepare the update check"),
             [] {
                 // Replaced by a fresh default object before any check reads it.
                 GraphicsModule::ServerResponse = ServerResponseObj();
                 return true;
             }) &&
        step(QStringLiteral("ReadLanguageSettings"), QStringLiteral("read its language settings"),
             [] {
                 StartUpSteps::ReadLanguageSettings();
                 return true;
             }) &&
        (!GraphicsModule::UserLang.isEmpty() ||
         step(QStringLiteral("SelectLangFrm"), QStringLiteral("ask for your language"),
              [this] { return SelectLanguageStep(); })) &&
        step(QStringLiteral("SetLanguageGlobals"), QStringLiteral("set up its languages"),
             [] {
                 StartUpSteps::SetLanguageGlobals();
                 return true;
             }) &&
        step(QStringLiteral("TranslateForm"), QStringLiteral("translate the start window"),
             [this] {
                 // Comes after SetLanguageGlobals, so the start window is translated with the
                 // language just set.
                 FormsModule::TranslateForm(m_splash);
                 return true;
             }) &&
        step(QStringLiteral("Wait"), QStringLiteral("wait for the start window"), [this] {
            // Ends early if the splash goes, and step() then returns false because the splash is
            // gone.
            waitSeconds(1);
            return true;
        });
    // Reached only when every step returned true.
    if (goOn)
        ContinueStartUp();
}

bool StartUpSequence::EndBrokenRecordingStep() {
    StartUpSteps::EndBrokenRecording();
    return true;
}

bool StartUpSequence::WaitingUpdateStep() {
    // An interrupted update put back before the program started: told once, here.
    const QString notice = UpdateRecovery::TakeNotice();
    if (!notice.isEmpty())
        QMessageBox::warning(m_splash, QStringLiteral("Mnemora Updater"), notice);
    // The message box runs an event loop, so the splash may have been closed while it was open.
    if (stopped())
        return false;
    if (!StartUpSteps::UpdateArchiveWaiting())
        return true;
    // Returning false ends the chain, so ContinueStartUp never runs and the main window never
    // opens.
    if (StartUpSteps::HandOffWaitingArchive()) {
        // The updater installs the archive; the program ends to let it.
        closeSplash();
        return false;
    }
    // Ending here would end every start the same way, without the update ever being installed.
    showError(QStringLiteral("An update waits in the program folder, but the updater could not be started. "
                             "Mnemora starts without it."));
    return true;
}

bool StartUpSequence::HelperFilesStep() {
    if (GraphicsHelperFunctionsMod::HelperFilesPresent())
        return true;
    showError(MissingFilesMessage());
    // The false that follows only matters if the process is still running after this call.
    GraphicsModule::EndProcessAtOnce();
    return false;
}

bool StartUpSequence::LanguageDatabaseStep() {
    StringMod::ConnectTovConfigDB();
    const QString reason = StringMod::LanguageDatabaseErrorMessage();
    // An empty reason means the database opened.
    if (reason.isEmpty())
        return true;
    showError(QStringLiteral("Mnemora could not open its language database lang.db.\n\n") + reason);
    GraphicsModule::EndProcessAtOnce();
    return false;
}

bool StartUpSequence::SelectLanguageStep() {
    // On the heap: when the program ends meanwhile, the splash goes while the dialog still runs and
    // takes its child dialog with it.
    QPointer<SelectLangFrm> dialog = new SelectLangFrm(m_splash);
    dialog->exec();
    // If the splash was destroyed with the dialog, data() is null and this delete does nothing.
    delete dialog.data();
    if (stopped())
        return false;
    // Read again so the globals set next come from the settings as they stand after the dialog.
    StartUpSteps::ReadLanguageSettings();
    return true;
}

void StartUpSequence::ContinueStartUp() {
    if (stopped())
        return;
    // Held true through the update fetch; the guard below sets it back to false on every way out,
    // checking first that the splash still exists.
    m_splash->inProcessing = true;
    const auto notProcessing = qScopeGuard([this] {
        if (m_splash)
            m_splash->inProcessing = false;
    });
    bool handedToUpdater = false;
    // The body always returns true, so this is false only when the splash went during the fetch.
    const bool fetched = step(QStringLiteral("FetchUpdateInfo"), QStringLiteral("check for updates"), [] {
        GraphicsModule::FinishUpdateFetch(UpdateWaitAfterStartMs);
        return true;
    });
    if (!fetched)
        return;
    // An update that was handed over before and not installed is not forced on the learner at every
    // start: the File menu's check offers it again.
    if (GraphicsModule::UpdateIsRequired() &&
        !platform::UpdateOffer::NotInstalledBefore(GraphicsModule::ServerResponse.LatestVersionNumber(),
                                                   GraphicsModule::OfferedUpdatesLink())) {
        const bool goOn =
            step(QStringLiteral("WhenUpdateIsRequiredNow"), QStringLiteral("hand the update to the updater"), [&] {
                using GraphicsHelperFunctionsMod::UpdateHandOff;
                const UpdateHandOff done =
                    GraphicsHelperFunctionsMod::WhenUpdateIsRequiredNow(GraphicsModule::OfferedUpdatesLink());
                // Any result except UpdaterNotStarted counts as handed over.
                handedToUpdater = done != UpdateHandOff::UpdaterNotStarted;
                return true;
            });
        if (!goOn)
            return;
        // The updater takes over: the splash closes and no main window is loaded.
        if (handedToUpdater) {
            closeSplash();
            return;
        }
    }
    // Cleared before the main window loads, not only by the guard when this method returns.
    m_splash->inProcessing = false;
    m_splash->setStatus(3);
    step(QStringLiteral("IntroFrm"), QStringLiteral("open its main window"), [this] {
        // Without a loader the program has no main window, so it ends after the message.
        if (!Loader()) {
            QMessageBox::information(m_splash, QStringLiteral("Mnemora"), MainWindowMissingMessage());
            closeSplash();
            return false;
        }
        // A null result is not shown, but the splash is still closed below.
        QWidget* mainWindow = Loader()();
        // Shown before the splash goes, so that the program never stands without a window.
        if (mainWindow)
            mainWindow->show();
        closeSplash();
        return true;
    });
    // Without a main window there is nothing to go on to: the splash never stays in its loading state.
    if (!FormsModule::MainWindowLoaded)
        closeSplash();
}
