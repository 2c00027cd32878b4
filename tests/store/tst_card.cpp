/*
 * Tests the card record class against a temporary card store whose clock is fixed at kNow. The
 * tests cover loading a row by ID, the attempt-number and star rules of SubmitCardSub, the
 * card-type and date tests, and deletion. They also cover Save, which writes the row, adds an
 * answer to the session counters and to the set's row in today's statistics, and sorts media into
 * the session lists. The helpers insert rows through CreateNewCard and SQL and read back counters,
 * statistics and single columns. Each check therefore looks at the databases and not only at the
 * object.
 */
#include "store/card.h"

#include "store/CardDatabase.h"
#include "store/LanguageDatabase.h"
#include "store/MediaMarkup.h"
#include "store/NewCards.h"
#include "store/RunTimeError.h"
#include "store/SessionMedia.h"
#include "tests/store/CardStoreFixture.h"

#include "tests/support/TestSupport.h"

#include <QtTest>

using NewDBFunctionsMod::CardDb;
using NewDBFunctionsMod::CreateNewCard;

namespace {

// Tuesday 9 July 2024, 14:30.
const QDateTime kNow(QDate(2024, 7, 9), QTime(14, 30));

struct Store : testsupport::CardStore {
    testsupport::FixedClock clock{kNow};
    // The session media lists are reset on creation and destruction, so each test starts and ends
    // with them empty.
    Store() { FileHandlingMod::ResetSessionMediaFiles(); }
    ~Store() { FileHandlingMod::ResetSessionMediaFiles(); }
};

// A card row with the given scheduling fields, in card set 4.
qint32 addCard(const QString& lastStudy, const QString& due, const QString& added, qint32 stars, qint32 attempt,
               bool suspended = false, const QString& back = QString()) {
    // The card goes into set 4. Card_Files is worked out from the back only when a back is given.
    // The UPDATE then sets the columns that CreateNewCard does not take, and the result is 0 when
    // that UPDATE fails.
    const qint32 id = CreateNewCard(4, QStringLiteral("front"), back, due, attempt, stars,
                                    back.isEmpty() ? QString() : FileHandlingMod::CardFilesFromHtml(back));
    // arg(lastStudy, added) fills %1 and %2 in one call, which leaves %3 and %4 for the next two.
    const bool ok = CardDb().execute(QStringLiteral("UPDATE Table1 SET Last_Study_Date='%1', Addition_Date='%2', "
                                                    "SuspendedCard=%3 WHERE ID=%4")
                                         .arg(lastStudy, added)
                                         .arg(suspended ? 1 : 0)
                                         .arg(id));
    return ok ? id : 0;
}

// A TYPE with no row reads as an invalid value and so gives 0.
qint32 counter(const char* type) {
    return StringMod::LanguageDb()
        .openRecordset(QStringLiteral("SELECT VALUE FROM StudyTable WHERE TYPE='%1'").arg(QLatin1String(type)))
        .value(0)
        .toInt();
}

QList<qint32> counters() {
    // The order NEW, DUE, AGAIN follows card types 1, 2 and 3; saveCounting indexes it with
    // InitialCardType - 1, so type 2 reads DUE.
    return {counter("NEW"), counter("DUE"), counter("AGAIN")};
}

// Today's NewCards and DueCards of card set 4; (-1, -1) when there is no row.
QList<qint32> todayStatistics() {
    // The date is fixed to '20240709', kNow's day stamp.
    platform::Recordset rs = CardDb().openRecordset(
        QStringLiteral("SELECT NewCards, DueCards FROM StatisticsTable WHERE CardSetID=4 AND StudyDate='20240709'"));
    if (rs.eof())
        return {-1, -1};
    return {rs.value(0).toInt(), rs.value(1).toInt()};
}

// The column name is spliced into the SQL. A missing row gives a null QVariant, which deleteCard
// uses to see that a row is gone.
QVariant column(qint32 id, const char* name) {
    return CardDb()
        .openRecordset(QStringLiteral("SELECT %1 FROM Table1 WHERE ID=%2").arg(QLatin1String(name)).arg(id))
        .value(0);
}

} // namespace

