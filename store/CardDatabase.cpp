#include "store/CardDatabase.h"

#include "platform/Settings.h"
#include "store/BaseMod.h"
#include "store/CardCounts.h"
#include "store/FileHandlingMod.h"
#include "store/GraphicsModule.h"
#include "store/RunTimeError.h"
#include "store/StatsMod.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <optional>

namespace NewDBFunctionsMod {

std::shared_ptr<platform::Database> CardDatabaseConnection;
int UpgradeLockWaitMs = 5 * 60 * 1000;
std::function<void()> WhileFileLocked;

namespace {

// One try for the write lock before the window's events run again.
constexpr int kUpgradeTryMs = 100;

CardDatabaseState g_state = CardDatabaseState::Closed;
QString g_message;

void setState(CardDatabaseState state, const QString& message = QString()) {
    g_state = state;
    g_message = message;
}

QString folderOf(const QString& file) {
    return QDir::toNativeSeparators(QFileInfo(file).absolutePath());
}

void removeDatabaseFiles(const QString& file) {
    QFile::remove(file);
    QFile::remove(file + QStringLiteral("-journal"));
    QFile::remove(file + QStringLiteral("-wal"));
    QFile::remove(file + QStringLiteral("-shm"));
}

// Indexes for the hot queries: the next-card choice and the counts of one card set read
// (CardSetID, SuspendedCard) ordered by Due_Date ASC, Addition_Date DESC and need only the
// scheduling columns, so the first index covers them; the front-text searches compare with LIKE,
// which ignores the case of ASCII letters and can only use an index in NOCASE order.
const char* const kIndexes[] = {
    "CREATE INDEX IF NOT EXISTS [IX_Table1_SetSchedule] ON [Table1] ([CardSetID], [SuspendedCard], [Due_Date], "
    "[Addition_Date] DESC, [Stars], [Last_Study_Date])",
    "CREATE INDEX IF NOT EXISTS [IX_Table1_Front] ON [Table1] ([Card_Front_Plain_Text] COLLATE NOCASE)",
    // The next-card choice and the counts of one class: new and one-star cards by their Stars
    // value in due order (partial, so queries that are not about those two classes keep to the
    // schedule index); cards studied at least once, and all cards of a set, by the narrowest.
    "CREATE INDEX IF NOT EXISTS [IX_Table1_SetNewAgain] ON [Table1] ([CardSetID], [SuspendedCard], [Stars], "
    "[Due_Date], [Addition_Date] DESC, [Last_Study_Date]) WHERE Stars=0 OR Stars=1",
    "CREATE INDEX IF NOT EXISTS [IX_Table1_SetStudied] ON [Table1] ([CardSetID], [Last_Study_Date])",
    // The count of new cards: partial, so that an answer touches it only when it rates a new card,
    // and with the class's columns first, so that the count is one range read without decoding the
    // entries.
    "CREATE INDEX IF NOT EXISTS [IX_Table1_SetNew] ON [Table1] ([CardSetID], [Stars], [Last_Study_Date], "
    "[SuspendedCard], [Addition_Date]) WHERE Stars=0 AND Last_Study_Date='0' AND SuspendedCard=0",
    "CREATE INDEX IF NOT EXISTS [IX_StatisticsTable_SetDay] ON [StatisticsTable] ([CardSetID], [StudyDate])",
};

} // namespace

platform::Database& CardDb() {
    static platform::Database notOpen;
    return CardDatabaseConnection ? *CardDatabaseConnection : notOpen;
}

CardDatabaseState CardDatabaseStatus() {
    return g_state;
}

QString CardDatabaseErrorMessage() {
    return g_message;
}

QString CardDatabasePath() {
    return BaseMod::DataPath + QStringLiteral("ConfigDB.db");
}

bool CreateConfigDBIfNotExists() {
    const QString path = CardDatabasePath();
    // A link whose file is not there now (a drive not mounted) is the learner's database too.
    if (FileHandlingMod::FileExists(path) || QFileInfo(path).isSymLink())
        return true;
    if (BaseMod::DataPath.isEmpty() || !QFileInfo(BaseMod::DataPath).isDir()) {
        setState(CardDatabaseState::NoDataFolder,
                 BaseMod::DataPath.isEmpty() ? QStringLiteral("No data folder has been chosen for the card database.")
                                             : QStringLiteral("The data folder %1 does not exist.")
                                                   .arg(QDir::toNativeSeparators(BaseMod::DataPath)));
        return false;
    }
    const QString cannotCreate =
        QStringLiteral("The card database could not be created in %1. Check that the folder can be written to and "
                       "that the disk is not full.")
            .arg(folderOf(path));

    // Built under a temporary name, renamed when complete; a leftover of an interrupted run goes.
    const QString temporary = path + QStringLiteral(".new");
    removeDatabaseFiles(temporary);
    const bool withDefaults = platform::GetSetting(QStringLiteral("Settings"), QStringLiteral("CreateDefaultCardsets"),
                                                   QStringLiteral("No")) == QLatin1String("No");
    QString script;
    try {
        script = FileHandlingMod::ReadResourceText(withDefaults ? 121 : 73, QStringLiteral("TEXT"));
    } catch (const RunTimeError&) {
    }
    bool ok = !script.isEmpty();
    {
        platform::Database db;
        ok = ok && db.createDatabase(temporary, GraphicsModule::CardDatabasePassPhrase());
        if (ok) {
            platform::Transaction trans(db);
            ok = trans.isActive() && db.execute(script) && trans.commit();
        }
        db.close();
    }
    if (ok)
        ok = QFile::rename(temporary, path);
    if (!ok) {
        removeDatabaseFiles(temporary);
        setState(CardDatabaseState::CannotCreate, cannotCreate);
        return false;
    }
    if (withDefaults)
        platform::SaveSetting(QStringLiteral("Settings"), QStringLiteral("CreateDefaultCardsets"),
                              QStringLiteral("Yes"));
    return true;
}

bool UpgradeCardDatabase(platform::Database& db) {
    // Asked first, so that any failure of the step is a real one.
    const platform::Recordset columns = db.openRecordset(QStringLiteral("SELECT * FROM [CardSets] LIMIT 0"));
    if (!columns.isValid())
        return false;
    if (columns.fieldIndex(QStringLiteral("Link")) < 0 &&
        !db.execute(QStringLiteral("ALTER TABLE [CardSets] ADD COLUMN Link TEXT")))
        return false;
    for (const char* sql : kIndexes) {
        if (!db.execute(QString::fromLatin1(sql)))
            return false;
    }
    return CardCounts::Prepare(db);
}

void ConnectListsRS() {
    if (CardDatabaseConnection)
        CardDatabaseConnection->close();
    CardDatabaseConnection = std::make_shared<platform::Database>();
    setState(CardDatabaseState::Closed);
    if (!CreateConfigDBIfNotExists())
        return;
    // Kept while window events run during the upgrade's wait, which may replace the shared one.
    const std::shared_ptr<platform::Database> connection = CardDatabaseConnection;
    platform::Database& db = *connection;
    const QString file = QDir::toNativeSeparators(CardDatabasePath());
    const QString notACardDatabase = QStringLiteral("The card database %1 could not be opened: the file is damaged or "
                                                    "is not a card database of this program.")
                                         .arg(file);
    if (!db.openDatabase(CardDatabasePath(), GraphicsModule::CardDatabasePassPhrase())) {
        switch (db.lastErrorKind()) {
        case platform::DatabaseError::FileMissing:
            setState(CardDatabaseState::CannotOpen, QStringLiteral("The card database %1 was not found.").arg(file));
            break;
        case platform::DatabaseError::ReadOnly:
            setState(CardDatabaseState::CannotWrite,
                     QStringLiteral("The card database %1 cannot be written: %2.").arg(file, db.lastError()));
            break;
        case platform::DatabaseError::Busy:
            setState(
                CardDatabaseState::CannotOpen,
                QStringLiteral("The card database %1 could not be opened: another program keeps it locked.").arg(file));
            break;
        default:
            setState(CardDatabaseState::CannotOpen, notACardDatabase);
        }
        return;
    }
    // A file that opens but lacks the card tables is no card database either.
    if (!db.openRecordset(QStringLiteral("SELECT ID FROM [CardSets] LIMIT 1")).isValid() ||
        !db.openRecordset(QStringLiteral("SELECT ID FROM [Table1] LIMIT 1")).isValid()) {
        db.close();
        setState(CardDatabaseState::CannotOpen, notACardDatabase);
        return;
    }
    // One cheap commit per answer (see Database::useWriteAheadLog); without it the file still works.
    db.useWriteAheadLog();
    // Writes from the start, so that another program's write transaction is waited for: as long as it
    // lasts (within UpgradeLockWaitMs), in short tries with the window's events in between, since one
    // statement's wait is soon over and the step would otherwise wait for the next start.
    std::optional<platform::Transaction> trans;
    {
        QElapsedTimer waited;
        waited.start();
        db.setBusyTimeout(kUpgradeTryMs);
        const auto usualWait = qScopeGuard([&db] { db.setBusyTimeout(platform::Database::kBusyTimeoutMs); });
        for (;;) {
            trans.emplace(db, true);
            if (trans->isActive() || db.lastErrorKind() != platform::DatabaseError::Busy ||
                waited.elapsed() >= UpgradeLockWaitMs)
                break;
            trans.reset();
            if (WhileFileLocked)
                WhileFileLocked();
            if (CardDatabaseConnection != connection)
                return; // another open took over meanwhile and has said how it went
        }
    }
    if (trans->isActive() && UpgradeCardDatabase(db) && StatsMod::DeleteStatisticsTableRowsMoreThan30() &&
        trans->commit()) {
        setState(CardDatabaseState::Open);
        return;
    }
    // Open all the same: the cards can be read and saved once the other program lets go.
    setState(CardDatabaseState::NotUpgraded,
             QStringLiteral("The card database %1 was opened, but its upgrade step and the clean-up of old statistics "
                            "could not run: %2.")
                 .arg(file, db.lastError()));
}

void CloseListsRS() {
    if (CardDatabaseConnection)
        CardDatabaseConnection->close();
    CardDatabaseConnection.reset();
    setState(CardDatabaseState::Closed);
}

} // namespace NewDBFunctionsMod
