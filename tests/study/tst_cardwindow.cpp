// The card preview window and its opener, with the real main window, study screen and editor on a
// seeded card database and a fixed clock; a stand-in card-set browser notes what the window asks of it.

#include "browse/SelectListCtl.h"
#include "controls/ControlHooks.h"
#include "controls/HelpFrm.h"
#include "controls/LoadedWindows.h"
#include "controls/cmd.h"
#include "editor/NewEditor.h"
#include "platform/gui/Browser.h"
#include "shell/QuickCommands.h"
#include "store/IntervalSchedule.h"
#include "store/card.h"
#include "study/CardWindowOpening.h"
#include "study/DisplayCardClose.h"
#include "study/DisplayCardFrm.h"
#include "study/StarsCtl.h"
#include "tests/controls/ModalDriver.h"
#include "tests/controls/NoticeTestKit.h"
#include "tests/study/CardWindowWait.h"
#include "tests/study/StudyFixture.h"

#include <QCloseEvent>
#include <QMenu>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>
#include <QtTest>
#include <csignal>
#include <stdexcept>

using namespace studytest;

// Exercises the card preview window end to end. Each test seeds cards through StudyRun and opens a
// window through MathModule::OpenDisplayCardFrm, either directly or through the open helper. It
// then drives the window with clicks, keys, popups and spontaneous close events, and reads the
// stored row back with StudyRun::column. A table test checks DisplayCardClose::Decide alone, and
// the other tests check the same rules as the real window applies them to saving, refusing,
// deleting, rating, the reminder and the set browser's calls. init and cleanup reset the global
// FormsModule and MathModule flags and hooks around every test, so no test's state leaks into the
// next, and the two metatype declarations let State and Row travel in data tables.
Q_DECLARE_METATYPE(DisplayCardClose::State)
Q_DECLARE_METATYPE(studytest::Row)

namespace {

// As the window system sends it: a spontaneous close of the window.
void closeBox(QWidget* window) {
    // The close event is built locally, marked spontaneous and delivered to the native window
    // handle, so the widget sees it as the window system's close button; the tests set this
    // against the program's own w->close(). The window needs a handle, so it must already have
    // been shown.
    QCloseEvent event;
    QSpontaneKeyEvent::setSpontaneous(&event);
    qApp->notify(window->windowHandle(), &event);
}

// Only windows that still exist and are visible count, so a window made ahead and kept hidden, or
// one already deleted, is left out.
QList<QPointer<QWidget>> cardWindows() {
    QList<QPointer<QWidget>> open;
    for (const QPointer<QWidget>& w : FormsModule::LoadedWindows(QStringLiteral("DisplayCardFrm")))
        if (w && w->isVisible())
            open << w;
    return open;
}

// Strips '-', ' ' and ':' so that a due text from NextDueDate can be compared with the stored
// Due_Date; for example "a-b c:d" becomes "abcd".
QString stamp(const QString& dueText) {
    QString s = dueText;
    return s.remove('-').remove(' ').remove(':');
}

} // namespace

class tst_CardWindow : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void closeDecision_data();
    void closeDecision();
    void statusAndStars_data();
    void statusAndStars();
    void starRatesWithoutCounting();
    void rateReminderOncePerRun();
    void suspendTwiceStillSavesAndDropsTheRating();
    void deleteDuringRunLeavesTheHistory();
    void moveUpdatesTheBrowser_data();
    void moveUpdatesTheBrowser();
    void unconfirmedChoiceMovesNothing();
    void escClosesThePickerFirst();
    void refusedCloses();
    void editedCardOnAPageThatIsSlowOrGone_data();
    void editedCardOnAPageThatIsSlowOrGone();
    void closeDuringTheEditorLoadSavesNothing();
    void windowMadeAheadShowsTheNextCard();
    void windowMadeAheadGoesWhileItsPagesLoad();
    void blankedFrontKeepsTheStoredOne();
    void openerRefusesFocusesAndRecovers();
    void ctrlFOpensTheOneCard();

private:
    // Opens the card through the opener and waits until the window shows it.
    DisplayCardFrm* open(qint32 id, bool editing = false) {
        // Loads the row into a fresh card; an unknown id gives nullptr without calling the opener
        // at all.
        auto xCard = std::make_shared<card>();
        if (!xCard->SearchCardByID(id))
            return nullptr;
        // The opener is called here, and shownCardWindow then waits for the window; its result,
        // which may be null, is returned as is.
        MathModule::OpenDisplayCardFrm(xCard, editing);
        return shownCardWindow(id);
    }
    // Waits until the window is gone.
    static bool gone(QPointer<DisplayCardFrm> window) {
        // A QPointer turns null once the window is deleted, so both deletion and hiding count as
        // gone; the 60 second limit allows for slow page loads.
        return QTest::qWaitFor([&] { return !window || !window->isVisible(); }, 60000);
    }

    // Created anew in init for every test and destroyed in cleanup.
    std::unique_ptr<StudyRun> m_run;
    // Handed to the main window in init; its calls list keeps, in order, what the card window
    // asked of the browser, and the browser tests compare it joined by '|'.
    FakeBrowserScreen* m_browser = nullptr;
};