class tst_Card : public QObject {
    Q_OBJECT
private slots:
    void loadsARowOrNothing();
    void unreadableRowIsNotLoaded_data();
    void unreadableRowIsNotLoaded();
    void submitRules_data();
    void submitRules();
    void submitWithAnUnreadableDueTextChangesNothing();
    void submitTakesTheDueTextAsAClockReading();
    void cardTypesAndDateTests();
    void saveCounting_data();
    void saveCounting();
    void saveAddsToTodaysExistingRow();
    void saveOfADeletedRowWritesAndCountsNothing();
    void saveStoresRelativePicturesAndTheBacksFileList();
    void saveRecordsSessionMediaOnlyOnceCommitted();
    void noEventRunsWhileTheTransactionIsOpen();
    void saveRefusedWhileAnotherTransactionIsOpen();
    void savesAgainOnReopenedDatabases();
    void deleteCard();
};

void tst_Card::loadsARowOrNothing() {
    Store store;
    QVERIFY(store.ok);
    card fresh;
    QCOMPARE(fresh.CardID, -1);
    QCOMPARE(fresh.listID, -1);
    QCOMPARE(fresh.Stars, QStringLiteral("0"));
    QCOMPARE(fresh.xAttemptNumber, 1);
    QCOMPARE(fresh.Due_Date, QStringLiteral("0"));
    QCOMPARE(fresh.InitialCardType, 0);

    // The back is given so that Card_Files is filled; the UPDATE below then overwrites it to check
    // that the loaded list comes from the row.
    const qint32 id = addCard("20240701", "202407081000", "20240601", 3, 5, true, "<p>x</p>");
    QVERIFY(id > 0);
    // Due_Date and the front are set to NULL to check that NULL text columns load as empty
    // strings.
    QVERIFY(CardDb().execute(QStringLiteral("UPDATE Table1 SET Card_Files='a.mp3|b.jpg', Due_Date=NULL, "
                                            "Card_Front_Plain_Text=NULL WHERE ID=%1")
                                 .arg(id)));
    card c;
    QVERIFY(c.SearchCardByID(id));
    QCOMPARE(c.CardID, id);
    QCOMPARE(c.listID, 4);
    QCOMPARE(c.Card_Front_Plain_Text, QString());
    QCOMPARE(c.Card_Back, QStringLiteral("<p>x</p>"));
    QCOMPARE(c.Last_Study_Date, QStringLiteral("20240701"));
    QCOMPARE(c.Due_Date, QString()); // NULL reads as empty
    QCOMPARE(c.Addition_Date, QStringLiteral("20240601"));
    QCOMPARE(c.Stars, QStringLiteral("3"));
    QCOMPARE(c.xAttemptNumber, 5);
    QCOMPARE(c.Card_Files, QStringLiteral("a.mp3|b.jpg"));
    QCOMPARE(c.PreviousCardFiles, QStringLiteral("a.mp3|b.jpg"));
    QCOMPARE(c.SuspendedCard, true);
    // With 3 stars and a due text read as empty, the loaded type is expected to be 4.
    QCOMPARE(c.InitialCardType, 4);

    // A failed search puts the fields back to the fresh defaults, except InitialCardType.
    QVERIFY(!c.SearchCardByID(id + 100));
    QCOMPARE(c.CardID, -1);
    QCOMPARE(c.Stars, QStringLiteral("0"));
    QCOMPARE(c.xAttemptNumber, 1);
    QCOMPARE(c.Card_Files, QString());
    QCOMPARE(c.InitialCardType, 4); // kept from the last load
}

void tst_Card::unreadableRowIsNotLoaded_data() {
    QTest::addColumn<QString>("change");
    // Each change makes one column unreadable as the class expects it.
    QTest::newRow("null attempt number") << "xAttemptNumber=NULL";
    QTest::newRow("null addition date") << "Addition_Date=NULL";
    QTest::newRow("stars not a number") << "Stars='many'";
}

void tst_Card::unreadableRowIsNotLoaded() {
    QFETCH(QString, change);
    Store store;
    const qint32 id = addCard("0", "0", "20240601", 0, 1);
    QVERIFY(CardDb().execute(QStringLiteral("UPDATE Table1 SET %1 WHERE ID=%2").arg(change).arg(id)));
    card c;
    // The whole row is refused and the fields stay reset, so Save also refuses because no row is
    // loaded.
    QVERIFY(!c.SearchCardByID(id));
    QCOMPARE(c.CardID, -1);
    QCOMPARE(c.Card_Front_Plain_Text, QString());
    QVERIFY(!c.Save());
}

