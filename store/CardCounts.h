#pragma once

#include "platform/Database.h"

#include <QString>

// Card counts kept per card set in the card database, so that a set's status counts read a few
// small rows instead of every card's index entries (at 1,000,000 cards those entries are some
// 10,000 pages, each read and decrypted on the first count after an open).
//
// Table [CardClassCounts] (CardSetID, Class, Day1, Day2, Cards): how many cards of the set are in
// the class with these days. The classes and their days (the stamps cut to their first 8
// characters, the day):
//   1 all cards                                                        -, -
//   2 studied: Last_Study_Date above "0"                               -, -
//   3 new but for the day: not suspended, Stars 0, Last_Study_Date "0",
//     Addition_Date above "0"                                          addition day, -
//   4 due but for the moment: not suspended, Stars > 1, Due_Date above "0"   due day, -
//   5 again but for the moment: the same with Stars 1                  due day, -
//   6 ahead but for the moments: class 4 with Last_Study_Date above "0"  due day, study day
// A stamp is before today exactly when its day is, and at or before now exactly when its day is
// before today or it lies between today and now; so a count is a sum of rows plus, for the three
// classes compared with the moment, a count of today's few cards on the indexes.
//
// Triggers on [Table1] keep the rows in the same transaction as every write of a card, whoever
// writes it. Row (0, 0, <version>, '', 0) names the definitions the rows were made with; the open
// counts everything again when it differs or a trigger is missing (a file written without them).
namespace CardCounts {

// Run by the card database's upgrade step inside its transaction: makes the table and triggers,
// and counts every card again when they were missing or of another version. False on failure.
bool Prepare(platform::Database& db);

// Whether the shared card connection's kept counts are current (its open's upgrade step ran and
// committed); otherwise the counts are made from the indexes.
bool Ready();

// Whether the kept rows equal a full count of the cards (the version row aside).
bool MatchFullCount(platform::Database& db);

enum class CardClass { All, Studied, New, Due, Again, Ahead };

// SELECT of one class's count from the kept rows: ?1 the set's ID, ?2 now as a MinuteStamp, ?3
// today as a DayStamp, ?4 DayAfter(?3).
QString CountSql(CardClass cardClass);
// The smallest text above every text that starts with `day`.
QString DayAfter(const QString& day);

} // namespace CardCounts
