#pragma once

// Internal to the status counts and the next-card choice: the card classes as SQL, shared so that
// both always agree.
//
// Parameters: ?1 the card-set ID, ?2 now as a MinuteStamp, ?3 today as a DayStamp, all bound as
// text except the ID. The stamp columns hold "0" or a stamp of their own width (every writer
// writes them so), and a stamp starts with a non-zero digit, so comparing the texts gives the
// numeric order of the stamps; "above 0" is "> '0'". A NULL stamp or Stars is in no class.
//
// Indexes (made by the card database's upgrade step):
//   IX_Table1_SetSchedule (CardSetID, SuspendedCard, Due_Date, Addition_Date DESC, Stars, Last_Study_Date)
//   IX_Table1_SetNewAgain (CardSetID, SuspendedCard, Stars, Due_Date, Addition_Date DESC, Last_Study_Date)
//                         WHERE Stars=0 OR Stars=1 (so the new and again conditions say "Stars=0" and
//                         "Stars=1" literally, for the planner to see that it applies)
//   IX_Table1_SetStudied  (CardSetID, Last_Study_Date)
//   IX_Table1_SetNew      (CardSetID, Stars, Last_Study_Date, SuspendedCard, Addition_Date)
//                         WHERE Stars=0 AND Last_Study_Date='0' AND SuspendedCard=0
// Within a class cards come by Due_Date, then Addition_Date descending; further ties go by Stars,
// Last_Study_Date and ID, which is the order of the schedule index (so also the order of the plain
// "WHERE CardSetID=n AND SuspendedCard=0 ORDER BY Due_Date, Addition_Date DESC"). Every class
// query walks its index in that order and never sorts.

#include "store/HotQuery.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <initializer_list>
#include <optional>

namespace cardclasses {

using HotQuery::QueryRows;
using HotQuery::QueryValue;

inline constexpr const char* kNew = "CardSetID=?1 AND SuspendedCard=0 AND Stars=0 AND +Last_Study_Date='0' "
                                    "AND Addition_Date>'0' AND Addition_Date<?3";
// The same class for counting, on the new-card index: it holds the class as one range, counted
// without reading the entries.
inline constexpr const char* kNewCount = "CardSetID=?1 AND Stars=0 AND Last_Study_Date='0' AND SuspendedCard=0 "
                                         "AND Addition_Date>'0' AND Addition_Date<?3";
inline constexpr const char* kDue = "CardSetID=?1 AND SuspendedCard=0 AND Due_Date>'0' AND Due_Date<=?2 AND Stars>1";
inline constexpr const char* kAgain = "CardSetID=?1 AND SuspendedCard=0 AND Stars=1 AND Due_Date>'0' AND Due_Date<=?2";
inline constexpr const char* kAhead = "CardSetID=?1 AND SuspendedCard=0 AND Due_Date>?2 AND Stars>1 "
                                      "AND Last_Study_Date>'0' AND Last_Study_Date<?3";
inline constexpr const char* kStudied = "CardSetID=?1 AND Last_Study_Date>'0'";
inline constexpr const char* kAll = "CardSetID=?1";
// With kStudied these two part all cards of a set.
inline constexpr const char* kNotStudied = "CardSetID=?1 AND Last_Study_Date<='0'";
inline constexpr const char* kNoStudyStamp = "CardSetID=?1 AND Last_Study_Date IS NULL";

// The index each class reads.
inline constexpr const char* kNewIndex = "IX_Table1_SetNewAgain";
inline constexpr const char* kDueIndex = "IX_Table1_SetSchedule";
inline constexpr const char* kAgainIndex = "IX_Table1_SetNewAgain";
inline constexpr const char* kAheadIndex = "IX_Table1_SetSchedule";
inline constexpr const char* kNewCountIndex = "IX_Table1_SetNew";
inline constexpr const char* kStudiedIndex = "IX_Table1_SetStudied";
inline constexpr const char* kAllIndex = "IX_Table1_SetStudied"; // the narrowest

// The study order: Due_Date, Addition_Date descending, then Stars, Last_Study_Date and ID, the
// order of the schedule index. On the new-and-again index Stars is held by the seek, and the
// order is written without it so that the planner sees the index order; for the same reason the
// new class tests Last_Study_Date as "+Last_Study_Date='0'" (a plain equality would make the
// planner sort the ties of the ORDER BY's right part).
inline constexpr const char* kNewAgainOrder = " ORDER BY Due_Date ASC, Addition_Date DESC, Last_Study_Date ASC, ID ASC";
inline constexpr const char* kScheduleOrder =
    " ORDER BY Due_Date ASC, Addition_Date DESC, Stars ASC, Last_Study_Date ASC, ID ASC";

// "SELECT COUNT(*) FROM [Table1] INDEXED BY <index> WHERE <condition>"
inline QString CountSql(const char* index, const char* condition) {
    return QStringLiteral("SELECT COUNT(*) FROM [Table1] INDEXED BY %1 WHERE %2")
        .arg(QLatin1String(index), QLatin1String(condition));
}
// "SELECT 1 ... LIMIT 1": whether the class has a card at all.
inline QString ExistsSql(const char* index, const char* condition) {
    return QStringLiteral("SELECT 1 FROM [Table1] INDEXED BY %1 WHERE %2 LIMIT 1")
        .arg(QLatin1String(index), QLatin1String(condition));
}
// The ID of the first card of the class in the study order.
inline QString FirstSql(const char* index, const char* condition, const char* order) {
    return QStringLiteral("SELECT ID FROM [Table1] INDEXED BY %1 WHERE %2%3 LIMIT 1")
        .arg(QLatin1String(index), QLatin1String(condition), QLatin1String(order));
}

// The stamps of one moment.
struct Stamps {
    QString now;   // "yyyymmddhhmm"
    QString today; // "yyyymmdd"
};
Stamps CurrentStamps();

// The ID of the first card of a class in the study order, -1 when the class has none; nullopt
// when a query failed. Runs on the card database connection.
std::optional<qint32> FirstCard(const char* index, const char* condition, const char* order, qint32 setId,
                                const Stamps& stamps);
// The same for the new class. Cards added today sort first among the new-card candidates of a
// Due_Date (they have the latest addition date) without being new; so this seeks, for each
// Due_Date value of the set's never-rated cards in turn, the first card added before today,
// instead of walking past every card added today.
std::optional<qint32> FirstNewCard(qint32 setId, const Stamps& stamps);
// Its SQL texts, for checking their query plans.
QStringList FirstNewCardQueries();

} // namespace cardclasses