// Attempt number and stars of a rating, by when the card was last rated.
void tst_Card::submitRules_data() {
    QTest::addColumn<QString>("lastStudy");
    QTest::addColumn<int>("attemptBefore");
    QTest::addColumn<int>("starIndex");
    QTest::addColumn<int>("attemptAfter");
    QTest::addColumn<QString>("starsAfter");
    // never rated: 0 stars restart at 1, anything else goes to 2
    QTest::newRow("never, index 0") << "0" << 1 << 0 << 1 << "1";
    QTest::newRow("never, index 1") << "0" << 1 << 1 << 2 << "2";
    QTest::newRow("never, index 3") << "0" << 1 << 3 << 2 << "4";
    // The attempt number before the rating does not matter for a card never rated: 7 still becomes
    // 2.
    QTest::newRow("never, index 4") << "0" << 7 << 4 << 2 << "5";
    // rated before today: 0 and 1 restart, 2 and more add one
    QTest::newRow("before, index 0") << "20240708" << 5 << 0 << 1 << "1";
    QTest::newRow("before, index 1") << "20240708" << 5 << 1 << 2 << "2";
    // A card rated before today adds one to its attempt number: 5 becomes 6.
    QTest::newRow("before, index 2") << "20240708" << 5 << 2 << 6 << "3";
    QTest::newRow("before, index 3") << "20240101" << 5 << 3 << 6 << "4";
    QTest::newRow("before, index 4") << "20240708" << 5 << 4 << 6 << "5";
    // rated today already: the number stays for 2 and more
    QTest::newRow("today, index 0") << "20240709" << 6 << 0 << 1 << "1";
    QTest::newRow("today, index 1") << "20240709" << 6 << 1 << 2 << "2";
    // A card already rated today keeps its attempt number for index 2 and above: 6 stays 6.
    QTest::newRow("today, index 2") << "20240709" << 6 << 2 << 6 << "3";
    QTest::newRow("today, index 4") << "20240709" << 6 << 4 << 6 << "5";
    // no star chosen: the number stays
    QTest::newRow("never, index -1") << "0" << 3 << -1 << 3 << "0";
    QTest::newRow("before, index -1") << "20240708" << 3 << -1 << 3 << "0";
}

void tst_Card::submitRules() {
    QFETCH(QString, lastStudy);
    QFETCH(int, attemptBefore);
    QFETCH(int, starIndex);
    QFETCH(int, attemptAfter);
    QFETCH(QString, starsAfter);
    testsupport::FixedClock clock(kNow);
    card c;
    c.Last_Study_Date = lastStudy;
    c.xAttemptNumber = attemptBefore;
    c.Due_Date = QStringLiteral("202407081000");
    // The due text "2024-07-12 14:30" becomes the minute stamp "202407121430", and Last_Study_Date
    // becomes today's day stamp.
    c.SubmitCardSub(starIndex, QStringLiteral("2024-07-12 14:30"));
    QCOMPARE(c.xAttemptNumber, attemptAfter);
    QCOMPARE(c.Stars, starsAfter);
    QCOMPARE(c.Due_Date, QStringLiteral("202407121430"));
    QCOMPARE(c.Last_Study_Date, QStringLiteral("20240709"));
    if (starIndex == 0)
        QCOMPARE(c.CardType(), 3);

    // The same card rated again later that day with an empty due text keeps its due moment.
    c.SubmitCardSub(4, QString());
    // Last_Study_Date is now today, so a rating of 4 keeps the attempt number even when it is 1.
    QCOMPARE(c.Due_Date, QStringLiteral("202407121430"));
    QCOMPARE(c.Stars, QStringLiteral("5"));
    QCOMPARE(c.xAttemptNumber, attemptAfter);
}

void tst_Card::submitWithAnUnreadableDueTextChangesNothing() {
    testsupport::FixedClock clock(kNow);
    card c;
    c.Last_Study_Date = QStringLiteral("20240701");
    c.xAttemptNumber = 4;
    // The unreadable due text throws before any field changes, as the checks below show.
    QVERIFY_THROWS_EXCEPTION(RunTimeError, c.SubmitCardSub(2, QStringLiteral("next week")));
    QCOMPARE(c.xAttemptNumber, 4);
    QCOMPARE(c.Stars, QStringLiteral("0"));
    QCOMPARE(c.Last_Study_Date, QStringLiteral("20240701"));
    c.CardID = -1;
    QVERIFY(!c.Save()); // not answered either: there is no row anyway
}

