/*
 * Drives the splash window LoginFrm, the start-up sequence it runs, and the language dialog
 * SelectLangFrm the way a user would. Everything runs inside a StartUpWorld, which puts settings,
 * the program folder and the update page in temporary places and replaces each hook with a
 * recorder. The sequence reports every step name to the step observer, each end to the end routine
 * and each notice to the notice routine. Tests compare those lists with kAllSteps or with a prefix
 * taken from StepsUpTo. ModalDriver or DialogScript answers message boxes, so no modal loop blocks
 * a test. The StartUpWorld destructor removes the hooks and resets the globals the start changes.
 */
#include "browse/CardSetsList.h"
#include "controls/FormsModule.h"
#include "controls/ListCMD.h"
#include "controls/MyGifCtl.h"
#include "controls/NewCMD.h"
#include "controls/RichTextLabel.h"
#include "platform/Settings.h"
#include "platform/WindowEndpoint.h"
#include "platform/gui/Browser.h"
#include "shell/GetUrlText.h"
#include "shell/LoginFrm.h"
#include "shell/ProgramEnd.h"
#include "shell/ProgramEntry.h"
#include "shell/SelectLangFrm.h"
#include "shell/StartUpSequence.h"
#include "shell/UpdateCheck.h"
#include "shell/UpdaterHandOff.h"
#include "store/BaseMod.h"
#include "store/GraphicsModule.h"
#include "store/LanguageDatabase.h"
#include "store/RunTimeError.h"
#include "tests/controls/ModalDriver.h"
#include "tests/shell/LocalHttpServer.h"
#include "tests/shell/StandInProgramFolder.h"
#include "tests/support/TestSupport.h"

#include <QCloseEvent>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest/qtestspontaneevent.h>
#include <QtTest>

using testsupport::LocalHttpServer;
using testsupport::StandInProgramFolder;
using testsupport::writeFile;

namespace {

// The link the served page announces. Tests compare the updater's arguments and the
// Updates\Offered setting against it.
const QString kLink = QStringLiteral("https://downloads.example.org/mnemora/updates.7z");

// Everything the start-up touches, in temporary places: settings, runtime folder, a program folder
// with a stand-in updater and the real lang.db, the update page on a local server; the steps that
// ran, the ends, the notices and the main window as the start saw them.
struct StartUpWorld {
    testsupport::TempSettings settings;
    StandInProgramFolder program;
    LocalHttpServer server;
    // Step names, in the order the step observer reported them.
    QStringList steps;
    // One entry per program end: normal or at once.
    QStringList ends;
    // Each notice, as title: text.
    QStringList notices;
    // The MainHwnd setting as it stood at each call of the loader. A normal start expects -1,
    // which shows the earlier run's value was reset before the load.
    QStringList mainWindowLoads;
    // Owns the window the loader returns, so that window lives until the world is destroyed.
    std::unique_ptr<QWidget> mainWindow;
    // The QPointer turns null once the splash deletes itself; start() and the tests use this to
    // see that it was released.
    QPointer<LoginFrm> splash;

    StartUpWorld() {
        // These are the helper files besides lang.db and the updater, which are set up just below.
        // Together they let HelperFilesPresent pass.
        for (const char* name : {"Mnemora_7z", "Mnra_fmedia", "fmedia.conf", "mp3cat"})
            writeFile(program.path() + name, "stand-in");
        program.writeUpdater();
        // The real lang.db is copied from the folder named by MNEMORA_PROGRAM_DIR, because the
        // tests look up real languages such as French, Arabic, German and Dutch.
        QFile::copy(qEnvironmentVariable("MNEMORA_PROGRAM_DIR") + "/lang.db", program.path() + "lang.db");
        // The page announces 1.9.0, the same version the splash caption shows, so a default start
        // reaches IntroFrm without calling the updater.
        servePage("LatestVersionNumber=1.9.0\\<br>UpdatesLink=" + kLink.toUtf8() + "\\");
        // The update check takes its address from this variable, which points it at the local
        // server.
        qputenv("MNEMORA_UPDATE_INFO_URL", server.url("/update-info.txt").toUtf8());
        platform::SaveSetting("Settings", "UserLang", "French");
        platform::SaveSetting("Settings", "MainHwnd", "window-1-1"); // left by an earlier run

        // Each hook records what the sequence does, so the lists below can be compared step by
        // step.
        StartUpSequence::SetStepObserver([this](const QString& step) { steps << step; });
        GraphicsModule::SetEndRoutine([this](GraphicsModule::ProgramEnd how) {
            ends << (how == GraphicsModule::ProgramEnd::Normal ? "normal" : "at once");
        });
        GraphicsHelperFunctionsMod::SetNoticeRoutine(
            [this](const QString& text, const QString& title) { notices << title + ": " + text; });
        // The loader records MainHwnd at the moment of loading, then sets MainWindowLoaded, which
        // the close rules consult.
        StartUpSequence::SetMainWindowLoader([this] {
            mainWindowLoads << platform::GetSetting("Settings", "MainHwnd");
            mainWindow = std::make_unique<QWidget>();
            mainWindow->setObjectName("IntroFrm");
            FormsModule::MainWindowLoaded = true;
            return mainWindow.get();
        });
    }
    ~StartUpWorld() {
        // The splash may have deleted itself already; the QPointer is then null and the delete
        // does nothing.
        delete splash.data();
        // The hooks, the environment variable, the open database and the language and layout
        // globals are all reset, so each test and each data row starts from the same state.
        StartUpSequence::SetStepObserver({});
        StartUpSequence::SetMainWindowLoader({});
        GraphicsModule::SetEndRoutine({});
        GraphicsHelperFunctionsMod::SetNoticeRoutine({});
        qunsetenv("MNEMORA_UPDATE_INFO_URL");
        StringMod::CloseLanguageDatabase();
        FormsModule::MainWindowLoaded = false;
        GraphicsModule::UserLang.clear();
        GraphicsModule::DisplayLanguage.clear();
        BaseMod::RightToLeft = false;
    }

