#include "store/card.h"

#include "platform/Database.h"
#include "store/CardDatabase.h"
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

QString CardRowQuery(qint32 id) {
    return QStringLiteral("SELECT * FROM [Table1] WHERE ID=") + QString::number(id);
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
    platform::Recordset rs = NewDBFunctionsMod::CardDb().openRecordset(CardRowQuery(xCardID));
    if (!rs.isValid() || rs.eof())
        return false;
    try {
        CardID = qint32(RequiredNumber(rs.value(QStringLiteral("ID")), "ID"));
        listID = qint32(RequiredNumber(rs.value(QStringLiteral("CardSetID")), "CardSetID"));
        Card_Front_Plain_Text = StringMod::NullToEmpty(rs.value(QStringLiteral("Card_Front_Plain_Text")));
        Card_Back = StringMod::NullToEmpty(rs.value(QStringLiteral("Card_Back")));
        Last_Study_Date = StringMod::NullToEmpty(rs.value(QStringLiteral("Last_Study_Date")));
        Due_Date = StringMod::NullToEmpty(rs.value(QStringLiteral("Due_Date")));
        const QVariant added = rs.value(QStringLiteral("Addition_Date"));
        if (added.isNull())
            throw RunTimeError(94, QStringLiteral("card"), QStringLiteral("Table1.Addition_Date is Null"));
        Addition_Date = added.toString();
        Stars = QString::number(StringMod::NullToZero(rs.value(QStringLiteral("Stars"))));
        xAttemptNumber = qint32(RequiredNumber(rs.value(QStringLiteral("xAttemptNumber")), "xAttemptNumber"));
        Card_Files = StringMod::NullToEmpty(rs.value(QStringLiteral("Card_Files")));
        SuspendedCard = RequiredNumber(rs.value(QStringLiteral("SuspendedCard")), "SuspendedCard") != 0;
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
    StringMod::ResetCardImagesPath(back);
    QString files;
    try {
        files = FileHandlingMod::CardFilesFromHtml(back);
    } catch (const RunTimeError&) {
        return false;
    }
    Card_Back = back;
    const bool answerCounts = AnswerSubmitted && !m_answerCounted;
    const bool counts = !AvoidAdd2Statistics && (answerCounts || SuspendedCard);

    platform::Database& db = NewDBFunctionsMod::CardDb();
    {
        platform::Transaction trans(db);
        if (!trans.isActive())
            return false;
        platform::Recordset rs = db.openRecordset(CardRowQuery(CardID));
        if (!rs.isValid() || rs.eof())
            return false; // the row is gone: nothing is written or counted
        rs.setValue(QStringLiteral("CardSetID"), listID);
        rs.setValue(QStringLiteral("Card_Front_Plain_Text"), Card_Front_Plain_Text);
        rs.setValue(QStringLiteral("Card_Back"), Card_Back);
        rs.setValue(QStringLiteral("Card_Files"), files);
        rs.setValue(QStringLiteral("SuspendedCard"), SuspendedCard ? 1 : 0);
        rs.setValue(QStringLiteral("Addition_Date"), Addition_Date);
        rs.setValue(QStringLiteral("Last_Study_Date"), Last_Study_Date);
        rs.setValue(QStringLiteral("Due_Date"), Due_Date);
        rs.setValue(QStringLiteral("xAttemptNumber"), xAttemptNumber);
        rs.setValue(QStringLiteral("Stars"), Stars);
        if (!rs.update())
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
    platform::Recordset rs = NewDBFunctionsMod::CardDb().openRecordset(
        QStringLiteral("SELECT * FROM StatisticsTable WHERE CardSetID=") + QString::number(xCardSetID) +
        QStringLiteral(" AND StudyDate=") + today);
    if (!rs.isValid())
        return;
    if (rs.eof()) {
        if (!rs.addNew())
            return;
        rs.setValue(QStringLiteral("StudyDate"), today);
        rs.setValue(QStringLiteral("CardSetID"), xCardSetID);
    }
    try {
        rs.setValue(column, StringMod::NullToZero(rs.value(column)) + 1);
    } catch (const RunTimeError&) {
        return;
    }
    rs.update();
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
