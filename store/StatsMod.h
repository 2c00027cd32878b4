#pragma once

#include <QString>

// Per card set and day, how many new and review cards were answered (StatisticsTable of the
// card database). Works on NewDBFunctionsMod::CardDatabaseConnection.
namespace StatsMod {

// Today's counts of one card set; (0, 0) when there is no row for today or on any failure.
struct TodayStudyCounts {
    qint32 NewCards = 0;
    qint32 DueCards = 0;
};

TodayStudyCounts GetStatisticsToday(qint32 cardSetId);
// "NewCards" for StudyCardType 1, "DueCards" for 2, empty text for anything else.
QString GetStatisticsTableColumnName(qint32 studyCardType);
// Keeps today's rows and those of the 30 days before (31 days in all); deletes older ones. False
// when the delete failed.
bool DeleteStatisticsTableRowsMoreThan30();

} // namespace StatsMod
