// The study screen in the real main window, with the real editor, on a seeded card database and a fixed
// clock: the start of a session, the display of each card, the rating and its save, Back and Next, the
// end panel and the way back to the list.

#include "controls/HelpFrm.h"
#include "controls/MyGifCtl.h"
#include "controls/NewCMD.h"
#include "controls/cmd.h"
#include "editor/NewEditor.h"
#include "media/PlayerCtl.h"
#include "platform/gui/Browser.h"
#include "shell/ProgramEnd.h"
#include "shell/ProgramWiring.h"
#include "store/CardDatabase.h"
#include "store/CardSets.h"
#include "store/GraphicsModule.h"
#include "store/IntervalSchedule.h"
#include "store/StudyingSchedualeMod.h"
#include "store/card.h"
#include "study/EndOfRunOffer.h"
#include "tests/controls/ModalDriver.h"
#include "tests/study/StudyFixture.h"
#include "tests/support/SmallDisk.h"
#include "tests/support/TestSupport.h"

#include <QtTest>

using namespace studytest;

namespace {

// Notes what the window navigation has done by the time it resets the screen and asks for the first card.
class NotingStudyScreen : public StudyCardSetCtl {
public:
    QStringList steps;
    void ResetCtlProp() override {
        steps << "reset " + state();
        StudyCardSetCtl::ResetCtlProp();
    }
    void ShowNextCard() override {
        steps << "next " + state();
        StudyCardSetCtl::ShowNextCard();
    }

private:
    QString state() const {
        auto* w = qobject_cast<IntroFrm*>(FormsModule::MainWindow.data());
        const QList<int> c = StudyRun::counters();
        return QString("kind=%1 counters=%2,%3,%4 mode=%5/%6 set=%7 title=%8 shown=%9 covers=%10 wait=%11")
            .arg(FormsModule::StudyKind)
            .arg(c.value(0))
            .arg(c.value(1))
            .arg(c.value(2))
            .arg(w->Mode)
            .arg(w->PreviousMode)
            .arg(SelectedCardSetID())
            .arg(w->CaptionW())
            .arg(isVisible())
            .arg(geometry() == w->centralWidget()->rect())
            .arg(w->cursor().shape() == Qt::WaitCursor);
    }
};

QString front(StudyRun& run) {
    return run.study->NewEditor1->getFrontData();
}

} // namespace

class tst_StudyScreen : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void openStudyWindowInOrder();
    void nothingToStudyShowsTheEndPanel();
    void newAndReviewRunInTheSchedulersOrder();
    void displayRule_data();
    void displayRule();
    void ratingWithEachStar_data();
    void ratingWithEachStar();
    void unchangedCardWritesNothing();
    void backAndNextOverTheHistory();
    void endPanelOffers_data();
    void endPanelOffers();
    void offerLabelStartsNewAndReview();
    void continueKeepsHistoryAndCounters();
    void backToIntrofrm();
    void refusedSaveKeepsTheCard();
    void ratingOnAFullDiskSaysSo();
    void unusualRows();
    void cardOrSetDeletedWhileShown();
    void aChoiceThatFailsIsNoEndOfTheRun_data();
    void aChoiceThatFailsIsNoEndOfTheRun();
};

void tst_StudyScreen::cleanup() {
    FormsModule::StudyKind = -1;
    HelpFrm::instance()->cancelshow();
}

void tst_StudyScreen::openStudyWindowInOrder() {
    auto* screen = new NotingStudyScreen;
    StudyRun run(2, screen);
    IntroFrm* w = run.start();
    QVERIFY(w);
    const qint32 card = StudyRun::addCard(2, Row());
    StudyRun::setCounters(4, 5, 6);
    run.openSet(2);
    FormsModule::OpenStudyWindow(2);
    QCOMPARE(screen->steps,
             QStringList({"reset kind=2 counters=0,0,0 mode=5/1 set=2 title=Set 2 shown=1 covers=1 wait=1",
                          "next kind=2 counters=0,0,0 mode=5/1 set=2 title=Set 2 shown=1 covers=1 wait=1"}));
    QCOMPARE(w->cursor().shape(), Qt::ArrowCursor);
    QVERIFY(w->isEnabled());
    QCOMPARE(screen->ShownCardID(), card);
    QCOMPARE(screen->ShownCardSetID(), 2);
    QCOMPARE(front(run), QString("front"));
    // The screen's layout pass holds its painting while the editor lays out: the card panes must get
    // theirs back with it, or they never show a frame.
    const QList<QWidget*> panes{screen->NewEditor1, screen->NewEditor1->FrontWB, screen->NewEditor1->BackWB};
    for (QWidget* pane : panes)
        QVERIFY2(pane->updatesEnabled(), pane->metaObject()->className());
}

