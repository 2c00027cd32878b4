/*
 * Creates, opens and removes the exchange database, and writes its rows through prepared inserts.
 * Create reads the schema script before it makes any file, and if the script then fails it closes
 * and deletes the keyed file. Create and Open both shrink the page cache once they succeed. A
 * Writer prepares its three inserts once, when it is built. Each add or write clears the bindings,
 * binds from parameter 2 on, runs the insert, and keeps the error text of whichever step failed
 * for error().
 */
#include "packages/ExchangeDatabase.h"

#include "store/FileHandlingMod.h"
#include "store/GraphicsModule.h"
#include "store/RunTimeError.h"

#include <QFile>

namespace ExchangeDatabase {

namespace {

// A null value binds nothing and returns true, so the parameter keeps the NULL it got from
// clearBindings.
bool bindOptionalText(platform::Command& command, int parameter, const QVariant& value) {
    return value.isNull() || command.bindText(parameter, value.toString());
}

bool bindOptionalInt(platform::Command& command, int parameter, const QVariant& value) {
    return value.isNull() || command.bindInt32(parameter, value.toInt());
}

// The file is read or written once from start to end: a small cache keeps a run's memory the same
// for any number of cards.
bool keepCacheSmall(platform::Database& db) {
    // In SQLite a negative cache_size counts KiB, so this caps the cache at about 2 MiB. The
    // result of execute is not checked, so Create and Open never fail because of this step.
    db.execute(QStringLiteral("PRAGMA cache_size = -2048"));
    return true;
}

} // namespace

bool Create(platform::Database& db, const QString& path) {
    QString script;
    try {
        // The script is read before createDatabase, so a missing resource returns false without
        // making a file.
        script = FileHandlingMod::ReadResourceText(74, QStringLiteral("TEXT"));
    } catch (const RunTimeError&) {
        return false;
    }
    if (!db.createDatabase(path, GraphicsModule::CardDatabasePassPhrase()))
        return false;
    if (db.execute(script))
        return keepCacheSmall(db);
    // The database is closed before the file is removed, since it is still open from
    // createDatabase.
    db.close();
    QFile::remove(path);
    return false;
}

bool Open(platform::Database& db, const QString& path) {
    return db.openDatabase(path, GraphicsModule::CardDatabasePassPhrase()) && keepCacheSmall(db);
}

void Remove(const QString& path) {
    // The empty companion removes the database file itself, and the others remove the files beside
    // it.
    for (const char* companion : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(companion));
}

Writer::Writer(platform::Database& db)
    : m_cards(db.createCommand(QStringLiteral("Insert Into Table1 Values(?,?,?,?,?,?,?,?,?,?,?)"))),
      m_statistics(db.createCommand(QStringLiteral("Insert Into StatisticsTable Values(?,?,?,?,?)"))),
      m_settings(db.createCommand(QStringLiteral("Insert Into SettingsT Values(?,?,?,?,?,?,?,?,?,?,?,?,?)"))) {
    // If any of the three prepares failed, the database's last error is kept; callers check
    // isValid and then read error().
    if (!isValid())
        m_error = db.lastError();
}

bool Writer::isValid() const {
    return m_cards.isValid() && m_statistics.isValid() && m_settings.isValid();
}

bool Writer::run(platform::Command& command) {
    if (command.execute())
        return true;
    // m_error keeps only the latest failure and is never cleared by a later success.
    m_error = command.error();
    return false;
}

bool Writer::addCard(const CardRow& row) {
    platform::Command& c = m_cards;
    // The && chain stops at the first bind that fails, and that command's error is then taken.
    // Parameter 1 (ID) is never bound. An empty cardFiles skips its bind and so stays NULL.
    const bool bound = c.clearBindings() && c.bindText(2, row.front) && c.bindText(3, row.back) &&
                       c.bindText(4, row.lastStudyDate) && c.bindText(5, row.dueDate) &&
                       c.bindText(6, row.additionDate) && c.bindInt32(7, row.attemptNumber) &&
                       c.bindInt32(8, row.stars) && (row.cardFiles.isEmpty() || c.bindText(9, row.cardFiles)) &&
                       c.bindBool(10, row.suspended) && bindOptionalText(c, 11, row.others);
    if (!bound) {
        m_error = c.error();
        return false;
    }
    return run(c);
}

bool Writer::addStatistics(const StatisticsRow& row) {
    platform::Command& c = m_statistics;
    // For example, a row whose newCards is null leaves parameter 3 NULL while studyDate and the
    // others are bound.
    const bool bound = c.clearBindings() && c.bindText(2, row.studyDate) && bindOptionalInt(c, 3, row.newCards) &&
                       bindOptionalInt(c, 4, row.dueCards) && bindOptionalText(c, 5, row.others);
    if (!bound) {
        m_error = c.error();
        return false;
    }
    return run(c);
}

bool Writer::writeSettings(const SettingsRow& row) {
    platform::Command& c = m_settings;
    const bool bound = c.clearBindings() && c.bindText(2, row.name) && c.bindInt32(3, row.cardFrontFS) &&
                       c.bindText(4, row.cardFrontFC) && c.bindText(5, row.cardFrontBC) &&
                       c.bindInt32(6, row.cardBackFS) && c.bindText(7, row.cardBackFC) &&
                       c.bindText(8, row.cardBackBC) && c.bindBool(9, row.checkAnswes) &&
                       c.bindBool(10, row.autoPlay1stMediaFile) && c.bindInt32(11, row.numberOfCardsToStudyTxt) &&
                       c.bindInt32(12, row.numberOfCardsToRevisionTxt) && bindOptionalText(c, 13, row.others);
    if (!bound) {
        m_error = c.error();
        return false;
    }
    return run(c);
}

} // namespace ExchangeDatabase
