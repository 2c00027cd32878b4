/*
 * Manages the single connection to lang.db and the recordsets shared through it:
 * ConnectTovConfigDB opens the file, then the language list, both subtitle tables and a check of
 * the session counters, in that order, stopping at the first failure and keeping a user-facing
 * reason in g_message. CloseLanguageDatabase releases all of them again. The lookups search
 * LanguageNamesRs, so they depend on a completed connect and move that recordset's current row.
 */
#include "store/LanguageDatabase.h"

#include "store/BaseMod.h"
#include "store/GraphicsModule.h"
#include "store/StringMod.h"

#include <QDir>

namespace SubtitlesMod {
platform::Recordset SubtitleTableRs[2];
} // namespace SubtitlesMod

namespace StringMod {

std::shared_ptr<platform::Database> LanguageDatabaseConnection;
platform::Recordset LanguageNamesRs;

namespace {

// Shared by ConnectTovConfigDB, which writes it, and LanguageDatabaseErrorMessage, which returns
// it.
QString g_message;

LanguageInfo findLanguage(const QString& criteria) {
    LanguageInfo info;
    // findFirst moves the current row of the shared recordset; a miss or an unopened recordset
    // gives the default record, so no earlier row leaks into the result.
    if (!LanguageNamesRs.isValid() || !LanguageNamesRs.findFirst(criteria))
        return info; // never the row that happened to be current
    info.ID = qint32(LanguageNamesRs.value(QStringLiteral("ID")).toLongLong());
    info.langEn = LanguageNamesRs.value(QStringLiteral("langEn")).toString();
    info.CC = LanguageNamesRs.value(QStringLiteral("CC")).toString();
    info.langName = LanguageNamesRs.value(QStringLiteral("langName")).toString();
    return info;
}

} // namespace

platform::Database& LanguageDb() {
    // A function-local static gives callers a reference that is not open when no connection
    // exists, rather than a null they would have to test.
    static platform::Database notOpen;
    return LanguageDatabaseConnection ? *LanguageDatabaseConnection : notOpen;
}

QString LanguageDatabasePath() {
    return BaseMod::AppFolder + QStringLiteral("lang.db");
}

QString LanguageDatabaseErrorMessage() {
    return g_message;
}

void ConnectTovConfigDB() {
    // Closing first means a second connect replaces everything instead of keeping recordsets bound
    // to the old connection.
    CloseLanguageDatabase();
    g_message.clear();
    LanguageDatabaseConnection = std::make_shared<platform::Database>();
    platform::Database& db = *LanguageDatabaseConnection;
    // The native-separator form is only for the messages; the open itself uses the path as
    // LanguageDatabasePath returns it.
    const QString file = QDir::toNativeSeparators(LanguageDatabasePath());
    if (!db.openDatabase(LanguageDatabasePath(), GraphicsModule::LanguageDatabasePassPhrase())) {
        switch (db.lastErrorKind()) {
        case platform::DatabaseError::FileMissing:
            g_message = QStringLiteral("The language database %1 was not found.").arg(file);
            break;
        case platform::DatabaseError::ReadOnly:
            g_message = QStringLiteral("The language database %1 cannot be written: %2.").arg(file, db.lastError());
            break;
        case platform::DatabaseError::Busy:
            g_message = QStringLiteral("The language database %1 could not be opened: another program keeps it locked.")
                            .arg(file);
            break;
        default:
            g_message = QStringLiteral("The language database %1 could not be opened: the file is damaged.").arg(file);
        }
        return;
    }
    // The session counters are written at every answer: one cheap commit (see useWriteAheadLog).
    db.useWriteAheadLog();
    auto open = [&](platform::Recordset& rs, const QString& sql) {
        rs = db.openRecordset(sql);
        if (!rs.isValid())
            g_message = QStringLiteral("The language database %1 is damaged: %2").arg(file, rs.error());
        return rs.isValid();
    };
    // The session counters are read at every card; a file that cannot give them is damaged.
    platform::Recordset counters;
    // Each open runs only when the one before succeeded, so a failure leaves the later recordsets
    // empty; counters is local and is released on return.
    open(LanguageNamesRs, QStringLiteral("SELECT * FROM [LangNamesT]")) &&
        open(SubtitlesMod::SubtitleTableRs[0], QStringLiteral("SELECT * FROM ") + QStringLiteral("SubT1")) &&
        open(SubtitlesMod::SubtitleTableRs[1], QStringLiteral("SELECT * FROM ") + QStringLiteral("SubT2")) &&
        open(counters, QStringLiteral("SELECT * FROM [StudyTable]"));
}

void CloseLanguageDatabase() {
    if (LanguageDatabaseConnection)
        LanguageDatabaseConnection->close();
    SubtitlesMod::SubtitleTableRs[0].close();
    SubtitlesMod::SubtitleTableRs[1].close();
    LanguageNamesRs.close();
    // The close above comes first, then the shared pointer is released, which leaves LanguageDb()
    // returning the not-open database.
    LanguageDatabaseConnection.reset();
}

LanguageInfo FindLanguageByName(const QString& name) {
    return findLanguage(QStringLiteral("langEn='") + SqlQuote(name) + QLatin1Char('\''));
}

LanguageInfo FindLanguageById(qint32 id) {
    // For example, id 7 gives the criteria "ID=7".
    return findLanguage(QStringLiteral("ID=") + QString::number(id));
}

} // namespace StringMod