void tst_StudyScreen::nothingToStudyShowsTheEndPanel() {
    StudyRun run;
    QVERIFY(run.start());
    StudyRun::setCounters(1, 2, 3);
    // The player bar of a card heard earlier goes with the rest of the last run.
    run.study->PlayerCtl1->show();
    run.study->ResetCtlProp();
    QVERIFY(!run.study->PlayerCtl1->isVisibleTo(run.study));
    run.startStudy(1, 2);
    QCOMPARE(StudyRun::counters(), QList<int>({0, 0, 0}));
    QVERIFY(run.study->StudyFinishedFrame->isVisible());
    QVERIFY(!run.study->ThisCard);
    QCOMPARE(run.study->ShownCardID(), -1);
    QVERIFY(!run.study->ContinueStudyCMD->Enabled());
    QVERIFY(run.window()->isEnabled());
}

void tst_StudyScreen::newAndReviewRunInTheSchedulersOrder() {
    StudyRun run;
    QVERIFY(run.start());
    Row older, newer;
    older.front = "older new";
    older.added = day(-2);
    newer.front = "newer new";
    const qint32 n1 = StudyRun::addCard(1, older), n2 = StudyRun::addCard(1, newer);
    Row laterDue = StudyRun::due("later due");
    laterDue.due = minute(-1800);
    const qint32 d2 = StudyRun::addCard(1, laterDue), d1 = StudyRun::addCard(1, StudyRun::due("earlier due"));
    run.startStudy(1, 2);
    QList<qint32> shown;
    while (run.study->ThisCard && shown.size() < 10) {
        shown << run.study->ShownCardID();
        QVERIFY(run.waitForStars());
        run.study->SubmitAnswer(3);
    }
    // New cards come newest first, due cards earliest due first, the types taking turns by their counts.
    QCOMPARE(shown, QList<qint32>({n2, d1, n1, d2}));
    QVERIFY(run.study->StudyFinishedFrame->isVisible());
}

void tst_StudyScreen::displayRule_data() {
    QTest::addColumn<bool>("checkAnswers");
    QTest::addColumn<QString>("which");
    QTest::addColumn<bool>("backAtOnce");
    QTest::addColumn<bool>("stars");
    QTest::addColumn<bool>("autoPlayed");

    // A new card and every card of a set without answer checking show the back at once.
    QTest::newRow("new card, checking on") << true << "new" << true << true << true;
    QTest::newRow("rated before, checking on") << true << "rated" << false << true << false;
    QTest::newRow("rated before, checking off") << false << "rated" << true << true << true;
    // Cards from the history: the back at once, never played; stars only when due again.
    QTest::newRow("history, rated today, not due") << true << "history" << true << false << false;
    QTest::newRow("history, due again") << true << "history due" << true << true << false;
}

