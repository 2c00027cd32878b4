#pragma once

#include "platform/Database.h"

#include <QString>

// Fills an open card database with card sets and cards of the shapes the program meets.
namespace seedcards {

struct Options {
    qint32 cardSets = 5;        // new card sets to add
    qint64 cards = 1000;        // cards, spread evenly over the new sets
    quint32 seed = 1;           // same seed, same cards
    qint32 backBytes = 300;     // rough size of a back (HTML with media markup)
    qint32 statisticsDays = 40; // statistics rows per set, today and the days before
};

struct Result {
    bool ok = false;
    QString error;
    qint32 firstCardSetId = 0;
    qint32 cardSets = 0;
    qint64 cards = 0;
};

// Adds the sets and cards in one transaction (so it is all or nothing). Card i of the run has
// the front FrontText(i), unique within the run. Dates are relative to platform::Clock.
// Shapes: about 30% new, 5% added today, 20% due, 5% one star, 35% reviewed and not due yet,
// 5% suspended.
Result Seed(platform::Database& db, const Options& options);

QString FrontText(qint64 index);

} // namespace seedcards
