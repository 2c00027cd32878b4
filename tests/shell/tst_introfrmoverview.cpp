/*
 * Drives the main window's set overview through real mouse clicks against the card database. The
 * helpers in the anonymous namespace write cards, daily limits and today's statistics straight
 * into the tables, then find a set's row in the list and open it. Each test then checks the mode
 * number, the visible controls, the captions and the study kind that a start button hands on. A
 * FixedClock created in init pins the date, so card dates built from kNow count as yesterday, an
 * hour ago or tomorrow. Navigation hooks installed by a test are reset in cleanup.
 */
#include "browse/CardSetsList.h"
#include "controls/HelpFrm.h"
#include "controls/ListCMD.h"
#include "controls/MyProgressBar.h"
#include "controls/NewCMD.h"
#include "controls/cmd.h"
#include "platform/Clock.h"
#include "shell/IntroFrmModes.h"
#include "shell/NavigationHooks.h"
#include "shell/StatisticsChartView.h"
#include "shell/StatisticsPanel.h"
#include "shell/WindowNavigation.h"
#include "store/CardSetStatus.h"
#include "store/FormsModuleState.h"
#include "tests/shell/MainWindowFixture.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QElapsedTimer>

namespace {

// The moment the FixedClock is built with in init, so every date below is relative to the
// program's "now".
const QDateTime kNow(QDate(2024, 3, 10), QTime(12, 0));

// Formats a day relative to kNow as yyyyMMdd; day(-1) gives 20240309.
QString day(int offset) {
    return kNow.date().addDays(offset).toString("yyyyMMdd");
}
// Formats kNow shifted by seconds as yyyyMMddHHmm; minute(-3600) gives 202403101100, one hour
// before kNow.
QString minute(int offsetSecs) {
    return kNow.addSecs(offsetSecs).toString("yyyyMMddHHmm");
}

// All helpers write through the same connection the program reads, so a later reload or
// CalculateAllVariables sees the rows at once.
platform::Database& db() {
    return NewDBFunctionsMod::CardDb();
}

// Adds cards to a set: new ones (added yesterday), due ones (rated three stars, due an hour ago) and
// ones that may be reviewed ahead (due tomorrow, last studied two days ago).
void addCards(qint32 set, int fresh, int due, int ahead = 0) {
    // A failed INSERT is recorded by QVERIFY but only returns from the lambda, so the loops go on
    // adding the remaining rows.
    auto insert = [&](const QString& last, const QString& dueAt, const QString& added, int stars) {
        QVERIFY(db().execute(QString("INSERT INTO [Table1] (CardSetID, Card_Front_Plain_Text, Last_Study_Date, "
                                     "Due_Date, Addition_Date, Stars, SuspendedCard) VALUES (%1, 'f', '%2', '%3', "
                                     "'%4', %5, 0)")
                                 .arg(set)
                                 .arg(last, dueAt, added)
                                 .arg(stars)));
    };
    // Fresh cards carry "0" as last study and due date; addCards(1, 7, 3) gives seven of these and
    // three due ones.
    for (int i = 0; i < fresh; ++i)
        insert("0", "0", day(-1), 0);
    for (int i = 0; i < due; ++i)
        insert(day(-3), minute(-3600), day(-9), 4);
    for (int i = 0; i < ahead; ++i)
        insert(day(-2), minute(86400), day(-9), 4);
}

// fresh goes to NumberOfCardsToStudyTxt and review to NumberOfCardsToRevisionTxt; setLimits(1, 0,
// 0) holds every new card back.
void setLimits(qint32 set, int fresh, int review) {
    QVERIFY(db().execute(QString("UPDATE CardSets SET NumberOfCardsToStudyTxt=%1, NumberOfCardsToRevisionTxt=%2 "
                                 "WHERE ID=%3")
                             .arg(fresh)
                             .arg(review)
                             .arg(set)));
}

// Records what was already studied today (day(0), 20240310), which the overview subtracts from the
// daily limits.
void setToday(qint32 set, int fresh, int due) {
    QVERIFY(db().execute(QString("INSERT INTO StatisticsTable (CardSetID, StudyDate, NewCards, DueCards) VALUES "
                                 "(%1, '%2', %3, %4)")
                             .arg(set)
                             .arg(day(0))
                             .arg(fresh)
                             .arg(due)));
}

// The pool row of the list that shows this set.
ListCMD* rowOf(IntroFrm* w, const QString& name) {
    // The scan stops at the first index where Row returns null; hidden rows are skipped so a stale
    // caption on an unused row cannot match.
    for (int i = 0; w->DecksList->Row(i); ++i)
        if (w->DecksList->Row(i)->isVisible() && w->DecksList->Row(i)->Caption() == name)
            return w->DecksList->Row(i);
    return nullptr;
}

// A click as the learner makes it: nothing when the button is disabled.
void click(cmd* button) {
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

// Opens the overview of a set as the learner does: a click on its row, then a double-click.
bool openOverview(IntroFrm* w, const QString& name) {
    ListCMD* row = rowOf(w, name);
    if (!row)
        return false;
    // The single click selects the row first, as the learner would; QPoint(8, 8) lies inside the
    // row's top-left corner.
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(8, 8));
    QTest::mouseDClick(row, Qt::LeftButton, {}, QPoint(8, 8));
    // The overview face comes from a single-shot timer rather than from the double-click itself,
    // so the wait polls up to 5 s for mode 1.
    return QTest::qWaitFor([w] { return w->Mode == 1; }, 5000);
}

} // namespace