void tst_StudyScreen::displayRule() {
    QFETCH(bool, checkAnswers);
    QFETCH(QString, which);
    QFETCH(bool, backAtOnce);
    QFETCH(bool, stars);
    QFETCH(bool, autoPlayed);
    StudyRun run;
    QVERIFY(run.start());
    StudyRun::setOptions(1, checkAnswers, true);
    QVERIFY(testsupport::writeFile(run.mediaFolder() + "tone.mp3", "not really audio"));
    const QString back = R"(<p>back</p><img alt="M, tone.mp3" src="./J/audio.png">)";
    Row row = which == "new" ? Row() : StudyRun::due();
    row.back = back;
    const qint32 card = StudyRun::addCard(1, row);
    if (which.startsWith("history")) {
        Row other = StudyRun::due("other");
        other.due = minute(-60); // chosen after the first
        StudyRun::addCard(1, other);
    }
    run.startStudy(1, 2);
    QCOMPARE(run.study->ShownCardID(), card);
    if (which.startsWith("history")) {
        // Rated (again in ten minutes, or in days), the next card shows; Back returns to it.
        QVERIFY(run.waitForStars());
        run.study->SubmitAnswer(which == "history due" ? 0 : 3);
        QVERIFY(run.study->ShownCardID() != card);
        if (which == "history due")
            run.clock.set(kNow.addSecs(11 * 60));
        run.audio.played.clear();
        QVERIFY(run.study->BackButton->Enabled());
        run.study->BackButton_Click();
        QCOMPARE(run.study->ShownCardID(), card);
    }
    QCOMPARE(run.study->NewEditor1->EditorCardBackVisibility, backAtOnce);
    QCOMPARE(run.study->ShowAnswerCMD->isVisible(), !backAtOnce);
    QCOMPARE(run.study->ThinkingGIF->isVisible(), !backAtOnce);
    QCOMPARE(run.study->ThinkingGIF->Timer1().isActive(), !backAtOnce);
    QCOMPARE(run.study->EditorReadOnlyCmd->Enabled(), backAtOnce);
    QVERIFY(run.study->SettingsCMD->Enabled());
    QCOMPARE(run.audio.played, autoPlayed ? QStringList({"tone.mp3"}) : QStringList());
    QCOMPARE(run.study->PassBottomsContainer->CardxAttemptNumber,
             int(StudyRun::column(card, "xAttemptNumber").toInt()));
    // The stars come a second later, whether or not the back was revealed; else Next is offered.
    QVERIFY(!run.study->PassBottomsContainer->isVisible());
    QCOMPARE(run.study->NextButton->isVisible(), !stars);
    QCOMPARE(run.waitForStars(), stars);
    QCOMPARE(run.study->NextButton->isVisible(), !stars);

    if (!backAtOnce) {
        // Revealing the answer always plays the first audio of the back.
        emit run.study->ShowAnswerCMD->Click();
        QVERIFY(run.study->NewEditor1->EditorCardBackVisibility);
        QVERIFY(!run.study->ShowAnswerCMD->isVisible() && !run.study->ThinkingGIF->isVisible());
        QVERIFY(run.study->EditorReadOnlyCmd->Enabled());
        QCOMPARE(run.audio.played, QStringList({"tone.mp3"}));
    }
}

void tst_StudyScreen::ratingWithEachStar_data() {
    QTest::addColumn<int>("star");
    for (int star = 0; star <= 4; ++star)
        QTest::addRow("star %d", star) << star;
}

void tst_StudyScreen::ratingWithEachStar() {
    QFETCH(int, star);
    StudyRun run;
    QVERIFY(run.start());
    Row row = StudyRun::due();
    row.attempt = 3;
    const qint32 id = StudyRun::addCard(1, row);
    Row next = StudyRun::due("next");
    next.due = minute(-60);
    StudyRun::addCard(1, next);
    run.startStudy(1, 2);
    QCOMPARE(run.study->ShownCardID(), id);
    // What the card object makes of the rating when the schedule is asked with the attempt number before it.
    card expected;
    QVERIFY(expected.SearchCardByID(id));
    expected.SubmitCardSub(star, MathModule::NextDueDate(star, 3));
    QVERIFY(expected.Due_Date != "0");

    QVERIFY(run.waitForStars());
    run.study->SubmitAnswer(star);
    QCOMPARE(StudyRun::column(id, "Stars").toInt(), star + 1);
    QCOMPARE(StudyRun::column(id, "Due_Date").toString(), expected.Due_Date);
    QCOMPARE(StudyRun::column(id, "Last_Study_Date").toString(), day(0));
    QCOMPARE(StudyRun::column(id, "xAttemptNumber").toInt(), expected.xAttemptNumber);
    // Counted once, as a due card: today's statistics and the session counter.
    QCOMPARE(StudyRun::today(1), qMakePair(0, 1));
    QCOMPARE(StudyRun::counters(), QList<int>({0, 1, 0}));
    // Going back to the rated card and on again counts nothing more.
    QVERIFY(run.study->ShownCardID() != id);
    run.study->BackButton_Click();
    QCOMPARE(run.study->ShownCardID(), id);
    run.study->NextButton_Click();
    QCOMPARE(StudyRun::today(1), qMakePair(0, 1));
    QCOMPARE(StudyRun::counters().value(1), 1);
}

