/*
 * Adds one ready-made card set with twelve vocabulary cards to the card database inside a single
 * transaction. SeedExampleSet inserts the set and makes it rank 1. It then inserts one card per
 * kWords entry and returns the new set's ID, or 0 with the message stored through error when any
 * step fails.
 */
#include "tools/seed_cards/ExampleSet.h"

#include "platform/Clock.h"
#include "platform/Command.h"

namespace seedcards {

namespace {

// front is the card's plain front text; all three strings are joined into the back as the bold
// word, the meaning and the italic example.
struct Word {
    const char* front;
    const char* meaning;
    const char* example;
};

constexpr Word kWords[] = {
    {"serendipity", "finding something good without looking for it",
     "Meeting my best friend on a train was pure serendipity."},
    {"meadow", "a field of grass and wild flowers", "The children ran across the meadow to the river."},
    {"reluctant", "not willing to do something", "He was reluctant to leave the party so early."},
    {"thrive", "to grow and do well", "Tomatoes thrive in warm, sunny weather."},
    {"bargain", "something bought for less than it is worth", "This coat was a real bargain at half price."},
    {"cozy", "warm, comfortable and pleasant", "We spent a cozy evening by the fire."},
    {"wander", "to walk slowly without a clear purpose", "They wandered through the old streets of the town."},
    {"eager", "wanting very much to do something", "She was eager to start her new job."},
    {"gloomy", "dark, or sad and without hope", "It was a gloomy, rainy afternoon."},
    {"take off", "to leave the ground and begin to fly", "Our plane takes off at seven in the morning."},
    {"look forward to", "to feel happy about something that will happen", "I look forward to seeing you next week."},
    {"break the ice", "to say or do something that makes people relax", "He told a joke to break the ice."},
};

} // namespace

qint32 SeedExampleSet(platform::Database& db, QString* error) {
    // error may be null; it is written only on failure.
    const auto fail = [&](const QString& message) {
        if (error)
            *error = message;
        return 0;
    };
    platform::Transaction trans(db);
    if (!trans.isActive())
        return fail(db.lastError());
    platform::Command addSet = db.createCommand(QStringLiteral(
        "INSERT INTO [CardSets] (Name, NumberOfCardsToStudyTxt, NumberOfCardsToRevisionTxt) VALUES (?, ?, ?)"));
    addSet.bindText(1, QStringLiteral("My First Words"));
    addSet.bindInt32(2, 10);
    addSet.bindInt32(3, 50);
    if (!addSet.execute())
        return fail(addSet.error());
    // This ID is used to raise every other set's Rank by one and then set this one to 1, so sets
    // ranked 1 and 2 become 2 and 3.
    const qint32 setId = qint32(db.lastInsertId());
    // First in the list, as a learner's own set moved to the top.
    if (!db.execute(QStringLiteral("UPDATE [CardSets] SET Rank=Rank+1 WHERE ID<>%1").arg(setId)) ||
        !db.execute(QStringLiteral("UPDATE [CardSets] SET Rank=1 WHERE ID=%1").arg(setId)))
        return fail(db.lastError());
    // Added yesterday: new cards of today.
    const QString added = platform::Clock::Now().date().addDays(-1).toString(QStringLiteral("yyyyMMdd"));
    // Each card is dated yesterday in yyyyMMdd form, with '0' study and due dates, attempt number
    // 1, no stars, no files and not suspended; the set ID and texts are bound per word.
    platform::Command addCard = db.createCommand(
        QStringLiteral("INSERT INTO [Table1] (CardSetID, Card_Front_Plain_Text, Card_Back, Last_Study_Date, Due_Date, "
                       "Addition_Date, xAttemptNumber, Stars, Card_Files, SuspendedCard) "
                       "VALUES (?,?,?,'0','0',?,1,0,'',0)"));
    for (const Word& word : kWords) {
        addCard.bindInt32(1, setId);
        addCard.bindText(2, QString::fromUtf8(word.front));
        addCard.bindText(3, QStringLiteral("<div><b>%1</b></div><div>%2</div><div><i>%3</i></div>")
                                .arg(QString::fromUtf8(word.front), QString::fromUtf8(word.meaning),
                                     QString::fromUtf8(word.example)));
        addCard.bindText(4, added);
        if (!addCard.execute())
            return fail(addCard.error());
    }
    // A failed commit also returns 0, so a caller never gets an ID for a set that was not
    // committed.
    if (!trans.commit())
        return fail(db.lastError());
    return setId;
}

} // namespace seedcards
