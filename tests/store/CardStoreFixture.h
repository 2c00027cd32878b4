#pragma once

// Card stores in temporary folders for the store tests: settings and a data folder with its media
// folder and ConfigDB.db (CardDatabaseStore), and with them a lang.db of the shipped shape in a
// temporary program folder (CardStore), opened as the program-wide connections.

#include "platform/Database.h"
#include "platform/Settings.h"
#include "store/BaseMod.h"
#include "store/CardDatabase.h"
#include "store/GraphicsModule.h"
#include "store/LanguageDatabase.h"
#include "tests/support/TestSupport.h"
#include "tools/make_langdb/LanguageDatabaseSchema.h"

#include <QTemporaryDir>

namespace testsupport {

// A keyed lang.db of the shipped shape with English as its one language.
inline bool createLanguageDatabase(const QString& file) {
    platform::Database db;
    if (!db.createDatabase(file, GraphicsModule::LanguageDatabasePassPhrase()))
        return false;
    return db.execute(langdb::SchemaScript() +
                      QStringLiteral(";INSERT INTO [LangNamesT] VALUES (1, 'English', 'en', 'English')"));
}

// What a new card database holds: no card set, or the 21 default sets of a first start.
enum class Schema { Empty, DefaultCardSets };

// Opens the card database in dataPath (which must exist, with its "J/" folder) as the program-wide
// connection, creating it with the given schema when missing.
inline void openCardDatabase(const QString& dataPath, Schema schema = Schema::Empty) {
    if (schema == Schema::Empty)
        platform::SaveSetting(QStringLiteral("Settings"), QStringLiteral("CreateDefaultCardsets"),
                              QStringLiteral("Yes"));
    BaseMod::SetDataPath(dataPath);
    NewDBFunctionsMod::ConnectListsRS();
}

// Opens programFolder's lang.db as the program-wide language database.
inline void openLanguageDatabase(const QString& programFolder) {
    BaseMod::AppFolder = programFolder;
    StringMod::ConnectTovConfigDB();
}

// Opens the store in dataPath (which must exist, with its "J/" folder) and programFolder.
inline void openCardStore(const QString& dataPath, const QString& programFolder) {
    openCardDatabase(dataPath);
    openLanguageDatabase(programFolder);
}

inline void closeCardStore() {
    StringMod::CloseLanguageDatabase();
    NewDBFunctionsMod::CloseListsRS();
}

// Settings and a data folder with its card database, opened as the program-wide connection for the
// life of the object.
struct CardDatabaseStore {
    TempSettings settings;
    TempDataFolder folder;

    explicit CardDatabaseStore(Schema schema = Schema::Empty) { openCardDatabase(folder.dataPath(), schema); }
    ~CardDatabaseStore() {
        NewDBFunctionsMod::CloseListsRS();
        BaseMod::SetDataPath(QString());
    }
    CardDatabaseStore(const CardDatabaseStore&) = delete;
    CardDatabaseStore& operator=(const CardDatabaseStore&) = delete;
};

// The card database with a lang.db of the shipped shape in a temporary program folder.
struct CardStore : CardDatabaseStore {
    QTemporaryDir programDir;
    QString oldAppFolder = BaseMod::AppFolder;
    bool ok = false;

    CardStore() {
        const QString program = programDir.path() + QLatin1Char('/');
        if (!createLanguageDatabase(program + QStringLiteral("lang.db")))
            return;
        openLanguageDatabase(program);
        ok = NewDBFunctionsMod::CardDb().isOpen() && StringMod::LanguageDb().isOpen();
    }
    ~CardStore() {
        StringMod::CloseLanguageDatabase();
        BaseMod::AppFolder = oldAppFolder;
    }
    QString media() const { return folder.mediaFolder(); }
};

} // namespace testsupport