void tst_StudyScreen::unchangedCardWritesNothing() {
    StudyRun run;
    QVERIFY(run.start());
    Row first;
    first.front = "first";
    first.back = "<p>first back</p>";
    first.added = day(-2);
    const qint32 a = StudyRun::addCard(1, first);
    Row second;
    second.front = "second";
    const qint32 b = StudyRun::addCard(1, second);
    run.startStudy(1, 2);
    QCOMPARE(run.study->ShownCardID(), b);
    run.study->SubmitAnswer(3);
    QCOMPARE(run.study->ShownCardID(), a);
    const QString before = StudyRun::rowText(a);
    // Leaving the card as it was writes nothing.
    run.study->BackButton_Click();
    QCOMPARE(run.study->ShownCardID(), b);
    QCOMPARE(StudyRun::rowText(a), before);
    run.study->NextButton_Click();
    QCOMPARE(run.study->ShownCardID(), a);
    QCOMPARE(front(run), QString("first"));

    // An emptied front is refilled from the stored one before the changed back is saved.
    run.study->NewEditor1->setFrontData("   ");
    run.study->NewEditor1->setBackData("<p>new back</p>");
    run.study->BackButton_Click();
    QCOMPARE(StudyRun::column(a, "Card_Front_Plain_Text").toString(), QString("first"));
    QCOMPARE(StudyRun::column(a, "Card_Back").toString(), QString("<p>new back</p>"));
    QCOMPARE(StudyRun::column(a, "Stars").toInt(), 0);
    QCOMPARE(StudyRun::counters(), QList<int>({1, 0, 0}));
}

void tst_StudyScreen::backAndNextOverTheHistory() {
    StudyRun run;
    QVERIFY(run.start());
    Row row;
    row.added = day(-3);
    row.front = "a";
    const qint32 a = StudyRun::addCard(1, row);
    row.added = day(-4);
    row.front = "b";
    const qint32 b = StudyRun::addCard(1, row);
    run.startStudy(1, 2);
    QCOMPARE(run.study->ShownCardID(), a);
    QVERIFY(!run.study->BackButton->Enabled() && !run.study->NextButton->Enabled());
    run.study->SubmitAnswer(3);
    QCOMPARE(run.study->ShownCardID(), b); // pending: shown, not rated
    QVERIFY(run.study->BackButton->Enabled() && !run.study->NextButton->Enabled());

    // Back: the card seen, its back at once; Next offered instead of stars (rated today, not due).
    run.study->BackButton_Click();
    QCOMPARE(run.study->ShownCardID(), a);
    QCOMPARE(front(run), QString("a"));
    QVERIFY(run.study->NextButton->isVisible() && run.study->NextButton->Enabled());
    QVERIFY(!run.study->BackButton->Enabled());
    // A newer card now comes first for the scheduler, yet Next returns to the pending one.
    row.added = day(-1);
    row.front = "c";
    const qint32 c = StudyRun::addCard(1, row);
    run.study->NextButton_Click();
    QCOMPARE(run.study->ShownCardID(), b);
    QCOMPARE(run.study->CardHistory().Entries(), QStringList({QString::number(a), QString::number(b)}));

    // The pending card deleted meanwhile: Next shows the scheduler's card.
    run.study->BackButton_Click();
    QVERIFY(db().execute(QString("DELETE FROM Table1 WHERE ID=%1").arg(b)));
    run.study->NextButton_Click();
    QCOMPARE(run.study->ShownCardID(), c);
    QCOMPARE(run.study->CardHistory().Entries(), QStringList({QString::number(a), QString::number(c)}));
    // Back skips nothing that is left, and the history never names the deleted card.
    run.study->BackButton_Click();
    QCOMPARE(run.study->ShownCardID(), a);
}

