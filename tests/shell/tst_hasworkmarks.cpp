/*
 * Checks that recalculating the marks of the main window's card-set list gives each row the status
 * picture its cards call for. A scheduler store is filled with named sets and cards while the
 * clock is fixed at noon, a MainList shows the list, HasWorkMarks::Recalculate runs over it, and
 * mark() reads each row's picture back. The cases cover kinds of card and due times, limits below
 * zero or beyond 32 bits, an empty store, and a card database that goes away partway through a
 * run. In that last case a nested run is refused, and the list must still take clicks afterwards.
 */
#include "browse/CardSetsList.h"
#include "controls/ListCMD.h"
#include "controls/Picture.h"
#include "controls/PropertyBag.h"
#include "shell/HasWorkMarks.h"
#include "store/CardSetStatus.h"
#include "tests/store/SchedulerFixture.h"

#include <QTimer>

using namespace schedtest;
using HasWorkMarks::Outcome;

namespace {

// The main window's list of the store's card sets, eight rows high.
struct MainList {
    QWidget window;
    // Declared after window, so the window already exists when it becomes the list's parent; the
    // window then owns and deletes the list.
    CardSetsList* list = new CardSetsList(&window);
    MainList() {
        list->setGeometry(0, 0, 300, 322);
        list->ReadProperties(PropertyBag(QVariantMap{{"ListType", 2}}));
        window.show();
        list->ReloadSets();
    }
    // The status picture of the set's row: true for "work now", false for "nothing now".
    std::optional<bool> mark(const QString& name) const {
        // Walks the rows until Row returns null. Only a visible row with that caption counts, and
        // a row whose picture is neither cached resource gives no answer. Both of those cases end
        // in std::nullopt.
        for (int i = 0; list->Row(i); ++i) {
            if (list->Row(i)->isVisible() && list->Row(i)->Caption() == name) {
                const Picture icon = list->Row(i)->PictureNormal();
                if (icon == Picture::CachedResource(CardSetsList::kStudyNow))
                    return true;
                if (icon == Picture::CachedResource(CardSetsList::kNothingNow))
                    return false;
            }
        }
        // Returned when no visible row has the name, which the tests' comparisons with true or
        // false treat as a failure.
        return std::nullopt;
    }
};

// Adds a set with the given daily limits, then names it and sets its Rank to its own ID, so every
// set in a test has a distinct rank.
qint32 namedSet(Store& store, const QString& name, int newLimit, int reviewLimit) {
    const qint32 id = store.addSet(newLimit, reviewLimit);
    store.db().execute(QStringLiteral("UPDATE CardSets SET Name='%1', Rank=%2 WHERE ID=%2").arg(name).arg(id));
    return id;
}

} // namespace

class tst_HasWorkMarks : public QObject {
    Q_OBJECT
private slots:
    void marksFollowTheCardClasses();
    void limitsOutOfRange();
    void noCardSets();
    void databaseClosedPartWay();
};

void tst_HasWorkMarks::marksFollowTheCardClasses() {
    Store store;
    testsupport::FixedClock clock(kNoon);
    const QString today = dayStamp(kNoon.date()), yesterday = dayStamp(kNoon.date().addDays(-1));
    const QString thisMinute = minuteStamp(kNoon), past = minuteStamp(kNoon.addSecs(-3600)),
                  nextMinute = minuteStamp(kNoon.addSecs(60));
    // One expected outcome per set. work is the mark the row must show after the run, and name is
    // both the caption to look for and the message when the check fails.
    struct Case {
        qint32 id;
        QString name;
        bool work;
    };
    QList<Case> cases;
    // Records the case and hands back the new set's ID so the cards below can be added to it.
    auto set = [&](const QString& name, bool work, int newLimit, int reviewLimit) {
        cases << Case{namedSet(store, name, newLimit, reviewLimit), name, work};
        return cases.last().id;
    };

    qint32 id = set("suspended only", false, 5, 10);
    store.addCard({id, "0", "0", yesterday, 0, 1});
    store.addCard({id, yesterday, past, "20240101", 3, 1});
    store.addCard({id, yesterday, past, "20240101", 1, 1});
    id = set("added today", false, 5, 10);
    store.addCard({id, "0", "0", today, 0, 0});
    id = set("new since yesterday", true, 5, 10);
    store.addCard({id, "0", "0", yesterday, 0, 0});
    id = set("limits reached, one-star due", true, 2, 3);
    store.addCard({id, "0", "0", yesterday, 0, 0});
    store.addCard({id, yesterday, past, "20240101", 4, 0});
    store.addCard({id, today, past, "20240101", 1, 0});
    // Today's counts are set to the same numbers as the limits, 2 and 3, which is the "limits
    // reached" state in the case's name; the set is still expected to show work.
    QVERIFY(store.setToday(id, 2, 3));
    id = set("review limit 0, one-star due", false, 2, 0);
    store.addCard({id, "0", "0", yesterday, 0, 0});
    store.addCard({id, today, past, "20240101", 1, 0});
    // Here the review limit is 0 and today's counts match it, and unlike the case above no work is
    // expected.
    QVERIFY(store.setToday(id, 2, 0));
    // The boundary of "now": with the clock at noon, a card due at 12:00 counts as work, and one
    // due at 12:01 does not.
    id = set("due this minute", true, 0, 10);
    store.addCard({id, yesterday, thisMinute, "20240101", 3, 0});
    id = set("due next minute", false, 0, 10);
    store.addCard({id, yesterday, nextMinute, "20240101", 3, 0});

    MainList main;
    // Every mark starts the other way, so each one is seen to be set.
    for (const Case& c : cases)
        main.list->UpdateSuspended4ItemByValue(c.id, !c.work);
    // A finished run reports Done and leaves the list out of its waiting state.
    QCOMPARE(HasWorkMarks::Recalculate(*main.list), Outcome::Done);
    QVERIFY(!main.list->WaitingState);
    for (const Case& c : cases)
        QVERIFY2(main.mark(c.name) == c.work, qPrintable(c.name));
}

