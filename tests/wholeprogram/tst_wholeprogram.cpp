/*
 * Runs the whole program in this process under a fixed clock and drives it as a learner would,
 * through StepScript lists in which each Step has a name, a condition that is polled until it
 * holds, and an action. QtTest runs the private slots in the order they are declared, and that
 * order matters: the first start creates the card set and the card, the second start studies that
 * card a day later, and whatTheRunsLeft reads the databases and settings the two runs wrote. Data
 * carries between slots through the members, such as m_setId, the temporary home and program
 * folder, and the clock that initTestCase sets up.
 */
#include "browse/CardSetsList.h"
#include "browse/NewDeckNameFrm.h"
#include "browse/SelectListCtl.h"
#include "controls/FormsModule.h"
#include "controls/HelpFrm.h"
#include "controls/HostedScreens.h"
#include "controls/HtmlTextBox.h"
#include "controls/ListCMD.h"
#include "controls/NewCMD.h"
#include "controls/SelectDefaultDataStorageLocationFrm.h"
#include "controls/TakeTourFrm.h"
#include "controls/cmd.h"
#include "editor/CreateCardFrm.h"
#include "editor/NewEditor.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/gui/Browser.h"
#include "shell/CloseForm.h"
#include "shell/IntroFrm.h"
#include "shell/ProgramEnd.h"
#include "shell/ProgramEntry.h"
#include "shell/ProgramMain.h"
#include "shell/SelectLangFrm.h"
#include "shell/StatisticsPanel.h"
#include "store/BaseMod.h"
#include "store/CardDatabase.h"
#include "store/IntervalSchedule.h"
#include "store/NewCards.h"
#include "store/card.h"
#include "study/CardWindowOpening.h"
#include "study/StarsCtl.h"
#include "study/StudyCardSetCtl.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/TestSupport.h"
#include "tests/wholeprogram/StepScript.h"
#include "tests/wholeprogram/WholeProgramKit.h"
#include <QLabel>
#include <QLineEdit>

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>

using namespace wholeprogram;

namespace {

IntroFrm* mainWindow() {
    // qobject_cast yields null both when the pointer is empty and when it holds something other
    // than an IntroFrm, so the end steps can poll !mainWindow() once the program has closed.
    return qobject_cast<IntroFrm*>(FormsModule::MainWindow.data());
}

template <typename T> T* activeModal() {
    // A condition can poll this before the dialog exists or after it has closed and simply get
    // null; a hidden modal also counts as absent.
    auto* modal = qobject_cast<T*>(QApplication::activeModalWidget());
    return modal && modal->isVisible() ? modal : nullptr;
}

// Presses and releases a key where the window's keyboard focus is.
void keyClick(QWidget* window, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    // When nothing in the window has focus, the key goes to the window itself.
    QWidget* target = window->focusWidget() ? window->focusWidget() : window;
    QTest::keyClick(target, key, modifiers);
}

void click(QWidget* button) {
    // The press and release land in the middle of the widget's own rect, in its local coordinates.
    const QPoint centre = button->rect().center();
    QTest::mousePress(button, Qt::LeftButton, {}, centre);
    QTest::mouseRelease(button, Qt::LeftButton, {}, centre);
}

// The create-card window the learner opened, or null once it has gone.
CreateCardFrm* createCardWindow() {
    // Only visible top-level windows count, so a closed create-card window that still exists reads
    // as gone.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* w = qobject_cast<CreateCardFrm*>(window); w && w->isVisible())
            return w;
    }
    return nullptr;
}

void rowClick(QWidget* row) {
    // The point (8, 8) lies just inside the row's top-left corner. The single click selects the
    // row and the double click opens it.
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(8, 8));
    QTest::mouseDClick(row, Qt::LeftButton, {}, QPoint(8, 8));
}

