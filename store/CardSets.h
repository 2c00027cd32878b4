#pragma once

#include <QString>
#include <optional>

// Card-set rows (CardSets of the card database) and their settings, on
// NewDBFunctionsMod::CardDatabaseConnection. Every operation traps its own failures and returns
// its neutral value; with the card database not open nothing is written.
namespace NewDBFunctionsMod {

// One CardSets row as a plain value. Colours are 0x00BBGGRR; font sizes in points.
struct CardSetSettings {
    qint32 ID = 0; // -1 when the row does not exist; 0 when it could not be read at all
    QString Name;
    qint32 CardFrontFS = 0;
    qint32 CardFrontFC = 0;
    qint32 CardFrontBC = 0;
    qint32 CardBackFS = 0;
    qint32 CardBackFC = 0;
    qint32 CardBackBC = 0;
    bool CheckAnswes = false;
    bool AutoPlay1stMediaFile = false;
    qint32 NumberOfCardsToStudyTxt = 0;    // daily limit of new cards
    qint32 NumberOfCardsToRevisionTxt = 0; // daily limit of review cards
    QString others;
    QString Link; // download page of a built-in set; empty for the learner's own
};

// The settings to change in UpdateCardSetSettings; a field left empty keeps its column.
struct CardSetSettingsChanges {
    std::optional<QString> Name;
    std::optional<qint32> CardFrontFS;
    std::optional<qint32> CardFrontFC;
    std::optional<qint32> CardFrontBC;
    std::optional<qint32> CardBackFS;
    std::optional<qint32> CardBackFC;
    std::optional<qint32> CardBackBC;
    std::optional<bool> CheckAnswes;
    std::optional<bool> AutoPlay1stMediaFile;
    std::optional<qint32> NumberOfCardsToStudyTxt;
    std::optional<qint32> NumberOfCardsToRevisionTxt;
    std::optional<QString> others;
};

CardSetSettings GetCardSetSettings(qint32 ID);
// The three writers below return true when the change was written, false when nothing changed
// (no open database, a missing row for the update, a failed statement).

// Writes the given settings and always clears Link; a missing row changes nothing.
bool UpdateCardSetSettings(qint32 ID, const CardSetSettingsChanges& changes = {});
// The new set's ID (its Rank is the same, so it comes last); 0 when no set was created.
qint32 CreateNewCardSet(const QString& Name);
// Deletes the set with its cards and statistics in one transaction (media files stay for the
// media check).
bool DeleteCardSetFromDatabase(qint32 CardSetID);
// The set's name; empty text when there is no such set.
QString GetCardSetNameById(qint32 ID);
// Makes every card of the set new again (added yesterday, so studied at once), none suspended,
// and removes the set's statistics, in one transaction.
bool ResetCardSetStudySchedual(qint32 CardSetID);

} // namespace NewDBFunctionsMod