void tst_StudyScreen::endPanelOffers_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("cardsLeft");
    QTest::addColumn<int>("nextKind");
    // Today's limits are used up: kinds 0 to 2 end at once; the others end at once only with nothing left.
    QTest::newRow("new only, more new") << 0 << true << 3;
    QTest::newRow("review only, more due") << 1 << true << 4;
    QTest::newRow("new and review, more of both") << 2 << true << 5;
    for (int kind = 0; kind <= 6; ++kind)
        QTest::addRow("kind %d, nothing left", kind) << kind << false << -1;
}

void tst_StudyScreen::endPanelOffers() {
    QFETCH(int, kind);
    QFETCH(bool, cardsLeft);
    QFETCH(int, nextKind);
    StudyRun run;
    QVERIFY(run.start());
    StudyRun::setLimits(1, 1, 1);
    StudyRun::setToday(1, 1, 1);
    Row rated = StudyRun::due("rated today");
    rated.last = day(0);
    rated.due = minute(86400 * 3);
    StudyRun::addCard(1, rated);
    if (cardsLeft) {
        StudyRun::addCard(1, Row());
        StudyRun::addCard(1, StudyRun::due());
    }
    run.startStudy(1, kind);
    QVERIFY(run.study->StudyFinishedFrame->isVisible());
    const EndOfRunOffer::Offer offer = EndOfRunOffer::For(kind, NewDBFunctionsMod::GetCardSetInfo(1, false));
    QCOMPARE(offer.NextStudyKind, nextKind);
    QCOMPARE(FormsModule::CurrentCardSetStatus, NewDBFunctionsMod::GetCardSetInfo(1, false));
    QCOMPARE(run.study->NextStudyKind, nextKind);
    QCOMPARE(run.study->ContinueStudyCMD->Caption(), offer.ContinueCaption);
    QCOMPARE(run.study->ContinueStudyCMD->Enabled(), nextKind != -1);
    QCOMPARE(run.study->ContinueStudyCMD->Flash(), nextKind != -1);
    QCOMPARE(run.study->ORLabel->Caption(), QString("OR"));
    QVERIFY(!run.study->ORLabel->HandCursor() && !run.study->OfferClickable);
    // A click on the plain label does nothing.
    emit run.study->ORLabel->Click();
    QVERIFY(run.study->StudyFinishedFrame->isVisible());
    QCOMPARE(FormsModule::StudyKind, kind);
    if (nextKind != -1) {
        emit run.study->ContinueStudyCMD->Click();
        QCOMPARE(FormsModule::StudyKind, nextKind);
        QVERIFY(!run.study->StudyFinishedFrame->isVisible());
        QVERIFY(run.study->ThisCard && run.study->ShownCardID() > 0);
    }
}

void tst_StudyScreen::offerLabelStartsNewAndReview() {
    StudyRun run;
    QVERIFY(run.start());
    for (int i = 0; i < 3; ++i)
        StudyRun::addCard(1, StudyRun::due());
    run.startStudy(1, 0);
    QVERIFY(run.study->StudyFinishedFrame->isVisible());
    QCOMPARE(run.study->ORLabel->Caption(), QString("You still have 3 review cards"));
    QVERIFY(run.study->ORLabel->HandCursor() && run.study->ORLabel->underline() && run.study->OfferClickable);
    QVERIFY(!run.study->ContinueStudyCMD->Enabled() && !run.study->ContinueStudyCMD->Flash());
    emit run.study->ORLabel->Click();
    QCOMPARE(FormsModule::StudyKind, 2);
    QVERIFY(!run.study->StudyFinishedFrame->isVisible());
    QCOMPARE(run.study->ShownCardSetID(), 1);
    QVERIFY(run.study->ORLabel->Enabled());
}