// The set is brought into view and its row double-clicked, as the learner opens it.
void openSet(qint32 setId) {
    IntroFrm* w = mainWindow();
    // GotoValue comes first so the row is created and visible; only then can the caption search
    // below find it.
    w->DecksList->GotoValue(setId);
    for (ListCMD* row : w->DecksList->findChildren<ListCMD*>()) {
        // Every visible row with that caption gets clicked, so two visible rows with kSetName
        // would both be opened.
        if (row->isVisible() && row->Caption() == kSetName)
            rowClick(row);
    }
}

// The main window shows its card-set browser.
bool browserShown() {
    IntroFrm* w = mainWindow();
    // The Mode check alone is not enough: the browser's screen widget must also be visible.
    return w && w->Mode == 4 && w->CardSetBrowserCtl1() && w->CardSetBrowserCtl1()->screenWidget()->isVisible();
}

// The program has ended once its last window has gone.
bool anyWindowShown() {
    // Hidden top-level widgets are ignored, so windows that still exist but are hidden do not keep
    // the program counted as running.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible())
            return true;
    }
    return false;
}

// Compared exactly with the balloon's tip text, so any change to the program's wording breaks the
// video-notice step.
const QString kVideoNotice = QStringLiteral("Watch how to use program video from here.");

// The balloon shows that text as a notice that stays until its close box is clicked.
bool stickyNoticeShows(const QString& text) {
    HelpFrm* balloon = HelpFrm::instance();
    // The visible close picture is what marks the notice as sticky, as opposed to an ordinary tip
    // with the same text.
    return balloon->isVisible() && balloon->tipText() == text && balloon->isClosePictureVisible();
}

void closeStickyNotice() {
    HelpFrm* balloon = HelpFrm::instance();
    // The click goes to the centre of the close picture, in the balloon's own coordinates.
    QTest::mouseClick(balloon, Qt::LeftButton, {}, balloon->closePictureRect().center());
}

bool started(int cardSets) {
    IntroFrm* w = mainWindow();
    // All five conditions must hold, and the count must match exactly; for example,
    // started(kDefaultSets + 1) stays false until the newly made set is listed.
    return w && w->isVisible() && w->Started() && !w->Busy() && !w->DecksList->WaitingState &&
           w->DecksList->ListCount() == cardSets;
}

// The browsers in the main window when its card-set list first paints (-1 before that): the engine
// that they start must not hold up the list.
class BrowsersAtFirstListPaint : public QObject {
public:
    // The filter is installed on the whole application, so it sees the list's paint events from
    // the moment this object is built; it must therefore exist before GraphicsModule::Main runs.
    BrowsersAtFirstListPaint() { qApp->installEventFilter(this); }
    int browsers = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        IntroFrm* w = mainWindow();
        // Only the first paint of DecksList is recorded, because browsers stops being negative
        // after it.
        if (browsers < 0 && event->type() == QEvent::Paint && w && watched == w->DecksList)
            browsers = int(w->findChildren<platform::Browser*>().size());
        // Returning false lets every event pass through unchanged.
        return false;
    }
};

} // namespace

// The whole program in this process, offscreen, as a learner uses it: a first start from nothing, a
// card set and a card made, and a second start a day later that studies the card.
class tst_WholeProgram : public QObject {
    Q_OBJECT
private slots:
    // Called once, before the test slots: it sets up the home folder, the update server, the end
    // routine and the clock.
    void initTestCase();
    void cleanupTestCase();
    // This slot must run before secondStartOneDayLater, which needs m_setId and the files it
    // writes.
    void firstStart();
    void secondStartOneDayLater();
    void whatTheRunsLeft();

private:
    // Returns true only when every step ran; otherwise it logs the steps that were done and why
    // the run stopped.
    bool runScript(const QList<Step>& steps);
    // The shared last-but-one step of both starts.
    Step exitWithYes();

