/*
 * Drives the main window (IntroFrm) through its start, its close and its failures. A MainWindowRun
 * fixture prepares a home with a given number of card sets, and -1 is used where the first-start
 * window is expected. Modal windows are answered by a ModalDriver fed a list of steps: each step
 * is handed the current modal widget, returns false when the widget is not the one it waits for,
 * and closes or clicks through queued calls that the dialog's own event loop delivers. The tests
 * check the order of the deferred start, the endpoints published through settings, the loads of
 * the hosted screens, and the choice or loss of the data folder. They also check the clean-up of
 * interrupted package runs, database and media folder errors, link filtering and the updater
 * notice.
 */
#include "browse/CardSetsList.h"
#include "controls/FormsModule.h"
#include "controls/NewCMD.h"
#include "controls/SelectDataFolderPathFrm.h"
#include "controls/SelectDefaultDataStorageLocationFrm.h"
#include "controls/wbPreview.h"
#include "platform/WindowEndpoint.h"
#include "shell/ProgramEnd.h"
#include "shell/ProgramEntry.h"
#include "shell/ProgramWiring.h"
#include "shell/WindowNavigation.h"
#include "store/FormsModuleState.h"
#include "tests/controls/ModalDriver.h"
#include "tests/shell/MainWindowFixture.h"
#include "tests/support/LinkCatcher.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QSignalSpy>
#include <QUrl>

namespace {

QString setting(const char* section, const QString& key) {
    return platform::GetSetting(section, key);
}

// Notes the message box's text and closes it.
ModalDriver::Step noteMessage(QStringList* texts) {
    // Returns false for anything that is not a QMessageBox, so the driver keeps this step for a
    // later window. The accept is queued so the box closes after the step returns, from within its
    // own exec loop.
    return [=](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (!box)
            return false;
        texts->append(box->text());
        QMetaObject::invokeMethod(box, "accept", Qt::QueuedConnection);
        return true;
    };
}

// Counts the paints a widget gets while the window's busy overlay is down, so the list can be seen.
class ListPaints : public QObject {
public:
    // Watches the deck list, not the window, so only the list's paints are counted.
    explicit ListPaints(IntroFrm* window) : m_window(window) { window->DecksList->installEventFilter(this); }
    int seen = 0;

protected:
    // A paint counts only while the busy overlay is hidden, since a paint under the overlay would
    // not show the list. Returning false lets every event through unchanged.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && m_window->GIFcontainer->isHidden())
            ++seen;
        return false;
    }

private:
    IntroFrm* m_window;
};

// Notes the message box's text and clicks its button with that caption.
ModalDriver::Step clickMessageButton(const QString& caption, QStringList* texts,
                                     const std::function<void()>& before = nullptr) {
    // The box's text is noted before the button is looked for, so a box without that caption is
    // still recorded, though the step returns false and stays pending. before runs ahead of the
    // queued click; the missing-folder test uses it to put the folder back before the retry.
    return [=](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        if (!box)
            return false;
        texts->append(box->text());
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == caption) {
                if (before)
                    before();
                QMetaObject::invokeMethod(button, "click", Qt::QueuedConnection);
                return true;
            }
        }
        return false;
    };
}

// True only while the shared help balloon is both visible and showing the download notice, not any
// other tip.
bool balloonShowsDownloadNotice() {
    HelpFrm* balloon = HelpFrm::instance();
    return balloon->isVisible() && balloon->tipText() == HelpFrm::DownloadNoticeText;
}

} // namespace

class tst_IntroFrm : public QObject {
    Q_OBJECT
private slots:
    void deferredStartFillsTheListAndPublishesEndpoints();
    void screenOpenedDuringItsLoadOpensAfterIt();
    void closeDuringALoadWaitsForIt();
    void withoutCardSetsTheGettingStartedPageShows();
    void firstStartChoosesTheDataFolderAndOffersTips();
    void programEndDuringTheDataFolderChoiceCreatesNothing();
    void missingDataFolderIsToldAndKept_data();
    void missingDataFolderIsToldAndKept();
    void interruptedPackageRunsAreCleanedUp_data();
    void interruptedPackageRunsAreCleanedUp();
    void badCardDatabaseIsSaidInWords_data();
    void badCardDatabaseIsSaidInWords();
    void unusableMediaFolderKeepsTheStartGoing();
    void downloadNowOpensOnlyWebAddresses();
    void updaterNoticeFollowsItsTimer();
};