void tst_StudyScreen::continueKeepsHistoryAndCounters() {
    StudyRun run;
    QVERIFY(run.start());
    StudyRun::setLimits(1, 1, 1);
    StudyRun::addCard(1, Row());
    StudyRun::addCard(1, Row());
    run.startStudy(1, 2);
    const qint32 first = run.study->ShownCardID();
    run.study->SubmitAnswer(3);
    QVERIFY(run.study->StudyFinishedFrame->isVisible());
    QCOMPARE(run.study->NextStudyKind, 5);
    QCOMPARE(StudyRun::counters(), QList<int>({0, 0, 0}));
    StudyRun::setCounters(7, 0, 0);
    emit run.study->ContinueStudyCMD->Click();
    QCOMPARE(FormsModule::StudyKind, 5);
    QCOMPARE(StudyRun::counters(), QList<int>({7, 0, 0}));
    QVERIFY(run.study->ShownCardID() != first && run.study->ShownCardID() > 0);
    QVERIFY(run.study->ContinueStudyCMD->Enabled());
    run.study->BackButton_Click();
    QCOMPARE(run.study->ShownCardID(), first);

    // The scheduler finding nothing after all ends the run again rather than showing an empty card.
    run.study->NextButton_Click();
    QVERIFY(db().execute("DELETE FROM Table1"));
    run.study->SubmitAnswer(3);
    QVERIFY(run.study->StudyFinishedFrame->isVisible());
    run.study->NextStudyKind = 5;
    emit run.study->ContinueStudyCMD->Click();
    QVERIFY(run.study->StudyFinishedFrame->isVisible());
    QVERIFY(!run.study->ThisCard);
    QCOMPARE(run.study->CardHistory().Entries().size(), 2);
}

void tst_StudyScreen::backToIntrofrm() {
    StudyRun run(2);
    IntroFrm* w = run.start();
    QVERIFY(w);
    StudyRun::addCard(1, Row());
    // Started from the overview, a close by the user returns to the overview with the set read again.
    run.startStudy(1, 2);
    QCOMPARE(w->Mode, 5);
    QVERIFY(db().execute("UPDATE CardSets SET Name='Renamed' WHERE ID=1"));
    w->CloseByUser();
    QTRY_COMPARE(w->Mode, 1);
    QVERIFY(w->isVisible());
    QCOMPARE(FormsModule::StudyKind, -1);
    QCOMPARE(FormsModule::CurrentCardSet.Name, QString("Renamed"));
    QCOMPARE(w->CaptionW(), QString("Mnemora"));
    QVERIFY(!run.study->isVisible());
    QVERIFY(w->isEnabled() && !w->WaitingGIF->isVisible());

    // From the end panel the back button goes to the list whatever was left.
    run.startStudy(2, 2);
    QVERIFY(run.study->StudyFinishedFrame->isVisible());
    QCOMPARE(w->CaptionW(), QString("Set 2"));
    emit run.study->Back2ItroCMD->Click();
    QCOMPARE(w->Mode, 0);
    QCOMPARE(FormsModule::StudyKind, -1);
    QCOMPARE(FormsModule::CurrentCardSet.ID, 2);
    QVERIFY(!run.study->isVisible() && !w->WaitingGIF->isVisible());
}

void tst_StudyScreen::refusedSaveKeepsTheCard() {
    StudyRun run;
    IntroFrm* w = run.start();
    QVERIFY(w);
    const qint32 id = StudyRun::addCard(1, StudyRun::due());
    run.startStudy(1, 2);
    QVERIFY(run.waitForStars());
    const card shownBefore = *run.study->ThisCard;
    NewDBFunctionsMod::CloseListsRS();
    run.study->SubmitAnswer(2);
    QCOMPARE(run.study->ShownCardID(), id);
    QCOMPARE(run.study->ThisCard->Stars, shownBefore.Stars);
    QCOMPARE(run.study->ThisCard->Due_Date, shownBefore.Due_Date);
    QCOMPARE(run.study->ThisCard->xAttemptNumber, shownBefore.xAttemptNumber);
    QCOMPARE(run.study->ThisCard->Last_Study_Date, shownBefore.Last_Study_Date);
    QTRY_VERIFY(HelpFrm::instance()->isVisible());
    QVERIFY(HelpFrm::instance()->tipText().contains("could not be saved"));
    QVERIFY(w->isEnabled());
    QVERIFY(run.study->PassBottomsContainer->isVisible());
    QCOMPARE(front(run), QString("due"));

    // An edit that cannot be saved keeps the learner on the card; a close by the program goes on.
    run.study->NewEditor1->setBackData("<p>edited</p>");
    w->CloseByUser();
    QCOMPARE(w->Mode, 5);
    QVERIFY(w->isVisible());
    QPointer<IntroFrm> window = w;
    GraphicsModule::CloseProgramWindows();
    QTRY_VERIFY(!window || !window->isVisible());
    GraphicsModule::SetProgramIsEnding(false);
}