    void servePage(const QByteArray& page, int status = 200) { server.setPage("/update-info.txt", page, status); }

    // Shows the splash window as the program does; its start-up runs a second after its load.
    LoginFrm* showSplash() {
        splash = new LoginFrm;
        // Form_Load runs before show and sets up the delayed start. Tests that must not start stop
        // ActionAfterShowTimer right after this call.
        splash->Form_Load();
        splash->show();
        return splash;
    }
    // Runs the start from the splash window until it has ended one way or another.
    bool start() {
        if (!showSplash())
            return false;
        // Waits up to a minute for any of three ends: the splash deleted, the splash unloaded, or
        // a program end recorded.
        return QTest::qWaitFor([this] { return !splash || splash->Unloaded() || !ends.isEmpty(); }, 60000);
    }
    bool pageRequested() const { return server.requestedPaths.contains("/update-info.txt"); }
};

// Notes each message box as "title: text" and answers it with its default button.
ModalDriver::Step noteMessage(QStringList* seen) {
    return [seen](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (!box)
            return false;
        seen->append(box->windowTitle() + ": " + box->text());
        // With no default button the first button is clicked, so every box gets an answer and its
        // modal loop ends.
        box->defaultButton() ? box->defaultButton()->click() : box->buttons().first()->click();
        return true;
    };
}

// The full order of steps a start reports when it reaches the main window.
const QStringList kAllSteps = {"MainHwnd",
                               "EndBrokenRecording",
                               "WaitingUpdate",
                               "DefineDataPath",
                               "ApplyUpdaterSelfUpdate",
                               "CheckNecessaryFilesAtDataPath",
                               "HelperFilesPresent",
                               "ConnectTovConfigDB",
                               "ServerResponse",
                               "ReadLanguageSettings",
                               "SetLanguageGlobals",
                               "TranslateForm",
                               "Wait",
                               "FetchUpdateInfo",
                               "IntroFrm"};

QStringList StepsUpTo(const QString& last) {
    // The result runs up to and including last. For DefineDataPath, at index 3, it is the first
    // four names; an unknown name gives index -1 and so an empty list.
    return kAllSteps.mid(0, kAllSteps.indexOf(last) + 1);
}

void CloseByTheCloseBox(QWidget* window) {
    QCloseEvent event;
    // The spontaneous mark makes the event look like the window system's close box rather than a
    // call to close(), which the close rules treat differently.
    QSpontaneKeyEvent::setSpontaneous(&event);
    qApp->notify(window, &event); // sendEvent would drop the spontaneous mark
}

// Works a dialog the way a user does while it runs modally: every message box is noted and answered
// with its default button; each time the dialog is the active window again, the next action runs
// (from the event loop, so that a message box it opens can be answered meanwhile).
class DialogScript : public QObject {
public:
    using Action = std::function<void(SelectLangFrm*)>;
    // Polling starts as soon as the script is built, so the script must exist before the dialog
    // runs modally.
    DialogScript(QList<Action> actions) : m_actions(std::move(actions)) {
        connect(&m_timer, &QTimer::timeout, this, &DialogScript::poll);
        m_timer.start(30);
    }
    QStringList messages;
    // True only once every action has been taken and the last one has returned.
    bool done() const { return m_actions.isEmpty() && !m_running; }

private:
    void poll() {
        QWidget* modal = QApplication::activeModalWidget();
        // Message boxes are answered first, so no action runs while a box covers the dialog.
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            messages << box->windowTitle() + ": " + box->text();
            box->defaultButton() ? box->defaultButton()->click() : box->buttons().first()->click();
            return;
        }
        // The dialog is found as the modal widget when run with exec, or as the active window when
        // only shown.
        auto* dialog = qobject_cast<SelectLangFrm*>(modal ? modal : QApplication::activeWindow());
        // m_running allows one action at a time. Without it, a poll made while an action's own
        // modal loop spins would start the next action.
        if (!dialog || !dialog->isVisible() || m_running || m_actions.isEmpty())
            return;
        const Action action = m_actions.takeFirst();
        m_running = true;
        // The action runs from a zero timer tied to the dialog, so this poll returns and the timer
        // can keep answering boxes the action opens. If the dialog is destroyed first, the action
        // is dropped.
        QTimer::singleShot(0, dialog, [this, dialog, action] {
            action(dialog);
            m_running = false;
        });
    }
    QList<Action> m_actions;
    bool m_running = false;
    QTimer m_timer;
};

QStringList ShownCaptions(CardSetsList* list) {
    QStringList captions;
    // Every row in the pool is visited and hidden ones are skipped, so the result holds only the
    // captions on screen.
    for (int i = 0; i < list->PoolSize(); ++i) {
        if (!list->Row(i)->isHidden())
            captions << list->Row(i)->Caption();
    }
    return captions;
}

// The warning as title: text, shown when the language dialog is left without a choice.
const QString kSelectWarning =
    QStringLiteral("Mnemora: Please, select your language, this will be the translation language.");

} // namespace

