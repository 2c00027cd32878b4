/*
 * Reads and writes CardSets rows through CardDb(). A read maps one row to CardSetSettings, with
 * its numbers clamped to 32 bits, and uses the ID field to tell a missing row from an unreadable
 * one. Each change that needs several statements runs inside a platform::Transaction and commits
 * only after every statement has succeeded. Each failure returns the neutral value 0, false or
 * empty text.
 */
#include "store/CardSets.h"

#include "platform/Clock.h"
#include "platform/Database.h"
#include "store/CardDatabase.h"
#include "store/Stamps.h"

#include <algorithm>
#include <limits>

namespace NewDBFunctionsMod {

namespace {

// A stored value beyond 32 bits keeps its sign instead of wrapping (a huge daily limit stays huge).
qint32 toInt32(const QVariant& value) {
    // Clamping keeps the sign of an out-of-range value. For example, 5,000,000,000 becomes
    // 2,147,483,647 and -5,000,000,000 becomes -2,147,483,648.
    return qint32(
        std::clamp<qint64>(value.toLongLong(), std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
}

} // namespace

CardSetSettings GetCardSetSettings(qint32 ID) {
    CardSetSettings settings;
    platform::Recordset rs = CardDb().openRecordset(QStringLiteral("SELECT * FROM [CardSets] WHERE ID=%1").arg(ID));
    // An invalid recordset leaves ID 0, which callers such as CardSetHasWorkNow treat as a failure
    // to read.
    if (!rs.isValid())
        return settings; // ID 0: nothing could be read
    // A missing row gives ID -1 with every other field at its default, so both limits are 0.
    if (rs.eof()) {
        settings.ID = -1;
        return settings;
    }
    settings.ID = ID;
    settings.Name = rs.value(QStringLiteral("Name")).toString();
    settings.CardFrontFS = toInt32(rs.value(QStringLiteral("CardFrontFS")));
    settings.CardFrontFC = toInt32(rs.value(QStringLiteral("CardFrontFC")));
    settings.CardFrontBC = toInt32(rs.value(QStringLiteral("CardFrontBC")));
    settings.CardBackFS = toInt32(rs.value(QStringLiteral("CardBackFS")));
    settings.CardBackFC = toInt32(rs.value(QStringLiteral("CardBackFC")));
    settings.CardBackBC = toInt32(rs.value(QStringLiteral("CardBackBC")));
    // Any nonzero stored value counts as true.
    settings.CheckAnswes = toInt32(rs.value(QStringLiteral("CheckAnswes"))) != 0;
    settings.AutoPlay1stMediaFile = toInt32(rs.value(QStringLiteral("AutoPlay1stMediaFile"))) != 0;
    settings.NumberOfCardsToStudyTxt = toInt32(rs.value(QStringLiteral("NumberOfCardsToStudyTxt")));
    settings.NumberOfCardsToRevisionTxt = toInt32(rs.value(QStringLiteral("NumberOfCardsToRevisionTxt")));
    settings.others = rs.value(QStringLiteral("others")).toString();
    settings.Link = rs.value(QStringLiteral("Link")).toString();
    return settings;
}

bool UpdateCardSetSettings(qint32 ID, const CardSetSettingsChanges& changes) {
    platform::Recordset rs = CardDb().openRecordset(QStringLiteral("SELECT * FROM [CardSets] WHERE ID=%1").arg(ID));
    if (rs.eof())
        return false;
    // Generic over every optional field type. A field without a value is skipped, so its column
    // keeps its stored value.
    auto set = [&rs](const char* column, const auto& value) {
        if (value)
            rs.setValue(QString::fromLatin1(column), QVariant::fromValue(*value));
    };
    set("Name", changes.Name);
    set("CardFrontBC", changes.CardFrontBC);
    set("CardFrontFC", changes.CardFrontFC);
    set("CardFrontFS", changes.CardFrontFS);
    set("CardBackBC", changes.CardBackBC);
    set("CardBackFC", changes.CardBackFC);
    set("CardBackFS", changes.CardBackFS);
    set("AutoPlay1stMediaFile", changes.AutoPlay1stMediaFile);
    set("CheckAnswes", changes.CheckAnswes);
    set("NumberOfCardsToRevisionTxt", changes.NumberOfCardsToRevisionTxt);
    set("NumberOfCardsToStudyTxt", changes.NumberOfCardsToStudyTxt);
    set("others", changes.others);
    // Link is cleared on every call, even when changes is empty.
    rs.setValue(QStringLiteral("Link"), QStringLiteral(""));
    return rs.update();
}

qint32 CreateNewCardSet(const QString& Name) {
    platform::Database& db = CardDb();
    // One transaction covers both the insert and the Rank update, so a set is never left without
    // its Rank.
    platform::Transaction trans(db);
    if (!trans.isActive())
        return 0;
    // The name is bound, so any apostrophe in it is kept as typed.
    platform::Command insert = db.createCommand(QStringLiteral("Insert Into [CardSets] (Name) VALUES(?)"));
    if (!insert.bindText(1, Name) || !insert.execute())
        return 0;
    const qint64 id = db.lastInsertId();
    // An ID that does not fit in qint32 returns 0 without committing.
    if (id <= 0 || id > std::numeric_limits<qint32>::max())
        return 0;
    // Rank is set equal to the ID; for example, a set with ID 17 gets Rank 17.
    if (!db.execute(QStringLiteral("UPDATE [CardSets] SET Rank=%1 WHERE ID=%1").arg(id)) || !trans.commit())
        return 0;
    return qint32(id);
}

bool DeleteCardSetFromDatabase(qint32 CardSetID) {
    platform::Database& db = CardDb();
    platform::Transaction trans(db);
    if (!trans.isActive())
        return false;
    // The && chain stops at the first failed delete, and commit is then skipped.
    if (db.execute(QStringLiteral("DELETE FROM [Table1] WHERE CardSetID=%1").arg(CardSetID)) &&
        db.execute(QStringLiteral("DELETE FROM [CardSets] WHERE ID=%1").arg(CardSetID)) &&
        db.execute(QStringLiteral("DELETE FROM [StatisticsTable] WHERE CardSetID=%1").arg(CardSetID)))
        return trans.commit();
    return false;
}

QString GetCardSetNameById(qint32 ID) {
    platform::SelectCommand select =
        CardDb().createSelectCommand(QStringLiteral("SELECT Name FROM [CardSets] WHERE ID=?"));
    // The ID is bound as a parameter rather than formatted into the SQL.
    select.bindInt32(1, ID);
    const platform::Recordset rs = select.execute();
    // A missing row gives a null QString.
    return rs.eof() ? QString() : rs.value(QStringLiteral("Name")).toString();
}

bool ResetCardSetStudySchedual(qint32 CardSetID) {
    platform::Database& db = CardDb();
    platform::Transaction trans(db);
    if (!trans.isActive())
        return false;
    // Addition_Date is set to yesterday, so every card meets the new-card rule of having been
    // added before today.
    const QString yesterday = Stamps::DayStamp(platform::Clock::Today().addDays(-1));
    // Clears stars, suspension, the due date and the study date, and sets the attempt number back
    // to 1, for every card of the set.
    if (db.execute(QStringLiteral("UPDATE [Table1] SET xAttemptNumber=1,Stars=0, SuspendedCard=0, Due_Date=0, "
                                  "Last_Study_Date=0, Addition_Date=%1 WHERE CardSetID=%2")
                       .arg(yesterday)
                       .arg(CardSetID)) &&
        db.execute(QStringLiteral("DELETE FROM [StatisticsTable] WHERE CardSetID=%1").arg(CardSetID)))
        return trans.commit();
    return false;
}

} // namespace NewDBFunctionsMod