void tst_Card::submitTakesTheDueTextAsAClockReading() {
    // 02:30 on 31 March 2024 is skipped locally by the start of summer time; a one-day interval
    // from 02:30 the day before lands there.
    testsupport::LocalZone zone("Europe/Berlin");
    testsupport::FixedClock clock(QDateTime(QDate(2024, 3, 30), QTime(2, 30)));
    card c;
    c.SubmitCardSub(1, QStringLiteral("2024-03-31 02:30"));
    // The due text is stored as written, 02:30, and is not moved past the local gap.
    QCOMPARE(c.Due_Date, QStringLiteral("202403310230"));
    QCOMPARE(c.Stars, QStringLiteral("2"));
}

void tst_Card::cardTypesAndDateTests() {
    testsupport::FixedClock clock(kNow);
    card c;
    // A fresh card, with "0" stars and last study date, is type 1 and not due.
    QCOMPARE(c.CardType(), 1);
    QVERIFY(!c.isDueDateReached());
    QVERIFY(!c.StudiedToday()); // "0" is never today

    c.Last_Study_Date = QStringLiteral("20240709");
    c.Stars = QStringLiteral("3");
    c.Due_Date = QStringLiteral("202407091430"); // this very minute: not yet due
    QVERIFY(c.StudiedToday());
    QVERIFY(!c.isDueDateReached());
    QCOMPARE(c.CardType(), 4);
    // One minute later the due moment is passed, so 3 stars make type 2.
    clock.set(kNow.addSecs(60));
    QVERIFY(c.isDueDateReached());
    QCOMPARE(c.CardType(), 2);
    c.Stars = QStringLiteral("1");
    QCOMPARE(c.CardType(), 3);
    c.Due_Date = QStringLiteral("203001010000");
    QCOMPARE(c.CardType(), 3); // one star is "again" whatever its due moment
    // "-5" is not read as a reached due moment.
    c.Due_Date = QStringLiteral("-5");
    QVERIFY(!c.isDueDateReached());

    c.Addition_Date = QStringLiteral("20240709");
    QVERIFY(c.isAddedToday());
    c.Addition_Date = QStringLiteral("20240708");
    QVERIFY(!c.isAddedToday());
    // At the next midnight, a study stamped 9 July is no longer today.
    clock.set(QDateTime(QDate(2024, 7, 10), QTime(0, 0)));
    QVERIFY(!c.StudiedToday());
}

// What one or two saves count: session counters NEW, DUE, AGAIN and today's NewCards, DueCards of
// the set (-1: no row).
void tst_Card::saveCounting_data() {
    QTest::addColumn<QString>("lastStudy");
    QTest::addColumn<QString>("due");
    QTest::addColumn<QString>("added");
    QTest::addColumn<int>("stars");
    QTest::addColumn<bool>("suspended");
    QTest::addColumn<bool>("preview");
    QTest::addColumn<int>("starIndex"); // -2: not answered
    QTest::addColumn<int>("type");
    // The expected values are for a card counted at both saves. saveCounting folds each positive
    // value to 1 for a card that is not suspended, which counts its answer once.
    QTest::addColumn<QList<qint32>>("countersAfter");
    QTest::addColumn<QList<qint32>>("statisticsAfter");

    using L = QList<qint32>;
    // before and due lie before kNow, later lies after it, and added lies more than a month
    // before.
    const QString before = "20240701", due = "202407010900", later = "202408010900", added = "20240601";
    QTest::newRow("new, answered") << "0"
                                   << "0" << added << 0 << false << false << 3 << 1 << L{2, 0, 0} << L{2, 0};
    QTest::newRow("due, answered") << before << due << added << 3 << false << false << 2 << 2 << L{0, 2, 0} << L{0, 2};
    // An "again" answer goes to the AGAIN counter but writes no statistics row.
    QTest::newRow("again, answered") << before << due << added << 1 << false << false << 0 << 3 << L{0, 0, 2}
                                     << L{-1, -1};
    // A type-4 card is counted nowhere.
    QTest::newRow("not yet due, answered")
        << before << later << added << 3 << false << false << 2 << 4 << L{0, 0, 0} << L{-1, -1};
    // With AvoidAdd2Statistics set, an answer goes neither to the counters nor to the statistics.
    QTest::newRow("preview window") << "0"
                                    << "0" << added << 0 << false << true << 3 << 1 << L{0, 0, 0} << L{-1, -1};
    QTest::newRow("preview window, suspended")
        << before << due << added << 3 << true << true << -2 << 2 << L{0, 0, 0} << L{-1, -1};
    QTest::newRow("not answered") << before << due << added << 3 << false << false << -2 << 2 << L{0, 0, 0}
                                  << L{-1, -1};
    // A suspended card counts by its type at every save, answered or not.
    QTest::newRow("suspended due") << before << due << added << 3 << true << false << -2 << 2 << L{0, 2, 0} << L{0, 2};
    QTest::newRow("suspended new") << "0"
                                   << "0" << added << 0 << true << false << -2 << 1 << L{2, 0, 0} << L{2, 0};
    // A suspended "again" card added and studied before today also adds to DueCards of today's
    // row.
    QTest::newRow("suspended again, older")
        << before << due << added << 1 << true << false << -2 << 3 << L{0, 0, 2} << L{0, 2};
    // Added today, the same card writes no statistics row; studied today (next row) neither.
    QTest::newRow("suspended again, added today")
        << before << due << "20240709" << 1 << true << false << -2 << 3 << L{0, 0, 2} << L{-1, -1};
    QTest::newRow("suspended again, studied today")
        << "20240709" << due << added << 1 << true << false << -2 << 3 << L{0, 0, 2} << L{-1, -1};
    QTest::newRow("suspended, not yet due")
        << before << later << added << 3 << true << false << -2 << 4 << L{0, 0, 0} << L{-1, -1};
}