// The splash window, its close rules and the start-up it runs, and the translation language dialog.
class tst_StartUpWindows : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void loadShowsCaptionIconAndEndpoint();
    void closeRules_data();
    void closeRules();
    void normalStartOpensTheMainWindow();
    void withoutMainWindowTheProgramEnds();
    void waitingUpdateGoesToTheUpdater_data();
    void waitingUpdateGoesToTheUpdater();
    void fatalStartErrors_data();
    void fatalStartErrors();
    void requiredUpdate_data();
    void requiredUpdate();
    void unusableUpdatePage_data();
    void unusableUpdatePage();
    void updatePageAskedForAsTheProgramStarts_data();
    void updatePageAskedForAsTheProgramStarts();
    void failingStepIsReportedAndSkipped();
    void exitConfirmedDuringTheWaitStopsTheStart();
    void firstStartAsksForTheLanguage();
    void programEndDuringTheLanguageChoiceStopsTheStart();
    void activationBringsTheTopWindowForward();
    void languageDialogFromTheMainWindow();
    void arrowKeysInTheLanguageList();
    void doubleClickOrEnterIsOk();
    void displayLanguageFollowsTheChoice_data();
    void displayLanguageFollowsTheChoice();

private:
    // Set as XDG_RUNTIME_DIR for the whole test case, so runtime files go to a temporary folder.
    QTemporaryDir m_runtime;
};

void tst_StartUpWindows::initTestCase() {
    QVERIFY(m_runtime.isValid());
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
}

void tst_StartUpWindows::loadShowsCaptionIconAndEndpoint() {
    StartUpWorld world;
    LoginFrm* splash = world.showSplash();
    // Stopping the timer keeps the start from running, so only what the load itself does is
    // examined.
    splash->ActionAfterShowTimer.stop();
    QCOMPARE(splash->windowTitle(), QString("Mnemora v1.9.0"));
    QCOMPARE(splash->objectName(), QString("LoginFrm"));
    const QList<QSize> sizes = splash->windowIcon().availableSizes();
    QVERIFY(sizes.contains(QSize(16, 16)) && sizes.contains(QSize(32, 32)));
    // The loading word, drawn without the browser engine: the engine starts after the main window's list.
    QVERIFY(splash->LoginFrmStatusLbl->isVisible());
    QVERIFY(splash->LoginFrmStatusLbl->text().contains("Loading"));
    QVERIFY(splash->findChildren<platform::Browser*>().isEmpty());
    QVERIFY(splash->WaitingGIF->Timer1().isActive());
    QCOMPARE(splash->WaitingGIF->Mode(), 3);
    // HWNDS\MAIN names the splash window's endpoint, which brings it forward.
    const QString endpoint = platform::GetSetting("HWNDS", "MAIN");
    QCOMPARE(endpoint, splash->EndpointName());
    QVERIFY(platform::Endpoints::IsWindow(endpoint));
    // Minimising the splash and then sending activate to its endpoint shows the endpoint reaches
    // this very window.
    splash->showMinimized();
    QVERIFY(platform::Endpoints::Send(endpoint, platform::EndpointFrame::activate()));
    QTRY_VERIFY(!splash->isMinimized());
}

void tst_StartUpWindows::closeRules_data() {
    QTest::addColumn<QString>("phase");
    QTest::addColumn<QString>("close");
    QTest::addColumn<QString>("answer"); // "" when no question may come
    QTest::addColumn<bool>("unloads");
    QTest::addColumn<bool>("programEnds");
    // Each row gives the phase, how the splash is closed, the answer to the exit question, and the
    // outcome. Only before the start do the close box and Esc ask the question. During the update
    // fetch both are ignored. A close by the program, a close while the session ends, or a close
    // after the main window has loaded unloads the splash without asking. Of those, only the
    // loaded case leaves the program running.
    QTest::newRow("before the start, close box, No") << "before"
                                                     << "box"
                                                     << "No" << false << false;
    QTest::newRow("before the start, Esc, Yes") << "before"
                                                << "esc"
                                                << "Yes" << true << true;
    QTest::newRow("before the start, by the program") << "before"
                                                      << "program"
                                                      << "" << true << true;
    QTest::newRow("update fetch, close box") << "fetch"
                                             << "box"
                                             << "" << false << false;
    QTest::newRow("update fetch, Esc") << "fetch"
                                       << "esc"
                                       << "" << false << false;
    QTest::newRow("update fetch, by the program") << "fetch"
                                                  << "program"
                                                  << "" << true << true;
    QTest::newRow("session ending, close box") << "ending"
                                               << "box"
                                               << "" << true << true;
    QTest::newRow("main window loaded, close box") << "loaded"
                                                   << "box"
                                                   << "" << true << false;
}

