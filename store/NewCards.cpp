#include "store/NewCards.h"

#include "platform/Database.h"
#include "store/CardDatabase.h"
#include "store/HotQuery.h"
#include "store/Stamps.h"
#include "store/StringMod.h"

#include <limits>

namespace NewDBFunctionsMod {

qint32 CreateNewCard(qint32 CardSetID, const QString& FrontText, const QString& BackHtml, const QString& DueDate,
                     qint32 AttemptNumber, qint32 Stars, const QString& CardFiles) {
    platform::Database& db = CardDb();
    auto text = [](const QString& value) { return value.isNull() ? QStringLiteral("") : value; };
    // ID and others stay NULL: the database gives the ID. A kept statement, since preparing a write
    // of the cards also compiles the triggers that keep the set counts. OR FAIL: the one row's
    // constraints are checked before anything is written, and with the default ABORT the library
    // would keep a copy of every page the insert and its triggers change, each encrypted.
    if (!HotQuery::Execute(db, QStringLiteral("Insert Or Fail Into [Table1] Values(?,?,?,?,?,?,?,?,?,?,?,?)"),
                           {QVariant(), CardSetID, text(FrontText), text(BackHtml), QStringLiteral("0"), text(DueDate),
                            Stamps::TodayStamp(), AttemptNumber, Stars, text(CardFiles), false, QVariant()}))
        return 0;
    const qint64 id = db.lastInsertId();
    return id > 0 && id <= std::numeric_limits<qint32>::max() ? qint32(id) : 0;
}

bool SearchAllCardSetsByCardFrontText(const QString& Pattern) {
    if (!CardDatabaseConnection)
        return false;
    // One matching row answers the question.
    platform::SelectCommand select = CardDb().createSelectCommand(
        QStringLiteral("SELECT Card_Front_Plain_Text FROM [Table1] WHERE Card_Front_Plain_Text Like? LIMIT 1"));
    if (!select.bindText(1, Pattern))
        return false;
    return select.execute().recordCount() > 0;
}

platform::Recordset SearchCardsByFrontText(const QString& Word) {
    const QString literal = StringMod::TrimBlanks(StringMod::SqlQuote(Word));
    return CardDb().openRecordset(QStringLiteral("SELECT ID,CardSetID,Card_Front_Plain_Text,SuspendedCard,others FROM "
                                                 "[Table1] WHERE Card_Front_Plain_Text Like'%1'")
                                      .arg(literal));
}

} // namespace NewDBFunctionsMod