void tst_CardWindow::init() {
    // These globals outlive a single test, so the reminder flag and the study kind are reset
    // before each one; StudyKind -1 is what the tests use for no running session.
    FormsModule::RateReminderShown = false;
    FormsModule::StudyKind = -1;
    m_run = std::make_unique<StudyRun>(3);
    m_browser = new FakeBrowserScreen;
    m_run->window()->setCardSetBrowserScreen(m_browser);
    QVERIFY(m_run->start());
    // cleanup clears the whole hook table, so the opener has to be installed again for every test.
    ControlHooks::handlers().OpenDisplayCardFrm = MathModule::OpenDisplayCardFrm;
}

void tst_CardWindow::cleanup() {
    // Every registered card window is deleted, hidden ones included; delete on the null data() of
    // a QPointer does nothing, so windows already gone do no harm.
    for (const QPointer<QWidget>& w : FormsModule::LoadedWindows(QStringLiteral("DisplayCardFrm")))
        delete w.data();
    // Otherwise the throwing hook that openerRefusesFocusesAndRecovers sets would break every
    // later open.
    MathModule::BeforeDisplayCardFrm = nullptr;
    ControlHooks::handlers() = {};
    // A test that fails midway could leave this flag set, and an open recording window makes every
    // later close refused.
    FormsModule::RecordingDialogOpen = false;
    FormsModule::StudyKind = -1;
    m_run.reset();
}

void tst_CardWindow::closeDecision_data() {
    using DisplayCardClose::Actions;
    using DisplayCardClose::State;
    QTest::addColumn<State>("state");
    QTest::addColumn<QString>("actions");
    // Every row starts from a loaded card closed by the user and then applies its own change; in
    // the lambdas the comma operator sets each listed field in turn.
    auto state = [](auto change) {
        State s;
        s.cardLoaded = true;
        s.byUser = true;
        change(s);
        return s;
    };
    // The expected text lists the set action flags, space-separated, in the fixed order of the
    // names table in closeDecision, so an empty string means no action. Here an open recording
    // window refuses the close even though the texts changed.
    QTest::newRow("recording open") << state([](State& s) { s.recordingOpen = s.textsChanged = true; }) << "refuse";
    QTest::newRow("not loaded") << state([](State& s) { s.cardLoaded = false, s.textsChanged = true; }) << "";
    QTest::newRow("unchanged") << state([](State&) {}) << "";
    QTest::newRow("edited by user") << state([](State& s) { s.textsChanged = true; }) << "save keep browser";
    // The same edit closed by the program is saved, but the window is not kept on failure and the
    // browser is not updated.
    QTest::newRow("edited, program close")
        << state([](State& s) { s.textsChanged = true, s.byUser = false; }) << "save";
    QTest::newRow("moved during a run") << state([](State& s) { s.cardSetChanged = true, s.studyKind = 2; })
                                        << "save keep";
    QTest::newRow("rated") << state([](State& s) { s.cardRated = s.starsShown = true, s.studyKind = 2; })
                           << "save keep";
    QTest::newRow("deleted") << state([](State& s) { s.deleteRequested = true; }) << "delete keep browser";
    QTest::newRow("deleted in a run") << state([](State& s) {
        s.deleteRequested = s.starsShown = true, s.studyKind = 1;
    }) << "delete study keep";
    // With stars shown in a run, no rating and no earlier reminder, the only action is the
    // reminder; the next row, with reminderShown set, expects nothing.
    QTest::newRow("unrated in a run") << state([](State& s) { s.starsShown = true, s.studyKind = 1; }) << "remind";
    QTest::newRow("reminded before") << state([](State& s) { s.starsShown = s.reminderShown = true, s.studyKind = 1; })
                                     << "";
    // A suspend toggle in a run with no stars shown still saves and keeps the window if the save
    // fails.
    QTest::newRow("no stars") << state([](State& s) { s.suspendToggled = true, s.studyKind = 1; }) << "save keep";
}

void tst_CardWindow::closeDecision() {
    QFETCH(DisplayCardClose::State, state);
    QFETCH(QString, actions);
    // Decide is called on the state alone, with no window involved.
    const DisplayCardClose::Actions a = DisplayCardClose::Decide(state);
    QStringList seen;
    // This order fixes the order of names in the expected strings: refuse, delete, study, save,
    // keep, browser, remind.
    const std::pair<bool, const char*> names[] = {
        {a.refuse, "refuse"},          {a.deleteCard, "delete"},     {a.removeFromStudy, "study"}, {a.save, "save"},
        {a.keepOpenOnFailure, "keep"}, {a.updateBrowser, "browser"}, {a.showReminder, "remind"}};
    for (const auto& [on, name] : names)
        if (on)
            seen << name;
    QCOMPARE(seen.join(' '), actions);
}

void tst_CardWindow::statusAndStars_data() {
    QTest::addColumn<Row>("row");
    QTest::addColumn<bool>("suspended");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("stars");
    // A default Row gives a new card; day(0) is today under the fixed clock.
    Row fresh;
    Row addedToday;
    addedToday.added = day(0);
    Row due = StudyRun::due();
    Row studiedToday = StudyRun::due();
    studiedToday.last = day(0);
    // 3*24*3600 is three days in seconds, which the caption shows as "3 Day"; with last set to
    // today, the card counts as studied today and shows no stars.
    studiedToday.due = minute(3 * 24 * 3600);
    QTest::newRow("new") << fresh << false << "New Card" << true;
    QTest::newRow("new, added today") << addedToday << false << "New Card" << false;
    QTest::newRow("due") << due << false << "Revision: Now" << true;
    QTest::newRow("suspended") << due << true << "Suspended Card" << false;
    QTest::newRow("studied today") << studiedToday << false << "Revision: 3 Day" << false;
}