void tst_IntroFrm::deferredStartFillsTheListAndPublishesEndpoints() {
    MainWindowRun run(3);
    IntroFrm* w = run.show();
    // Until the deferred start has run the window is busy and refuses to close.
    QVERIFY(!w->Started());
    QVERIFY(w->isMaximized());
    QCOMPARE(w->objectName(), QString("IntroFrm"));
    QCOMPARE(w->font().pointSize(), 12);
    // The start ends once the list has been painted; the hosted screens load after that.
    ListPaints paints(w);
    // -1 shows that startUpFinished never fired; a fired signal overwrites both values.
    int paintsAtStart = -1, screenLoadsAtStart = -1;
    // Taken at the moment the start reports itself finished: the list must have been painted with
    // the overlay down, and neither hosted screen loaded yet.
    connect(w, &IntroFrm::startUpFinished, this, [&] {
        paintsAtStart = paints.seen;
        screenLoadsAtStart = run.study->loads + run.browser->loads;
    });
    QTRY_VERIFY_WITH_TIMEOUT(w->Started(), 30000);
    QVERIFY(paintsAtStart > 0);
    QCOMPARE(screenLoadsAtStart, 0);
    // WarmedUp follows Started, once the study and browser screens have loaded. Each loads exactly
    // once, as checked below.
    QTRY_VERIFY_WITH_TIMEOUT(w->WarmedUp(), 30000);

    QCOMPARE(w->DecksList->ListCount(), 3);
    QCOMPARE(w->Mode, 0);
    QVERIFY(w->DecksList->isVisible() && w->Label1->isVisible() && w->Picture1->isVisible());
    QVERIFY(!w->InstructionsCtl->isVisible());
    QVERIFY(!w->GIFcontainer->isVisible() && !w->Busy());
    QCOMPARE(w->SelectedCardSetID, w->DecksList->getSelectedICardSetID);
    QVERIFY(w->SelectedCardSetID > 0);
    QCOMPARE(run.study->loads, 1);
    QCOMPARE(run.browser->loads, 1);
    QCOMPARE(FormsModule::StudyKind, -1);
    QVERIFY(FormsModule::MainWindowLoaded);
    QCOMPARE(FormsModule::MainWindow.data(), w);

    // The window's endpoint and the command box's, both reachable.
    const QString mainHwnd = setting("Settings", "MainHwnd");
    const QString ccit = setting("HWNDS", "CCIT");
    QCOMPARE(mainHwnd, w->WindowEndpointName());
    QCOMPARE(setting("HWNDS", "MAIN"), mainHwnd);
    QCOMPARE(ccit, w->CommandEndpointName());
    QVERIFY(mainHwnd != ccit);
    QVERIFY(platform::Endpoints::IsWindow(mainHwnd));
    QVERIFY(platform::Endpoints::IsWindow(ccit));
    // The command box takes the text, and its handler empties it again.
    QSignalSpy commandText(w->ReceiveCommandTxt, &QLineEdit::textChanged);
    QVERIFY(platform::Endpoints::Send(ccit, platform::EndpointFrame::setText("hello")));
    QTRY_VERIFY(std::any_of(commandText.cbegin(), commandText.cend(),
                            [](const QList<QVariant>& args) { return args.first().toString() == "hello"; }));
    QTRY_VERIFY(w->ReceiveCommandTxt->text().isEmpty());

    // A close by the program asks nothing; the unload leaves no window for later processes.
    QVERIFY(w->close());
    QVERIFY(!w->isVisible());
    QCOMPARE(setting("HWNDS", "CCIT"), QString("-1"));
    QCOMPARE(setting("Settings", "MainHwnd"), QString("-1"));
    QVERIFY(!platform::Endpoints::IsWindow(mainHwnd));
    QVERIFY(!platform::Endpoints::IsWindow(ccit));
    QCOMPARE(NewDBFunctionsMod::CardDatabaseStatus(), NewDBFunctionsMod::CardDatabaseState::Closed);
    QVERIFY(!StringMod::LanguageDb().isOpen());
    QVERIFY(!FormsModule::MainWindow);
}