void tst_Card::saveCounting() {
    QFETCH(QString, lastStudy);
    QFETCH(QString, due);
    QFETCH(QString, added);
    QFETCH(int, stars);
    QFETCH(bool, suspended);
    QFETCH(bool, preview);
    QFETCH(int, starIndex);
    QFETCH(int, type);
    QFETCH(QList<qint32>, countersAfter);
    QFETCH(QList<qint32>, statisticsAfter);
    Store store;
    QVERIFY(store.ok);
    const qint32 id = addCard(lastStudy, due, added, stars, 3, suspended);
    QVERIFY(id > 0);

    card c;
    // preview drives AvoidAdd2Statistics, the preview-window case of the data.
    c.AvoidAdd2Statistics = preview;
    QVERIFY(c.SearchCardByID(id));
    QCOMPARE(c.InitialCardType, type);
    // starIndex -2 skips the rating, so the card is saved without an answer.
    if (starIndex > -2)
        c.SubmitCardSub(starIndex, QStringLiteral("2024-07-10 14:30"));
    QVERIFY(c.Save());
    // A second save of the same load: an answer counts once, a suspended card again.
    QVERIFY(c.Save());
    if (!suspended) {
        for (qint32& value : countersAfter)
            value = value > 0 ? 1 : value;
        for (qint32& value : statisticsAfter)
            value = value > 0 ? 1 : value;
    }
    QCOMPARE(counters(), countersAfter);
    QCOMPARE(todayStatistics(), statisticsAfter);

    // Loaded again once it is due, the card is shown anew: its answer counts again.
    if (!suspended && !preview && starIndex > -2 && type != 4) {
        // Two days after kNow, the due moment "202407101430" set by the first rating has passed.
        // The answered card is therefore type 2, or type 3 with one star, and its last study day
        // is no longer today.
        store.clock.set(kNow.addDays(2));
        const QList<qint32> before = counters();
        QVERIFY(c.SearchCardByID(id));
        QVERIFY(c.InitialCardType == 2 || c.InitialCardType == 3);
        c.SubmitCardSub(starIndex, QString());
        QVERIFY(c.Save());
        // For type 3 this reads index 2, the AGAIN counter, which must have grown by exactly one.
        QCOMPARE(counters()[c.InitialCardType - 1], before[c.InitialCardType - 1] + 1);
    }
}

void tst_Card::saveAddsToTodaysExistingRow() {
    Store store;
    // Three rows exist: today's for set 4 (3, 7), yesterday's for set 4, and today's for set 5.
    QVERIFY(CardDb().execute(QStringLiteral(
        "INSERT INTO StatisticsTable (CardSetID, StudyDate, NewCards, DueCards) VALUES (4, '20240709', 3, 7);"
        "INSERT INTO StatisticsTable (CardSetID, StudyDate, NewCards, DueCards) VALUES (4, '20240708', 1, 1);"
        "INSERT INTO StatisticsTable (CardSetID, StudyDate, NewCards, DueCards) VALUES (5, '20240709', 1, 1)")));
    const qint32 id = addCard("0", "0", "20240601", 0, 1);
    card c;
    QVERIFY(c.SearchCardByID(id));
    c.SubmitCardSub(2, QStringLiteral("2024-07-11 14:30"));
    QVERIFY(c.Save());
    // The new card's answer adds one to the existing row, so NewCards goes from 3 to 4 while
    // DueCards stays 7. No fourth row appears, and set 5 is untouched.
    QCOMPARE(todayStatistics(), QList<qint32>({4, 7}));
    QCOMPARE(CardDb().openRecordset(QStringLiteral("SELECT * FROM StatisticsTable")).recordCount(), 3);
    QCOMPARE(CardDb()
                 .openRecordset(QStringLiteral("SELECT NewCards FROM StatisticsTable WHERE CardSetID=5"))
                 .value(0)
                 .toInt(),
             1);
}

