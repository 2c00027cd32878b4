#pragma once

#include "platform/Database.h"

#include <QString>
#include <memory>

// The language database lang.db shipped in the program folder (made at build time by
// tools/make_langdb, never by the program): the language list, the study-session counters, the
// two subtitle tracks and the media check's scratch tables. Opened once at start-up.
namespace StringMod {

// One LangNamesT row. An empty record (ID 0, empty texts) when no row matched.
struct LanguageInfo {
    qint32 ID = 0;
    QString langEn;   // English name
    QString langName; // the language's own name
    QString CC;       // language code
};

// The one connection to lang.db: empty before ConnectTovConfigDB and after CloseLanguageDatabase.
extern std::shared_ptr<platform::Database> LanguageDatabaseConnection;
// Never null: a database that is not open when there is no connection.
platform::Database& LanguageDb();
// "SELECT * FROM [LangNamesT]" in the table's order; the lookups move its current row.
extern platform::Recordset LanguageNamesRs;

// BaseMod::AppFolder + "lang.db".
QString LanguageDatabasePath();
// Opens lang.db with the language-database pass phrase and the shared recordsets. On failure the
// objects not yet opened stay empty and LanguageDatabaseErrorMessage() says why.
void ConnectTovConfigDB();
// Closes and releases everything ConnectTovConfigDB opened; harmless when nothing is open.
void CloseLanguageDatabase();
// The reason the last ConnectTovConfigDB failed, in words for the user; empty after success.
QString LanguageDatabaseErrorMessage();

// The row whose langEn equals name (ASCII letter case ignored); an empty record when there is
// none or the database is not open.
LanguageInfo FindLanguageByName(const QString& name);
// The row with that ID; an empty record when there is none.
LanguageInfo FindLanguageById(qint32 id);

} // namespace StringMod

namespace SubtitlesMod {
// Index 0 "SELECT * FROM SubT1", index 1 "SELECT * FROM SubT2" (columns Number, StartTime,
// EndTime, CaptionText); opened and released with the language database.
extern platform::Recordset SubtitleTableRs[2];
} // namespace SubtitlesMod
