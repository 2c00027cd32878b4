#include "store/card.h"

#include "platform/Database.h"
#include "store/CardDatabase.h"
#include "store/HotQuery.h"
#include "store/HtmlFragment.h"
#include "store/MediaMarkup.h"
#include "store/RunTimeError.h"
#include "store/SessionMedia.h"
#include "store/Stamps.h"
#include "store/StatsMod.h"
#include "store/StringMod.h"
#include "store/StringModHtml.h"
#include "store/StudyingSchedualeMod.h"

#include <QDateTime>

namespace {

// The numeric value of a stamp text, read as far as it is a whole number ("0" and "" give 0).
qint64 StampValue(const QString& stamp) {
    const QString text = stamp.trimmed();
    qsizetype end = 0;
    if (end < text.size() && (text.at(end) == QLatin1Char('-') || text.at(end) == QLatin1Char('+')))
        ++end;
    while (end < text.size() && text.at(end).isDigit() && text.at(end).unicode() < 128)
        ++end;
    return text.left(end).toLongLong();
}

// The card's row is read and written for every answer: kept statements (store/HotQuery.h).
const QString& LoadSql() {
    static const QString sql =
        QStringLiteral("SELECT ID, CardSetID, Card_Front_Plain_Text, Card_Back, Last_Study_Date, Due_Date, "
                       "Addition_Date, Stars, xAttemptNumber, Card_Files, SuspendedCard FROM [Table1] WHERE ID=?1");
    return sql;
}
enum LoadColumn { kId, kCardSetId, kFront, kBack, kLastStudy, kDue, kAdded, kStars, kAttempt, kFiles, kSuspended };
constexpr int kLoadColumns = kSuspended + 1;

// OR FAIL: to undo a statement alone (the default ABORT) the library keeps a copy of every page it
// changes, and the cipher encrypts each copy, which cost more than the rest of the update. This one
// changes one row, and a failure rolls the whole save back anyway.
const QString& SaveSql() {
    static const QString sql = QStringLiteral(
        "UPDATE OR FAIL [Table1] SET CardSetID=?1, Card_Back=?2, Card_Files=?3, SuspendedCard=?4, Addition_Date=?5, "
        "Last_Study_Date=?6, Due_Date=?7, xAttemptNumber=?8, Stars=?9 WHERE ID=?10");
    return sql;
}
// The front apart, and only when it differs: an answer leaves it as it was, and an UPDATE that sets
// it rewrites its index entry even then.
const QString& SaveFrontSql() {
    static const QString sql =
        QStringLiteral("UPDATE [Table1] SET Card_Front_Plain_Text=?1 WHERE ID=?2 AND Card_Front_Plain_Text IS NOT ?1");
    return sql;
}

// A column value that a load needs as a number: null, or text that is not a number, is an error.
qint64 RequiredNumber(const QVariant& value, const char* column) {
    bool ok = false;
    const qint64 number = value.isNull() ? 0 : value.toLongLong(&ok);
    if (!ok)
        throw RunTimeError(13, QStringLiteral("card"), QStringLiteral("Table1.%1 is not a number").arg(column));
    return number;
}

} // namespace

card::card() {
    InitFields();
}

void card::InitFields() {
    CardID = -1;
    listID = -1;
    Card_Front_Plain_Text.clear();
    Card_Back.clear();
    Last_Study_Date = QStringLiteral("0");
    Due_Date = QStringLiteral("0");
    Addition_Date = QStringLiteral("0");
    Stars = QStringLiteral("0");
    xAttemptNumber = 1;
    PreviousCardFiles.clear();
    Card_Files.clear();
    SuspendedCard = false;
    AnswerSubmitted = false;
    m_answerCounted = false;
}

bool card::SearchCardByID(qint32 xCardID) {
    InitFields();
    QVector<QVariant> row;
    if (!HotQuery::QueryRows(NewDBFunctionsMod::CardDb(), LoadSql(), {xCardID}, &row) || row.size() != kLoadColumns)
        return false;
    try {
        CardID = qint32(RequiredNumber(row.at(kId), "ID"));
        listID = qint32(RequiredNumber(row.at(kCardSetId), "CardSetID"));
        Card_Front_Plain_Text = StringMod::NullToEmpty(row.at(kFront));
        Card_Back = StringMod::NullToEmpty(row.at(kBack));
        Last_Study_Date = StringMod::NullToEmpty(row.at(kLastStudy));
        Due_Date = StringMod::NullToEmpty(row.at(kDue));
        const QVariant& added = row.at(kAdded);
        if (added.isNull())
            throw RunTimeError(94, QStringLiteral("card"), QStringLiteral("Table1.Addition_Date is Null"));
        Addition_Date = added.toString();
        Stars = QString::number(StringMod::NullToZero(row.at(kStars)));
        xAttemptNumber = qint32(RequiredNumber(row.at(kAttempt), "xAttemptNumber"));
        Card_Files = StringMod::NullToEmpty(row.at(kFiles));
        SuspendedCard = RequiredNumber(row.at(kSuspended), "SuspendedCard") != 0;
    } catch (const RunTimeError&) {
        // A row that cannot be read is not loaded; the windows then see no card.
        InitFields();
        return false;
    }
    PreviousCardFiles = Card_Files;
    InitialCardType = CardType();
    return true;
}

