/*
 * Computes how much study work a card set holds right now. GetCardSetInfo reads the set's
 * settings, today's statistics and the current stamps, then counts each card class. It uses the
 * per-set kept counts when CardCounts::Ready() is true, and otherwise runs a query on that class's
 * index. The daily limits then cut the available counts down through remainingToday.
 * CardSetHasWorkNow asks the same question with existence checks and stops at the first class that
 * has a card. Every failure returns at once: counted fields keep their values, later ones stay 0,
 * and CardSetHasWorkNow returns nullopt.
 */
#include "store/CardSetStatus.h"

#include "store/CardClassQueries.h"
#include "store/CardCounts.h"
#include "store/CardDatabase.h"
#include "store/CardSets.h"
#include "store/StatsMod.h"

namespace NewDBFunctionsMod {

namespace {

using namespace cardclasses;

// Shared rule for both limits. The subtraction is done in 64 bits, so a negative doneToday cannot
// overflow. For example, limit 20, done 5, available 30 gives 15; available 8 gives 8; done 20 or
// more gives 0.
qint32 remainingToday(qint32 limit, qint32 available, qint32 doneToday) {
    if (doneToday >= limit)
        return 0;
    const qint64 remaining = qint64(limit) - qint64(doneToday);
    return remaining < available ? qint32(remaining) : available;
}

// One class count; false when the query failed.
bool count(const char* index, const char* condition, qint32 setId, const Stamps& stamps, qint32* result) {
    // The three parameters are bound in the order set, current minute, today. The count is
    // narrowed to 32 bits.
    QVariant value;
    if (!QueryValue(CardDb(), CountSql(index, condition), {setId, stamps.now, stamps.today}, &value))
        return false;
    *result = qint32(value.toLongLong());
    return true;
}

// The same from the counts kept per set.
bool count(CardCounts::CardClass cardClass, qint32 setId, const Stamps& stamps, qint32* result) {
    // The kept-count query takes a fourth parameter, the day after today, as CardCounts::DayAfter
    // gives it.
    QVariant value;
    if (!QueryValue(CardDb(), CardCounts::CountSql(cardClass),
                    {setId, stamps.now, stamps.today, CardCounts::DayAfter(stamps.today)}, &value))
        return false;
    *result = qint32(value.toLongLong());
    return true;
}

bool exists(const char* index, const char* condition, qint32 setId, const Stamps& stamps, bool* result) {
    // A null value means the query found no matching card. Any other value means at least one card
    // matches.
    QVariant value;
    if (!QueryValue(CardDb(), ExistsSql(index, condition), {setId, stamps.now, stamps.today}, &value))
        return false;
    *result = !value.isNull();
    return true;
}

} // namespace

qint32 CalculateActualNewCards2StudyNow(qint32 Limit, qint32 Available, qint32 DoneToday) {
    return remainingToday(Limit, Available, DoneToday);
}

qint32 CalculateActualDueCards2StudyNow(qint32 Limit, qint32 Available, qint32 DoneToday) {
    return remainingToday(Limit, Available, DoneToday);
}

CardSetInfo GetCardSetInfo(qint32 CardSetID, bool Quick) {
    using CardCounts::CardClass;
    CardSetInfo info;
    // The batch lives until return, so it spans every read in this function.
    const HotQuery::ReadBatch batch(CardDb());
    const CardSetSettings settings = GetCardSetSettings(CardSetID);
    const StatsMod::TodayStudyCounts today = StatsMod::GetStatisticsToday(CardSetID);
    const Stamps stamps = CurrentStamps();
    // The kept counts read a few rows; without them (an open whose upgrade step could not run)
    // each class is counted on its index.
    const bool kept = CardCounts::Ready();
    // Picks the count source for a class once, so each call below reads the same way whether or
    // not the kept counts are ready.
    auto countClass = [&](CardClass cardClass, const char* index, const char* condition, qint32* result) {
        return kept ? count(cardClass, CardSetID, stamps, result) : count(index, condition, CardSetID, stamps, result);
    };

    qint32 total = 0, studied = 0;
    // The kept counts give the total directly. Studied is read only outside quick mode.
    if (kept) {
        if (!count(CardClass::All, CardSetID, stamps, &total) ||
            (!Quick && !count(CardClass::Studied, CardSetID, stamps, &studied)))
            return info;
    } else if (Quick) {
        if (!count(kAllIndex, kAll, CardSetID, stamps, &total))
            return info;
    } else {
        // The total from the studied cards and the rest reads the set's entries once instead of
        // twice (every text is either above "0" or not; NULL is counted apart).
        qint32 notStudied = 0, noStamp = 0;
        // All three counts use the studied index, and together they cover every card. For example,
        // 40 studied, 55 not studied and 5 without a stamp give a total of 100.
        if (!count(kStudiedIndex, kStudied, CardSetID, stamps, &studied) ||
            !count(kStudiedIndex, kNotStudied, CardSetID, stamps, &notStudied) ||
            !count(kStudiedIndex, kNoStudyStamp, CardSetID, stamps, &noStamp))
            return info;
        total = studied + notStudied + noStamp;
    }
    // Nothing has been stored before this point, so a failure above returns an all-zero info, ID
    // included.
    info.TotalCards = total;
    info.ID = CardSetID;
    info.NumberOfCardsToRevisionTxt = settings.NumberOfCardsToRevisionTxt;
    info.NumberOfCardsToStudyTxt = settings.NumberOfCardsToStudyTxt;
    info.NewCardsStudiedToday = today.NewCards;
    info.ReviewCardsStudiedToday = today.DueCards;

    // New and due are needed before the left-today figures can be derived. If due fails,
    // NewCardsAvailable keeps its value.
    if (!countClass(CardClass::New, kNewCountIndex, kNewCount, &info.NewCardsAvailable) ||
        !countClass(CardClass::Due, kDueIndex, kDue, &info.DueCardsAvailable))
        return info;
    // For example, a new-card limit of 20, 5 studied today and 30 available gives 15 left.
    info.NewCardsLeftToday = CalculateActualNewCards2StudyNow(info.NumberOfCardsToStudyTxt, info.NewCardsAvailable,
                                                              info.NewCardsStudiedToday);
    info.ReviewCardsLeftToday = CalculateActualDueCards2StudyNow(info.NumberOfCardsToRevisionTxt,
                                                                 info.DueCardsAvailable, info.ReviewCardsStudiedToday);
    qint32 again = 0;
    // Again is counted even when the review limit is 0, but it is only stored when the limit is
    // above 0.
    if (!countClass(CardClass::Again, kAgainIndex, kAgain, &again))
        return info;
    if (info.NumberOfCardsToRevisionTxt > 0)
        info.AgainCardsDueNow = again;
    info.HasWorkNow = info.AgainCardsDueNow > 0 || info.ReviewCardsLeftToday > 0 || info.NewCardsLeftToday > 0;

    if (!Quick) {
        if (!countClass(CardClass::Ahead, kAheadIndex, kAhead, &info.ReviewAheadCardsAvailable))
            return info;
        // In the kept quick path, studied was never read, so StudiedCards stays 0 in quick mode.
        info.StudiedCards = studied;
    }
    return info;
}

bool CheckCardSetStatus4IntroFrm(qint32 CardSetID) {
    return CardSetHasWorkNow(CardSetID).value_or(false);
}

std::optional<bool> CardSetHasWorkNow(qint32 CardSetID) {
    // Only whether there is work: a class needs one card, not its count. While today's count is
    // below the limit, the remaining-today rule is above 0 exactly when a card is available.
    const HotQuery::ReadBatch batch(CardDb());
    const CardSetSettings settings = GetCardSetSettings(CardSetID);
    // 0 means the settings row could not be read. A missing set has ID -1 and limits 0, so it
    // falls through every check below to false.
    if (settings.ID == 0)
        return std::nullopt; // the settings could not be read at all
    const Stamps stamps = CurrentStamps();
    bool found = false;
    // Again cards count only with a review limit above 0, as in GetCardSetInfo.
    if (settings.NumberOfCardsToRevisionTxt > 0) {
        if (!exists(kAgainIndex, kAgain, CardSetID, stamps, &found))
            return std::nullopt;
        if (found)
            return true;
    }
    const StatsMod::TodayStudyCounts today = StatsMod::GetStatisticsToday(CardSetID);
    // Due cards matter only while today's reviews are below the limit. Once the limit is reached,
    // remainingToday gives 0 whatever is available.
    if (today.DueCards < settings.NumberOfCardsToRevisionTxt) {
        if (!exists(kDueIndex, kDue, CardSetID, stamps, &found))
            return std::nullopt;
        if (found)
            return true;
    }
    if (today.NewCards < settings.NumberOfCardsToStudyTxt) {
        // nullopt means the lookup failed; -1 means the set has no new card to study.
        const std::optional<qint32> first = FirstNewCard(CardSetID, stamps);
        if (!first)
            return std::nullopt;
        return *first != -1;
    }
    return false;
}

} // namespace NewDBFunctionsMod