void tst_StartUpWindows::closeRules() {
    QFETCH(QString, phase);
    QFETCH(QString, close);
    QFETCH(QString, answer);
    QFETCH(bool, unloads);
    QFETCH(bool, programEnds);
    StartUpWorld world;
    LoginFrm* splash = world.showSplash();
    splash->ActionAfterShowTimer.stop();
    StringMod::ConnectTovConfigDB();
    QVERIFY(StringMod::LanguageDatabaseConnection);
    // Each phase is set directly on the splash and on the globals, without running the start.
    splash->inProcessing = phase == "fetch";
    FormsModule::MainWindowLoaded = phase == "loaded";
    GraphicsModule::SetProgramIsEnding(phase == "ending");

    QStringList questions;
    // Starts as true so that rows without a question pass the check below.
    bool enabledWhileAsking = true;
    ModalDriver driver({[&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (!box)
            return false;
        // The enabled state is read while the question is open, which shows the splash is disabled
        // during it.
        enabledWhileAsking = splash->isEnabled();
        questions << box->windowTitle() + ": " + box->text();
        box->button(answer == "Yes" ? QMessageBox::Yes : QMessageBox::No)->click();
        return true;
    }});
    if (close == "box")
        CloseByTheCloseBox(splash);
    else if (close == "esc")
        QTest::keyClick(splash, Qt::Key_Escape);
    else
        splash->close();
    // The ending flag is cleared before the checks so it cannot leak into later rows.
    GraphicsModule::SetProgramIsEnding(false);

    QCOMPARE(questions,
             answer.isEmpty() ? QStringList() : QStringList{"Exit Confirmation: Are you sure you want to exit?"});
    if (!answer.isEmpty())
        QVERIFY(!enabledWhileAsking);
    QCOMPARE(splash->Unloaded(), unloads);
    QCOMPARE(splash->isVisible(), !unloads);
    QCOMPARE(world.ends, programEnds ? QStringList{"normal"} : QStringList());
    // A splash that stays must be enabled again once the question is gone.
    if (!unloads)
        QVERIFY(splash->isEnabled());
    // Yes to the question closes the language database; any other way leaves it to the program's end.
    QCOMPARE(!StringMod::LanguageDatabaseConnection, answer == "Yes");
}

void tst_StartUpWindows::normalStartOpensTheMainWindow() {
    StartUpWorld world;
    QVERIFY(world.start());
    QCOMPARE(world.steps, kAllSteps);
    // The loader saw -1, so MainHwnd, left as window-1-1 by the world, was reset before the main
    // window loaded.
    QCOMPARE(world.mainWindowLoads, QStringList{"-1"});
    QVERIFY(world.mainWindow->isVisible());
    QTRY_VERIFY(!world.splash); // released
    QCOMPARE(world.ends, QStringList());
    // The update page was asked for exactly once.
    QCOMPARE(world.server.requestedPaths, QList<QByteArray>{"/update-info.txt"});
    QCOMPARE(BaseMod::AppFolder, world.program.path());
    QCOMPARE(GraphicsModule::TranslationLangCode, QString("fr"));
    QCOMPARE(GraphicsModule::NativeLangName, QString("Français"));
    QVERIFY(!BaseMod::RightToLeft);
}

void tst_StartUpWindows::withoutMainWindowTheProgramEnds() {
    StartUpWorld world;
    // With no loader, the load yields no window; the program must say so and end normally.
    StartUpSequence::SetMainWindowLoader({});
    QStringList messages;
    ModalDriver driver({noteMessage(&messages)});
    QVERIFY(world.start());
    QCOMPARE(messages, QStringList{"Mnemora: " + StartUpSequence::MainWindowMissingMessage()});
    QCOMPARE(world.steps, kAllSteps);
    QCOMPARE(world.ends, QStringList{"normal"});
    QVERIFY(!world.splash || world.splash->Unloaded());
}

void tst_StartUpWindows::waitingUpdateGoesToTheUpdater_data() {
    QTest::addColumn<bool>("updaterRuns");
    QTest::newRow("updater starts") << true;
    QTest::newRow("updater cannot start") << false;
}

void tst_StartUpWindows::waitingUpdateGoesToTheUpdater() {
    QFETCH(bool, updaterRuns);
    StartUpWorld world;
    // An archive in the program folder makes the WaitingUpdate step hand it to the updater before
    // anything else is set up.
    QVERIFY(writeFile(world.program.path() + "updates.7z", "archive"));
    if (!updaterRuns)
        QFile::setPermissions(world.program.path() + "Mnemora_Updater", QFile::ReadOwner | QFile::WriteOwner);
    QStringList messages;
    ModalDriver driver({noteMessage(&messages)});
    QVERIFY(world.start());
    if (updaterRuns) {
        QCOMPARE(world.program.updaterArguments(), QStringList({"1", "arbitraryUpdates_Link"}));
        // The start stops right after WaitingUpdate and closes the language database as it ends
        // normally.
        QCOMPARE(world.steps, StepsUpTo("WaitingUpdate"));
        QCOMPARE(world.ends, QStringList{"normal"});
        QVERIFY(!StringMod::LanguageDatabaseConnection);
        QCOMPARE(messages, QStringList());
        return;
    }
    // The start goes on without the update, after saying so.
    QCOMPARE(messages.size(), 1);
    QVERIFY(messages.first().startsWith("ERROR: An update waits in the program folder"));
    QCOMPARE(world.steps, kAllSteps);
    QVERIFY(world.mainWindow && world.mainWindow->isVisible());
}

void tst_StartUpWindows::fatalStartErrors_data() {
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("lastStep");
    // lastStep is where the start stops. A missing mp3cat stops it at HelperFilesPresent; a
    // lang.db that cannot be opened, whether filled with bytes or replaced by a directory, stops
    // it at ConnectTovConfigDB.
    QTest::newRow("mp3cat missing") << "mp3cat missing" << StartUpSequence::MissingFilesMessage()
                                    << "HelperFilesPresent";
    QTest::newRow("lang.db damaged") << "lang.db damaged"
                                     << "Mnemora could not open its language database lang.db."
                                     << "ConnectTovConfigDB";
    QTest::newRow("lang.db a folder") << "lang.db folder"
                                      << "Mnemora could not open its language database lang.db."
                                      << "ConnectTovConfigDB";
}