void tst_CardWindow::statusAndStars() {
    QFETCH(Row, row);
    QFETCH(bool, suspended);
    QFETCH(QString, caption);
    QFETCH(bool, stars);
    const qint32 id = StudyRun::addCard(1, row);
    if (suspended)
        db().execute(QString("UPDATE [Table1] SET SuspendedCard=1 WHERE ID=%1").arg(id));
    QPointer<DisplayCardFrm> w = open(id);
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), caption);
    // isVisibleTo(w) reports the stars panel's state inside the window's own layout, whether or
    // not the window is on screen.
    QCOMPARE(w->PassBottomsContainer->isVisibleTo(w), stars);
    QCOMPARE(w->PassBottomsContainer->CardxAttemptNumber, row.attempt);
    QVERIFY(w->isEnabled() && w->NewEditor1->isVisible() && w->NewEditor1->EditorReadOnly);
    // Opened read-only, the set picker button is disabled but still shows the card's set.
    QVERIFY(!w->SelectListCMD->Enabled());
    QCOMPARE(w->SelectListCMD->Caption(), QStringLiteral("Set 1"));
    QCOMPARE(w->NewEditor1->getFrontData(), row.front);
    QVERIFY(w->Card2Edit->AvoidAdd2Statistics);
    if (!stars) // delete and suspend sit centred
        QVERIFY(qAbs(w->Picture1->geometry().center().x() - w->width() / 2) <= 1);
    // Nothing changed: closing writes nothing.
    db().execute(QString("UPDATE [Table1] SET Card_Back='outside' WHERE ID=%1").arg(id));
    // The row was just changed in the store, so a save from this close would put back the window's
    // copy of Card_Back; reading 'outside' afterwards proves nothing was written.
    closeBox(w);
    QVERIFY(gone(w));
    QCOMPARE(StudyRun::column(id, "Card_Back").toString(), QStringLiteral("outside"));
}

void tst_CardWindow::starRatesWithoutCounting() {
    const qint32 id = StudyRun::addCard(1, StudyRun::due());
    // Known counter and today values are set and checked first, so that any change the rating
    // makes would show.
    StudyRun::setCounters(4, 5, 6);
    StudyRun::setToday(1, 2, 3);
    QCOMPARE(StudyRun::counters(), (QList<int>{4, 5, 6}));
    QCOMPARE(StudyRun::today(1), qMakePair(2, 3));
    QPointer<DisplayCardFrm> w = open(id);
    QVERIFY(w);
    QCOMPARE(StudyRun::counters(), (QList<int>{4, 5, 6}));
    // The expected due text is taken from NextDueDate under the fixed clock and stamped into the
    // stored form.
    const QString expectedDue = stamp(MathModule::NextDueDate(3, 2));
    // A star click rates the card and closes the window; the counters and the set's today values
    // must stay as they were.
    emit w->PassBottomsContainer->StarClick(3);
    QVERIFY(gone(w));
    QCOMPARE(StudyRun::column(id, "Stars").toString(), QStringLiteral("4"));
    QCOMPARE(StudyRun::column(id, "Due_Date").toString(), expectedDue);
    QCOMPARE(StudyRun::column(id, "Last_Study_Date").toString(), day(0));
    QCOMPARE(StudyRun::counters(), (QList<int>{4, 5, 6}));
    QCOMPARE(StudyRun::today(1), qMakePair(2, 3));
    QVERIFY(cardWindows().isEmpty());
}

void tst_CardWindow::rateReminderOncePerRun() {
    const qint32 a = StudyRun::addCard(1, StudyRun::due("a"));
    const qint32 b = StudyRun::addCard(1, StudyRun::due("b"));
    Row today = StudyRun::due("c");
    today.last = day(0);
    today.due = minute(3 * 24 * 3600);
    const qint32 c = StudyRun::addCard(1, today);
    // A session is started so that the reminder can apply. The card it shows cannot be opened in a
    // window, so whichever of a and b it does not show is used below.
    m_run->startStudy(1, 2);
    const qint32 shown = m_run->study->ShownCardID();
    const qint32 other = shown == a ? b : a;
    IntroFrm* main = m_run->window();
    // Drains any pending notice, so each later TakeNotice sees only what the following close
    // produced.
    TakeNotice(main);

    // No stars (studied today): nothing.
    QPointer<DisplayCardFrm> w = open(c);
    QVERIFY(w && !w->PassBottomsContainer->isVisibleTo(w));
    closeBox(w);
    QVERIFY(gone(w));
    QCOMPARE(TakeNotice(main).text, QString());
    // A close with no stars shown gives no notice and leaves the reminder flag unset.
    QVERIFY(!FormsModule::RateReminderShown);
    // Deleted: nothing.
    const qint32 d = StudyRun::addCard(1, StudyRun::due("d"));
    w = open(d);
    QVERIFY(w);
    // Queues the answer for the confirmation that the following delete click raises.
    answerNextPopup("Are you sure?");
    w->DeleteCardCMD_click();
    QVERIFY(gone(w));
    QCOMPARE(TakeNotice(main).text, QString());
    // Unrated with stars: once in the program run.
    for (int time = 0; time < 2; ++time) {
        // The first pass shows the reminder and sets RateReminderShown; the second pass, with the
        // flag set, shows nothing.
        w = open(other);
        QVERIFY(w && w->PassBottomsContainer->isVisibleTo(w));
        closeBox(w);
        QVERIFY(gone(w));
        const Notice notice = TakeNotice(main);
        QCOMPARE(notice.text,
                 time == 0 ? QStringLiteral("Do not forget to rate your cards for the next revision!") : QString());
    }
    // Without a session: nothing, however often.
    FormsModule::RateReminderShown = false;
    // With the flag cleared but no session running (StudyKind -1), no reminder appears either.
    FormsModule::StudyKind = -1;
    w = open(other);
    QVERIFY(w);
    closeBox(w);
    QVERIFY(gone(w));
    QCOMPARE(TakeNotice(main).text, QString());
}

