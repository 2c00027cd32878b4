/*
 * Reads and prunes StatisticsTable of the card database, whose rows hold one card set's new and
 * due counts for one StudyDate day stamp. Today's counts are looked up with a kept statement, the
 * column name for a study type is chosen by number, and rows older than 30 days are deleted.
 */
#include "store/StatsMod.h"

#include "platform/Clock.h"
#include "platform/Database.h"
#include "store/CardDatabase.h"
#include "store/HotQuery.h"
#include "store/Stamps.h"

namespace StatsMod {

TodayStudyCounts GetStatisticsToday(qint32 cardSetId) {
    TodayStudyCounts counts;
    const QString today = Stamps::TodayStamp();
    // Read for every next card of a study session: a kept statement.
    QVector<QVariant> row;
    // The counts are filled only when a row came back with exactly both columns; anything else
    // leaves both at 0.
    if (HotQuery::QueryRows(NewDBFunctionsMod::CardDb(),
                            QStringLiteral("SELECT NewCards, DueCards FROM StatisticsTable WHERE CardSetID=?1 AND "
                                           "StudyDate=?2 LIMIT 1"),
                            {cardSetId, today}, &row) &&
        row.size() == 2) {
        counts.NewCards = qint32(row.at(0).toLongLong());
        counts.DueCards = qint32(row.at(1).toLongLong());
    }
    return counts;
}

QString GetStatisticsTableColumnName(qint32 studyCardType) {
    switch (studyCardType) {
    case 1:
        return QStringLiteral("NewCards");
    case 2:
        return QStringLiteral("DueCards");
    default:
        return QString();
    }
}

bool DeleteStatisticsTableRowsMoreThan30() {
    // The bound is the day stamp of the day 30 days before today; rows with a StudyDate strictly
    // below it are deleted.
    const QString bound = Stamps::DayStamp(platform::Clock::Today().addDays(-30));
    // The bound is put into the statement as a bare eight-digit number rather than a bound
    // parameter.
    return NewDBFunctionsMod::CardDb().execute(
        QStringLiteral("DELETE FROM StatisticsTable WHERE StudyDate < %1").arg(bound));
}

} // namespace StatsMod
