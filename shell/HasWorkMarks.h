#pragma once

class CardSetsList;

// The has-work mark of every row of the main card-set list: whether that card set has cards to study
// now, from the card database.
namespace HasWorkMarks {

enum class Outcome {
    Done,    // every card set's mark is current
    Failed,  // the card database failed part-way; the marks not reached keep their state
    Skipped, // a recalculation was already running (window events run between the sets)
};

// The least time between two passes of window events during a recalculation: a long one stays
// responsive, while a short one (a few dozen sets take a few milliseconds) does not repaint the
// list after every mark.
inline constexpr int EventPassMs = 50;

// Shows the list's waiting state, sets each card set's mark in the order of the card-set table,
// letting window events run after a set once eventPassMs have gone by since the start or the last
// pass (0: after every set), and ends the waiting state on every way out. A list that goes away
// meanwhile ends the run.
Outcome Recalculate(CardSetsList& list, int eventPassMs = EventPassMs);

} // namespace HasWorkMarks
