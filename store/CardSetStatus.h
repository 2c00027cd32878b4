#pragma once

#include <QtGlobal>
#include <optional>

// How much work a card set holds today, counted on NewDBFunctionsMod::CardDatabaseConnection.
//
// Card classes (stamps compared as numbers, "0" = never; suspended cards are in no study class):
//   new          never rated (Last_Study_Date 0, Stars 0), added before today and after "never"
//   due          Stars > 1, due at or before the current minute
//   again        Stars = 1, due at or before the current minute
//   review ahead Stars > 1, not yet due, last studied before today
//   studied      Last_Study_Date above 0, suspended cards included
// Counts are 32-bit, so a class of more than 32,767 cards is counted in full.
namespace NewDBFunctionsMod {

struct CardSetInfo {
    qint32 ID = 0;
    qint32 NumberOfCardsToStudyTxt = 0;    // daily limit of new cards
    qint32 NumberOfCardsToRevisionTxt = 0; // daily limit of review cards
    qint32 NewCardsLeftToday = 0;
    qint32 ReviewCardsLeftToday = 0;
    qint32 AgainCardsDueNow = 0; // stays 0 when the daily review limit is 0
    qint32 NewCardsStudiedToday = 0;
    qint32 ReviewCardsStudiedToday = 0;
    qint32 NewCardsAvailable = 0;
    qint32 DueCardsAvailable = 0;
    qint32 ReviewAheadCardsAvailable = 0; // 0 in quick mode
    qint32 TotalCards = 0;                // suspended cards included
    qint32 StudiedCards = 0;              // 0 in quick mode
    bool HasWorkNow = false;              // again > 0, or review or new cards left today

    bool operator==(const CardSetInfo&) const = default;
};

// The set's counts as of now; Quick skips ReviewAheadCardsAvailable and StudiedCards (left 0).
// A set that does not exist gives TotalCards 0, limits 0 and HasWorkNow false; on a failure the
// fields not yet counted stay 0.
CardSetInfo GetCardSetInfo(qint32 CardSetID, bool Quick);

// Still allowed today: 0 once DoneToday reaches Limit, else min(Limit - DoneToday, Available).
qint32 CalculateActualNewCards2StudyNow(qint32 Limit, qint32 Available, qint32 DoneToday);
qint32 CalculateActualDueCards2StudyNow(qint32 Limit, qint32 Available, qint32 DoneToday);

// HasWorkNow of the quick counts (answered with existence checks only); false on any failure.
bool CheckCardSetStatus4IntroFrm(qint32 CardSetID);
// The same, with nullopt when the card database could not answer (a set that does not exist has no
// work).
std::optional<bool> CardSetHasWorkNow(qint32 CardSetID);

} // namespace NewDBFunctionsMod