void tst_IntroFrm::screenOpenedDuringItsLoadOpensAfterIt() {
    // The learner opens the study screen at once: it loads at that first use, and only there.
    {
        MainWindowRun run(3);
        IntroFrm* w = run.show();
        // The study screen is opened right at startUpFinished, before the hosted screens have
        // loaded. One load and one reset show that this early open did not load it a second time.
        connect(w, &IntroFrm::startUpFinished, this, [&] { FormsModule::OpenStudyWindow(0); });
        QTRY_VERIFY_WITH_TIMEOUT(w->WarmedUp(), 30000);
        QCOMPARE(w->Mode, 5);
        QCOMPARE(run.study->loads, 1);
        QCOMPARE(run.study->resets, 1);
    }
    // A click that the study screen's own load let through waits for that load to end.
    MainWindowRun run(3);
    IntroFrm* w = run.show();
    int modeDuringLoad = -1;
    // The hook runs inside the study screen's own load. A Mode still 0 there shows that the open
    // was held back until the load ended.
    run.study->onLoad = [&] {
        FormsModule::OpenStudyWindow(0);
        modeDuringLoad = w->Mode;
    };
    QTRY_VERIFY_WITH_TIMEOUT(w->WarmedUp(), 30000);
    QCOMPARE(modeDuringLoad, 0);
    QTRY_COMPARE(w->Mode, 5);
    QCOMPARE(run.study->loads, 1);
    QCOMPARE(run.study->resets, 1);
    QVERIFY(run.study->isVisible());
}

void tst_IntroFrm::closeDuringALoadWaitsForIt() {
    // A close while a page loads would take the page away under its load: it follows the load instead.
    MainWindowRun run(3);
    IntroFrm* w = run.show();
    bool openAfterClose = false;
    // The close is asked for from within the browser screen's load. The window must still be
    // visible right after the call and close only once the load is over.
    run.browser->onLoad = [&] {
        w->close();
        openAfterClose = w->isVisible();
    };
    QTRY_VERIFY_WITH_TIMEOUT(run.browser->loads == 1, 30000);
    QVERIFY(openAfterClose);
    QTRY_VERIFY(!w->isVisible());
    // The deferred close still goes through the normal unload, which closes the card database.
    QCOMPARE(NewDBFunctionsMod::CardDatabaseStatus(), NewDBFunctionsMod::CardDatabaseState::Closed);
}

void tst_IntroFrm::withoutCardSetsTheGettingStartedPageShows() {
    // With no card sets, the deck list, its labels and the refresh button stay hidden, and the
    // instructions page shows in their place.
    MainWindowRun run(0);
    IntroFrm* w = run.start();
    QVERIFY(w);
    QCOMPARE(w->DecksList->ListCount(), 0);
    QVERIFY(w->InstructionsCtl->isVisible());
    QVERIFY(!w->DecksList->isVisible() && !w->Label1->isVisible() && !w->BackLabel2->isVisible());
    QVERIFY(!w->RefreshCMD->isVisible());
    // The shadow lies directly under the top bar.
    QVERIFY(w->ShadowBarImg->isVisible());
    QCOMPARE(w->PlaceOf("ShadowBarImg").top(), 480.0);
    // The instructions page loads after the start returns, hence the retry.
    QTRY_VERIFY(w->InstructionsCtl->loaded);
}