// Each slot starts its own MainWindowRun, so every test begins on the list with freshly created
// sets.
class tst_IntroFrmOverview : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void facesFollowTheTable();
    void overviewAfterDoubleClickThenStatisticsAndBack();
    void downloadPanelOverTheOverview();
    void startButtonsOpenTheirKinds();
    void learningPlanReloadsTheSet();
    void setDeletedBeforeTheOverview();
    void refreshWithTheDatabaseGone();

private:
    // Created anew in init and released in cleanup, so no test inherits another's clock.
    std::unique_ptr<testsupport::FixedClock> m_clock;
};

void tst_IntroFrmOverview::init() {
    m_clock = std::make_unique<testsupport::FixedClock>(kNow);
}

void tst_IntroFrmOverview::cleanup() {
    // Clears handlers such as the ShowPreferencesFrm lambda, which captures a test's local
    // variables by reference and must not outlive it.
    FormsModule::navigationHandlers() = {};
    m_clock.reset();
}

void tst_IntroFrmOverview::facesFollowTheTable() {
    MainWindowRun run(2);
    IntroFrm* w = run.start();
    QVERIFY(w);
    // Walks modes 1, 3, 4 and 5 and ends on 0, so the final palette check sees the list face
    // again.
    for (int mode : {1, 3, 4, 5, 0}) {
        w->Mode = mode;
        w->Adjustmode();
        const IntroFrmModes::Face face = IntroFrmModes::Adjust(mode, 2, QString());
        for (auto it = face.visible.cbegin(); it != face.visible.cend(); ++it) {
            // The layout decides the link group's room and the status bar's.
            if (it.key() == "VersionNumLBL" || it.key() == "CardSetStatusBar")
                continue;
            auto* control = w->findChild<QWidget*>(it.key());
            QVERIFY2(control, qPrintable(it.key()));
            // A control the table marks visible must not be hidden, and one it marks hidden must
            // be.
            QVERIFY2(control->isHidden() != it.value(), qPrintable(QString("mode %1: %2").arg(mode).arg(it.key())));
        }
        // Focus may arrive after the event loop runs, hence QTRY; an empty focus name or Picture2
        // is not checked.
        if (!face.focus.isEmpty() && face.focus != "Picture2")
            QTRY_COMPARE(QApplication::focusWidget(), w->findChild<QWidget*>(face.focus));
    }
    // Mode 0 paints the central widget white; the statistics face switches it to (240, 240, 240).
    QCOMPARE(w->centralWidget()->palette().color(QPalette::Window), QColor(Qt::white));
}