void tst_StartUpWindows::fatalStartErrors() {
    QFETCH(QString, damage);
    QFETCH(QString, message);
    QFETCH(QString, lastStep);
    StartUpWorld world;
    const QString langDb = world.program.path() + "lang.db";
    if (damage == "mp3cat missing")
        QVERIFY(QFile::remove(world.program.path() + "mp3cat"));
    else if (damage == "lang.db damaged")
        QVERIFY(writeFile(langDb, QByteArray(8192, '\x5a')));
    else
        QVERIFY(QFile::remove(langDb) && QDir().mkdir(langDb));
    QStringList messages;
    ModalDriver driver({noteMessage(&messages)});
    QVERIFY(world.start());
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.first().startsWith("ERROR: " + message), qPrintable(messages.first()));
    if (damage != "mp3cat missing")
        QVERIFY(messages.first().size() > QString("ERROR: " + message).size() + 4); // names the reason
    // A fatal error ends the program at once, and the update page is never asked for.
    QCOMPARE(world.ends, QStringList{"at once"});
    QCOMPARE(world.steps, StepsUpTo(lastStep));
    // The update page is never requested, because the start ends before FetchUpdateInfo.
    QVERIFY(!world.pageRequested());
}

void tst_StartUpWindows::requiredUpdate_data() {
    QTest::addColumn<bool>("updaterRuns");
    QTest::addColumn<QString>("notInstalled"); // the update noted as handed over and not installed
    QTest::addColumn<bool>("offered");
    // notInstalled holds a version and link noted as not installed. The offer is held back only
    // when both match the page's 2.0.0 and link exactly: an older version or a different link is
    // offered again.
    QTest::newRow("updater starts") << true << "" << true;
    QTest::newRow("updater cannot start") << false << "" << true;
    // Failed once: not forced on the learner at every start, until another update appears.
    QTest::newRow("this update failed before") << true << "2.0.0 " + kLink << false;
    QTest::newRow("an older update failed before") << true << "1.9.5 " + kLink << true;
    QTest::newRow("another link failed before") << true << "2.0.0 " + kLink + ".old" << true;
}

void tst_StartUpWindows::requiredUpdate() {
    QFETCH(bool, updaterRuns);
    QFETCH(QString, notInstalled);
    QFETCH(bool, offered);
    StartUpWorld world;
    // 2.0.0 is newer than the 1.9.0 the program reports, so the update is required.
    world.servePage("LatestVersionNumber=2.0.0\\<br>UpdatesLink=" + kLink.toUtf8() + "\\");
    platform::SaveSetting("Updates", "NotInstalled", notInstalled);
    if (!updaterRuns)
        QFile::setPermissions(world.program.path() + "Mnemora_Updater", QFile::ReadOwner | QFile::WriteOwner);
    QVERIFY(world.start());
    if (!offered) {
        QCOMPARE(world.notices, QStringList());
        QVERIFY(!world.steps.contains("WhenUpdateIsRequiredNow"));
        QVERIFY(!world.program.updaterRan());
        QCOMPARE(world.steps.last(), QString("IntroFrm"));
        QVERIFY(world.mainWindow && world.mainWindow->isVisible());
        return;
    }
    QCOMPARE(world.notices.size(), updaterRuns ? 1 : 2); // the update, and that the updater did not start
    QVERIFY(world.steps.contains("WhenUpdateIsRequiredNow"));
    // The update handed over is noted, for the updater to mark when it is not installed.
    QCOMPARE(platform::GetSetting("Updates", "Offered"), "2.0.0 " + kLink);
    if (updaterRuns) {
        // The updater gets the page's link, unlike the waiting-archive hand-off.
        QCOMPARE(world.program.updaterArguments(), QStringList({"1", kLink}));
        QCOMPARE(world.ends, QStringList{"normal"});
        // Once the updater has taken over, no main window is loaded.
        QCOMPARE(world.mainWindowLoads, QStringList());
        QVERIFY(!world.steps.contains("IntroFrm"));
        return;
    }
    // The updater could not be started: the program opens as usual.
    QVERIFY(!world.program.updaterRan());
    QCOMPARE(world.steps.last(), QString("IntroFrm"));
    QVERIFY(world.mainWindow && world.mainWindow->isVisible());
}

void tst_StartUpWindows::unusableUpdatePage_data() {
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<int>("status");
    // None of these pages leads to an offer: an error status, bytes with no readable key, a bad
    // version with a link of another scheme, and an empty body.
    QTest::newRow("error page") << QByteArray("<html>Not found</html>") << 404;
    QTest::newRow("binary data") << QByteArray("\x00\xff\xfe LatestVersionNumber", 24) << 200;
    QTest::newRow("other version, link of another scheme")
        << QByteArray("LatestVersionNumber=3.0\\UpdatesLink=file:///etc/passwd\\") << 200;
    QTest::newRow("empty") << QByteArray() << 200;
}

void tst_StartUpWindows::unusableUpdatePage() {
    QFETCH(QByteArray, page);
    QFETCH(int, status);
    StartUpWorld world;
    world.servePage(page, status);
    QVERIFY(world.start());
    QCOMPARE(world.steps, kAllSteps);
    QVERIFY(world.mainWindow && world.mainWindow->isVisible());
    QVERIFY(!world.program.updaterRan());
    // Each unusable page is dropped without a notice, and the start runs every step.
    QCOMPARE(world.notices, QStringList());
}