void tst_CardWindow::suspendTwiceStillSavesAndDropsTheRating() {
    const qint32 id = StudyRun::addCard(1, StudyRun::due());
    QPointer<DisplayCardFrm> w = open(id);
    QVERIFY(w);
    // A rating whose close the open recording window refuses.
    FormsModule::RecordingDialogOpen = true;
    // With the recording flag set, the close that the star click makes is refused, so the window
    // stays and no rating is stored; the 100 ms wait gives the close time to happen if it were
    // going to.
    emit w->PassBottomsContainer->StarClick(4);
    QTest::qWait(100);
    QVERIFY(w && w->isVisible());
    FormsModule::RecordingDialogOpen = false;
    // Each confirmed suspend flips the state: the first hides the stars and retitles the window as
    // suspended, and the second restores both.
    answerNextPopup("Are you sure?");
    w->SuspendCardCMD_click();
    QCOMPARE(w->windowTitle(), QStringLiteral("Suspended Card"));
    QVERIFY(!w->PassBottomsContainer->isVisibleTo(w));
    answerNextPopup("Are you sure?");
    w->SuspendCardCMD_click();
    QCOMPARE(w->windowTitle(), QStringLiteral("Revision: Now"));
    QVERIFY(w->PassBottomsContainer->isVisibleTo(w));
    // A dismissed confirmation changes nothing.
    answerNextPopup(QString());
    // An empty answer dismisses the prompt, so this third click leaves the card as it was.
    w->SuspendCardCMD_click();
    QCOMPARE(w->windowTitle(), QStringLiteral("Revision: Now"));
    // The row is changed in the store before the close so that the save can be seen overwriting
    // it.
    db().execute(QString("UPDATE [Table1] SET Card_Back='outside' WHERE ID=%1").arg(id));
    closeBox(w);
    QVERIFY(gone(w));
    // Saved (the whole row written again), not rated.
    QCOMPARE(StudyRun::column(id, "Card_Back").toString(), QStringLiteral("<p>back</p>"));
    // Stars keeps its seeded value because the refused star click left no rating behind, and the
    // two toggles end with the card unsuspended.
    QCOMPARE(StudyRun::column(id, "Stars").toString(), QStringLiteral("3"));
    QCOMPARE(StudyRun::column(id, "SuspendedCard").toInt(), 0);
}

void tst_CardWindow::deleteDuringRunLeavesTheHistory() {
    const qint32 a = StudyRun::addCard(1, StudyRun::due("a"));
    const qint32 b = StudyRun::addCard(1, StudyRun::due("b"));
    // The session shows the two cards in an order the test does not rely on, which is why the ids
    // are compared as a set.
    m_run->startStudy(1, 2);
    QVERIFY(m_run->waitForStars());
    const qint32 first = m_run->study->ShownCardID();
    // Answering the first card moves the session on to the second, so its history then holds both
    // ids.
    m_run->study->SubmitAnswer(3);
    const qint32 second = m_run->study->ShownCardID();
    QCOMPARE(QSet<qint32>({first, second}), QSet<qint32>({a, b}));
    QCOMPARE(m_run->study->CardHistory().Entries().size(), 2);
    QPointer<DisplayCardFrm> w = open(first);
    QVERIFY(w);
    answerNextPopup("Are you sure?");
    w->DeleteCardCMD_click();
    QVERIFY(gone(w));
    // An invalid ID value means the row is gone from the store.
    QVERIFY(!StudyRun::column(first, "ID").isValid());
    // The deleted card is dropped from the session's history, leaving only the second.
    QCOMPARE(m_run->study->CardHistory().Entries(), QStringList{QString::number(second)});
    // The browser is not shown during a run: untouched.
    QVERIFY(m_browser->calls.isEmpty());
}