void tst_IntroFrmOverview::overviewAfterDoubleClickThenStatisticsAndBack() {
    MainWindowRun run(2);
    IntroFrm* w = run.start();
    QVERIFY(w);
    // Limits 5 new and 10 review, with 2 new and 1 review already done today: 5 - 2 leaves the 3
    // new cards the caption shows.
    setLimits(1, 5, 10);
    addCards(1, 7, 3);
    setToday(1, 2, 1);
    w->ReloadIntroFrmList();

    ListCMD* row = rowOf(w, "Set 1");
    QVERIFY(row);
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(8, 8));
    // Started just before the double-click, so the check below proves the face waited for Timer1's
    // 150 ms; 140 allows for timer slack.
    QElapsedTimer clock;
    clock.start();
    QTest::mouseDClick(row, Qt::LeftButton, {}, QPoint(8, 8));
    // The counts are read at once; the face follows from the timer.
    QCOMPARE(w->Mode, 0);
    QVERIFY(w->Timer1.isActive() && w->Timer1.isSingleShot());
    QCOMPARE(w->Timer1.interval(), 150);
    QCOMPARE(FormsModule::CurrentCardSet.Name, QString("Set 1"));
    QCOMPARE(FormsModule::CurrentCardSetStatus.NewCardsLeftToday, 3);
    // No waiting state or wait cursor may linger during the delay.
    QVERIFY(!w->DecksList->WaitingState);
    QVERIFY(!QApplication::overrideCursor());
    QTRY_COMPARE(w->Mode, 1);
    QVERIFY(clock.elapsed() >= 140);

    QVERIFY(w->Picture2->isVisible() && w->BannerLBL->isVisible() && w->BackCMD->isVisible());
    QVERIFY(!w->DecksList->isVisible() && !w->Picture1->isVisible() && !w->Frame1->isVisible());
    QCOMPARE(w->BannerLBL->Caption(), QString("Set 1"));
    QCOMPARE(w->NewCardsLBL->Caption(), QString("New Cards: 3"));
    QCOMPARE(w->DueCardsLBL->Caption(), QString("Review Cards: 3"));
    QCOMPARE(w->CardsStudied2dayLBL->Caption(), QString("Cards studied today: 2"));
    QCOMPARE(w->CardsReviewed2dayLBL->Caption(), QString("Cards reviewed today: 1"));
    QVERIFY(w->NormalStudyCMD->Enabled() && w->NormalStudyCMD->Flash());
    QVERIFY(w->ShowStatisticsCMD->isVisible() && w->ShowStatisticsCMD->Enabled());
    QCOMPARE(w->CardSetStatusBar->Value(), 30.0); // 3 of 10 cards studied

    // The statistics button must switch to mode 3 synchronously; the chart is filled later by
    // ChartTimer.
    click(w->ShowStatisticsCMD);
    QCOMPARE(w->Mode, 3);
    QVERIFY(w->StatisticsPic->isVisible() && !w->Picture2->isVisible());
    QCOMPARE(w->centralWidget()->palette().color(QPalette::Window), QColor(240, 240, 240));
    QCOMPARE(w->StatisticsPic->CardSetID, 1);
    // The bars are read only once ChartTimer has stopped.
    QTRY_VERIFY(!w->StatisticsPic->ChartTimer.isActive());
    QBarSet* bars = w->StatisticsPic->MSChart1->barSet();
    // Thirty days end with today at index 29, whose bar is 3.0, the 2 new plus 1 review rows
    // written by setToday.
    QCOMPARE(w->StatisticsPic->MSChart1->dayAxis()->count(), 30);
    QCOMPARE(bars->at(29), 3.0);
    QVERIFY(w->ShowStatisticsCMD->Enabled());

    // Back steps one face at a time: from statistics to the overview, then from the overview to
    // the list.
    click(w->BackCMD);
    QCOMPARE(w->Mode, 1);
    QVERIFY(w->Picture2->isVisible() && !w->StatisticsPic->isVisible());
    click(w->BackCMD);
    QCOMPARE(w->Mode, 0);
    QVERIFY(w->DecksList->isVisible() && !w->Picture2->isVisible() && !w->BackCMD->isVisible());
}

void tst_IntroFrmOverview::downloadPanelOverTheOverview() {
    MainWindowRun run(2);
    IntroFrm* w = run.start();
    QVERIFY(w);
    // A Link on set 2 makes the overview show Frame1 as well.
    QVERIFY(db().execute("UPDATE CardSets SET Link='https://example.org/set' WHERE ID=2"));
    QVERIFY(openOverview(w, "Set 2"));
    QVERIFY(w->Frame1->isVisible() && w->Picture2->isVisible());
    const QObjectList order = w->centralWidget()->children();
    // Later siblings paint on top in Qt, so Frame1 must follow Picture2 among the central widget's
    // children to cover it.
    QVERIFY(order.indexOf(w->Frame1) > order.indexOf(w->Picture2));
    click(w->BackCMD);
    QVERIFY(!w->Frame1->isVisible());
    // Set 1 has no Link, so opening it after set 2 must not bring the panel back.
    QVERIFY(openOverview(w, "Set 1"));
    QVERIFY(!w->Frame1->isVisible());
}