void tst_HasWorkMarks::limitsOutOfRange() {
    Store store;
    testsupport::FixedClock clock(kNoon);
    const QString yesterday = dayStamp(kNoon.date().addDays(-1));
    const qint32 negative = namedSet(store, "negative", -5, -7);
    const qint32 huge = namedSet(store, "huge", 0, 0);
    // Both values go past qint32. Cut to 32 bits, 4294967301 (2^32 + 5) would become 5, and
    // 1000000000000 would become -727379968. The checks below expect qint32's maximum instead.
    QVERIFY(store.db().execute(
        QStringLiteral("UPDATE CardSets SET NumberOfCardsToStudyTxt=1000000000000, NumberOfCardsToRevisionTxt="
                       "4294967301 WHERE ID=%1")
            .arg(huge)));
    for (qint32 id : {negative, huge}) {
        store.addCard({id, "0", "0", yesterday, 0, 0});
        store.addCard({id, yesterday, minuteStamp(kNoon.addSecs(-60)), "20240101", 3, 0});
        store.addCard({id, yesterday, minuteStamp(kNoon.addSecs(-60)), "20240101", 1, 0});
    }
    // Today's counts of 3 are above the negative limits, so nothing may be left, and the counts
    // must not go negative.
    QVERIFY(store.setToday(negative, 3, 3));

    const NewDBFunctionsMod::CardSetInfo low = NewDBFunctionsMod::GetCardSetInfo(negative, false);
    QCOMPARE(low.NewCardsLeftToday, 0);
    QCOMPARE(low.ReviewCardsLeftToday, 0);
    QCOMPARE(low.AgainCardsDueNow, 0);
    QVERIFY(!low.HasWorkNow);
    // Beyond 32 bits a limit stays as large as it can be instead of wrapping.
    const NewDBFunctionsMod::CardSetInfo high = NewDBFunctionsMod::GetCardSetInfo(huge, false);
    QCOMPARE(high.NumberOfCardsToStudyTxt, std::numeric_limits<qint32>::max());
    QCOMPARE(high.NumberOfCardsToRevisionTxt, std::numeric_limits<qint32>::max());
    // With limits at the maximum, each count is 1, so the counts here are bounded by the set's
    // cards, not by its limits.
    QCOMPARE(high.NewCardsLeftToday, 1);
    QCOMPARE(high.ReviewCardsLeftToday, 1);
    QCOMPARE(high.AgainCardsDueNow, 1);

    MainList main;
    QCOMPARE(HasWorkMarks::Recalculate(*main.list), Outcome::Done);
    QVERIFY(main.mark("negative") == false);
    QVERIFY(main.mark("huge") == true);
}

// An empty store still gives a finished run with no rows to mark.
void tst_HasWorkMarks::noCardSets() {
    Store store;
    MainList main;
    QCOMPARE(main.list->ListCount(), 0);
    QCOMPARE(HasWorkMarks::Recalculate(*main.list), Outcome::Done);
    QVERIFY(!main.list->WaitingState);
}

void tst_HasWorkMarks::databaseClosedPartWay() {
    Store store;
    testsupport::FixedClock clock(kNoon);
    const QString yesterday = dayStamp(kNoon.date().addDays(-1));
    for (int i = 1; i <= 3; ++i) {
        const qint32 id = namedSet(store, QString("Set %1").arg(i), 5, 10);
        store.addCard({id, "0", "0", yesterday, 0, 0});
    }
    MainList main;
    for (int i = 1; i <= 3; ++i)
        QVERIFY(main.mark(QString("Set %1").arg(i)) == false);

    // While the first set's mark is shown (window events after every set), a second run is refused
    // and the card database goes away.
    std::optional<Outcome> nested;
    // A zero timer fires from the events that Recalculate lets run after the first set. From there
    // it starts a second run and closes the card database under the first.
    QTimer::singleShot(0, [&] {
        nested = HasWorkMarks::Recalculate(*main.list);
        NewDBFunctionsMod::CloseListsRS();
    });
    // The outer run finds the database closed on its next set and reports Failed, but it still
    // clears the waiting state and keeps the mark it had already set.
    QCOMPARE(HasWorkMarks::Recalculate(*main.list, 0), Outcome::Failed);
    QCOMPARE(nested, Outcome::Skipped);
    QVERIFY(!main.list->WaitingState);
    QVERIFY(main.mark("Set 1") == true);
    QVERIFY(main.mark("Set 2") == false); // not reached: as it was
    QVERIFY(main.mark("Set 3") == false);

    // The list takes input again.
    QTest::mouseClick(main.list->Row(1), Qt::LeftButton, {}, QPoint(5, 5));
    // Row 1 is the second row; the click selecting "Set 2" shows the list accepts input once the
    // failed run is over.
    QCOMPARE(main.list->getSelectedCardSetName, QStringLiteral("Set 2"));
}

// Runs the slots in declaration order, each on its own store and window.
QTEST_MAIN(tst_HasWorkMarks)
#include "tst_hasworkmarks.moc"
