#include "store/CardCounts.h"

#include "store/CardClassQueries.h"
#include "store/CardDatabase.h"

#include <QCryptographicHash>
#include <QStringList>

namespace CardCounts {

namespace {

// One kept class: its condition on a card row and its two days, written with "%1" for the row
// ("NEW.", "OLD.", or nothing for [Table1] itself). The conditions are those of the count
// queries, so that a NULL or an odd value is in a class here exactly when a count finds it.
struct Definition {
    int id;
    const char* condition;
    const char* day1;
    const char* day2;
};

const Definition kClasses[] = {
    {1, "1", "''", "''"},
    {2, "%1Last_Study_Date>'0'", "''", "''"},
    {3, "%1SuspendedCard=0 AND %1Stars=0 AND %1Last_Study_Date='0' AND %1Addition_Date>'0'",
     "substr(%1Addition_Date,1,8)", "''"},
    {4, "%1SuspendedCard=0 AND %1Stars>1 AND %1Due_Date>'0'", "substr(%1Due_Date,1,8)", "''"},
    {5, "%1SuspendedCard=0 AND %1Stars=1 AND %1Due_Date>'0'", "substr(%1Due_Date,1,8)", "''"},
    {6, "%1SuspendedCard=0 AND %1Stars>1 AND %1Due_Date>'0' AND %1Last_Study_Date>'0'", "substr(%1Due_Date,1,8)",
     "substr(%1Last_Study_Date,1,8)"},
};

const char* const kTriggers[] = {"CardClassCounts_Insert", "CardClassCounts_Delete", "CardClassCounts_Update"};

// The columns the classes read; a write that changes none of them leaves the counts alone.
const char* const kCountedColumns[] = {"CardSetID",     "Last_Study_Date", "Due_Date",
                                       "Addition_Date", "Stars",           "SuspendedCard"};

QString on(const char* text, const char* row) {
    return QString::fromLatin1(text).replace(QStringLiteral("%1"), QLatin1String(row));
}

QString condition(const Definition& d, const char* row) {
    return QLatin1Char('(') + on(d.condition, row) + QLatin1Char(')');
}

// The kept row of the card's class and days.
QString keyOf(const Definition& d, const char* row) {
    return QStringLiteral("CardSetID=%1CardSetID AND Class=%2 AND Day1=%3 AND Day2=%4")
        .arg(QLatin1String(row))
        .arg(d.id)
        .arg(on(d.day1, row), on(d.day2, row));
}

// Statements that count the card (NEW. or OLD.) in, or out of, its kept row when it is in the
// class and `unless` does not hold.
QString countIn(const Definition& d, const char* row, const QString& unless) {
    // The row is there for all but a card's first of its set, class and days: the update comes
    // first, and the insert only when it changed nothing.
    const QString when = condition(d, row) + unless;
    return QStringLiteral("UPDATE [CardClassCounts] SET Cards=Cards+1 WHERE %1 AND %2;"
                          "INSERT INTO [CardClassCounts] (CardSetID, Class, Day1, Day2, Cards) SELECT %3CardSetID, "
                          "%4, %5, %6, 1 WHERE %2 AND changes()=0;")
        .arg(keyOf(d, row), when, QLatin1String(row))
        .arg(d.id)
        .arg(on(d.day1, row), on(d.day2, row));
}

QString countOut(const Definition& d, const char* row, const QString& unless) {
    const QString when = condition(d, row) + unless;
    return QStringLiteral("UPDATE [CardClassCounts] SET Cards=Cards-1 WHERE %1 AND %2;"
                          "DELETE FROM [CardClassCounts] WHERE %1 AND Cards<=0 AND %2;")
        .arg(keyOf(d, row), when);
}

// An update that leaves the card in the same row of a class changes nothing there.
QString unlessSameRow(const Definition& d) {
    return QStringLiteral(" AND NOT ((%1 AND %2 AND OLD.CardSetID=NEW.CardSetID AND %3=%4 AND %5=%6) IS 1)")
        .arg(condition(d, "OLD."), condition(d, "NEW."), on(d.day1, "OLD."), on(d.day1, "NEW."), on(d.day2, "OLD."),
             on(d.day2, "NEW."));
}

QStringList triggerSql() {
    QString insert, remove, update;
    for (const Definition& d : kClasses) {
        insert += countIn(d, "NEW.", QString());
        remove += countOut(d, "OLD.", QString());
        update += countOut(d, "OLD.", unlessSameRow(d)) + countIn(d, "NEW.", unlessSameRow(d));
    }
    QStringList columns, changed;
    for (const char* column : kCountedColumns) {
        columns << QLatin1String(column);
        changed << QStringLiteral("OLD.%1 IS NOT NEW.%1").arg(QLatin1String(column));
    }
    return {
        QStringLiteral("CREATE TRIGGER [%1] AFTER INSERT ON [Table1] BEGIN %2 END")
            .arg(QLatin1String(kTriggers[0]), insert),
        QStringLiteral("CREATE TRIGGER [%1] AFTER DELETE ON [Table1] BEGIN %2 END")
            .arg(QLatin1String(kTriggers[1]), remove),
        QStringLiteral("CREATE TRIGGER [%1] AFTER UPDATE OF %2 ON [Table1] WHEN %3 BEGIN %4 END")
            .arg(QLatin1String(kTriggers[2]), columns.join(QStringLiteral(", ")), changed.join(QStringLiteral(" OR ")),
                 update),
    };
}

// Every class's rows counted from the cards, on the index that holds all the columns they read.
QString fullCountSql() {
    QStringList parts;
    for (const Definition& d : kClasses)
        parts << QStringLiteral("SELECT CardSetID, %1 AS Class, %2 AS Day1, %3 AS Day2, count(*) AS Cards FROM "
                                "[Table1] INDEXED BY %4 WHERE %5 GROUP BY 1, 3, 4")
                     .arg(d.id)
                     .arg(on(d.day1, ""), on(d.day2, ""), QLatin1String(cardclasses::kDueIndex), on(d.condition, ""));
    return parts.join(QStringLiteral(" UNION ALL "));
}

const QString& version() {
    static const QString text = QString::fromLatin1(
        QCryptographicHash::hash((triggerSql().join(u'\n') + fullCountSql()).toUtf8(), QCryptographicHash::Sha1)
            .toHex()
            .left(16));
    return text;
}

bool current(platform::Database& db) {
    const platform::Recordset kept =
        db.openRecordset(QStringLiteral("SELECT Day1 FROM [CardClassCounts] WHERE CardSetID=0 AND Class=0"));
    if (!kept.isValid() || kept.eof() || kept.value(0).toString() != version())
        return false;
    const platform::Recordset triggers = db.openRecordset(
        QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type='trigger' AND name IN ('%1', '%2', '%3')")
            .arg(QLatin1String(kTriggers[0]), QLatin1String(kTriggers[1]), QLatin1String(kTriggers[2])));
    return triggers.isValid() && triggers.value(0).toInt() == 3;
}

} // namespace

bool Prepare(platform::Database& db) {
    // No constraints: a write of a card whose triggers can fail on a constraint has to keep a
    // statement journal, and the cipher encrypts every page copied into it (that multiplied the
    // cost of adding a card by six). The triggers alone write the rows, one for each key.
    if (!db.execute(QStringLiteral("CREATE TABLE IF NOT EXISTS [CardClassCounts] ([CardSetID] INTEGER, [Class] "
                                   "INTEGER, [Day1] TEXT, [Day2] TEXT, [Cards] INTEGER)")) ||
        !db.execute(QStringLiteral("CREATE INDEX IF NOT EXISTS [CardClassCounts_Rows] ON [CardClassCounts] "
                                   "([CardSetID], [Class], [Day1], [Day2], [Cards])")))
        return false;
    if (current(db))
        return true;
    for (const char* trigger : kTriggers) {
        if (!db.execute(QStringLiteral("DROP TRIGGER IF EXISTS [%1]").arg(QLatin1String(trigger))))
            return false;
    }
    for (const QString& sql : triggerSql()) {
        if (!db.execute(sql))
            return false;
    }
    return db.execute(QStringLiteral("DELETE FROM [CardClassCounts]")) &&
           db.execute(QStringLiteral("INSERT INTO [CardClassCounts] (CardSetID, Class, Day1, Day2, Cards) ") +
                      fullCountSql()) &&
           db.execute(QStringLiteral("INSERT INTO [CardClassCounts] (CardSetID, Class, Day1, Day2, Cards) VALUES (0, "
                                     "0, '%1', '', 0)")
                          .arg(version()));
}

bool Ready() {
    return NewDBFunctionsMod::CardDatabaseStatus() == NewDBFunctionsMod::CardDatabaseState::Open;
}

bool MatchFullCount(platform::Database& db) {
    const QString kept = QStringLiteral("SELECT CardSetID, Class, Day1, Day2, Cards FROM [CardClassCounts] WHERE "
                                        "Class>0");
    const QString full = QStringLiteral("SELECT * FROM (") + fullCountSql() + QLatin1Char(')');
    const platform::Recordset differ =
        db.openRecordset(QStringLiteral("SELECT (SELECT count(*) FROM (%1 EXCEPT %2)) + (SELECT count(*) FROM (%2 "
                                        "EXCEPT %1))")
                             .arg(kept, full));
    return differ.isValid() && !differ.eof() && differ.value(0).toLongLong() == 0;
}

QString CountSql(CardClass cardClass) {
    using namespace cardclasses;
    auto kept = [](int id, const char* days) {
        return QStringLiteral("(SELECT coalesce(sum(Cards), 0) FROM [CardClassCounts] WHERE CardSetID=?1 AND "
                              "Class=%1%2)")
            .arg(id)
            .arg(QLatin1String(days));
    };
    // Today's cards, whose minute decides: a range of the class's index.
    auto today = [](const char* index, const char* condition) {
        return QStringLiteral("(SELECT count(*) FROM [Table1] INDEXED BY %1 WHERE %2)")
            .arg(QLatin1String(index), QLatin1String(condition));
    };
    switch (cardClass) {
    case CardClass::All:
        return QStringLiteral("SELECT ") + kept(1, "");
    case CardClass::Studied:
        return QStringLiteral("SELECT ") + kept(2, "");
    case CardClass::New:
        return QStringLiteral("SELECT ") + kept(3, " AND Day1<?3");
    case CardClass::Due:
        return QStringLiteral("SELECT ") + kept(4, " AND Day1<?3") + QStringLiteral(" + ") +
               today(kDueIndex, "CardSetID=?1 AND SuspendedCard=0 AND Due_Date>=?3 AND Due_Date<=?2 AND Stars>1");
    case CardClass::Again:
        return QStringLiteral("SELECT ") + kept(5, " AND Day1<?3") + QStringLiteral(" + ") +
               today(kAgainIndex, "CardSetID=?1 AND SuspendedCard=0 AND Stars=1 AND Due_Date>=?3 AND Due_Date<=?2");
    case CardClass::Ahead:
        return QStringLiteral("SELECT ") + kept(6, " AND Day1>?3 AND Day2<?3") + QStringLiteral(" + ") +
               today(kAheadIndex, "CardSetID=?1 AND SuspendedCard=0 AND Due_Date>?2 AND Due_Date<?4 AND Stars>1 AND "
                                  "Last_Study_Date>'0' AND Last_Study_Date<?3");
    }
    return QString();
}

QString DayAfter(const QString& day) {
    if (day.isEmpty())
        return day;
    QString after = day;
    after[after.size() - 1] = QChar(after.at(after.size() - 1).unicode() + 1);
    return after;
}

} // namespace CardCounts