void tst_IntroFrm::firstStartChoosesTheDataFolderAndOffersTips() {
    MainWindowRun run(-1);
    // Both settings are deleted so that the tour page and the download notice count as never
    // answered, as on a first start.
    platform::DeleteSetting("Setting", "TakeTourAtStartup");
    platform::DeleteSetting("Setting", HelpFrm::DownloadNoticeText);
    QString proposed;
    int helpPages = 0;
    {
        // Answers the first-start window with its own proposed folder and notes it. A second step
        // closes one help page and counts it.
        ModalDriver driver({[&](QWidget* w) {
                                auto* window = qobject_cast<SelectDefaultDataStorageLocationFrm*>(w);
                                if (!window)
                                    return false;
                                proposed = window->NewLocation();
                                QMetaObject::invokeMethod(
                                    window, [window] { window->SaveCMD_Click(); }, Qt::QueuedConnection);
                                return true;
                            },
                            closeHelpPage(&helpPages)});
        IntroFrm* w = run.show();
        QTRY_VERIFY_WITH_TIMEOUT(w->Started(), 30000);
        QVERIFY(driver.done());
    }
    // The proposed data folder sits in the test home, and saving it stores it in the settings and
    // creates the card database there.
    const QString data = run.home() + "ZorvekData/";
    QCOMPARE(proposed, data);
    QCOMPARE(setting("Setting", "DataPath"), data);
    QVERIFY(QFileInfo::exists(data + "ConfigDB.db"));
    QCOMPARE(run.window->DecksList->ListCount(), 21);
    QCOMPARE(helpPages, 1);
    // The tour page shows once on a first start and then stores "No", so the next start skips it.
    QCOMPARE(setting("Setting", "TakeTourAtStartup"), QString("No"));
    QTRY_VERIFY(balloonShowsDownloadNotice());

    // Any close request closes the balloon for good, one that is then refused too.
    IntroFrm* w = run.window.get();
    // The notice setting stays empty while the balloon is still showing.
    QCOMPARE(setting("Setting", HelpFrm::DownloadNoticeText), QString());
    {
        // Rejects the close-confirmation window, so the window stays open; the balloon is closed
        // and its setting stored all the same.
        ModalDriver driver({[](QWidget* window) {
            if (window->objectName() != "CloseForm")
                return false;
            QMetaObject::invokeMethod(window, "reject", Qt::QueuedConnection);
            return true;
        }});
        w->CloseByUser();
        QVERIFY(driver.done());
    }
    QVERIFY(w->isVisible());
    QVERIFY(!HelpFrm::instance()->isVisible());
    QCOMPARE(setting("Setting", HelpFrm::DownloadNoticeText), QString("No"));

    // The next start: no help page, no balloon.
    QVERIFY(w->close());
    run.window.reset();
    // A second start on the same home: the tour and notice settings now read "No".
    QVERIFY(run.start());
    // Once the window is active the notice has been asked for, if it is: none is pending or shown.
    QTRY_VERIFY_WITH_TIMEOUT(run.window->isActiveWindow(), 30000);
    QVERIFY(FormsModule::ToolTipTargetHwnd != run.window->SharedListsCmd);
    QVERIFY(!balloonShowsDownloadNotice());
    QCOMPARE(run.window->DecksList->ListCount(), 21);
}