void tst_StartUpWindows::updatePageAskedForAsTheProgramStarts_data() {
    QTest::addColumn<bool>("answers");
    QTest::newRow("host answers an update at once") << true;
    QTest::newRow("host takes the connection and never answers") << false;
}

void tst_StartUpWindows::updatePageAskedForAsTheProgramStarts() {
    QFETCH(bool, answers);
    StartUpWorld world;
    if (answers)
        world.servePage("LatestVersionNumber=2.0.0\\<br>UpdatesLink=" + kLink.toUtf8() + "\\");
    else
        world.server.setAnswer("/update-info.txt", {200, {}, {}, true});
    // The update check's own step, from its start until the next step begins.
    QElapsedTimer checking;
    // Stays -1 until the first step after FetchUpdateInfo begins, then holds how many milliseconds
    // that step took.
    qint64 checked = -1;
    StartUpSequence::SetStepObserver([&](const QString& step) {
        world.steps << step;
        if (step == "FetchUpdateInfo")
            checking.start();
        else if (checking.isValid() && checked < 0)
            checked = checking.elapsed();
    });
    // As the program entry does, before the splash window loads.
    GraphicsModule::StartUpdateFetch(qApp);
    QVERIFY(world.start());
    QCOMPARE(world.server.requestedPaths, QList<QByteArray>{"/update-info.txt"}); // asked for once, early
    if (answers) {
        // Offered before any main window, as ever.
        QCOMPARE(world.notices.size(), 1);
        QCOMPARE(world.program.updaterArguments(), QStringList({"1", kLink}));
        QCOMPARE(world.mainWindowLoads, QStringList());
        return;
    }
    QVERIFY(world.mainWindow && world.mainWindow->isVisible());
    QCOMPARE(world.notices, QStringList());
    // The start waited its short while more for the page, far from the request's own time limit, and
    // dropped the request.
    QVERIFY2(checked < GraphicsHelperFunctionsMod::UrlTextTimeLimitMs / 2, qPrintable(QString::number(checked)));
    // Every socket the server still holds must reach UnconnectedState, which shows the start
    // dropped its request rather than leaving it open.
    QTRY_VERIFY(std::all_of(world.server.children().cbegin(), world.server.children().cend(), [](QObject* child) {
        auto* socket = qobject_cast<QTcpSocket*>(child);
        return !socket || socket->state() == QAbstractSocket::UnconnectedState;
    }));
}

void tst_StartUpWindows::failingStepIsReportedAndSkipped() {
    StartUpWorld world;
    StartUpSequence::SetStepObserver([&](const QString& step) {
        world.steps << step;
        // Throwing from the observer makes this step fail with the given error. The sequence
        // reports the error text under its own heading and goes on to the next step.
        if (step == "CheckNecessaryFilesAtDataPath")
            throw RunTimeError(75, "CheckNecessaryFilesAtDataPath", "Path/File access error");
    });
    QStringList messages;
    ModalDriver driver({noteMessage(&messages)});
    QVERIFY(world.start());
    QCOMPARE(messages, QStringList{"ERROR: Mnemora could not prepare the media folder.\n\nPath/File access error"});
    // All steps still ran, and the main window opened.
    QCOMPARE(world.steps, kAllSteps);
    QVERIFY(world.mainWindow && world.mainWindow->isVisible());
}

void tst_StartUpWindows::exitConfirmedDuringTheWaitStopsTheStart() {
    StartUpWorld world;
    StartUpSequence::SetStepObserver([&](const QString& step) {
        world.steps << step;
        // The user presses Esc during the one-second wait and confirms.
        if (step == "Wait")
            QTimer::singleShot(100, world.splash, [&] { QTest::keyClick(world.splash, Qt::Key_Escape); });
    });
    QStringList questions;
    ModalDriver driver({answerQuestion(QMessageBox::Yes, &questions)});
    QVERIFY(world.start());
    QCOMPARE(questions, QStringList{"Are you sure you want to exit?"});
    QCOMPARE(world.steps, StepsUpTo("Wait"));
    QCOMPARE(world.ends, QStringList{"normal"});
    // Confirming during the wait stops the start before FetchUpdateInfo: no page request, the
    // language database closed, and no main window.
    QVERIFY(!world.pageRequested());
    QVERIFY(!StringMod::LanguageDatabaseConnection);
    QCOMPARE(world.mainWindowLoads, QStringList());
}

