#pragma once

#include "platform/Recordset.h"

#include <QString>

// New card rows and the front-text searches of the card table, on
// NewDBFunctionsMod::CardDatabaseConnection.
namespace NewDBFunctionsMod {

// Inserts a card: never studied, added today, not suspended, others NULL. Returns the new
// card's ID, 0 when nothing was inserted (no open database, or the insert failed).
qint32 CreateNewCard(qint32 CardSetID, const QString& FrontText, const QString& BackHtml, const QString& DueDate,
                     qint32 AttemptNumber, qint32 Stars, const QString& CardFiles);

// True when the front of some card of any set matches Pattern under SQL LIKE (letter case of
// ASCII letters ignored; "%" and "_" are wildcards); false when none does, the card database is
// not open, or on any failure. Pattern is used unchanged (callers trim it).
bool SearchAllCardSetsByCardFrontText(const QString& Pattern);

// The cards whose front matches Word (apostrophes kept, spaces at both ends trimmed) under SQL
// LIKE: columns ID, CardSetID, Card_Front_Plain_Text, SuspendedCard, others, in no set order.
// An invalid recordset when the card database is not open (its error() tells why).
platform::Recordset SearchCardsByFrontText(const QString& Word);

} // namespace NewDBFunctionsMod