void tst_CardWindow::moveUpdatesTheBrowser_data() {
    QTest::addColumn<int>("browserSet");
    QTest::addColumn<int>("target"); // 0: stays, edited
    QTest::addColumn<QString>("calls");
    // %1 is filled with the card's id in the test, and 77 is the preCardId the browser is given. A
    // card that leaves the browser's set makes it remove the card, clear its view and go to 77.
    QTest::newRow("browser on the old set")
        << 1 << 2 << "RemoveElementByValue %1|setBackData &nbsp;|setXCard none|GotoValue 77";
    // A browser already on the destination set refreshes and goes to the moved card.
    QTest::newRow("browser on the new set") << 2 << 2 << "RefreshDisplay|GotoValue %1";
    // A browser on an unrelated set gets no calls.
    QTest::newRow("browser on another set") << 3 << 2 << "";
    // A card that stays in set 1 with an edited back is updated in place in the browser, which
    // then shows the new back.
    QTest::newRow("stays, edited") << 1 << 0
                                   << "UpdateItemByValue %1 front 0 0|setXCard card|setBackData <p>edited</p>";
}

void tst_CardWindow::moveUpdatesTheBrowser() {
    QFETCH(int, browserSet);
    QFETCH(int, target);
    QFETCH(QString, calls);
    const qint32 id = StudyRun::addCard(1, Row());
    // The browser's set, previous card, listed ids and selection decide which of the expected call
    // sequences it receives.
    m_browser->cardSetId = browserSet;
    m_browser->preCardId = 77;
    m_browser->listed = {id, 77};
    m_browser->multiSelected = QString::number(id);
    // Opened for editing, so the set picker is enabled.
    QPointer<DisplayCardFrm> w = open(id, true);
    QVERIFY(w);
    QVERIFY(!w->NewEditor1->EditorReadOnly && w->SelectListCMD->Enabled());
    if (target) {
        // The first click opens the picker, SelectListByID marks a set, and the second click
        // confirms it and updates the button caption.
        w->SelectListCMD_Click();
        QVERIFY(w->SelectListCtl1->isVisible());
        w->SelectListCtl1->SelectListByID(target);
        QCOMPARE(w->SelectListCtl1->ChoosenListID, target);
        w->SelectListCMD_Click(); // a second click takes the row
        QVERIFY(!w->SelectListCtl1->isVisible());
        QCOMPARE(w->SelectListCMD->Caption(), QString("Set %1").arg(target));
    } else {
        w->NewEditor1->setBackData("<p>edited</p>");
    }
    // The user's close saves the move or the edit and reports it to the browser.
    closeBox(w);
    QVERIFY(gone(w));
    // With target 0 the card stays in set 1.
    QCOMPARE(StudyRun::column(id, "CardSetID").toInt(), target ? target : 1);
    QCOMPARE(m_browser->calls.join('|'), calls.arg(id));
}

void tst_CardWindow::unconfirmedChoiceMovesNothing() {
    const qint32 id = StudyRun::addCard(1, Row());
    QPointer<DisplayCardFrm> w = open(id, true);
    QVERIFY(w);
    // Picked, then left by a click on the window's background.
    w->SelectListCMD_Click();
    w->SelectListCtl1->SelectListByID(2);
    QCOMPARE(w->SelectListCtl1->ChoosenListID, 2);
    // A click 3 pixels above the picker button lands on the window's background; that closes the
    // picker without taking the choice, so ChoosenListID returns to the card's set 1.
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->SelectListCMD->y() - 3));
    QTRY_VERIFY(!w->SelectListCtl1->isVisible());
    QCOMPARE(w->SelectListCtl1->ChoosenListID, 1);
    QCOMPARE(w->SelectListCMD->Caption(), QStringLiteral("Set 1"));
    // Picked, then the editing switched off.
    w->SelectListCMD_Click();
    w->SelectListCtl1->SelectListByID(3);
    // Switching editing off also closes the picker, disables its button and drops the pending
    // choice.
    w->EditorReadOnlyCmd_Click();
    QVERIFY(!w->SelectListCtl1->isVisible() && !w->SelectListCMD->Enabled());
    QCOMPARE(w->SelectListCtl1->ChoosenListID, 1);
    closeBox(w);
    QVERIFY(gone(w));
    QCOMPARE(StudyRun::column(id, "CardSetID").toInt(), 1);
    // Nothing moved, so the browser received no calls.
    QVERIFY(m_browser->calls.isEmpty());
}

void tst_CardWindow::escClosesThePickerFirst() {
    const qint32 id = StudyRun::addCard(1, Row());
    QPointer<DisplayCardFrm> w = open(id, true);
    QVERIFY(w);
    // The key clicks below go to the focus widget, so this window must first become the active
    // one.
    w->activateWindow();
    QTRY_VERIFY(QApplication::activeWindow() == w);
    w->SelectListCMD_Click();
    QTRY_VERIFY(w->SelectListCtl1->isVisible());
    // Escape goes to whatever holds focus, or to the window if nothing does; the first press only
    // closes the picker.
    QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : w.data();
    QTest::keyClick(focus, Qt::Key_Escape);
    QTRY_VERIFY(!w->SelectListCtl1->isVisible());
    QVERIFY(w->isVisible());
    focus = QApplication::focusWidget() ? QApplication::focusWidget() : w.data();
    // With the picker closed, the second Escape closes the window.
    QTest::keyClick(focus, Qt::Key_Escape);
    QVERIFY(gone(w));
}