void tst_StartUpWindows::firstStartAsksForTheLanguage() {
    StartUpWorld world;
    // With no saved UserLang, the start shows the language dialog.
    platform::DeleteSetting("Settings", "UserLang");
    QStringList shown;
    // Four actions in order: close box, Esc, OK with nothing chosen, then choose Arabic and OK.
    // Each of the first three must leave the dialog open with the warning.
    DialogScript script({
        [&](SelectLangFrm* dialog) {
            shown = ShownCaptions(dialog->LangList);
            CloseByTheCloseBox(dialog);
        },
        [](SelectLangFrm* dialog) { QTest::keyClick(dialog->LangList, Qt::Key_Escape); },
        [](SelectLangFrm* dialog) { dialog->SaveChangesCmd_Click(); }, // nothing chosen yet
        [](SelectLangFrm* dialog) {
            // GotoValue selects by language ID, looked up from the English name.
            dialog->LangList->GotoValue(StringMod::FindLanguageByName("Arabic").ID);
            dialog->SaveChangesCmd_Click();
        },
    });
    QVERIFY(world.start());
    QVERIFY(script.done());
    // Only the warning, three times: the dialog cannot be left without a choice.
    QCOMPARE(script.messages, QStringList({kSelectWarning, kSelectWarning, kSelectWarning}));
    // Every language but English (ID 1), by its own name, in ID order.
    QVERIFY(!shown.isEmpty());
    QCOMPARE(shown.first(), QString("Afrikaans"));
    QVERIFY(!shown.contains("English"));
    // Asked after the program-file check and before the update check.
    QStringList expected = kAllSteps;
    // The dialog step sits right after ReadLanguageSettings and before SetLanguageGlobals.
    expected.insert(expected.indexOf("SetLanguageGlobals"), "SelectLangFrm");
    QCOMPARE(world.steps, expected);
    QCOMPARE(platform::GetSetting("Settings", "UserLang"), QString("Arabic"));
    QCOMPARE(GraphicsModule::UserLang, QString("Arabic"));
    QCOMPARE(GraphicsModule::TranslationLangCode, QString("ar"));
    QCOMPARE(GraphicsModule::NativeLangName, QString("العربية"));
    // The settings are read again after the dialog: this first run already reads right to left.
    QCOMPARE(GraphicsModule::DisplayLanguage, QString("Arabic"));
    QVERIFY(BaseMod::RightToLeft);
    QVERIFY(world.mainWindow && world.mainWindow->isVisible());
}

void tst_StartUpWindows::programEndDuringTheLanguageChoiceStopsTheStart() {
    // Logout, shutdown or a termination signal while the first-start dialog waits for a choice.
    StartUpWorld world;
    platform::DeleteSetting("Settings", "UserLang");
    // The guard clears the ending flag whichever way the test leaves, so later tests are not
    // treated as ending.
    const auto notEnding = qScopeGuard([] { GraphicsModule::SetProgramIsEnding(false); });
    bool stillOpen = false;
    DialogScript script({[](SelectLangFrm*) {
                             // Marking the program as ending and closing every window must close
                             // the dialog without the warning or the exit question.
                             GraphicsModule::SetProgramIsEnding(true);
                             GraphicsModule::CloseAllWindows();
                         },
                         // Runs only when the dialog outlived the end; lets the test go on.
                         [&](SelectLangFrm* dialog) {
                             stillOpen = true;
                             dialog->done(QDialog::Rejected);
                         }});
    QVERIFY(world.start());
    QVERIFY(!stillOpen);
    QCOMPARE(script.messages, QStringList()); // neither the warning nor the exit question
    // The start stops at the dialog, and no UserLang is saved.
    QCOMPARE(world.steps, StepsUpTo("ReadLanguageSettings") << "SelectLangFrm");
    QCOMPARE(world.ends, QStringList{"normal"});
    QVERIFY(!world.pageRequested());
    QCOMPARE(world.mainWindowLoads, QStringList());
    QCOMPARE(platform::GetSetting("Settings", "UserLang"), QString());
}

void tst_StartUpWindows::activationBringsTheTopWindowForward() {
    // Plain widgets, told apart only by their object names LoginFrm and IntroFrm.
    QWidget splash, mainWindow, other;
    splash.setObjectName("LoginFrm");
    mainWindow.setObjectName("IntroFrm");
    // The main window is not shown yet, so the splash is the window brought forward.
    for (QWidget* window : {&splash, &other})
        window->show();
    other.activateWindow();
    QTRY_VERIFY(other.isActiveWindow());
    GraphicsModule::BringTopWindowForward();
    QTRY_VERIFY(splash.isActiveWindow());

    // The main window before the splash window, restored when minimised.
    mainWindow.showMinimized();
    other.activateWindow();
    QTRY_VERIFY(other.isActiveWindow());
    GraphicsModule::BringTopWindowForward();
    QTRY_VERIFY(mainWindow.isActiveWindow());
    QVERIFY(!mainWindow.isMinimized());

    // An open modal window before both.
    QDialog modal(&mainWindow);
    bool modalActive = false;
    bool otherActive = false;
    // exec() blocks, so the checks run from a timer inside the modal loop and reject the dialog to
    // end it. The results are checked after exec returns.
    QTimer::singleShot(0, &modal, [&] {
        other.activateWindow();
        otherActive = QTest::qWaitFor([&] { return other.isActiveWindow(); }, 30000);
        GraphicsModule::BringTopWindowForward();
        modalActive = QTest::qWaitFor([&] { return modal.isActiveWindow(); }, 5000);
        modal.reject();
    });
    modal.exec();
    QVERIFY(otherActive);
    QVERIFY(modalActive);
}

void tst_StartUpWindows::languageDialogFromTheMainWindow() {
    StartUpWorld world;
    StringMod::ConnectTovConfigDB();
    GraphicsModule::UserLang = "German";
    GraphicsModule::DisplayLanguage = "English";
    QWidget mainWindow;
    SelectLangFrm dialog(&mainWindow, &mainWindow);
    dialog.show();
    // The current language is selected and named.
    QCOMPARE(dialog.LangList->getSelectedICardSetID, StringMod::FindLanguageByName("German").ID);
    QCOMPARE(dialog.Label1->text(), QString("Select your language: (German)"));
    QCOMPARE(dialog.windowTitle(), QString("Mnemora"));
    QVERIFY(dialog.windowIcon().isNull());
    // Its close box closes it without a change.
    CloseByTheCloseBox(&dialog);
    QVERIFY(!dialog.isVisible());
    // Closing by the box changes nothing: the setting stays French and the global stays German.
    QCOMPARE(platform::GetSetting("Settings", "UserLang"), QString("French"));
    QCOMPARE(GraphicsModule::UserLang, QString("German"));
    // The dialog's Parent is cleared once it closes.
    QVERIFY(!dialog.Parent);
}