void card::SubmitCardSub(qint32 StarIndex, const QString& XCalculatedDueDate) {
    QString due;
    if (!XCalculatedDueDate.isEmpty()) {
        // A clock reading, like the stamps: read without a time zone, so that a time that summer
        // time skips locally is still a moment.
        const QString text = XCalculatedDueDate.trimmed();
        const qsizetype space = text.indexOf(QLatin1Char(' '));
        const QDate date = QDate::fromString(text.left(space), QStringLiteral("yyyy-MM-dd"));
        const QTime time = QTime::fromString(text.mid(space + 1), QStringLiteral("HH:mm"));
        if (space < 0 || !date.isValid() || !time.isValid())
            throw RunTimeError(13, QStringLiteral("card.SubmitCardSub"),
                               QStringLiteral("The due date \"%1\" is not a date and time").arg(XCalculatedDueDate));
        due = Stamps::MinuteStamp(date, time);
    }

    AnswerSubmitted = true;
    if (StarIndex >= 0) {
        if (StarIndex == 0)
            xAttemptNumber = 1;
        else if (StarIndex == 1 || StampValue(Last_Study_Date) == 0)
            xAttemptNumber = 2;
        else if (!StudiedToday())
            xAttemptNumber += 1;
    }
    Stars = QString::number(StarIndex + 1);
    if (!due.isEmpty())
        Due_Date = due;
    Last_Study_Date = Stamps::TodayStamp();
}

qint32 card::CardType() const {
    if (StampValue(Stars) == 1)
        return 3;
    if (StampValue(Last_Study_Date) == 0)
        return 1;
    return isDueDateReached() ? 2 : 4;
}

bool card::Save() {
    // Everything that reads the back runs before the transaction begins, so that nothing else
    // (no window event) runs while it is open.
    QString back = Card_Back;
    QString files;
    {
        // One parse serves both when the addresses need no change (the usual case).
        const HtmlFragment parsed(back);
        if (!parsed.isValid())
            return false; // the back cannot be read
        try {
            files = StringMod::ResetCardImagesPath(parsed, back) ? FileHandlingMod::CardFilesFromHtml(back)
                                                                 : FileHandlingMod::CardFilesFromHtml(parsed);
        } catch (const RunTimeError&) {
            return false;
        }
    }
    Card_Back = back;
    const bool answerCounts = AnswerSubmitted && !m_answerCounted;
    const bool counts = !AvoidAdd2Statistics && (answerCounts || SuspendedCard);

    platform::Database& db = NewDBFunctionsMod::CardDb();
    {
        platform::Transaction trans(db);
        if (!trans.isActive())
            return false;
        qint32 changed = 0;
        if (!HotQuery::Execute(db, SaveSql(),
                               {listID, Card_Back, files, SuspendedCard ? 1 : 0, Addition_Date, Last_Study_Date,
                                Due_Date, xAttemptNumber, Stars, CardID},
                               &changed) ||
            changed < 1)
            return false; // failed, or the row is gone: nothing is written or counted
        if (!HotQuery::Execute(db, SaveFrontSql(), {Card_Front_Plain_Text, CardID}))
            return false;
        if (counts)
            Add2Statistics(listID, InitialCardType);
        if (!trans.commit())
            return false;
    }

    HandleCardFiles(files);
    if (counts) {
        StudyingSchedualeMod::Add2StudyTable(InitialCardType);
        if (answerCounts)
            m_answerCounted = true;
    }
    return true;
}

void card::HandleCardFiles(const QString& currentList) {
    FileHandlingMod::Add2FilesDBSavedIfNotFound(currentList);
    if (currentList == PreviousCardFiles || PreviousCardFiles.isEmpty())
        return;
    // Only files made in this run are discarded here; older ones are left to the media check.
    for (const QString& name : PreviousCardFiles.split(QLatin1Char('|'))) {
        if (!name.isEmpty() && !currentList.contains(name, Qt::CaseInsensitive) && NewMediaFiles.Exists(name))
            FileHandlingMod::Add2DBDeletedFilesIfNotFound(name);
    }
}

void card::Add2Statistics(qint32 xCardSetID, qint32 xCardType) {
    const QString today = Stamps::TodayStamp();
    qint32 type = xCardType;
    if (type == 3 && Last_Study_Date != today && Addition_Date != today)
        type = 2;
    const QString column = StatsMod::GetStatisticsTableColumnName(type);
    if (column.isEmpty())
        return;
    platform::Database& db = NewDBFunctionsMod::CardDb();
    QVector<QVariant> row;
    if (!HotQuery::QueryRows(db,
                             QStringLiteral("SELECT ID, %1 FROM StatisticsTable WHERE CardSetID=?1 AND StudyDate=?2 "
                                            "LIMIT 1")
                                 .arg(column),
                             {xCardSetID, today}, &row))
        return;
    if (row.size() != 2) {
        HotQuery::Execute(
            db, QStringLiteral("INSERT INTO StatisticsTable (CardSetID, StudyDate, %1) VALUES (?1, ?2, 1)").arg(column),
            {xCardSetID, today});
        return;
    }
    qint64 count = 0;
    try {
        count = qint64(StringMod::NullToZero(row.at(1))) + 1;
    } catch (const RunTimeError&) {
        return;
    }
    HotQuery::Execute(db, QStringLiteral("UPDATE StatisticsTable SET %1=?1 WHERE ID=?2").arg(column),
                      {count, row.at(0)});
}

bool card::StudiedToday() const {
    return StampValue(Last_Study_Date) > 0 && Last_Study_Date == Stamps::TodayStamp();
}

bool card::isAddedToday() const {
    return Addition_Date == Stamps::TodayStamp();
}

bool card::isDueDateReached() const {
    const qint64 due = StampValue(Due_Date);
    if (due <= 0)
        return false;
    return StampValue(Stamps::NowStamp()) > due;
}

bool card::DeleteCard() {
    platform::Database& db = NewDBFunctionsMod::CardDb();
    if (!db.execute(QStringLiteral("DELETE FROM [Table1] WHERE ID=") + QString::number(CardID)) || db.changes() < 1)
        return false;
    FileHandlingMod::Add2DBDeletedFilesIfNotFound(Card_Files);
    return true;
}