void tst_StudyScreen::ratingOnAFullDiskSaysSo() {
    StudyRun run;
    IntroFrm* w = run.start();
    QVERIFY(w);
    testsupport::SmallDisk disk;
    if (!disk.mounted())
        QSKIP(qPrintable(disk.why()));
    QVERIFY(disk.takeCardDatabase());
    const qint32 id = StudyRun::addCard(1, StudyRun::due());
    run.startStudy(1, 2);
    QVERIFY(run.waitForStars());
    QVERIFY(disk.fill());
    run.study->SubmitAnswer(3);
    QCOMPARE(run.study->ShownCardID(), id);
    HelpFrm* balloon = HelpFrm::instance();
    QTRY_VERIFY(balloon->isVisible());
    QVERIFY2(balloon->tipText().startsWith("This card could not be saved. The disk is full"),
             qPrintable(balloon->tipText()));
    QCOMPARE(balloon->TimeOutTimer.interval(), 5000);

    // With room again the same rating is saved.
    disk.release();
    run.study->SubmitAnswer(3);
    card saved;
    QVERIFY(saved.SearchCardByID(id));
    QCOMPARE(saved.Stars, QString("4"));
}

void tst_StudyScreen::unusualRows() {
    StudyRun run;
    QVERIFY(run.start());
    Row noDue = StudyRun::due("stars without a due date");
    noDue.due = "0";
    const qint32 a = StudyRun::addCard(1, noDue);
    Row future = StudyRun::due("studied in the future");
    future.last = day(30);
    future.due = minute(-7200);
    const qint32 b = StudyRun::addCard(1, future);
    Row active;
    active.front = "scripts";
    active.back = R"(<p id="p">back</p><img src="x" onerror="document.getElementById('p').textContent='ran'">)"
                  R"(<script>document.getElementById('p').textContent='ran'</script>)";
    const qint32 c = StudyRun::addCard(1, active);
    const QString untouched = StudyRun::rowText(a);
    run.startStudy(1, 2);
    QSet<qint32> rated;
    while (run.study->ThisCard && rated.size() < 5) {
        const qint32 id = run.study->ShownCardID();
        if (id == c) {
            QTest::qWait(300);
            QVERIFY(!run.study->NewEditor1->getBackData().contains(">ran<"));
            QVERIFY(run.study->NewEditor1->getBackData().contains("back"));
        }
        rated << id;
        run.study->SubmitAnswer(3);
    }
    // The scheduler leaves a rated card without a due moment alone; the run never touches it.
    QCOMPARE(rated, QSet<qint32>({b, c}));
    QCOMPARE(StudyRun::rowText(a), untouched);
    // Shown all the same, it is rated and saved like any other.
    run.study->ThisCard = std::make_shared<card>();
    QVERIFY(run.study->ThisCard->SearchCardByID(a));
    QVERIFY(run.study->DisplayCard(0));
    QCOMPARE(front(run), QString("stars without a due date"));
    run.study->SubmitAnswer(3);
    for (qint32 id : {a, b, c}) {
        QCOMPARE(StudyRun::column(id, "Stars").toInt(), 4);
        QCOMPARE(StudyRun::column(id, "Last_Study_Date").toString(), day(0));
    }
}