// Down before any choice scrolls the list and names no language; with a choice it moves the choice on.
void tst_StartUpWindows::arrowKeysInTheLanguageList() {
    StartUpWorld world;
    StringMod::ConnectTovConfigDB();
    // With no current language, the dialog opens with nothing chosen.
    GraphicsModule::UserLang.clear();
    QWidget mainWindow;
    SelectLangFrm dialog(&mainWindow, &mainWindow);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    dialog.LangList->setFocus();
    const QString before = ShownCaptions(dialog.LangList).first();
    QTest::keyClick(dialog.LangList, Qt::Key_Down);
    // -1 means nothing is chosen. The first caption on screen changes, so Down scrolled the list.
    QCOMPARE(dialog.LangList->getSelectedICardSetID, -1);
    QVERIFY(ShownCaptions(dialog.LangList).first() != before);
    QCOMPARE(dialog.Label1->text(), QString("Select your language:"));
    dialog.LangList->GotoValue(StringMod::FindLanguageByName("German").ID);
    QTest::keyClick(dialog.LangList, Qt::Key_Down);
    const StringMod::LanguageInfo next = StringMod::FindLanguageById(dialog.LangList->getSelectedICardSetID);
    QVERIFY(!next.langEn.isEmpty() && next.langEn != "German");
    QCOMPARE(dialog.Label1->text(), "Select your language: (" + next.langEn + ")");
}

void tst_StartUpWindows::doubleClickOrEnterIsOk() {
    StartUpWorld world;
    StringMod::ConnectTovConfigDB();
    GraphicsModule::UserLang = "French";
    GraphicsModule::DisplayLanguage = "English";
    QWidget mainWindow;
    {
        SelectLangFrm dialog(&mainWindow, &mainWindow);
        dialog.show();
        dialog.LangList->GotoValue(StringMod::FindLanguageByName("Italian").ID);
        emit dialog.LangList->DblClick();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(platform::GetSetting("Settings", "UserLang"), QString("Italian"));
    }
    SelectLangFrm dialog(&mainWindow, &mainWindow);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    dialog.LangList->GotoValue(StringMod::FindLanguageByName("Dutch").ID);
    dialog.LangList->setFocus();
    // Return in the list acts as OK: it saves Dutch and sets its code, nl.
    QTest::keyClick(dialog.LangList, Qt::Key_Return);
    QTRY_VERIFY(!dialog.isVisible());
    QCOMPARE(platform::GetSetting("Settings", "UserLang"), QString("Dutch"));
    QCOMPARE(GraphicsModule::UserLang, QString("Dutch"));
    QCOMPARE(GraphicsModule::TranslationLangCode, QString("nl"));
}

void tst_StartUpWindows::displayLanguageFollowsTheChoice_data() {
    QTest::addColumn<QString>("inUse");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("relaunch");
    // stored is User_Display_Language after the choice: Arabic for an Arabic choice, English for
    // any other. The relaunch notice appears whenever stored differs from the language in use,
    // compared exactly, so arabic in use with Arabic chosen still asks.
    QTest::newRow("Arabic while English") << "English"
                                          << "Arabic"
                                          << "Arabic" << true;
    QTest::newRow("French while Arabic") << "Arabic"
                                         << "French"
                                         << "English" << true;
    QTest::newRow("French while English") << "English"
                                          << "French"
                                          << "English" << false;
    QTest::newRow("Arabic while Arabic") << "Arabic"
                                         << "Arabic"
                                         << "Arabic" << false;
    QTest::newRow("Arabic while arabic") << "arabic"
                                         << "Arabic"
                                         << "Arabic" << true;
}

void tst_StartUpWindows::displayLanguageFollowsTheChoice() {
    QFETCH(QString, inUse);
    QFETCH(QString, chosen);
    QFETCH(QString, stored);
    QFETCH(bool, relaunch);
    StartUpWorld world;
    StringMod::ConnectTovConfigDB();
    GraphicsModule::UserLang = "German";
    GraphicsModule::DisplayLanguage = inUse;
    QWidget mainWindow;
    SelectLangFrm dialog(&mainWindow, &mainWindow);
    DialogScript script({[&](SelectLangFrm* shown) {
        shown->LangList->GotoValue(StringMod::FindLanguageByName(chosen).ID);
        shown->SaveChangesCmd_Click();
    }});
    // exec() runs the dialog modally; DialogScript, already polling, makes the choice from inside
    // that loop.
    dialog.exec();
    QCOMPARE(platform::GetSetting("Settings", "User_Display_Language"), stored);
    QCOMPARE(script.messages,
             relaunch ? QStringList{"Mnemora: Please close Mnemora and relaunch it for this change to take effect."}
                      : QStringList());
    // The running program keeps its display language.
    QCOMPARE(GraphicsModule::DisplayLanguage, inUse);
    QCOMPARE(GraphicsModule::UserLang, chosen);
    // The English name in any letter case gives the Arabic display.
    QCOMPARE(SelectLangFrm::DisplayLanguageFor("aRaBiC"), QString("Arabic"));
    // A name with more than Arabic in it gives English, because the match is on the whole name and
    // ignores only letter case.
    QCOMPARE(SelectLangFrm::DisplayLanguageFor("Arabic (Egypt)"), QString("English"));
}

QTEST_MAIN(tst_StartUpWindows)
#include "tst_startupwindows.moc"