void tst_IntroFrmOverview::startButtonsOpenTheirKinds() {
    MainWindowRun run(1);
    IntroFrm* w = run.start();
    QVERIFY(w);
    setLimits(1, 5, 10);
    addCards(1, 4, 2);
    // kinds collects FormsModule::StudyKind at each study start and browsed the browser's
    // startupMode, in the order they happened.
    QList<qint32> kinds, browsed;
    bool disabledMeanwhile = true, waitPointer = true;
    cmd* pressed = nullptr;
    // Each start goes back to the overview before the next one.
    run.study->onShowNextCard = [&] {
        // Runs inside the study start, while the pressed button must still be disabled and the
        // wait cursor set.
        kinds << FormsModule::StudyKind;
        disabledMeanwhile = disabledMeanwhile && pressed && !pressed->Enabled();
        waitPointer =
            waitPointer && QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        // Going back inside the callback returns to the overview before click() returns, so the
        // next button is clicked on the overview again.
        FormsModule::BackToIntrofrm(-1);
    };
    run.browser->onSelectMode = [&](qint32) {
        browsed << run.browser->startupMode;
        disabledMeanwhile = disabledMeanwhile && !w->BrowseCardSetCMD->Enabled();
        FormsModule::BackToIntrofrm(-1);
    };
    QVERIFY(openOverview(w, "Set 1"));
    // The two count labels act as buttons too: NormalStudyCMD starts kind 2, NewCardsLBL kind 0
    // and DueCardsLBL kind 1.
    for (cmd* button : std::initializer_list<cmd*>{w->NormalStudyCMD, w->NewCardsLBL, w->DueCardsLBL}) {
        pressed = button;
        QVERIFY(button->Enabled());
        click(button);
        // Once the study returns, the button is enabled again.
        QVERIFY(button->Enabled());
    }
    click(w->BrowseCardSetCMD);
    QCOMPARE(kinds, QList<qint32>({2, 0, 1}));
    QCOMPARE(browsed, QList<qint32>({3}));
    QVERIFY(disabledMeanwhile && waitPointer);
    QVERIFY(!QApplication::overrideCursor());

    // Today's limits used with more cards waiting: "Continue Learning" starts kind 5.
    setToday(1, 5, 10);
    // Recomputes the overview from the database without reloading the list; today's 5 new and 10
    // review rows use up both limits.
    w->CalculateAllVariables();
    QVERIFY(w->ContinueFrame->isVisible() && !w->InfoLbl->isVisible());
    QCOMPARE(w->ContinueStudyCMD->Caption(), QString("Continue Learning"));
    // The normal button stays on screen but disabled and no longer flashing.
    QVERIFY(!w->NormalStudyCMD->Enabled() && !w->NormalStudyCMD->Flash() && w->NormalStudyCMD->isVisible());
    pressed = w->ContinueStudyCMD;
    click(w->ContinueStudyCMD);
    QCOMPARE(kinds.last(), 5);

    // Nothing due or new, cards to review ahead: "Review Ahead" starts kind 6.
    QVERIFY(db().execute("DELETE FROM [Table1]"));
    addCards(1, 0, 0, 2);
    w->CalculateAllVariables();
    QCOMPARE(w->ContinueStudyCMD->Caption(), QString("Review Ahead"));
    click(w->ContinueStudyCMD);
    QCOMPARE(kinds.last(), 6);

    // Nothing at all: the button offers nothing and opens nothing.
    QVERIFY(db().execute("DELETE FROM [Table1]"));
    addCards(1, 1, 0);
    // The single card is marked studied today and due in ten days (864000 s), so it is neither
    // new, due nor offered for review ahead.
    QVERIFY(db().execute("UPDATE [Table1] SET Last_Study_Date='" + day(0) + "', Stars=3, Due_Date='" + minute(864000) +
                         "'"));
    w->CalculateAllVariables();
    QVERIFY(!w->ContinueStudyCMD->Enabled());
    QVERIFY(w->InfoLbl->isVisible());
    QCOMPARE(w->InfoLbl->Caption(), QString("No cards to study for now."));
    click(w->ContinueStudyCMD);
    // Five starts in all: three from the buttons, then kinds 5 and 6; the click on the disabled
    // button added none.
    QCOMPARE(kinds.size(), 5);
}