void tst_Card::saveOfADeletedRowWritesAndCountsNothing() {
    Store store;
    const qint32 id = addCard("0", "0", "20240601", 0, 1);
    card c;
    QVERIFY(c.SearchCardByID(id));
    c.SubmitCardSub(3, QStringLiteral("2024-07-11 14:30"));
    c.Card_Back = FileHandlingMod::PictureImgTag(QStringLiteral("p.jpg"));
    // p.jpg is registered as made in this session and used in the back; after the failed save it
    // must not be recorded as saved.
    NewMediaFiles.Add(QStringLiteral("p.jpg"), QStringLiteral("p.jpg"));
    // The row is deleted after loading, so Save finds nothing to update.
    QVERIFY(CardDb().execute(QStringLiteral("DELETE FROM Table1 WHERE ID=%1").arg(id)));
    QVERIFY(!c.Save());
    QCOMPARE(counters(), QList<qint32>({0, 0, 0}));
    QCOMPARE(todayStatistics(), QList<qint32>({-1, -1}));
    QCOMPARE(CardDb().openRecordset(QStringLiteral("SELECT * FROM Table1")).recordCount(), 0);
    QVERIFY(!SavedMediaFiles.Exists(QStringLiteral("p.jpg")));
    // The failed save leaves no transaction open.
    QVERIFY(!CardDb().inTransaction());
}

void tst_Card::saveStoresRelativePicturesAndTheBacksFileList() {
    Store store;
    const QString loadedBack = FileHandlingMod::PictureImgTag(QStringLiteral("old.jpg"));
    const qint32 id = addCard("20240701", "202407081000", "20240601", 3, 4, false, loadedBack);
    card c;
    QVERIFY(c.SearchCardByID(id));
    QCOMPARE(c.Card_Files, QStringLiteral("old.jpg"));
    // The apostrophe checks that the text reaches the row unchanged.
    c.Card_Front_Plain_Text = QStringLiteral("It's new");
    // The back holds a picture whose name has a space, a media icon and a remote image.
    c.Card_Back = QStringLiteral("<p>a</p>") + FileHandlingMod::PictureImgTag(QStringLiteral("new one.jpg")) +
                  FileHandlingMod::MediaIconImgTag(QStringLiteral("r_2407091430.mp3"), 1) +
                  QStringLiteral("<img src=\"https://example.org/x.png\" alt=\"J\">");
    c.listID = 6;
    c.SuspendedCard = true;
    QVERIFY(c.Save());

    // Save rewrites the picture source to the relative "./J/" form, without the media folder path.
    QVERIFY(c.Card_Back.contains(QStringLiteral("src=\"./J/new one.jpg\"")));
    QVERIFY(!c.Card_Back.contains(store.media()));
    QCOMPARE(column(id, "Card_Back").toString(), c.Card_Back);
    // The stored list follows the saved back in order, and the remote image adds its file name
    // x.png.
    QCOMPARE(column(id, "Card_Files").toString(), QStringLiteral("new one.jpg|r_2407091430.mp3|x.png"));
    QCOMPARE(c.Card_Files, QStringLiteral("old.jpg")); // the object keeps the list as loaded
    QCOMPARE(c.PreviousCardFiles, QStringLiteral("old.jpg"));
    QCOMPARE(column(id, "Card_Front_Plain_Text").toString(), QStringLiteral("It's new"));
    QCOMPARE(column(id, "CardSetID").toInt(), 6);
    QCOMPARE(column(id, "SuspendedCard").toInt(), 1);
    // Nothing was rated, so the scheduling columns keep their loaded values.
    QCOMPARE(column(id, "xAttemptNumber").toInt(), 4);
    QCOMPARE(column(id, "Stars").toInt(), 3);
    QCOMPARE(column(id, "Due_Date").toString(), QStringLiteral("202407081000"));
    QCOMPARE(column(id, "Last_Study_Date").toString(), QStringLiteral("20240701"));
    QCOMPARE(column(id, "Addition_Date").toString(), QStringLiteral("20240601"));

    card again;
    QVERIFY(again.SearchCardByID(id));
    QCOMPARE(again.Card_Back, c.Card_Back);
    QCOMPARE(again.SuspendedCard, true);
}