    // The learner's home for both starts; the data folder under it is read by whatTheRunsLeft.
    QTemporaryDir m_home;
    testsupport::ProgramFolderCopy m_program; // the session counters live in its lang.db
    // Serves the update-info page that the program is pointed to through the environment.
    testsupport::LocalHttpServer m_server;
    // Created in initTestCase at the first start's time and moved forward by
    // secondStartOneDayLater.
    std::unique_ptr<testsupport::FixedClock> m_clock;
    QString m_settingsFile;
    // Gets one entry, "normal" or "at once", each time the end routine is called; both starts
    // expect it to stay empty.
    QStringList m_ends;
    QStringList m_seen;
    // Stays 0 until a first-start condition captures the new set's id; the second start refuses to
    // run while it is 0.
    qint32 m_setId = 0;
    QDateTime m_firstStart;
    QDateTime m_secondStart;
};

void tst_WholeProgram::initTestCase() {
    QVERIFY(m_home.isValid() && m_program.isValid());
    m_settingsFile = useOwnHomeAndProgramFolder(m_home.path(), m_program);
    // useOwnHomeAndProgramFolder reports problems through QTest checks, so setup stops here
    // instead of running on a broken folder.
    if (QTest::currentTestFailed())
        return;
    m_server.setPage("/update-info.txt", updatePage());
    // Must be set before GraphicsModule::Main so that the program's update check reaches the local
    // server.
    qputenv("MNEMORA_UPDATE_INFO_URL", m_server.url("/update-info.txt").toUtf8());
    GraphicsModule::SetEndRoutine([this](GraphicsModule::ProgramEnd how) {
        m_ends << (how == GraphicsModule::ProgramEnd::Normal ? "normal" : "at once");
    });
    m_firstStart = QDateTime(QDate(2026, 3, 2), QTime(10, 0));
    // A day and 25 minutes later: 10:00 becomes 10:25 on the next day.
    m_secondStart = m_firstStart.addDays(1).addSecs(25 * 60);
    m_clock = std::make_unique<testsupport::FixedClock>(m_firstStart);
    // Wiring happens last, after the clock exists.
    GraphicsModule::WireMnemora();
}

void tst_WholeProgram::cleanupTestCase() {
    // Undoes initTestCase: it closes the databases, clears the end routine and resets the app
    // folder and settings file to empty.
    GraphicsModule::CloseMnemoraDatabases();
    GraphicsModule::SetEndRoutine({});
    platform::Paths::SetAppFolder(QString());
    platform::SetSettingsFile(QString());
}

bool tst_WholeProgram::runScript(const QList<Step>& steps) {
    StepScript script(steps);
    // Waits up to 300000 ms (five minutes). When over is false, the time ran out; when it is true
    // but the script did not finish, a step failed.
    const bool over = QTest::qWaitFor([&] { return script.over(); }, 300000);
    if (!script.finished()) {
        qWarning("steps taken: %s", qPrintable(script.done.join(", ")));
        qWarning("%s", qPrintable(over ? script.failure() : QStringLiteral("the run took too long")));
        return false;
    }
    return true;
}

Step tst_WholeProgram::exitWithYes() {
    return {"the exit question", [] { return activeModal<CloseForm>() != nullptr; },
            [this] {
                auto* question = activeModal<CloseForm>();
                // The question's caption is recorded before Return answers it.
                m_seen << question->InfoLbl->Caption();
                keyClick(question, Qt::Key_Return);
            }};
}