void tst_IntroFrmOverview::learningPlanReloadsTheSet() {
    MainWindowRun run(1);
    IntroFrm* w = run.start();
    QVERIFY(w);
    // Both limits 0, so the four new cards cannot be studied today.
    setLimits(1, 0, 0);
    addCards(1, 4, 0);
    w->ReloadIntroFrmList();
    QVERIFY(openOverview(w, "Set 1"));
    // Daily limits of 0 hold the new cards back: the notice and the balloon say so.
    QVERIFY(w->InfoLbl->isVisible() && !w->NormalStudyCMD->isVisible());
    // The balloon appears asynchronously, hence QTRY.
    QTRY_VERIFY(HelpFrm::instance()->isVisible());

    qint32 asked = 0;
    // Stands in for the preferences dialog: it records the set asked for and saves limits 3 and 10
    // as the learner would before closing it.
    FormsModule::navigationHandlers().ShowPreferencesFrm = [&](QWidget* owner, qint32 set) {
        QCOMPARE(owner, w);
        asked = set;
        setLimits(set, 3, 10);
    };
    click(w->ChangeCardSetSettings);
    QCOMPARE(asked, 1);
    // The overview has read the set again after the dialog, so the new limit and caption appear
    // without opening it again.
    QCOMPARE(FormsModule::CurrentCardSet.NumberOfCardsToStudyTxt, 3);
    QCOMPARE(w->NewCardsLBL->Caption(), QString("New Cards: 3"));
    QVERIFY(w->NormalStudyCMD->isVisible() && w->NormalStudyCMD->Enabled() && !w->InfoLbl->isVisible());
    // The list was reloaded as well and now counts set 1 as unfinished.
    QCOMPARE(w->DecksList->GetOneUnfinishedSetName(), QString("Set 1"));
}

void tst_IntroFrmOverview::setDeletedBeforeTheOverview() {
    MainWindowRun run(2);
    IntroFrm* w = run.start();
    QVERIFY(w);
    addCards(2, 3, 0);
    // The row is selected first, then the set is removed from the database before the double-click
    // opens the overview.
    QTest::mouseClick(rowOf(w, "Set 2"), Qt::LeftButton, {}, QPoint(8, 8));
    QVERIFY(NewDBFunctionsMod::DeleteCardSetFromDatabase(2));
    QVERIFY(openOverview(w, "Set 2"));
    // The overview falls back to ID -1 and the empty-set notice, with statistics disabled and an
    // empty status bar.
    QCOMPARE(FormsModule::CurrentCardSet.ID, -1);
    QCOMPARE(w->InfoLbl->Caption(),
             QString("The card set is empty, add or create new cards inside it to start studying."));
    QVERIFY(w->InfoLbl->isVisible() && !w->NormalStudyCMD->isVisible() && !w->ShowStatisticsCMD->Enabled());
    QCOMPARE(w->CardSetStatusBar->Value(), 0.0);
}

void tst_IntroFrmOverview::refreshWithTheDatabaseGone() {
    MainWindowRun run(3);
    IntroFrm* w = run.start();
    QVERIFY(w);
    // Closing the lists connection makes the refresh's read fail.
    NewDBFunctionsMod::CloseListsRS();
    click(w->RefreshCMD);
    // The failed refresh must leave neither the list's waiting state nor the window's busy flag
    // set.
    QVERIFY(!w->DecksList->WaitingState);
    QVERIFY(!w->Busy());
    QTRY_VERIFY(HelpFrm::instance()->isVisible());
    QVERIFY(HelpFrm::instance()->tipText().contains("could not be read"));
    // The list takes clicks again.
    QTest::mouseClick(rowOf(w, "Set 2"), Qt::LeftButton, {}, QPoint(8, 8));
    // The window's selection follows the list's, so the click was handled normally.
    QCOMPARE(w->SelectedCardSetID, w->DecksList->getSelectedICardSetID);
    QCOMPARE(w->DecksList->getSelectedCardSetName, QString("Set 2"));
}

QTEST_MAIN(tst_IntroFrmOverview)
#include "tst_introfrmoverview.moc"