void tst_CardWindow::refusedCloses() {
    const qint32 id = StudyRun::addCard(1, Row());
    QPointer<DisplayCardFrm> w = open(id, true);
    QVERIFY(w);
    // The recording window open: the close is refused and nothing is written.
    QWidget recording;
    // A visible widget is registered as the recording window so that the refused close can bring
    // it forward, which activeWindow checks below.
    recording.show();
    FormsModule::RecordingDialogOpen = true;
    FormsModule::RecordingDialog = &recording;
    w->NewEditor1->setBackData("<p>edited</p>");
    // The refused close must leave the edited back unsaved in the store.
    closeBox(w);
    QTest::qWait(100);
    QVERIFY(w && w->isVisible());
    QCOMPARE(StudyRun::column(id, "Card_Back").toString(), QStringLiteral("<p>back</p>"));
    // The refusal makes the recording window the active one.
    QTRY_VERIFY(QApplication::activeWindow() == &recording);
    // Both recording settings are cleared and the card window is made active again, because the
    // next step needs a close that is not refused.
    FormsModule::RecordingDialogOpen = false;
    FormsModule::RecordingDialog = nullptr;
    recording.close();
    w->activateWindow();
    QTRY_VERIFY(QApplication::activeWindow() == w);

    // The store refuses the save (the row went meanwhile): the learner's close keeps the window and edits.
    db().execute(QString("DELETE FROM [Table1] WHERE ID=%1").arg(id));
    // Drains the window's pending notices, so the one read after the close comes from the failed
    // save.
    TakeNotice(w);
    closeBox(w);
    QTest::qWait(100);
    // When the save fails on a user's close, the window stays open with its edits and its card.
    QVERIFY(w && w->isVisible());
    QCOMPARE(TakeNotice(w).text, QStringLiteral("This card could not be saved."));
    QCOMPARE(w->NewEditor1->getBackData(), QStringLiteral("<p>edited</p>"));
    QVERIFY(w->Card2Edit);
    // The program's close goes on.
    w->close();
    QVERIFY(gone(w));
}

void tst_CardWindow::editedCardOnAPageThatIsSlowOrGone_data() {
    QTest::addColumn<bool>("cardWindow");
    QTest::addColumn<bool>("pageGone");
    // A page that answers only after a while (a loaded machine) is waited for and the edit is saved; a
    // page whose renderer died cannot give the texts: the save is refused with the notice and the stored
    // card stays as it was.
    QTest::newRow("study screen, slow page") << false << false;
    QTest::newRow("study screen, page gone") << false << true;
    QTest::newRow("card window, slow page") << true << false;
    QTest::newRow("card window, page gone") << true << true;
}