void tst_StudyScreen::cardOrSetDeletedWhileShown() {
    StudyRun run(2);
    QVERIFY(run.start());
    const qint32 a = StudyRun::addCard(1, Row());
    Row later;
    later.added = day(-2);
    const qint32 b = StudyRun::addCard(1, later);
    run.startStudy(1, 2);
    QCOMPARE(run.study->ShownCardID(), a);
    // The card deleted elsewhere: its rating has nothing left to keep, and the run goes on.
    QVERIFY(db().execute(QString("DELETE FROM Table1 WHERE ID=%1").arg(a)));
    run.study->SubmitAnswer(3);
    QCOMPARE(run.study->ShownCardID(), b);
    QCOMPARE(StudyRun::counters(), QList<int>({0, 0, 0}));
    // Back never reaches the deleted card.
    run.study->BackButton_Click();
    QCOMPARE(run.study->ShownCardID(), b);
    QVERIFY(!run.study->BackButton->Enabled());

    // The whole set deleted: the rating ends the run, and the way back reads the set as gone.
    QVERIFY(NewDBFunctionsMod::DeleteCardSetFromDatabase(1));
    run.study->SubmitAnswer(3);
    QVERIFY(run.study->StudyFinishedFrame->isVisible());
    emit run.study->Back2ItroCMD->Click();
    QCOMPARE(run.window()->Mode, 0);
    QCOMPARE(FormsModule::CurrentCardSet.ID, -1);
    QVERIFY(run.window()->isEnabled());
}

QTEST_MAIN(tst_StudyScreen)
// A database that cannot be read when the next card is chosen is told, and the run does not end as if
// every card were done: the learner goes back to the list, the answer given before it kept.
void tst_StudyScreen::aChoiceThatFailsIsNoEndOfTheRun_data() {
    QTest::addColumn<QString>("damage");
    QTest::addColumn<bool>("afterAnAnswer");
    QTest::addColumn<QString>("named");
    QTest::newRow("lang.db spoilt, at the start") << "spoil" << false << "lang.db";
    QTest::newRow("lang.db spoilt, after an answer") << "spoil" << true << "lang.db";
    QTest::newRow("session counters gone") << "counters" << false << "session counters";
    // One row missing hides the cards of its type: the due cards here would seem done.
    QTest::newRow("due counter gone") << "DELETE FROM StudyTable WHERE TYPE='DUE'" << false << "session counters";
    QTest::newRow("only the again counter kept")
        << "DELETE FROM StudyTable WHERE TYPE<>'AGAIN'" << true << "session counters";
    // The card database's due-order index gone: the choice among due cards cannot be made.
    QTest::newRow("card database unreadable") << "cards" << false << "card database";
}

void tst_StudyScreen::aChoiceThatFailsIsNoEndOfTheRun() {
    QFETCH(QString, damage);
    QFETCH(bool, afterAnAnswer);
    QFETCH(QString, named);
    StudyRun run;
    IntroFrm* w = run.start();
    QVERIFY(w);
    const qint32 first = StudyRun::addCard(1, StudyRun::due("first"));
    StudyRun::addCard(1, StudyRun::due("second"));
    const auto damageNow = [&] {
        if (damage == "spoil") {
            StringMod::CloseLanguageDatabase();
            if (!testsupport::spoilTable(StringMod::LanguageDatabasePath(),
                                         GraphicsModule::LanguageDatabasePassPhrase(), "StudyTable"))
                return false;
            StringMod::ConnectTovConfigDB();
            return StringMod::LanguageDb().isOpen();
        }
        if (damage == "counters")
            return StringMod::LanguageDb().execute("DELETE FROM StudyTable");
        if (damage.startsWith("DELETE"))
            return StringMod::LanguageDb().execute(damage);
        return db().execute("DROP INDEX IX_Table1_SetSchedule");
    };
    QStringList told;
    ModalDriver driver({answerQuestion(QMessageBox::Ok, &told)});
    if (afterAnAnswer) {
        run.startStudy(1, 2);
        QVERIFY(run.waitForStars());
        QCOMPARE(run.study->ShownCardID(), first);
        QVERIFY(damageNow());
        run.study->SubmitAnswer(3);
        QCOMPARE(StudyRun::column(first, "Last_Study_Date").toString(), day(0));
    } else {
        QVERIFY(damageNow());
        run.startStudy(1, 2);
    }
    QVERIFY(driver.done());
    QCOMPARE(told.size(), 1);
    QVERIFY2(told.first().contains(named), qPrintable(told.first()));
    QVERIFY(!run.study->StudyFinishedFrame->isVisible());
    QVERIFY(!run.study->isVisible());
    QVERIFY(!run.study->ThisCard);
    QCOMPARE(w->Mode, 0);
    QVERIFY(w->isEnabled());
}

#include "tst_studyscreen.moc"