void tst_WholeProgram::firstStart() {
    // Main gets an argument list made of the program path plus "Mnemora"; the steps then proceed
    // while runScript waits.
    QVERIFY(GraphicsModule::Main({m_program.path() + "Mnemora"}));
    QString proposal;
    QList<Step> steps = {
        {"the language dialog", [] { return activeModal<SelectLangFrm>() != nullptr; },
         [] {
             // The first language of the list: a click and a double click choose it and close the dialog.
             rowClick(activeModal<SelectLangFrm>()->LangList->Row(0));
         }},
        {"the data-folder window", [] { return activeModal<SelectDefaultDataStorageLocationFrm>() != nullptr; },
         [&proposal] {
             auto* window = activeModal<SelectDefaultDataStorageLocationFrm>();
             // The proposed folder is taken before Return accepts it; it is checked against home +
             // "/ZorvekData/" after the run.
             proposal = window->NewLocation();
             keyClick(window, Qt::Key_Return);
         }},
        {"the help page", [] { return activeModal<TakeTourFrm>() != nullptr; },
         [] { keyClick(activeModal<TakeTourFrm>(), Qt::Key_Escape); }, true},
        // The two sticky notices of a first start, one after the other, each closed by its close box.
        {"the download notice", [] { return started(kDefaultSets) && stickyNoticeShows(HelpFrm::DownloadNoticeText); },
         [] { closeStickyNotice(); }},
        {"the video notice", [] { return stickyNoticeShows(kVideoNotice); }, [] { closeStickyNotice(); }},
        {"the default card sets", [] { return started(kDefaultSets) && !HelpFrm::instance()->isVisible(); },
         [] { click(mainWindow()->FileMnu); }},
        {"the File menu", [] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; },
         [] {
             auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
             for (QAction* action : menu->actions()) {
                 // The action whose data is 1 is made active, so the Return below triggers it; the
                 // next step expects the card-set name dialog.
                 if (action->data().toInt() == 1)
                     menu->setActiveAction(action);
             }
             QTest::keyClick(menu, Qt::Key_Return);
         }},
        {"the card-set name dialog", [] { return activeModal<NewDeckNameFrm>() != nullptr; },
         [] {
             auto* dialog = activeModal<NewDeckNameFrm>();
             // The name is typed key by key into the inner input, then Return confirms it.
             QTest::keyClicks(dialog->Text1->input(), kSetName);
             QTest::keyClick(dialog->Text1->input(), Qt::Key_Return);
         }},
        {"the new card set in the list",
         [this] {
             IntroFrm* w = mainWindow();
             // The condition also records the selected set's id, as soon as the new set is both
             // listed and selected.
             if (!started(kDefaultSets + 1) || w->DecksList->getSelectedCardSetName != kSetName)
                 return false;
             m_setId = w->DecksList->getSelectedICardSetID;
             return true;
         },
         [this] { openSet(m_setId); }},
        {"the new set's overview", [] { return mainWindow()->Mode == 1 && !mainWindow()->Busy(); },
         [] { click(mainWindow()->BrowseCardSetCMD); }},
        {"the card-set browser", [] { return browserShown(); },
         [] {
             // Ctrl+G where the browser has the keyboard, as the learner presses it there.
             QWidget* browser = mainWindow()->CardSetBrowserCtl1()->screenWidget();
             QWidget* focus = QApplication::focusWidget();
             QWidget* target = focus && browser->isAncestorOf(focus) ? focus : browser;
             QTest::keyClick(target, Qt::Key_G, Qt::ControlModifier);
         }},
        {"the create-card window",
         [] {
             CreateCardFrm* w = createCardWindow();
             // Waits until the editor has loaded, so that the later setFrontData calls are not
             // lost.
             return w && w->isVisible() && w->NewEditor1->loaded;
         },
         [] { click(createCardWindow()->SelectListCMD); }},
        {"the card-set picker", [] { return createCardWindow()->SelectListCtl1->isVisible(); },
         [this] {
             // A release on a row of the drop-down picker chooses the set.
             CardSetsList* list = createCardWindow()->SelectListCtl1->CardSetList;
             // Only a single click is sent here, since for this picker the release already chooses
             // the set.
             list->GotoValue(m_setId);
             for (ListCMD* row : list->findChildren<ListCMD*>()) {
                 if (row->isVisible() && row->Caption() == kSetName) {
                     QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(8, 8));
                     return;
                 }
             }
         }},
        {"the card set chosen",
         [] {
             CreateCardFrm* w = createCardWindow();
             // The picker must have closed and the button must show the chosen set's name.
             return !w->SelectListCtl1->isVisible() && w->SelectListCMD->Caption() == kSetName;
         },
         [] {
             CreateCardFrm* w = createCardWindow();
             // Front and back are set directly rather than typed; the back is wrapped in a
             // paragraph.
             w->NewEditor1->setFrontData(kFront);
             w->NewEditor1->setBackData("<p>" + kBack + "</p>");
         }},
        {"the front written", [] { return createCardWindow()->CreateCard->Enabled(); },
         [] { click(createCardWindow()->CreateCard); }},
        {"the first-review menu", [] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; },
         [] {
             auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
             for (QAction* action : menu->actions()) {
                 if (action->data().toInt() == 2) // "Revision Tomorrow"
                     menu->setActiveAction(action);
             }
             QTest::keyClick(menu, Qt::Key_Return);
         }},
        {"the new card listed in the browser",
         [] {
             // The create-card window must be gone and the browser's current card must carry
             // kFront as its plain-text front.
             return !createCardWindow() && browserShown() &&
                    mainWindow()->CardSetBrowserCtl1()->getMultiSelectedItems().split(',').size() == 1 &&
                    mainWindow()->CardSetBrowserCtl1()->xCard() &&
                    mainWindow()->CardSetBrowserCtl1()->xCard()->Card_Front_Plain_Text == kFront;
         },
         [] {
             QWidget* browser = mainWindow()->CardSetBrowserCtl1()->screenWidget();
             QWidget* focus = QApplication::focusWidget();
             // Escape goes to the focused widget inside the browser, else to the browser itself.
             QTest::keyClick(focus && browser->isAncestorOf(focus) ? focus : browser, Qt::Key_Escape);
         }},
        {"the overview again", [] { return mainWindow()->Mode == 1 && !browserShown(); },
         [] { click(mainWindow()->BackCMD); }},
        {"the card sets again", [] { return mainWindow()->Mode == 0 && started(kDefaultSets + 1); },
         [] { keyClick(mainWindow(), Qt::Key_Escape); }},
        exitWithYes(),
        {"the end", [] { return !mainWindow() && !anyWindowShown(); }, {}},
    };
    QVERIFY(runScript(steps));
    // The proposal must be the data folder inside the test home, with a trailing slash.
    QCOMPARE(proposal, m_home.path() + "/ZorvekData/");
    QCOMPARE(m_ends, QStringList());
    // Waits up to 30 s for the main window to be destroyed, not just hidden.
    QTRY_VERIFY_WITH_TIMEOUT(!mainWindow(), 30000);
}