void tst_IntroFrm::programEndDuringTheDataFolderChoiceCreatesNothing() {
    // Logout or a termination signal while the first start waits for the data folder: the window that
    // insists on Ok is ended, the main window closes, and no folder the user never confirmed is used.
    MainWindowRun run(-1);
    // The ending flag is set by the program-end calls below, and the guard clears it so later
    // tests start as a normal run.
    const auto notEnding = qScopeGuard([] { GraphicsModule::SetProgramIsEnding(false); });
    bool asked = false;
    QStringList messages;
    ModalDriver driver(
        {[&](QWidget* w) {
             if (!qobject_cast<SelectDefaultDataStorageLocationFrm*>(w))
                 return false;
             asked = true;
             // Queued on the application so the program-end calls run after this step returns,
             // while the first-start window's exec is still waiting for Ok.
             QMetaObject::invokeMethod(
                 qApp,
                 [] {
                     GraphicsModule::CloseProgramWindows(); // what the program does at a termination signal
                     GraphicsModule::CloseAllWindows();
                 },
                 Qt::QueuedConnection);
             return true;
         },
         noteMessage(&messages)}); // none expected: the start stops where it was
    IntroFrm* w = run.show();
    QTRY_VERIFY_WITH_TIMEOUT(asked, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(!w->isVisible(), 30000);
    // No modal window is left open, and noteMessage saw no box: the start stopped without asking
    // anything else.
    QVERIFY(!QApplication::activeModalWidget());
    QCOMPARE(messages, QStringList());
    QCOMPARE(BaseMod::DataPath, QString());
    QCOMPARE(setting("Setting", "DataPath"), QString());
    // Neither the setting nor the folder exists, so a proposal the user never confirmed left
    // nothing behind.
    QVERIFY(!QFileInfo::exists(run.home() + "ZorvekData"));
}

void tst_IntroFrm::missingDataFolderIsToldAndKept_data() {
    QTest::addColumn<QString>("answer");
    QTest::newRow("the drive is connected, try again") << "Try Again";
    QTest::newRow("the folder was moved") << "Choose Another Folder...";
    QTest::newRow("exit") << "Exit";
}

void tst_IntroFrm::missingDataFolderIsToldAndKept() {
    // The data folder on a drive that is not mounted: the setting names it, the folder is not there.
    QFETCH(QString, answer);
    MainWindowRun run(2);
    const auto notEnding = qScopeGuard([] { GraphicsModule::SetProgramIsEnding(false); });
    const QString data = run.dataPath();
    QTemporaryDir elsewhere;
    const QString moved = elsewhere.path() + "/ZorvekData/";
    // Moving the folder away keeps the setting pointing to a path that no longer exists, like a
    // drive that is not mounted.
    QVERIFY(QDir().rename(data, moved));
    // The start-up's reading of the data path leaves it empty when the folder named in the
    // settings is missing.
    BaseMod::DefineDataPath(); // as the start-up reads it
    QCOMPARE(BaseMod::DataPath, QString());

    QStringList texts;
    QStringList others; // any other modal window: the first-start window must not come
    // Last in the list, it catches any other modal window, notes its class and closes it. The test
    // expects none.
    const ModalDriver::Step otherWindow = [&](QWidget* w) {
        others << w->metaObject()->className();
        QMetaObject::invokeMethod(w, "close", Qt::QueuedConnection);
        return true;
    };
    // The first-start window insists on Ok: it is noted and answered wherever it comes.
    const auto orFirstStart = [&](const ModalDriver::Step& step) -> ModalDriver::Step {
        return [&, step](QWidget* w) {
            QPointer<SelectDefaultDataStorageLocationFrm> firstStart =
                qobject_cast<SelectDefaultDataStorageLocationFrm*>(w);
            if (!firstStart)
                return step(w);
            if (!others.contains("SelectDefaultDataStorageLocationFrm"))
                others << "SelectDefaultDataStorageLocationFrm";
            QMetaObject::invokeMethod(
                qApp,
                [firstStart] {
                    if (firstStart && firstStart->isVisible())
                        firstStart->SaveCMD_Click();
                },
                Qt::QueuedConnection);
            return false;
        };
    };
    QList<ModalDriver::Step> steps;
    // First click while the folder is still away, so the box comes again. Second click after
    // before has moved the folder back, so the retry finds it and the start goes on.
    if (answer == "Try Again") {
        // Once while the drive is still away: asked again; then with the drive back.
        steps << orFirstStart(clickMessageButton(answer, &texts))
              << clickMessageButton(answer, &texts, [&] { QVERIFY(QDir().rename(moved, data)); });
    } else if (answer == "Exit") {
        steps << orFirstStart(clickMessageButton(answer, &texts));
    } else {
        // After choosing another folder, the folder-path window is given the moved location and
        // saved.
        steps << orFirstStart(clickMessageButton(answer, &texts)) << [&](QWidget* w) {
            auto* window = qobject_cast<SelectDataFolderPathFrm*>(w);
            if (!window)
                return false;
            window->setNewLocation(moved);
            QMetaObject::invokeMethod(
                window, [window] { window->SaveCMD_Click(); }, Qt::QueuedConnection);
            return true;
        };
    }
    steps << otherWindow;
    ModalDriver driver(steps);
    IntroFrm* w = run.show();
    // Each answer either finishes the start or closes the window, which is what Exit does.
    QTRY_VERIFY_WITH_TIMEOUT(w->Started() || !w->isVisible(), 60000);
    QCOMPARE(others, QStringList());
    QVERIFY(!texts.isEmpty());
    for (const QString& text : texts) {
        // Every message names the missing folder with the platform's separators.
        QVERIFY2(text.contains(QDir::toNativeSeparators(data)) && text.contains("was not found"), qPrintable(text));
    }
    QVERIFY2(!QFileInfo::exists(run.home() + "ZorvekData"), "no empty data folder is made in its place");
    // Exit asks once and closes, and keeps the old setting without creating the folder, so a later
    // start with the drive back finds it unchanged.
    if (answer == "Exit") {
        QCOMPARE(texts.size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!w->isVisible(), 30000);
        QCOMPARE(setting("Setting", "DataPath"), data);
        QVERIFY(!QFileInfo::exists(data));
        return;
    }
    // Try Again ends on the original path, and Choose Another on the moved one. Try Again is the
    // only answer that brings two messages.
    const QString now = answer == "Try Again" ? data : moved;
    QCOMPARE(texts.size(), answer == "Try Again" ? 2 : 1);
    QCOMPARE(setting("Setting", "DataPath"), now);
    QCOMPARE(BaseMod::DataPath, now);
    QCOMPARE(NewDBFunctionsMod::CardDatabaseStatus(), NewDBFunctionsMod::CardDatabaseState::Open);
    QCOMPARE(w->DecksList->ListCount(), 2);
    // The start goes on to prepare the media folder under the path in use, with its built-in
    // pictures.
    QVERIFY(QFileInfo(now + "J/audio.png").isFile()); // the media folder is prepared
}

void tst_IntroFrm::interruptedPackageRunsAreCleanedUp_data() {
    QTest::addColumn<QString>("run");
    QTest::addColumn<QStringList>("dataFiles");  // left in the data folder
    QTest::addColumn<QStringList>("mediaFiles"); // left in the media folder, with their contents
    // Seeded: data "a.Quillet"; media "x.jpg.Quillet" ("packed"), "x.jpg" ("old"), "y.Quillet",
    // "s.mp3.Deleted", "t.mp3.Deleted" beside "t.mp3" ("kept").
    QTest::newRow("import") << "Import" << QStringList{}
                            << QStringList{"x.jpg=old", "s.mp3=deleted", "t.mp3=kept", "t.mp3.Deleted=deleted"};
    QTest::newRow("export of a card set")
        << "7" << QStringList{"a.Quillet"}
        << QStringList{"x.jpg=packed", "y=y", "s.mp3=deleted", "t.mp3=kept", "t.mp3.Deleted=deleted"};
    QTest::newRow("unknown text counts as an export")
        << "garbage" << QStringList{"a.Quillet"}
        << QStringList{"x.jpg=packed", "y=y", "s.mp3=deleted", "t.mp3=kept", "t.mp3.Deleted=deleted"};
    // With no run recorded, the .Quillet files in both folders are left as they are, and only the
    // deleted media are restored.
    QTest::newRow("none") << "" << QStringList{"a.Quillet"}
                          << QStringList{"x.jpg.Quillet=packed", "x.jpg=old",  "y.Quillet=y",
                                         "s.mp3=deleted",        "t.mp3=kept", "t.mp3.Deleted=deleted"};
}

void tst_IntroFrm::interruptedPackageRunsAreCleanedUp() {
    QFETCH(QString, run);
    QFETCH(QStringList, dataFiles);
    QFETCH(QStringList, mediaFiles);
    MainWindowRun main(1);
    const QString media = main.mediaFolder();
    QVERIFY(testsupport::writeFile(main.dataPath() + "a.Quillet", "a"));
    for (const auto& [name, body] : {std::pair{"x.jpg.Quillet", "packed"},
                                     {"x.jpg", "old"},
                                     {"y.Quillet", "y"},
                                     {"s.mp3.Deleted", "deleted"},
                                     {"t.mp3.Deleted", "deleted"},
                                     {"t.mp3", "kept"}})
        QVERIFY(testsupport::writeFile(media + name, body));
    // An empty row leaves the setting unset rather than saving an empty value.
    if (!run.isEmpty())
        platform::SaveSetting("Setting", "ExportImport", run);
    QVERIFY(main.start());

    QStringList inData = QDir(main.dataPath()).entryList({"*.Quillet"}, QDir::Files);
    QCOMPARE(inData, dataFiles);
    QStringList found;
    for (const QString& name : QDir(media).entryList(QDir::Files, QDir::Name)) {
        // Built-in media, the .png pictures and _1sec.mp3, are skipped so only the seeded files
        // are compared.
        if (name.endsWith(".png") || name == "_1sec.mp3")
            continue; // the built-in files
        found.append(name + "=" + QString::fromUtf8(testsupport::readFile(media + name)));
    }
    // Both lists are sorted, as the directory listing and the table row need not share an order.
    found.sort();
    mediaFiles.sort();
    QCOMPARE(found, mediaFiles);
    // Clean-up leaves ExportImport as it found it, including unset for the empty row.
    QCOMPARE(setting("Setting", "ExportImport"), run); // the package runs own the setting
}

void tst_IntroFrm::badCardDatabaseIsSaidInWords_data() {
    QTest::addColumn<QByteArray>("content");
    // The length is given because the literal holds a NUL after the SQLite header; without it only
    // the first 15 bytes would be kept.
    QTest::newRow("damaged") << QByteArray("SQLite format 3\0 and then nothing useful", 40);
    // Eight kilobytes of 'x', with no database header at all.
    QTest::newRow("not a database") << QByteArray(8192, 'x');
}

void tst_IntroFrm::badCardDatabaseIsSaidInWords() {
    QFETCH(QByteArray, content);
    MainWindowRun run(0);
    // The bad file replaces the card database the fixture made, before the window starts.
    QVERIFY(testsupport::writeFile(run.dataPath() + "ConfigDB.db", content));
    QStringList messages;
    {
        ModalDriver driver({noteMessage(&messages)});
        QVERIFY(run.start());
        QVERIFY(driver.done());
    }
    // Exactly one message, naming the file, for either kind of damage. The start then finishes
    // with an empty list and the window not busy.
    QCOMPARE(messages.size(), 1);
    QVERIFY2(messages.first().contains("ConfigDB.db"), qPrintable(messages.first()));
    IntroFrm* w = run.window.get();
    QCOMPARE(w->DecksList->ListCount(), 0);
    QVERIFY(!w->Busy() && !w->DecksList->WaitingState);
    // The window still closes.
    QVERIFY(w->close());
    // Even after the failed open, the close clears the command endpoint's setting.
    QCOMPARE(setting("HWNDS", "CCIT"), QString("-1"));
}

void tst_IntroFrm::unusableMediaFolderKeepsTheStartGoing() {
    // The media folder is a plain file: nothing in it can be listed, restored or cleaned up.
    MainWindowRun run(2);
    QVERIFY(QDir(run.mediaFolder()).removeRecursively());
    // chopped(1) drops the trailing slash of the media folder path, so a plain file takes the
    // folder's name.
    QVERIFY(testsupport::writeFile(run.mediaFolder().chopped(1), "not a folder"));
    // An import run is recorded so the start tries to clean up the media folder, which it cannot
    // list.
    platform::SaveSetting("Setting", "ExportImport", "Import");
    QStringList messages;
    ModalDriver driver({noteMessage(&messages)});
    IntroFrm* w = run.start();
    QVERIFY(w);
    QCOMPARE(w->DecksList->ListCount(), 2);
    QVERIFY(!w->Busy() && !w->DecksList->WaitingState);
    QVERIFY(w->close());
    QCOMPARE(NewDBFunctionsMod::CardDatabaseStatus(), NewDBFunctionsMod::CardDatabaseState::Closed);
    QCOMPARE(setting("Settings", "MainHwnd"), QString("-1"));
}

void tst_IntroFrm::downloadNowOpensOnlyWebAddresses() {
    MainWindowRun run(1);
    IntroFrm* w = run.start();
    QVERIFY(w);
    testsupport::LinkCatcher links;
    // Six links are tried in turn; each click reads the current card set's link.
    for (const char* link : {"https://cards.example.org/set.mnemora", "http://example.org/a", "file:///etc/passwd",
                             "javascript:alert(1)", "cards.example.org", ""}) {
        FormsModule::CurrentCardSet.Link = link;
        emit w->NewCMD1->Click();
    }
    // Only the https and http addresses reach the opener; the file, javascript, scheme-less and
    // empty links open nothing.
    QCOMPARE(links.opened, QList<QUrl>({QUrl("https://cards.example.org/set.mnemora"), QUrl("http://example.org/a")}));
    // Cleared so no later test sees this link on the current card set.
    FormsModule::CurrentCardSet = {};
}

void tst_IntroFrm::updaterNoticeFollowsItsTimer() {
    MainWindowRun run(1);
    IntroFrm* w = run.start();
    QVERIFY(w);
    QStringList messages;
    ModalDriver driver({noteMessage(&messages)});
    // Started by hand, the timer brings up the updater message once and then stops itself, so the
    // notice is not repeated.
    w->CLOSETOAPPLYUPDATESTimer.start();
    QTRY_VERIFY(driver.done());
    QCOMPARE(messages, QStringList{"Please, close the program then reopen it again for updates to take place."});
    QVERIFY(!w->CLOSETOAPPLYUPDATESTimer.isActive());
}

// Runs the slots in declaration order, each on its own MainWindowRun.
QTEST_MAIN(tst_IntroFrm)
#include "tst_introfrm.moc"
