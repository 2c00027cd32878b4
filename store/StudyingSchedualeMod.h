#pragma once

#include <QString>

// The next card of a study session and the session counters (StudyTable of the language database).
//
// StudyCardType: 1 new, 2 due, 3 again (last rated one star), 4 studied and not yet due.
// The choice reads the program-wide FormsModule::StudyKind and FormsModule::CurrentCardSetStatus
// (its ID and its two daily limits) and keeps no state of its own.
namespace StudyingSchedualeMod {

// Sets every session counter to 0.
void ZeroingStudyTable();
// "NEW" 1, "DUE" 2, "AGAIN" 3 (exact letter case); 0 for any other text.
qint32 GetStudyCardTypeByTable(const QString& TYPE);
// One more in the counter of type 1, 2 or 3; any other type changes nothing. Runs on the
// language database, outside any card-database transaction.
void Add2StudyTable(qint32 StudyCardType);
// The next card to study, or why none could be chosen.
struct NextCard {
    qint32 id = -1;  // -1 when no card is left or the choice failed
    QString failure; // empty unless a database could not be read: no card is then not the end
};
// Types are tried fewest-counted first (ties: lower StudyTable ID); within a type the earliest due
// card, then the one added last. Under StudyKind 6 only review-ahead cards are offered. A card is
// offered as due from its due minute on.
NextCard ChooseNextCard();
// ChooseNextCard's ID alone: -1 when none is left or on a failure.
qint32 GetNextCardID2Study();
// Whether the running StudyKind admits the type now (kinds 0 to 2 also check today's counts
// against the set's daily limits).
bool IsStudyTypeAllowed(qint32 StudyCardType);

} // namespace StudyingSchedualeMod