void tst_WholeProgram::secondStartOneDayLater() {
    QVERIFY2(m_setId > 0, "the first start made the card set");
    // The databases left open by the first start are closed before the program starts again.
    GraphicsModule::CloseMnemoraDatabases();
    m_ends.clear();
    // The clock is moved before Main, so the card is due during this start.
    m_clock->set(m_secondStart);
    // Must be built before Main to see the first paint of the list.
    const BrowsersAtFirstListPaint firstPaint;
    QVERIFY(GraphicsModule::Main({m_program.path() + "Mnemora"}));
    QString studyTitle;
    QImage chart;
    // This lambda shadows the free function and reads m_setId only when the step runs.
    const auto openSet = [this] { ::openSet(m_setId); };
    QList<Step> steps = {
        // After the list, in the idle time: the screens, their pages and a card window made ahead.
        {"the card sets and the window made ahead",
         [] { return started(kDefaultSets + 1) && MathModule::PreparedDisplayCardFrm(); }, openSet},
        {"the overview", [] { return mainWindow()->Mode == 1 && !mainWindow()->Busy(); },
         [] { keyClick(mainWindow(), Qt::Key_Return); }},
        {"the card and its stars",
         [] {
             auto* study = mainWindow()->findChild<StudyCardSetCtl*>();
             return mainWindow()->Mode == 5 && study && study->PassBottomsContainer->isVisible();
         },
         [&studyTitle] {
             IntroFrm* w = mainWindow();
             // Compared with kSetName after the run.
             studyTitle = w->windowTitle();
             w->activateWindow();
             QApplication::setActiveWindow(w);
             // The main window has to be the active one before the pointer moves over the stars.
             QVERIFY(QTest::qWaitForWindowActive(w));
             // The pointer rests on the star, then on the button that comes over it, and clicks.
             StarsCtl* stars = w->findChild<StudyCardSetCtl*>()->PassBottomsContainer;
             QLabel* star = stars->Star[kStarIndex];
             // Both the global cursor and a synthetic move are placed on the star's centre.
             QCursor::setPos(star->mapToGlobal(star->rect().center()));
             QTest::mouseMove(star, star->rect().center());
             // QTRY_VERIFY keeps polling until the button over the star shows.
             QTRY_VERIFY(stars->CMD1->isVisible());
             QTest::mouseMove(stars->CMD1, stars->CMD1->rect().center());
             QTest::mouseClick(stars->CMD1, Qt::LeftButton, {}, stars->CMD1->rect().center());
         }},
        {"the end panel",
         [] {
             auto* study = mainWindow()->findChild<StudyCardSetCtl*>();
             // The end panel shows after the only due card has been rated.
             return study && study->StudyFinishedFrame->isVisible();
         },
         [] { click(mainWindow()->findChild<StudyCardSetCtl*>()->Back2ItroCMD); }},
        {"the card sets again", [] { return mainWindow()->Mode == 0 && started(kDefaultSets + 1); }, openSet},
        {"the overview again", [] { return mainWindow()->Mode == 1 && !mainWindow()->Busy(); },
         [] { click(mainWindow()->ShowStatisticsCMD); }},
        // The chart is drawn at the statistics timer's tick.
        {"the statistics",
         [] {
             // A stopped chart timer means the chart has already been drawn.
             return mainWindow()->Mode == 3 && mainWindow()->StatisticsPic->isVisible() &&
                    !mainWindow()->StatisticsPic->ChartTimer.isActive();
         },
         [&chart] {
             // The chart is grabbed while it is still on screen, before Escape leaves the
             // statistics.
             chart = mainWindow()->StatisticsPic->grab().toImage();
             keyClick(mainWindow(), Qt::Key_Escape);
         }},
        exitWithYes(),
        {"the end", [] { return !mainWindow() && !anyWindowShown(); }, {}},
    };
    QVERIFY(runScript(steps));
    // 0 means no browsers yet at the first list paint; -1 would mean the list was never painted.
    QCOMPARE(firstPaint.browsers, 0);
    QCOMPARE(studyTitle, kSetName);
    QCOMPARE(m_ends, QStringList());
    // A null image would mean the grab failed.
    QVERIFY(!chart.isNull());
    QTRY_VERIFY_WITH_TIMEOUT(!mainWindow(), 30000);
}