void tst_CardWindow::editedCardOnAPageThatIsSlowOrGone() {
    QFETCH(bool, cardWindow);
    QFETCH(bool, pageGone);
    const qint32 id = StudyRun::addCard(1, StudyRun::due());
    QPointer<DisplayCardFrm> w;
    NewEditor* editor = nullptr;
    // The same edit is made either in a card window opened for editing or on the study screen
    // switched to editing.
    if (cardWindow) {
        w = open(id, true);
        QVERIFY(w);
        editor = w->NewEditor1;
    } else {
        m_run->startStudy(1, 2);
        QVERIFY(m_run->waitForStars());
        QCOMPARE(m_run->study->ShownCardID(), id);
        // The study screen's card stays read-only until this click.
        m_run->study->EditorReadOnlyCmd_Click();
        editor = m_run->study->NewEditor1;
    }
    QVERIFY(!editor->EditorReadOnly);
    editor->setFrontData("edited front");
    editor->setBackData("<p>edited</p>");
    // The editor's pages update asynchronously, so each text is read back until it matches, for up
    // to 30 seconds.
    QTRY_COMPARE_WITH_TIMEOUT(editor->getFrontData(), QStringLiteral("edited front"), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(editor->getBackData(), QStringLiteral("<p>edited</p>"), 30000);

    // Only the back page is disturbed.
    platform::Browser* back = editor->BackWB;
    if (pageGone) {
        // The page's renderer process is killed with SIGKILL so it cannot answer for the texts;
        // the wait then runs until the browser no longer sees the page as loaded.
        const qint64 pid = back->view()->page()->renderProcessPid();
        QVERIFY(pid > 0);
        QCOMPARE(::kill(pid_t(pid), SIGKILL), 0);
        QTRY_VERIFY_WITH_TIMEOUT(!back->isLoaded(), 30000);
    } else {
        // Busy for longer than the two reads of the back that a close makes used to wait for it.
        back->run("(function(){var end=Date.now()+25000;while(Date.now()<end);})()");
    }
    // Cancels any tip already shown, so the tip checked after a failed save on the study screen
    // can only come from that save.
    HelpFrm::instance()->cancelshow();
    // The card window is closed by the user, while the study screen saves when an answer is given.
    if (cardWindow)
        closeBox(w);
    else
        m_run->study->SubmitAnswer(2);

    // A slow page is waited for, and both texts reach the store.
    if (!pageGone) {
        if (cardWindow)
            QVERIFY(gone(w));
        QCOMPARE(StudyRun::column(id, "Card_Front_Plain_Text").toString(), QStringLiteral("edited front"));
        QCOMPARE(StudyRun::column(id, "Card_Back").toString(), QStringLiteral("<p>edited</p>"));
        return;
    }
    // With the page gone the save is refused: the card window stays open with its notice, and the
    // study screen stays on the card and shows the notice as a tip.
    if (cardWindow) {
        QVERIFY(w && w->isVisible());
        QCOMPARE(TakeNotice(w).text, QStringLiteral("This card could not be saved."));
    } else {
        QCOMPARE(m_run->study->ShownCardID(), id);
        QTRY_VERIFY(HelpFrm::instance()->isVisible());
        QCOMPARE(HelpFrm::instance()->tipText(), QStringLiteral("This card could not be saved."));
    }
    // All three columns keep their seeded values, so neither the texts nor the answer's rating
    // were written.
    QCOMPARE(StudyRun::column(id, "Card_Front_Plain_Text").toString(), QStringLiteral("due"));
    QCOMPARE(StudyRun::column(id, "Card_Back").toString(), QStringLiteral("<p>back</p>"));
    QCOMPARE(StudyRun::column(id, "Stars").toInt(), 3);
    if (cardWindow) {
        // The program's close goes on, and writes nothing either.
        w->close();
        QVERIFY(gone(w));
        QCOMPARE(StudyRun::column(id, "Card_Back").toString(), QStringLiteral("<p>back</p>"));
    }
}

void tst_CardWindow::closeDuringTheEditorLoadSavesNothing() {
    // The close that comes while the editor's pages load closes the window at once, as no card is shown
    // yet: nothing is written, and the pages' answers that come after find nothing.
    const qint32 id = StudyRun::addCard(1, Row());
    // The card is changed only in memory; the stored front stays 'front'.
    auto xCard = std::make_shared<card>();
    QVERIFY(xCard->SearchCardByID(id));
    xCard->Card_Front_Plain_Text = "changed before";
    // The window is built and shown by hand instead of through the opener, so that the close can
    // be queued before SetCard starts loading.
    QPointer<DisplayCardFrm> w = new DisplayCardFrm(m_run->window());
    w->Parent = m_run->window();
    w->show();
    // A zero-delay timer runs at the next pass of the event loop, after SetCard has been called;
    // with w as its context, Qt drops the call if the window is already deleted.
    QTimer::singleShot(0, w, [w] { closeBox(w); });
    w->SetCard(xCard);
    QVERIFY(gone(w));
    // The change made only in memory was never written.
    QCOMPARE(StudyRun::column(id, "Card_Front_Plain_Text").toString(), QStringLiteral("front"));
}

void tst_CardWindow::windowMadeAheadShowsTheNextCard() {
    // A back that the editor writes in its own form: the window must compare with that form at the close.
    const qint32 a = StudyRun::addCard(1, Row{"alpha", "<P>first"});
    const qint32 b = StudyRun::addCard(1, Row{"beta", "<P>second"});
    // Polls for up to 30 seconds for the prepared window and returns it, or a null pointer on
    // timeout.
    const auto madeAhead = [] {
        QPointer<QWidget> window;
        return QTest::qWaitFor([&] { return bool(window = MathModule::PreparedDisplayCardFrm()); }, 30000)
                   ? window
                   : QPointer<QWidget>();
    };
    QPointer<DisplayCardFrm> w = open(a);
    QVERIFY(w);
    closeBox(w);
    QVERIFY(gone(w));
    // The next window is made ahead, hidden and not counted among the open ones.
    QPointer<QWidget> ahead = madeAhead();
    QVERIFY(ahead && !ahead->isVisible());
    QVERIFY(cardWindows().isEmpty());
    w = open(b);
    // The opener uses the prepared window instead of making a new one.
    QCOMPARE(w.data(), ahead.data());
    QCOMPARE(w->NewEditor1->getFrontData(), QStringLiteral("beta"));
    // The stored '<P>second' comes back in the editor's own form.
    QCOMPARE(w->NewEditor1->getBackData(), QStringLiteral("<p>second</p>"));
    QCOMPARE(w->SelectListCMD->Caption(), QStringLiteral("Set 1"));
    // Closed unchanged: nothing is written.
    db().execute(QString("UPDATE [Table1] SET Card_Back='outside' WHERE ID=%1").arg(b));
    // The editor's form of the back differs from the stored text, yet an unchanged close writes
    // nothing, as 'outside' shows.
    closeBox(w);
    QVERIFY(gone(w));
    QCOMPARE(StudyRun::column(b, "Card_Back").toString(), QStringLiteral("outside"));
    // Opened for editing in the next one made ahead: the edit is saved.
    ahead = madeAhead();
    QVERIFY(ahead);
    // The next prepared window is opened for editing, so the editing state has to be applied on
    // reuse as well.
    w = open(a, true);
    QCOMPARE(w.data(), ahead.data());
    QVERIFY(!w->NewEditor1->EditorReadOnly);
    w->NewEditor1->setBackData("<p>edited</p>");
    closeBox(w);
    QVERIFY(gone(w));
    QCOMPARE(StudyRun::column(a, "Card_Back").toString(), QStringLiteral("<p>edited</p>"));
}

void tst_CardWindow::windowMadeAheadGoesWhileItsPagesLoad() {
    // The window made ahead may go while its pages load (with the main window, at the program's end):
    // the answers still under way find nothing, and the next one made works.
    MathModule::PrepareDisplayCardFrm();
    // While its pages load, the prepared window is registered under PreparedDisplayCardFrm but is
    // not yet returned by PreparedDisplayCardFrm().
    const QList<QPointer<QWidget>> loading = FormsModule::LoadedWindows(QStringLiteral("PreparedDisplayCardFrm"));
    QCOMPARE(loading.size(), 1);
    QVERIFY(!MathModule::PreparedDisplayCardFrm());
    // Deleted while loading; the answers its pages send later must not reach it.
    delete loading.first().data();
    // A new preparation then completes within 30 seconds and serves the next open.
    MathModule::PrepareDisplayCardFrm();
    QTRY_VERIFY_WITH_TIMEOUT(MathModule::PreparedDisplayCardFrm(), 30000);
    const qint32 id = StudyRun::addCard(1, Row{"gamma", "<p>third</p>"});
    QPointer<DisplayCardFrm> w = open(id);
    QVERIFY(w);
    QCOMPARE(w->NewEditor1->getFrontData(), QStringLiteral("gamma"));
    closeBox(w);
    QVERIFY(gone(w));
}

void tst_CardWindow::blankedFrontKeepsTheStoredOne() {
    const qint32 id = StudyRun::addCard(1, Row());
    QPointer<DisplayCardFrm> w = open(id, true);
    QVERIFY(w);
    // A front made only of spaces counts as blank, so the stored front is kept while the new back
    // is saved.
    w->NewEditor1->setFrontData("   ");
    w->NewEditor1->setBackData("<p>new back</p>");
    closeBox(w);
    QVERIFY(gone(w));
    QCOMPARE(StudyRun::column(id, "Card_Front_Plain_Text").toString(), QStringLiteral("front"));
    QCOMPARE(StudyRun::column(id, "Card_Back").toString(), QStringLiteral("<p>new back</p>"));
}

void tst_CardWindow::openerRefusesFocusesAndRecovers() {
    const qint32 a = StudyRun::addCard(1, StudyRun::due("a"));
    StudyRun::addCard(1, StudyRun::due("b"));
    IntroFrm* main = m_run->window();
    // A second call while the first window still loads its pages, and one after, focus that window.
    auto xCard = std::make_shared<card>();
    QVERIFY(xCard->SearchCardByID(a));
    // The opener returns before the window has loaded its card, so exactly one window exists and
    // CardLoaded is still false.
    MathModule::OpenDisplayCardFrm(xCard, false);
    QCOMPARE(cardWindows().size(), 1);
    QVERIFY(!qobject_cast<DisplayCardFrm*>(cardWindows().first().data())->CardLoaded());
    // Opening the same card again, both during the load and after it, gives that same window
    // instead of a second one.
    QPointer<DisplayCardFrm> w = open(a);
    QVERIFY(w);
    QCOMPARE(open(a), w.data());
    QCOMPARE(cardWindows().size(), 1);
    // The main window is left enabled after these calls.
    QVERIFY(main->isEnabled());
    w->close();
    QVERIFY(gone(w));
    // Making the window fails: no window, the main window enabled again.
    MathModule::BeforeDisplayCardFrm = [] { throw std::runtime_error("no window"); };
    // BeforeDisplayCardFrm throws, so no window is made, and the main window must still end up
    // enabled.
    QVERIFY(!open(a));
    QVERIFY(main->isEnabled());
    MathModule::BeforeDisplayCardFrm = nullptr;
    // The card the study screen shows: a notice, no window.
    m_run->startStudy(1, 2);
    const qint32 shown = m_run->study->ShownCardID();
    TakeNotice(main);
    // The card the session is showing is refused, with a notice on the main window.
    QVERIFY(!open(shown));
    QCOMPARE(TakeNotice(main).text, QStringLiteral("The card for search is currently displayed here"));
    QVERIFY(cardWindows().isEmpty());
    QVERIFY(main->isEnabled());
}

void tst_CardWindow::ctrlFOpensTheOneCard() {
    StudyRun::addCard(1, Row{"apple", "<p>fruit</p>"});
    const qint32 pear = StudyRun::addCard(2, Row{"pear", "<p>another fruit</p>"});
    // The padded query still finds the single card whose front is pear, in set 2, and opens it.
    QVERIFY(FormsModule::HotKeyCtlF(QStringLiteral("  pear ")));
    QTRY_COMPARE(cardWindows().size(), 1);
    auto* w = qobject_cast<DisplayCardFrm*>(cardWindows().first().data());
    QVERIFY(w);
    // The window loads its card asynchronously, so CardLoaded is waited for before the card is
    // inspected.
    QTRY_VERIFY(w->CardLoaded());
    QCOMPARE(w->Card2EditID(), pear);
    QCOMPARE(w->NewEditor1->getBackData(), QStringLiteral("<p>another fruit</p>"));
    QCOMPARE(w->SelectListCMD->Caption(), QStringLiteral("Set 2"));
}

// Creates the application object and runs each private slot as a test, with init before and
// cleanup after each one.
QTEST_MAIN(tst_CardWindow)
#include "tst_cardwindow.moc"