void tst_Card::saveRecordsSessionMediaOnlyOnceCommitted() {
    Store store;
    // All three names are registered as made in this session; older.jpg is not.
    for (const char* name : {"made.jpg", "kept.mp3", "new.jpg"})
        NewMediaFiles.Add(QLatin1String(name), QLatin1String(name));
    const QString back = FileHandlingMod::PictureImgTag(QStringLiteral("made.jpg")) +
                         FileHandlingMod::PictureImgTag(QStringLiteral("older.jpg")) +
                         FileHandlingMod::MediaIconImgTag(QStringLiteral("kept.mp3"), 2);
    const qint32 id = addCard("0", "0", "20240601", 0, 1, false, back);
    card c;
    QVERIFY(c.SearchCardByID(id));
    // The new back drops made.jpg and older.jpg, keeps kept.mp3 and adds new.jpg.
    c.Card_Back = FileHandlingMod::MediaIconImgTag(QStringLiteral("kept.mp3"), 2) +
                  FileHandlingMod::PictureImgTag(QStringLiteral("new.jpg"));

    // Refused while another transaction is open: nothing recorded.
    QVERIFY(CardDb().beginTrans());
    QVERIFY(!c.Save());
    QVERIFY(CardDb().rollbackTrans());
    QCOMPARE(SavedMediaFiles.Count(), 0);
    QCOMPARE(DiscardedMediaFiles.Count(), 0);

    QVERIFY(c.Save());
    // SavedMediaFiles holds the files of the back that was written.
    QCOMPARE(SavedMediaFiles.Keys(), QStringList({"kept.mp3", "new.jpg"}));
    // made.jpg was made in this run and dropped; older.jpg is older and left to the media check.
    QCOMPARE(DiscardedMediaFiles.Keys(), QStringList({"made.jpg"}));

    // Put back and saved again: kept.
    c.Card_Back += FileHandlingMod::PictureImgTag(QStringLiteral("made.jpg"));
    QVERIFY(c.Save());
    // Putting the file back moves made.jpg from the discarded list to the saved one.
    QVERIFY(SavedMediaFiles.Exists(QStringLiteral("made.jpg")));
    QVERIFY(!DiscardedMediaFiles.Exists(QStringLiteral("made.jpg")));
}

// Window events that arrive during a save run only after its transaction has ended.
void tst_Card::noEventRunsWhileTheTransactionIsOpen() {
    Store store;
    const qint32 id = addCard("0", "0", "20240601", 0, 1);
    card c;
    QVERIFY(c.SearchCardByID(id));
    c.SubmitCardSub(3, QStringLiteral("2024-07-11 14:30"));
    // A long back and a picture give Save more to write while the queued calls wait.
    c.Card_Back = QStringLiteral("<p>") + QString(2000, QLatin1Char('x')) + QStringLiteral("</p>") +
                  FileHandlingMod::PictureImgTag(QStringLiteral("a.jpg"));
    int ran = 0;
    bool sawTransaction = false;
    // Twenty calls are queued before the save, and processEvents runs them afterwards.
    for (int i = 0; i < 20; ++i) {
        QMetaObject::invokeMethod(
            this,
            [&] {
                ++ran;
                sawTransaction = sawTransaction || CardDb().inTransaction();
            },
            Qt::QueuedConnection);
    }
    QVERIFY(c.Save());
    QCoreApplication::processEvents();
    QCOMPARE(ran, 20);
    // ran equal to 20 shows that every queued call ran. sawTransaction false shows that none of
    // them ran while a transaction was open.
    QVERIFY(!sawTransaction);
}

