#include "store/NewCards.h"

#include "platform/Database.h"
#include "store/CardDatabase.h"
#include "store/Stamps.h"
#include "store/StringMod.h"

#include <limits>

namespace NewDBFunctionsMod {

qint32 CreateNewCard(qint32 CardSetID, const QString& FrontText, const QString& BackHtml, const QString& DueDate,
                     qint32 AttemptNumber, qint32 Stars, const QString& CardFiles) {
    platform::Database& db = CardDb();
    // One marker per column; ID (1) and others (12) stay unbound: the database gives the ID,
    // others stays NULL.
    platform::Command insert = db.createCommand(QStringLiteral("Insert Into [Table1] Values(?,?,?,?,?,?,?,?,?,?,?,?)"));
    const bool bound = insert.bindInt32(2, CardSetID) && insert.bindText(3, FrontText) &&
                       insert.bindText(4, BackHtml) && insert.bindText(5, QStringLiteral("0")) &&
                       insert.bindText(6, DueDate) && insert.bindText(7, Stamps::TodayStamp()) &&
                       insert.bindInt32(8, AttemptNumber) && insert.bindInt32(9, Stars) &&
                       insert.bindText(10, CardFiles) && insert.bindBool(11, false);
    if (!bound || !insert.execute())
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
