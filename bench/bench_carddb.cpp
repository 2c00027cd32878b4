// Card database speed: inserting cards, and the front-text searches over a million cards.
// Run by hand (see bench/README.md); the million-card database is built once per run.

#include "bench/BenchSupport.h"
#include "platform/Database.h"
#include "store/BaseMod.h"
#include "store/CardDatabase.h"
#include "store/NewCards.h"
#include "tools/seed_cards/SeedCards.h"

#include <benchmark/benchmark.h>

namespace {

// Cards per insert iteration; every iteration writes them into a data folder of its own, so each
// run starts from an empty database.
constexpr qint64 kInsertCards = 100000;
// Size of the searched database; the searches take fronts that the seed made, FrontText(500000)
// and FrontText(333333).
constexpr qint64 kSearchCards = 1000000;
// First card set of the million-card database, set only once the seed succeeds; the count
// benchmarks limit their queries to this set.
qint32 g_firstMillionSet = 0;

// A private settings store and data folders for the whole run.
benchsupport::Sandbox& sandbox() {
    // Function-local static, so it is made on the first call and one settings store serves every
    // benchmark in the run.
    static benchsupport::Sandbox box;
    return box;
}

// The million-card database, opened as the shared connection.
void openMillion(benchmark::State& state) {
    // Stays false after a failed seed, so every later call seeds again and skips with that seed's
    // error.
    static bool built = false;
    if (!built) {
        sandbox().openCardDatabase(QStringLiteral("million"));
        seedcards::Options options;
        options.cardSets = 20;
        options.cards = kSearchCards;
        const seedcards::Result result = seedcards::Seed(NewDBFunctionsMod::CardDb(), options);
        if (!result.ok) {
            state.SkipWithError(qPrintable(result.error));
            return;
        }
        built = true;
        g_firstMillionSet = result.firstCardSetId;
        return;
    }
    // The insert benchmarks point the shared connection at their own folders, so the million
    // folder is reopened unless the data path already names it.
    if (BaseMod::DataPath != sandbox().dataFolder(QStringLiteral("million")))
        sandbox().openCardDatabase(QStringLiteral("million"));
}

void BM_CreateNewCard_OneTransaction(benchmark::State& state) {
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Folders insert0, insert1, and so on: a fresh, empty database each time, opened outside
        // the timed part.
        sandbox().openCardDatabase(QStringLiteral("insert%1").arg(run++));
        state.ResumeTiming();
        // All 100,000 inserts share one transaction; the commit below falls inside the timing.
        platform::Transaction trans(NewDBFunctionsMod::CardDb());
        for (qint64 i = 0; i < kInsertCards; ++i)
            benchmark::DoNotOptimize(NewDBFunctionsMod::CreateNewCard(
                1, seedcards::FrontText(i), QStringLiteral("<div>back <img src=\"./J/i_5_240101120000.jpg\"></div>"),
                QStringLiteral("202401011200"), 1, 0, QStringLiteral("i_5_240101120000.jpg")));
        trans.commit();
    }
    // Items are iterations times 100,000; with the three iterations set below, that is 300,000.
    state.SetItemsProcessed(state.iterations() * kInsertCards);
    // kIsRate divides the total by the elapsed time; because of UseRealTime, that time is
    // wall-clock time, disk waits included.
    state.counters["cards/s"] =
        benchmark::Counter(double(state.iterations() * kInsertCards), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CreateNewCard_OneTransaction)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_SeedPreparedInsert(benchmark::State& state) {
    int run = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A fresh folder per iteration again, filled by the seed tool's own insert path, so the
        // two insert routes can be compared on the same card count.
        sandbox().openCardDatabase(QStringLiteral("seed%1").arg(run++));
        state.ResumeTiming();
        seedcards::Options options;
        options.cards = kInsertCards;
        // Only the ok flag is kept; a failed seed does not skip the benchmark.
        benchmark::DoNotOptimize(seedcards::Seed(NewDBFunctionsMod::CardDb(), options).ok);
    }
    state.counters["cards/s"] =
        benchmark::Counter(double(state.iterations() * kInsertCards), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SeedPreparedInsert)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The duplicate check of the create-card window: one front that exists, one that does not.
void BM_SearchAllCardSetsByCardFrontText(benchmark::State& state) {
    openMillion(state);
    // Arg 1 looks for card 500,000's front in upper case, so it is found only if the check ignores
    // case; Arg 0 expects no match.
    const QString pattern =
        state.range(0) ? seedcards::FrontText(kSearchCards / 2).toUpper() : QStringLiteral("no such front");
    for (auto _ : state) {
        // A wrong answer marks the benchmark as skipped, but the loop keeps running its
        // iterations.
        if (NewDBFunctionsMod::SearchAllCardSetsByCardFrontText(pattern) != bool(state.range(0)))
            state.SkipWithError("wrong answer");
    }
}
BENCHMARK(BM_SearchAllCardSetsByCardFrontText)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// The Ctrl+F search: a word given with spaces around it, in another letter case.
void BM_SearchCardsByFrontText(benchmark::State& state) {
    openMillion(state);
    // Two leading spaces, one trailing space and upper case: exactly one record is expected, so
    // the search must trim the text and ignore case.
    const QString word = QStringLiteral("  ") + seedcards::FrontText(kSearchCards / 3).toUpper() + QStringLiteral(" ");
    for (auto _ : state) {
        const platform::Recordset rs = NewDBFunctionsMod::SearchCardsByFrontText(word);
        if (rs.recordCount() != 1)
            state.SkipWithError("wrong answer");
    }
}
BENCHMARK(BM_SearchCardsByFrontText)->Unit(benchmark::kMicrosecond);

// The same search with the index switched off: what the searches cost without it.
void BM_SearchCardsByFrontText_NoIndex(benchmark::State& state) {
    openMillion(state);
    const QString front = seedcards::FrontText(kSearchCards / 3);
    for (auto _ : state) {
        // NOT INDEXED makes SQLite scan all rows; a Like with no wildcard matches whole fronts,
        // ignoring ASCII case.
        const platform::Recordset rs = NewDBFunctionsMod::CardDb().openRecordset(
            QStringLiteral("SELECT ID,CardSetID,Card_Front_Plain_Text,SuspendedCard,others FROM [Table1] NOT INDEXED "
                           "WHERE Card_Front_Plain_Text Like'%1'")
                .arg(front));
        if (rs.recordCount() != 1)
            state.SkipWithError("wrong answer");
    }
}
// Two iterations, because each one is a full scan of a million rows.
BENCHMARK(BM_SearchCardsByFrontText_NoIndex)->Unit(benchmark::kMillisecond)->Iterations(2);

// The counts of one card set as filters over one recordset (50,000 cards of the million).
void BM_CardSetCountsByFilter(benchmark::State& state) {
    openMillion(state);
    // Dates far in the future, so every card with a positive due date counts as due.
    const QString now = QStringLiteral("209912312359");
    const QString today = QStringLiteral("20991231");
    const QStringList filters = {
        QStringLiteral("SuspendedCard= False AND Last_Study_Date = 0 AND Stars = 0 AND Addition_Date < %1 AND "
                       "Addition_Date > 0")
            .arg(today),
        QStringLiteral("SuspendedCard= False AND Stars > 1 AND Due_Date <= %1 AND Due_Date > 0").arg(now),
        QStringLiteral("SuspendedCard= False AND Stars = 1 AND Due_Date <= %1 AND Due_Date > 0").arg(now),
        QStringLiteral("SuspendedCard= False AND Stars > 1 AND Due_Date > %1 AND Last_Study_Date > 0 AND "
                       "Last_Study_Date < %2")
            .arg(now, today),
        QStringLiteral("Last_Study_Date > 0"),
    };
    qint64 rows = 0;
    for (auto _ : state) {
        // One recordset holding the set's five columns; the five counts come from it alone.
        platform::Recordset rs = NewDBFunctionsMod::CardDb().openRecordset(
            QStringLiteral("SELECT SuspendedCard,Last_Study_Date,Addition_Date,Stars,Due_Date FROM [Table1] WHERE "
                           "CardSetID=%1")
                .arg(g_firstMillionSet));
        rows = rs.recordCount();
        // The filters go on a copy, and each is counted as soon as it is set.
        platform::Recordset counts = rs.copy();
        for (const QString& filter : filters) {
            counts.setFilter(filter);
            benchmark::DoNotOptimize(counts.recordCount());
        }
    }
    // Row count from the last iteration.
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_CardSetCountsByFilter)->Unit(benchmark::kMillisecond);

// The same five counts as SQL, one query each, on the covering index.
void BM_CardSetCountsBySql(benchmark::State& state) {
    openMillion(state);
    const QString now = QStringLiteral("209912312359");
    const QString today = QStringLiteral("20991231");
    // Put in front of every condition, so each count covers the same card set as the filter
    // version.
    const QString set = QStringLiteral("CardSetID=%1 AND ").arg(g_firstMillionSet);
    // The filter conditions again, written with SuspendedCard=0 in place of "= False".
    const QStringList conditions = {
        set + QStringLiteral("SuspendedCard=0 AND Last_Study_Date = 0 AND Stars = 0 AND Addition_Date < %1 AND "
                             "Addition_Date > 0")
                  .arg(today),
        set + QStringLiteral("SuspendedCard=0 AND Stars > 1 AND Due_Date <= %1 AND Due_Date > 0").arg(now),
        set + QStringLiteral("SuspendedCard=0 AND Stars = 1 AND Due_Date <= %1 AND Due_Date > 0").arg(now),
        set + QStringLiteral("SuspendedCard=0 AND Stars > 1 AND Due_Date > %1 AND Last_Study_Date > 0 AND "
                             "Last_Study_Date < %2")
                  .arg(now, today),
        set + QStringLiteral("Last_Study_Date > 0"),
    };
    // Five separate count(*) queries per iteration.
    for (auto _ : state) {
        for (const QString& where : conditions) {
            const platform::Recordset rs = NewDBFunctionsMod::CardDb().openRecordset(
                QStringLiteral("SELECT count(*) FROM [Table1] WHERE ") + where);
            // Reading the count makes sure the query's result is used.
            benchmark::DoNotOptimize(rs.value(0).toLongLong());
        }
    }
}
BENCHMARK(BM_CardSetCountsBySql)->Unit(benchmark::kMillisecond);

} // namespace

// No widgets here; RunBenchmarks makes the QCoreApplication itself.
int main(int argc, char** argv) {
    return benchsupport::RunBenchmarks(argc, argv);
}
