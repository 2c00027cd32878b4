/*
 * Builds a card database in a temporary data folder through CardDatabaseStore. It replaces the
 * program-wide language connection with a database that has no key and holds only the study
 * counters table. Helpers then insert card sets, card rows, today's statistics row and the NEW,
 * DUE and AGAIN counters. OneSetStore adds a fixed clock and one card set. The random generators
 * make card rows, stamps and moments near minute and day boundaries, so tests can compare results
 * over many mixed cases. Stamps are text: days as yyyyMMdd, minutes as yyyyMMddHHmm.
 */
#pragma once

// A card database and a language database in temporary folders, with helpers to add card sets,
// cards, today's statistics and session counters, shared by the status-count and next-card tests.

#include "platform/Clock.h"
#include "platform/Database.h"
#include "store/CardDatabase.h"
#include "store/LanguageDatabase.h"
#include "tests/store/CardStoreFixture.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace schedtest {

// Day stamp as stored in the date columns; 10 March 2024 gives "20240310".
inline QString dayStamp(const QDate& day) {
    return day.toString(QStringLiteral("yyyyMMdd"));
}
// Minute stamp as stored in Due_Date; kNoon gives "202403101200".
inline QString minuteStamp(const QDateTime& at) {
    return at.toString(QStringLiteral("yyyyMMddHHmm"));
}

// One card row; a null QVariant is stored as NULL.
struct CardRow {
    qint32 set = 1;
    // The date fields are QVariant so that a row can hold a real stamp, the text "0" or NULL.
    QVariant lastStudy = QStringLiteral("0");
    QVariant due = QStringLiteral("0");
    QVariant added = QStringLiteral("0");
    // Stars is a QVariant too, so randomCard can store NULL stars.
    QVariant stars = 0;
    int suspended = 0;
};

struct Store : testsupport::CardDatabaseStore {
    QTemporaryDir langFolder;

    // The base CardDatabaseStore is built first, so the card database is open before the language
    // connection is replaced here.
    Store() {
        // The session counters alone, in a language database without a key.
        StringMod::LanguageDatabaseConnection = std::make_shared<platform::Database>();
        platform::Database& lang = *StringMod::LanguageDatabaseConnection;
        // A failure is only warned about, and the object is still built; setCounters then reports
        // false through its result.
        if (!lang.createDatabase(langFolder.path() + QStringLiteral("/lang.db"), QString()) ||
            !lang.execute(langdb::StudyTableScript()))
            qWarning("language database: %s", qPrintable(lang.lastError()));
    }
    // The language connection closes here, before the base destructor closes the card database and
    // clears the data path.
    ~Store() { StringMod::CloseLanguageDatabase(); }
    platform::Database& db() { return NewDBFunctionsMod::CardDb(); }

    // The limits are spliced into the SQL as numbers. The result is the new set's ID, or 0 when
    // the insert fails.
    qint32 addSet(int newLimit, int reviewLimit) {
        if (!db().execute(QStringLiteral("INSERT INTO [CardSets] (Name, NumberOfCardsToStudyTxt, "
                                         "NumberOfCardsToRevisionTxt) VALUES ('set', %1, %2)")
                              .arg(newLimit)
                              .arg(reviewLimit)))
            return 0;
        return qint32(db().lastInsertId());
    }
    // Parameters are numbered from 1 in the order of the question marks, and the front text is
    // fixed as 'front'. The result is the row's ID, or 0 on failure.
    qint32 addCard(const CardRow& card) {
        platform::Command insert =
            db().createCommand(QStringLiteral("INSERT INTO [Table1] (CardSetID, Card_Front_Plain_Text, "
                                              "Last_Study_Date, Due_Date, Addition_Date, Stars, SuspendedCard) "
                                              "VALUES (?,'front',?,?,?,?,?)"));
        insert.bindInt32(1, card.set);
        insert.bindValue(2, card.lastStudy);
        insert.bindValue(3, card.due);
        insert.bindValue(4, card.added);
        insert.bindValue(5, card.stars);
        insert.bindInt32(6, card.suspended);
        if (!insert.execute())
            return 0;
        return qint32(db().lastInsertId());
    }
    // Any row of the set for today is deleted first, so calling this twice leaves one row holding
    // the latest numbers. Today comes from platform::Clock, so under a FixedClock it follows the
    // fixed moment.
    bool setToday(qint32 set, int newCards, int dueCards) {
        return db().execute(QStringLiteral("DELETE FROM StatisticsTable WHERE CardSetID=%1 AND StudyDate='%2';"
                                           "INSERT INTO StatisticsTable (CardSetID, StudyDate, NewCards, DueCards) "
                                           "VALUES (%1, '%2', %3, %4)")
                                .arg(set)
                                .arg(dayStamp(platform::Clock::Today()))
                                .arg(newCards)
                                .arg(dueCards));
    }
    // The three counters live in the language database, not the card database; all three
    // statements go in one batch.
    bool setCounters(int newValue, int dueValue, int againValue) {
        return StringMod::LanguageDb().execute(
            QStringLiteral("UPDATE StudyTable SET VALUE=%1 WHERE TYPE='NEW';UPDATE StudyTable SET VALUE=%2 WHERE "
                           "TYPE='DUE';UPDATE StudyTable SET VALUE=%3 WHERE TYPE='AGAIN'")
                .arg(newValue)
                .arg(dueValue)
                .arg(againValue));
    }
};

