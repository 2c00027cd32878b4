/*
 * Runs the card-class queries on the card database connection: CurrentStamps takes one moment as
 * minute and day stamps, FirstCard binds them with the set ID to a FirstSql query, and
 * FirstNewCard walks the Due_Date groups of a set's Stars-0 cards with five prebuilt queries. Each
 * search gives a card ID, -1 when none is found, or nullopt when a query fails.
 */
#include "store/CardClassQueries.h"

#include "platform/Clock.h"
#include "store/CardDatabase.h"
#include "store/Stamps.h"

namespace cardclasses {

Stamps CurrentStamps() {
    const QDateTime now = platform::Clock::Now();
    // Both stamps come from one Now() reading, so today is the day of now even across midnight.
    return {::Stamps::MinuteStamp(now), ::Stamps::DayStamp(now.date())};
}

std::optional<qint32> FirstCard(const char* index, const char* condition, const char* order, qint32 setId,
                                const Stamps& stamps) {
    QVariant value;
    if (!QueryValue(NewDBFunctionsMod::CardDb(), FirstSql(index, condition, order), {setId, stamps.now, stamps.today},
                    &value))
        return std::nullopt;
    // A null value counts as no card and gives -1.
    return value.isNull() ? -1 : qint32(value.toLongLong());
}

namespace {

// The queries of FirstNewCard; ?4 is the Due_Date value of the group at hand.
struct NewCardQueries {
    QString firstDue, nextDue, firstNonNullDue, inGroup, inNullGroup;
    NewCardQueries() {
        const QString prefix = QStringLiteral("FROM [Table1] INDEXED BY %1 WHERE CardSetID=?1 AND SuspendedCard=0 "
                                              "AND Stars=0")
                                   .arg(QLatin1String(kNewIndex));
        // Within one Due_Date group, Addition_Date<?3 skips cards added today, and the order puts
        // the latest earlier addition first.
        const QString rest = QStringLiteral(" AND Addition_Date>'0' AND Addition_Date<?3 AND +Last_Study_Date='0' "
                                            "ORDER BY Addition_Date DESC, Last_Study_Date ASC, ID ASC LIMIT 1");
        firstDue = QStringLiteral("SELECT Due_Date ") + prefix + QStringLiteral(" ORDER BY Due_Date ASC LIMIT 1");
        nextDue = QStringLiteral("SELECT Due_Date ") + prefix +
                  QStringLiteral(" AND Due_Date>?4 ORDER BY Due_Date ASC LIMIT 1");
        firstNonNullDue = QStringLiteral("SELECT Due_Date ") + prefix +
                          QStringLiteral(" AND Due_Date IS NOT NULL ORDER BY Due_Date ASC LIMIT 1");
        inGroup = QStringLiteral("SELECT ID ") + prefix + QStringLiteral(" AND Due_Date=?4") + rest;
        inNullGroup = QStringLiteral("SELECT ID ") + prefix + QStringLiteral(" AND Due_Date IS NULL") + rest;
    }
};

const NewCardQueries& newCardQueries() {
    // Built on first use and shared by every later call.
    static const NewCardQueries queries;
    return queries;
}

} // namespace

QStringList FirstNewCardQueries() {
    const NewCardQueries& q = newCardQueries();
    return {q.firstDue, q.nextDue, q.firstNonNullDue, q.inGroup, q.inNullGroup};
}

std::optional<qint32> FirstNewCard(qint32 setId, const Stamps& stamps) {
    const NewCardQueries& q = newCardQueries();
    platform::Database& db = NewDBFunctionsMod::CardDb();
    QVector<QVariant> due;
    // SQLite sorts NULL first in ascending order, so a NULL Due_Date group, when there is one, is
    // tried first.
    if (!QueryRows(db, q.firstDue, {setId}, &due))
        return std::nullopt;
    while (!due.isEmpty()) {
        const QVariant group = due.first();
        QVariant id;
        // A NULL group needs its own IS NULL query, since "Due_Date=?4" never matches a NULL.
        if (!QueryValue(db, group.isNull() ? q.inNullGroup : q.inGroup, {setId, stamps.now, stamps.today, group}, &id))
            return std::nullopt;
        if (!id.isNull())
            return qint32(id.toLongLong());
        // After the NULL group comes the smallest non-null Due_Date, otherwise the next larger
        // one; the empty ?2 and ?3 keep the group at position ?4.
        const bool ok = group.isNull() ? QueryRows(db, q.firstNonNullDue, {setId}, &due)
                                       : QueryRows(db, q.nextDue, {setId, QVariant(), QVariant(), group}, &due);
        if (!ok)
            return std::nullopt;
    }
    // Every group was tried without finding a card added before today.
    return -1;
}

} // namespace cardclasses