void tst_WholeProgram::whatTheRunsLeft() {
    // Both runs' databases are closed before their files are read.
    GraphicsModule::CloseMnemoraDatabases();
    const QString dataPath = m_home.path() + "/ZorvekData/";
    // The rating came at the second start's fixed time (the clock still stands there): its due moment is
    // exact. The schedule takes the attempt number before the rating, 1 for a new card.
    const QDateTime dueMoment = QDateTime::fromString(MathModule::NextDueDate(kStarIndex, 1), "yyyy-MM-dd HH:mm");
    // The due moment is turned into the program's minute stamp, which is the form the database
    // check compares.
    const QString due = Stamps::MinuteStamp(dueMoment.date(), dueMoment.time());
    checkCardDatabase(dataPath + "ConfigDB.db", m_secondStart.date(), due, due);
    // Each check stops the slot at its first failure, so later checks do not report on a broken
    // state.
    if (QTest::currentTestFailed())
        return;
    checkStudyCounters(m_program.path() + "lang.db");
    if (QTest::currentTestFailed())
        return;
    // The settings must point to the data folder that the first start accepted.
    checkSettings(m_settingsFile, dataPath);
}

int main(int argc, char** argv) {
    // Two starts of the whole program take longer than QtTest's usual bound on a loaded machine; every
    // step has its own bound.
    qputenv("QTEST_FUNCTION_TIMEOUT", "900000");
    QApplication app(argc, argv);
    // A fixed 96 DPI keeps sizes and positions the same on every machine.
    app.setAttribute(Qt::AA_Use96Dpi, true);
    // Running the object through qExec runs its slots in declaration order.
    tst_WholeProgram test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_wholeprogram.moc"
