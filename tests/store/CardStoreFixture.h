#pragma once

// A whole card store in temporary folders for the card and media-check tests: settings, a data
// folder with its media folder, an empty ConfigDB.db and a lang.db of the shipped shape in a
// temporary program folder, both opened as the program-wide connections.

#include "platform/Database.h"
#include "platform/Settings.h"
#include "store/BaseMod.h"
#include "store/CardDatabase.h"
#include "store/GraphicsModule.h"
#include "store/LanguageDatabase.h"
#include "tests/support/TestSupport.h"

#include <QTemporaryDir>

namespace testsupport {

inline bool createLanguageDatabase(const QString& file) {
    platform::Database db;
    if (!db.createDatabase(file, GraphicsModule::LanguageDatabasePassPhrase()))
        return false;
    return db.execute(QStringLiteral(
        "CREATE TABLE [LangNamesT] ([ID] INTEGER PRIMARY KEY NOT NULL, [langEn] TEXT, [CC] TEXT, [langName] TEXT);"
        "CREATE TABLE [StudyTable] ([ID] INTEGER PRIMARY KEY NOT NULL, [TYPE] TEXT, [VALUE] INTEGER DEFAULT 0);"
        "CREATE TABLE [SubT1] ([Number] INTEGER, [StartTime] INTEGER, [EndTime] INTEGER, [CaptionText] TEXT);"
        "CREATE TABLE [SubT2] ([Number] INTEGER, [StartTime] INTEGER, [EndTime] INTEGER, [CaptionText] TEXT);"
        "CREATE TABLE [DBFilesTable] ([text] TEXT);"
        "CREATE TABLE [ActualFilesTable] ([text] TEXT);"
        "INSERT INTO [LangNamesT] VALUES (1, 'English', 'en', 'English');"
        "INSERT INTO [StudyTable] (ID, TYPE, VALUE) VALUES (1, 'NEW', 0);"
        "INSERT INTO [StudyTable] (ID, TYPE, VALUE) VALUES (2, 'DUE', 0);"
        "INSERT INTO [StudyTable] (ID, TYPE, VALUE) VALUES (3, 'AGAIN', 0)"));
}

// Opens the store in dataPath (which must exist, with its "J/" folder) and programFolder.
inline void openCardStore(const QString& dataPath, const QString& programFolder) {
    platform::SaveSetting(QStringLiteral("Settings"), QStringLiteral("CreateDefaultCardsets"), QStringLiteral("Yes"));
    BaseMod::SetDataPath(dataPath);
    BaseMod::AppFolder = programFolder;
    NewDBFunctionsMod::ConnectListsRS();
    StringMod::ConnectTovConfigDB();
}

inline void closeCardStore() {
    StringMod::CloseLanguageDatabase();
    NewDBFunctionsMod::CloseListsRS();
}

struct CardStore {
    TempSettings settings;
    TempDataFolder folder;
    QTemporaryDir programDir;
    QString oldAppFolder = BaseMod::AppFolder;
    bool ok = false;

    CardStore() {
        const QString program = programDir.path() + QLatin1Char('/');
        if (!createLanguageDatabase(program + QStringLiteral("lang.db")))
            return;
        openCardStore(folder.dataPath(), program);
        ok = NewDBFunctionsMod::CardDb().isOpen() && StringMod::LanguageDb().isOpen();
    }
    ~CardStore() {
        closeCardStore();
        BaseMod::AppFolder = oldAppFolder;
        BaseMod::SetDataPath(QString());
    }
    QString media() const { return folder.mediaFolder(); }
};

} // namespace testsupport
