#include "store/StatsMod.h"

#include "platform/Clock.h"
#include "platform/Database.h"
#include "store/CardDatabase.h"

namespace StatsMod {

TodayStudyCounts GetStatisticsToday(qint32 cardSetId) {
    TodayStudyCounts counts;
    const QString today = platform::Clock::Today().toString(QStringLiteral("yyyyMMdd"));
    platform::Recordset rs = NewDBFunctionsMod::CardDb().openRecordset(
        QStringLiteral("SELECT * FROM StatisticsTable WHERE CardSetID=%1 AND StudyDate=%2").arg(cardSetId).arg(today));
    if (!rs.eof()) {
        counts.NewCards = qint32(rs.value(QStringLiteral("NewCards")).toLongLong());
        counts.DueCards = qint32(rs.value(QStringLiteral("DueCards")).toLongLong());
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

void DeleteStatisticsTableRowsMoreThan30() {
    const QString bound = platform::Clock::Today().addDays(-30).toString(QStringLiteral("yyyyMMdd"));
    NewDBFunctionsMod::CardDb().execute(QStringLiteral("DELETE FROM StatisticsTable WHERE StudyDate < %1").arg(bound));
}

} // namespace StatsMod
