#pragma once

#include "platform/Database.h"

#include <QString>
#include <functional>
#include <memory>

// The card database ConfigDB.db in the data folder: creation from the schema scripts (TEXT 121
// with the default card sets the first time a user account gets one, TEXT 73 afterwards), the
// one shared connection, the upgrade step at each open, the purge of old statistics, the close.
namespace NewDBFunctionsMod {

// The one program-wide connection to ConfigDB.db. Empty before ConnectListsRS and after
// CloseListsRS; present but not open when opening failed (every operation on it then fails and
// the callers return their neutral values, so the store never pretends a write succeeded).
extern std::shared_ptr<platform::Database> CardDatabaseConnection;

// The connection for readers and writers: never null. When there is no connection this is a
// database that is not open, so every operation on it fails cleanly.
platform::Database& CardDb();

// Why the card database is or is not open, for the one message the shell shows.
enum class CardDatabaseState {
    Closed,       // not opened yet, or closed by CloseListsRS
    Open,         // open and upgraded
    NoDataFolder, // the data folder is not set or does not exist
    CannotCreate, // a new database could not be made (folder not writable, disk full)
    CannotOpen,   // the file is damaged, not a database, keyed with another pass phrase, or locked
    CannotWrite,  // the file can be read but not written (read-only file, folder or disk): not opened
    NotUpgraded,  // open, but the upgrade step or the purge of old statistics could not run
};
CardDatabaseState CardDatabaseStatus();
// The reason in words for the user, naming the file; empty while Open or Closed.
QString CardDatabaseErrorMessage();

// The path of the card database: BaseMod::DataPath + "ConfigDB.db".
QString CardDatabasePath();

// Creates ConfigDB.db when no file of that name is in the data folder. The file is built under a
// temporary name in the same folder and renamed only after the whole script ran, so a failed
// creation leaves no file (and the next start tries again). The setting
// Settings\CreateDefaultCardsets decides the script: exactly "No" (also when missing) gives the 21
// default card sets and then becomes "Yes"; anything else gives the empty schema.
// True when the file exists afterwards.
bool CreateConfigDBIfNotExists();
// Makes sure the file exists, opens it as CardDatabaseConnection, upgrades it and purges
// statistics older than 30 days (one transaction). On failure CardDatabaseStatus() /
// CardDatabaseErrorMessage() tell why; a file that cannot be written is not opened at all.
void ConnectListsRS();
// How long the open's upgrade step waits for another program that holds the file's write lock,
// running WhileFileLocked between its tries, before it opens without the step (NotUpgraded).
extern int UpgradeLockWaitMs;
// Runs between those tries: the program lets its window events run there. Nothing by default, as the
// store itself runs no events.
extern std::function<void()> WhileFileLocked;
// Closes and releases CardDatabaseConnection; harmless when there is none.
void CloseListsRS();
// The upgrade step run at every open: adds CardSets.Link to databases made before it existed and
// the indexes of the hot queries. Harmless when run again. False when a step failed (the reason
// is db.lastError()). The indexes:
//   IX_Table1_SetSchedule  Table1 (CardSetID, SuspendedCard, Due_Date, Addition_Date DESC, Stars,
//                          Last_Study_Date): covers the next-card choice and the counts of a set,
//                          "WHERE CardSetID=n AND SuspendedCard=0 ORDER BY Due_Date ASC,
//                          Addition_Date DESC" runs on it without a sort;
//   IX_Table1_Front        Table1 (Card_Front_Plain_Text COLLATE NOCASE): the LIKE front searches;
//   IX_Table1_SetNewAgain  Table1 (CardSetID, SuspendedCard, Stars, Due_Date, Addition_Date DESC,
//                          Last_Study_Date) WHERE Stars=0 OR Stars=1: new and one-star cards of a set
//                          in due order (queries must say "Stars=0" or "Stars=1" to use it);
//   IX_Table1_SetStudied   Table1 (CardSetID, Last_Study_Date): all cards and studied cards of a set;
//   IX_Table1_SetNew       Table1 (CardSetID, Stars, Last_Study_Date, SuspendedCard, Addition_Date)
//                          WHERE Stars=0 AND Last_Study_Date='0' AND SuspendedCard=0: the count of new
//                          cards (the query repeats that condition literally);
//   IX_StatisticsTable_SetDay  StatisticsTable (CardSetID, StudyDate): today's row of a set.
bool UpgradeCardDatabase(platform::Database& db);

} // namespace NewDBFunctionsMod
