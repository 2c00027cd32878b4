/*
 * Picks the next card of a study session. The session counters in the language database set the
 * order in which types are tried. The program-wide StudyKind and the current set's daily limits
 * decide which types are admitted. Add2StudyTable raises a counter after each answer and
 * ZeroingStudyTable resets them all, so the types answered least so far come up first.
 */
#include "store/StudyingSchedualeMod.h"

#include "store/CardClassQueries.h"
#include "store/CardDatabase.h"
#include "store/FormsModuleState.h"
#include "store/LanguageDatabase.h"
#include "store/StatsMod.h"

#include <algorithm>
#include <optional>

namespace StudyingSchedualeMod {

namespace {

using namespace cardclasses;

// The admission table; today's counts are read only when the kind needs them, at most once.
bool allowed(qint32 type, std::optional<StatsMod::TodayStudyCounts>& today) {
    // Kinds above 2 admit every type without reading today's counts.
    const qint32 kind = FormsModule::StudyKind;
    if (kind > 2)
        return true;
    // Only the first call with an empty optional reads the statistics; later calls during the same
    // choice reuse them.
    if (!today)
        today = StatsMod::GetStatisticsToday(FormsModule::CurrentCardSetStatus.ID);
    const NewDBFunctionsMod::CardSetInfo& status = FormsModule::CurrentCardSetStatus;
    switch (type) {
    case 1:
        // New cards need kind 0 or 2 and room under the daily limit: with a limit of 20 and 20 new
        // cards studied today, none is admitted.
        return (kind == 0 || kind == 2) && today->NewCards < status.NumberOfCardsToStudyTxt;
    case 2:
        return (kind == 1 || kind == 2) && today->DueCards < status.NumberOfCardsToRevisionTxt;
    case 3:
        // Again cards have no daily limit here; only kind 0 leaves them out.
        return kind != 0;
    default:
        return false;
    }
}

// nullptr marks a type with no StudyTable row, which every caller treats as unknown.
const char* typeName(qint32 type) {
    switch (type) {
    case 1:
        return "NEW";
    case 2:
        return "DUE";
    case 3:
        return "AGAIN";
    default:
        return nullptr;
    }
}

} // namespace

void ZeroingStudyTable() {
    StringMod::LanguageDb().execute(QStringLiteral("UPDATE [StudyTable] SET VALUE=0"));
}

qint32 GetStudyCardTypeByTable(const QString& TYPE) {
    for (qint32 type = 1; type <= 3; ++type) {
        if (TYPE == QLatin1String(typeName(type)))
            return type;
    }
    return 0;
}

void Add2StudyTable(qint32 StudyCardType) {
    const char* name = typeName(StudyCardType);
    // Types without a name, such as 0 or 4, leave every counter as it is.
    if (!name)
        return;
    // Once for every answer: a kept statement.
    HotQuery::Execute(StringMod::LanguageDb(), QStringLiteral("UPDATE [StudyTable] SET VALUE=VALUE+1 WHERE TYPE=?1"),
                      {QString::fromLatin1(name)});
}

bool IsStudyTypeAllowed(qint32 StudyCardType) {
    // A fresh optional, so today's counts are read anew on each call.
    std::optional<StatsMod::TodayStudyCounts> today;
    return allowed(StudyCardType, today);
}

NextCard ChooseNextCard() {
    const qint32 setId = FormsModule::CurrentCardSetStatus.ID;
    const Stamps stamps = CurrentStamps();
    const auto cannotRead = [](const QString& what) {
        NextCard failed;
        failed.failure = what + QStringLiteral(" could not be read; it may be damaged.");
        return failed;
    };
    const auto cardsUnreadable = [&] { return cannotRead(QStringLiteral("The card database")); };

    QVector<QVariant> types;
    // Rows come least-counted first, with the lower ID breaking ties, and the loop below tries the
    // types in this order. A failed read ends the choice even under kind 6.
    if (!QueryRows(StringMod::LanguageDb(), QStringLiteral("SELECT TYPE FROM [StudyTable] ORDER BY VALUE ASC, ID ASC"),
                   {}, &types))
        return cannotRead(QStringLiteral("The language database lang.db"));
    const HotQuery::ReadBatch batch(NewDBFunctionsMod::CardDb());
    NextCard next;
    // Review-ahead ignores the counters and the daily limits.
    if (FormsModule::StudyKind == 6) {
        const std::optional<qint32> ahead = FirstCard(kAheadIndex, kAhead, kScheduleOrder, setId, stamps);
        if (!ahead)
            return cardsUnreadable();
        next.id = *ahead;
        return next;
    }

    // The table ships with a row for each type: a type without its row would never be offered, and the
    // run would end as if its cards were done.
    for (qint32 type = 1; type <= 3; ++type) {
        if (std::none_of(types.cbegin(), types.cend(),
                         [type](const QVariant& text) { return GetStudyCardTypeByTable(text.toString()) == type; }))
            return cannotRead(QStringLiteral("The session counters of the language database lang.db"));
    }

    std::optional<StatsMod::TodayStudyCounts> today;
    for (const QVariant& typeText : types) {
        const qint32 type = GetStudyCardTypeByTable(typeText.toString());
        // A row of an unknown type offers nothing, also under the kinds that admit every type.
        if (type < 1 || type > 3 || !allowed(type, today))
            continue;
        // A set whose revision limit is 0 gets no again cards either, even under kinds that admit
        // type 3.
        if (type == 3 && FormsModule::CurrentCardSetStatus.NumberOfCardsToRevisionTxt == 0)
            continue;
        std::optional<qint32> candidate;
        switch (type) {
        case 1:
            candidate = FirstNewCard(setId, stamps);
            break;
        case 2:
            candidate = FirstCard(kDueIndex, kDue, kScheduleOrder, setId, stamps);
            break;
        default:
            candidate = FirstCard(kAgainIndex, kAgain, kNewAgainOrder, setId, stamps);
            break;
        }
        // An empty optional is a read failure. A value of -1 only means this type has no card now,
        // so the next type is tried.
        if (!candidate)
            return cardsUnreadable();
        if (*candidate != -1) {
            next.id = *candidate;
            return next;
        }
    }
    // No type offered a card, so id stays -1 with no failure text: the normal end of a session.
    return next;
}

qint32 GetNextCardID2Study() {
    // The failure text is dropped, so callers cannot tell a damaged database from a finished
    // session.
    return ChooseNextCard().id;
}

} // namespace StudyingSchedualeMod
