/*
 * Fills an open card database with generated card sets, cards and per-day statistics rows, for
 * trying the program on realistic amounts of data. Seed first inserts the sets and collects their
 * IDs. It then spreads the cards over those sets, then adds statistics rows for each set, all
 * inside one transaction that is committed only after the last insert. Any failed insert returns
 * at once with the error and without reaching the commit. A QRandomGenerator seeded from Options
 * makes every random choice in a fixed order, so the same seed at the same clock time gives the
 * same data. FrontText builds the fronts, and stamp and day write dates as the digit strings
 * stored in the tables.
 */
#include "tools/seed_cards/SeedCards.h"

#include "platform/Clock.h"

#include <QRandomGenerator>

namespace seedcards {

namespace {

// Thirty words, so kWordCount is 30; FrontText picks two of them by index.
const char* const kWords[] = {"take",   "look",   "bring",  "carry",  "break",  "light",   "heavy",  "quick",
                              "slow",   "river",  "market", "ticket", "coffee", "window",  "garden", "letter",
                              "bridge", "cloud",  "answer", "summer", "winter", "honest",  "gentle", "brave",
                              "silver", "orange", "paper",  "travel", "listen", "remember"};
constexpr int kWordCount = int(sizeof(kWords) / sizeof(kWords[0]));

// Twelve digits from year down to minute, used for the Due_Date values.
QString stamp(const QDateTime& at) {
    return at.toString(QStringLiteral("yyyyMMddHHmm"));
}

// Eight digits, year, month and day, used for the study, addition and statistics dates.
QString day(const QDate& date) {
    return date.toString(QStringLiteral("yyyyMMdd"));
}

} // namespace

// Two words and the index, so fronts stay unique however the words repeat: index 31 gives a = 1, b
// = 1 and "look look 31"; index 905 gives a = 5, b = 30 % 30 = 0 and "light take 905".
QString FrontText(qint64 index) {
    const qint64 a = index % kWordCount;
    const qint64 b = (index / kWordCount) % kWordCount;
    return QStringLiteral("%1 %2 %3").arg(QLatin1String(kWords[a]), QLatin1String(kWords[b])).arg(index);
}

Result Seed(platform::Database& db, const Options& options) {
    Result result;
    // At least one set is needed because cards are shared out by i % setIds.size() and
    // setIds.first() is read at the end; zero cards is allowed and adds only sets and statistics.
    if (options.cardSets < 1 || options.cards < 0) {
        result.error = QStringLiteral("need at least one card set and no negative card count");
        return result;
    }
    // Every later value depends on the order of the bounded calls below, so adding, removing or
    // reordering one changes all the data that follows it for a given seed.
    QRandomGenerator random(options.seed);
    // Read once so that every date in the run is measured from the same instant.
    const QDateTime now = platform::Clock::Now();
    const QDate today = now.date();

    // Early returns below leave without calling commit, so a failed run does not commit what was
    // inserted before the failure.
    platform::Transaction trans(db);
    if (!trans.isActive()) {
        result.error = db.lastError();
        return result;
    }
    platform::Command addSet = db.createCommand(QStringLiteral(
        "INSERT INTO [CardSets] (Name, NumberOfCardsToStudyTxt, NumberOfCardsToRevisionTxt) VALUES (?, ?, ?)"));
    QVector<qint32> setIds;
    for (qint32 s = 0; s < options.cardSets; ++s) {
        addSet.bindText(1, QStringLiteral("Seeded set %1").arg(s + 1));
        // bounded(20) gives 0 to 19, so the study count is 5 to 24 and the revision count 10 to
        // 99.
        addSet.bindInt32(2, 5 + qint32(random.bounded(20)));
        addSet.bindInt32(3, 10 + qint32(random.bounded(90)));
        if (!addSet.execute()) {
            result.error = addSet.error();
            return result;
        }
        // The new ID is read right after the insert and then also written into the set's Rank.
        const qint32 id = qint32(db.lastInsertId());
        db.execute(QStringLiteral("UPDATE [CardSets] SET Rank=%1 WHERE ID=%1").arg(id));
        setIds << id;
    }

    platform::Command addCard =
        db.createCommand(QStringLiteral("INSERT INTO [Table1] (CardSetID, "
                                        "Card_Front_Plain_Text, Card_Back, Last_Study_Date, "
                                        "Due_Date, Addition_Date, xAttemptNumber, Stars, "
                                        "Card_Files, SuspendedCard) VALUES (?,?,?,?,?,?,?,?,?,?)"));
    const QString filler = QStringLiteral("An example sentence that shows the word in use. ");
    for (qint64 i = 0; i < options.cards; ++i) {
        // Round-robin over the new sets: with 5 sets, card 7 goes to setIds[2].
        const qint32 setId = setIds.at(int(i % setIds.size()));
        const QString front = FrontText(i);
        // A number from 0 to 99 picks the card's shape: below 30 new, 30 to 34 added today, 35 to
        // 54 already due, 55 to 59 one star and due within ten minutes, 60 to 94 due later, 95 to
        // 99 suspended.
        const int shape = int(random.bounded(100));
        // Added between 1 and 400 days before today.
        const QDate added = today.addDays(-1 - qint64(random.bounded(400)));
        // Cards that stay new keep the text "0" for both the study date and the due stamp.
        QString studied = QStringLiteral("0"), due = QStringLiteral("0"), addedText = day(added);
        int stars = 0, attempt = 1, suspended = 0;
        if (shape < 30) {
            // new: never studied, added before today
        } else if (shape < 35) {
            addedText = day(today); // added today: new from tomorrow
        } else if (shape < 55) {
            stars = 2 + int(random.bounded(4));
            attempt = 2 + int(random.bounded(8));
            studied = day(today.addDays(-1 - qint64(random.bounded(60))));
            // bounded(43200) plus 1 gives 1 to 43200 minutes, so the card fell due between one
            // minute and 30 days ago.
            due = stamp(now.addSecs(-60 * qint64(1 + random.bounded(60 * 24 * 30))));
        } else if (shape < 60) {
            stars = 1;
            attempt = 2;
            studied = day(today);
            // bounded(21) minus 10 gives −10 to +10 minutes around now.
            due = stamp(now.addSecs(60 * (qint64(random.bounded(21)) - 10)));
        } else if (shape < 95) {
            stars = 2 + int(random.bounded(4));
            attempt = 2 + int(random.bounded(8));
            // Studied today or up to 59 days ago, and due between one minute and 90 days ahead.
            studied = day(today.addDays(-qint64(random.bounded(60))));
            due = stamp(now.addSecs(60 * qint64(1 + random.bounded(60 * 24 * 90))));
        } else {
            // A suspended card with 0 stars keeps "0" dates like a new card; otherwise its due
            // time lies from 10000 minutes before now to 9999 after.
            suspended = 1;
            stars = int(random.bounded(6));
            studied = stars ? day(today.addDays(-qint64(random.bounded(60)))) : QStringLiteral("0");
            due = stars ? stamp(now.addSecs(60 * (qint64(random.bounded(20000)) - 10000))) : QStringLiteral("0");
        }
        // Media names and markup as the editor stores them: a picture shown on the back, and a
        // marker icon standing for a sound or a recording.
        const QString taken = added.addDays(qint64(random.bounded(3))).toString(QStringLiteral("yyMMdd")) +
                              QStringLiteral("%1").arg(qint64(i % 1000000), 6, 10, QLatin1Char('0'));
        // The name tail is the addition date plus 0 to 2 days as yyMMdd, followed by i modulo one
        // million padded to six digits (card 42 gives "000042"); the picture name puts a number
        // from 2 to 991 in front of it.
        const QString picture = QStringLiteral("%1%2.jpg").arg(2 + random.bounded(990)).arg(taken);
        // One card in four gets an r_ sound name and the record.png icon; the rest get an i_ name
        // with a number in front and audio.png.
        const bool recording = random.bounded(4) == 0;
        const QString sound = recording ? QStringLiteral("r_%1.mp3").arg(taken)
                                        : QStringLiteral("i_%1%2.mp3").arg(2 + random.bounded(990)).arg(taken);
        // The back repeats the front in bold, then the picture and the marker image whose alt text
        // "M, " carries the sound file name.
        QString back =
            QStringLiteral("<div><b>%1</b><br><img src=\"./J/%2\" alt = \"J\" style=\"float: left; "
                           "clear: left;\"/><img src=\"./J/%3\"style=\"max-width: 24px; max-height: "
                           "24px;\"alt = \"M, %4\"/><p>")
                .arg(front, picture, recording ? QStringLiteral("record.png") : QStringLiteral("audio.png"), sound);
        // Padding stops at the first length at or above backBytes, counted in QString characters,
        // so a back may run up to one filler longer before the closing tags; a backBytes of 0 or
        // less adds no filler.
        while (back.size() < options.backBytes)
            back += filler;
        back += QStringLiteral("</p></div>");
        addCard.bindInt32(1, setId);
        addCard.bindText(2, front);
        addCard.bindText(3, back);
        addCard.bindText(4, studied);
        addCard.bindText(5, due);
        addCard.bindText(6, addedText);
        addCard.bindInt32(7, attempt);
        addCard.bindInt32(8, stars);
        // The same two names as in the markup, joined by '|'.
        addCard.bindText(9, picture + QLatin1Char('|') + sound);
        addCard.bindInt32(10, suspended);
        if (!addCard.execute()) {
            result.error = addCard.error();
            return result;
        }
    }

    platform::Command addStats = db.createCommand(
        QStringLiteral("INSERT INTO [StatisticsTable] (CardSetID, StudyDate, NewCards, DueCards) VALUES (?,?,?,?)"));
    for (qint32 setId : setIds) {
        // Today and the statisticsDays − 1 days before it, each with 0 to 5 new and 0 to 29 due
        // cards.
        for (qint32 d = 0; d < options.statisticsDays; ++d) {
            addStats.bindInt32(1, setId);
            addStats.bindText(2, day(today.addDays(-d)));
            addStats.bindInt32(3, qint32(random.bounded(6)));
            addStats.bindInt32(4, qint32(random.bounded(30)));
            if (!addStats.execute()) {
                result.error = addStats.error();
                return result;
            }
        }
    }
    if (!trans.commit()) {
        result.error = db.lastError();
        return result;
    }
    result.ok = true;
    // The sets were inserted in order, so the first ID is the lowest of the run; the counts repeat
    // what was asked, since every insert succeeded.
    result.firstCardSetId = setIds.first();
    result.cardSets = options.cardSets;
    result.cards = options.cards;
    return result;
}

} // namespace seedcards
