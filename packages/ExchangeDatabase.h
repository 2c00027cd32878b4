#pragma once

#include "platform/Command.h"
#include "platform/Database.h"

#include <QString>
#include <QVariant>

// The exchange database Import.db: one card set's cards, statistics and settings, keyed with the
// card-database pass phrase. Its tables' columns are written by position, so their order is part of
// the package format.
namespace ExchangeDatabase {

// Creates the file (which must not exist) keyed with the card-database pass phrase and gives it the
// three tables of the schema script (text resource 74). A failed creation leaves no file behind.
bool Create(platform::Database& db, const QString& path);
// Opens an existing exchange database; false for a file keyed otherwise or not a database.
bool Open(platform::Database& db, const QString& path);
// Removes the file with the journal files a killed writer leaves: a journal left beside the next
// database of that name would be rolled back into it.
void Remove(const QString& path);

// One row of Table1 as the export writes it. A null QVariant is written as NULL.
struct CardRow {
    QString front; // Card_Front_Plain_Text
    QString back;  // Card_Back
    QString lastStudyDate;
    QString dueDate;
    QString additionDate;
    qint32 attemptNumber = 1;
    qint32 stars = 0;
    QString cardFiles; // NULL when empty
    bool suspended = false;
    QVariant others; // NULL when null
};

// One row of StatisticsTable; null values are written as NULL.
struct StatisticsRow {
    QString studyDate;
    QVariant newCards;
    QVariant dueCards;
    QVariant others;
};

// The one row of SettingsT.
struct SettingsRow {
    QString name;
    qint32 cardFrontFS = 18;
    QString cardFrontFC;
    QString cardFrontBC;
    qint32 cardBackFS = 14;
    QString cardBackFC;
    QString cardBackBC;
    bool checkAnswes = true;
    bool autoPlay1stMediaFile = true;
    qint32 numberOfCardsToStudyTxt = 5;
    qint32 numberOfCardsToRevisionTxt = 10;
    QVariant others;
};

// The export's prepared inserts. Every row starts from cleared bindings, so no value of an earlier
// row is ever written into a later one; ID is never bound and SQLite numbers the rows.
class Writer {
public:
    explicit Writer(platform::Database& db);
    bool isValid() const;
    QString error() const { return m_error; }

    bool addCard(const CardRow& row);
    bool addStatistics(const StatisticsRow& row);
    bool writeSettings(const SettingsRow& row);

private:
    bool run(platform::Command& command);
    platform::Command m_cards;
    platform::Command m_statistics;
    platform::Command m_settings;
    QString m_error;
};

} // namespace ExchangeDatabase