// Sunday 10 March 2024, 12:00.
inline const QDateTime kNoon{QDate(2024, 3, 10), QTime(12, 0)};

// The store with its clock fixed at `now` and one card set of the given daily limits.
struct OneSetStore : Store {
    const QDateTime now;
    testsupport::FixedClock clock;
    // Members initialise after the base Store, so the card database is already open when addSet
    // runs. A failed insert leaves set at 0.
    const qint32 set;
    explicit OneSetStore(int newLimit = 5, int reviewLimit = 10, const QDateTime& at = kNoon)
        : now(at), clock(at), set(addSet(newLimit, reviewLimit)) {}
};

// A stamp near the interesting boundaries of now: "0", NULL now and then, the minutes around now,
// midnight on both sides, and days further away.
inline QVariant randomMinuteStamp(QRandomGenerator& random, const QDateTime& now) {
    // There are ten equal branches. One in ten gives "0". One in ten gives NULL or "0", with NULL
    // one time in three. Three in ten fall within two minutes of now, one in ten around the
    // midnight starting today, one around the next midnight, and three in ten within about a week
    // either side.
    switch (random.bounded(10)) {
    case 0:
        return QStringLiteral("0");
    case 1:
        return random.bounded(3) == 0 ? QVariant() : QVariant(QStringLiteral("0"));
    case 2:
    case 3:
    case 4:
        // Offsets run from -2 to +2 minutes; at kNoon the stamps go from "202403101158" to
        // "202403101202".
        return minuteStamp(now.addSecs(60 * (qint64(random.bounded(5)) - 2)));
    case 5:
        // This is one minute before, at or after the midnight that starts now's day; at kNoon that
        // is "202403092359", "202403100000" or "202403100001".
        return minuteStamp(QDateTime(now.date(), QTime(0, 0)).addSecs(60 * (qint64(random.bounded(3)) - 1)));
    case 6:
        return minuteStamp(QDateTime(now.date().addDays(1), QTime(0, 0)).addSecs(60 * (qint64(random.bounded(3)) - 1)));
    default:
        return minuteStamp(now.addSecs(60 * (qint64(random.bounded(20000)) - 10000)));
    }
}

inline QVariant randomDayStamp(QRandomGenerator& random, const QDate& today) {
    // Two in eight give "0", one in eight gives NULL or "0", and five in eight give a day from
    // three days before today to one day after (bounded(5) - 3 spans -3 to 1).
    switch (random.bounded(8)) {
    case 0:
    case 1:
        return QStringLiteral("0");
    case 2:
        return random.bounded(3) == 0 ? QVariant() : QVariant(QStringLiteral("0"));
    default:
        return dayStamp(today.addDays(qint64(random.bounded(5)) - 3));
    }
}

inline CardRow randomCard(QRandomGenerator& random, const QDateTime& now, qint32 set) {
    CardRow card;
    card.set = set;
    // Stars are NULL about one time in twelve and 0 to 5 otherwise; one card in six is suspended.
    card.stars = random.bounded(12) == 0 ? QVariant() : QVariant(int(random.bounded(6)));
    card.suspended = random.bounded(6) == 0 ? 1 : 0;
    card.added = randomDayStamp(random, now.date());
    card.lastStudy = randomDayStamp(random, now.date());
    card.due = randomMinuteStamp(random, now);
    return card;
}

// A moment near a minute or a day boundary.
inline QDateTime randomMoment(QRandomGenerator& random) {
    // The day is 28 February, 29 February or 1 March 2024, so a leap day and a month end are
    // crossed. The three cases give the last minute of the day, its first minute, or the last
    // second of any minute.
    const QDate day = QDate(2024, 2, 28).addDays(random.bounded(3));
    switch (random.bounded(3)) {
    case 0:
        return QDateTime(day, QTime(23, 59, int(random.bounded(60))));
    case 1:
        return QDateTime(day, QTime(0, 0, int(random.bounded(60))));
    default:
        return QDateTime(day, QTime(int(random.bounded(24)), int(random.bounded(60)), 59));
    }
}

} // namespace schedtest