void tst_Card::saveRefusedWhileAnotherTransactionIsOpen() {
    Store store;
    const qint32 id = addCard("0", "0", "20240601", 0, 1);
    card c;
    QVERIFY(c.SearchCardByID(id));
    c.SubmitCardSub(3, QStringLiteral("2024-07-11 14:30"));
    QVERIFY(CardDb().beginTrans());
    // This change stays uncommitted inside the other transaction while Save is tried.
    QVERIFY(CardDb().execute(QStringLiteral("UPDATE Table1 SET Card_Front_Plain_Text='other' WHERE ID=%1").arg(id)));
    QVERIFY(!c.Save());
    QVERIFY(CardDb().inTransaction()); // the other transaction is left alone
    QVERIFY(CardDb().commitTrans());
    // The commit keeps the other transaction's text, so the refused Save wrote nothing.
    QCOMPARE(column(id, "Card_Front_Plain_Text").toString(), QStringLiteral("other"));
    QCOMPARE(counters(), QList<qint32>({0, 0, 0}));
    QVERIFY(c.Save()); // the answer is still to be counted
    QCOMPARE(counters(), QList<qint32>({1, 0, 0}));
    // The save writes the card as the object holds it, front included.
    QCOMPARE(column(id, "Card_Front_Plain_Text").toString(), QStringLiteral("front"));
}

// The row is read and written by statements kept per connection: a save on closed databases fails
// cleanly, and on the reopened ones it works again.
void tst_Card::savesAgainOnReopenedDatabases() {
    Store store;
    const qint32 id = addCard("0", "0", "20240601", 0, 1);
    card c;
    QVERIFY(c.SearchCardByID(id));
    c.SubmitCardSub(3, QStringLiteral("2024-07-11 14:30"));
    QVERIFY(c.Save());
    QCOMPARE(counters(), QList<qint32>({1, 0, 0}));

    // Both connections close while c keeps its loaded fields.
    testsupport::closeCardStore();
    card closed;
    QVERIFY(!closed.SearchCardByID(id));
    c.Stars = QStringLiteral("5");
    // Save on the closed connections fails, and the 5 stars are not written.
    QVERIFY(!c.Save());

    // Both are reopened on the same folders. The program folder needs the trailing slash, as in
    // CardStore.
    testsupport::openCardStore(store.folder.dataPath(), store.programDir.path() + QLatin1Char('/'));
    // The row holds 4, the stars of the first save (index 3), so the failed save wrote nothing.
    QCOMPARE(column(id, "Stars").toInt(), 4);
    QVERIFY(c.SearchCardByID(id));
    // Index 1 gives 2 stars and the new due moment. Last study is still today, so no counter
    // grows.
    c.SubmitCardSub(1, QStringLiteral("2024-07-12 14:30"));
    QVERIFY(c.Save());
    QCOMPARE(column(id, "Stars").toInt(), 2);
    QCOMPARE(column(id, "Due_Date").toString(), QStringLiteral("202407121430"));
    QCOMPARE(counters(), QList<qint32>({1, 0, 0})); // answered again the same day: not counted
}

void tst_Card::deleteCard() {
    Store store;
    const QString back = FileHandlingMod::PictureImgTag(QStringLiteral("d.jpg")) +
                         FileHandlingMod::MediaIconImgTag(QStringLiteral("d.mp4"), 3);
    const qint32 id = addCard("0", "0", "20240601", 0, 1, false, back);
    const qint32 other = addCard("0", "0", "20240601", 0, 1);
    card c;
    QVERIFY(c.SearchCardByID(id));

    // The row is deleted behind the object's back.
    QVERIFY(CardDb().execute(QStringLiteral("DELETE FROM Table1 WHERE ID=%1").arg(id)));
    QVERIFY(!c.DeleteCard()); // gone already: nothing to discard
    QCOMPARE(DiscardedMediaFiles.Count(), 0);
    // The row is put back with the same ID and file list for the later deletes.
    QVERIFY(CardDb().execute(
        QStringLiteral("INSERT INTO Table1 (ID, CardSetID, Card_Files) VALUES (%1, 4, 'd.jpg|d.mp4')").arg(id)));

    // With the card database closed, DeleteCard must fail without touching the media lists.
    NewDBFunctionsMod::CloseListsRS();
    QVERIFY(!c.DeleteCard()); // database closed: nothing deleted, nothing discarded
    QCOMPARE(DiscardedMediaFiles.Count(), 0);
    NewDBFunctionsMod::ConnectListsRS();

    // Only the card's own row goes, and both of its files are discarded in list order.
    QVERIFY(c.DeleteCard());
    QVERIFY(column(id, "ID").isNull());
    QVERIFY(!column(other, "ID").isNull());
    QCOMPARE(DiscardedMediaFiles.Keys(), QStringList({"d.jpg", "d.mp4"}));
}

// The test runs with a QCoreApplication and no GUI; the queued calls in
// noEventRunsWhileTheTransactionIsOpen need its event loop.
QTEST_GUILESS_MAIN(tst_Card)
#include "tst_card.moc"
