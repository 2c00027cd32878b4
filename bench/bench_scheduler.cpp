// Scheduling speed: the next-card choice, the status counts of a 100,000-card set, and the
// to-study mark of every set of a 1,000,000-card store. Run by hand (see bench/README.md).

#include "bench/BenchSupport.h"
#include "platform/Database.h"
#include "store/BaseMod.h"
#include "store/CardClassQueries.h"
#include "store/CardDatabase.h"
#include "store/CardSetStatus.h"
#include "store/FormsModuleState.h"
#include "store/LanguageDatabase.h"
#include "store/StatsMod.h"
#include "store/StudyingSchedualeMod.h"
#include "tools/make_langdb/LanguageDatabaseSchema.h"
#include "tools/seed_cards/SeedCards.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr qint32 kSets = 10;
constexpr qint64 kCards = 1000000; // 100,000 a set

// Builds the benchmark store: a sandbox card database seeded with kSets sets of kCards cards in
// all, then a language database holding the study table. ok turns true only when the seeding and
// both language steps succeed, and error keeps the message of the step that failed.
struct Store {
    benchsupport::Sandbox sandbox;
    qint32 firstSet = 0;
    bool ok = false;
    QString error;
    Store() {
        sandbox.openCardDatabase(QStringLiteral("data"));
        seedcards::Options options;
        options.cardSets = kSets;
        options.cards = kCards;
        // The seeding writes into the shared connection, so the sandbox's card database has to be
        // opened first.
        const seedcards::Result result = seedcards::Seed(NewDBFunctionsMod::CardDb(), options);
        if (!result.ok) {
            error = result.error;
            return;
        }
        // The benchmarks pick their set from this ID: firstSet + 3 is the fourth set, and the
        // all-sets loop walks firstSet up to firstSet + 9.
        firstSet = result.firstCardSetId;
        // The session counters, as lang.db ships them (not keyed here).
        StringMod::LanguageDatabaseConnection = std::make_shared<platform::Database>();
        platform::Database& lang = *StringMod::LanguageDatabaseConnection;
        // The && stops at a failed create, so the script runs only on a created database, and
        // error takes that connection's last error.
        ok = lang.createDatabase(sandbox.path() + QStringLiteral("/lang.db"), QString()) &&
             lang.execute(langdb::StudyTableScript());
        if (!ok)
            error = lang.lastError();
    }
};

// Being a function-local static, the store is seeded once, on the first benchmark that asks, and
// shared by all later ones. On failure the pointer is still returned for setup, but the skipped
// state runs no iterations.
Store* store(benchmark::State& state) {
    static Store s;
    if (!s.ok)
        state.SkipWithError(qPrintable(s.error));
    return &s;
}

// Arg: StudyKind. Counters at 0, limits far above today's counts.
void BM_GetNextCardID2Study(benchmark::State& state) {
    Store* s = store(state);
    // The Arg values -1, 0, 1, 2, 5 and 6 go straight into the global kind read by
    // GetNextCardID2Study.
    FormsModule::StudyKind = qint32(state.range(0));
    // Clears every field of the global status before setting only the set and the two limits the
    // choice reads.
    FormsModule::CurrentCardSetStatus = {};
    FormsModule::CurrentCardSetStatus.ID = s->firstSet + 3;
    FormsModule::CurrentCardSetStatus.NumberOfCardsToStudyTxt = 1000;
    FormsModule::CurrentCardSetStatus.NumberOfCardsToRevisionTxt = 1000;
    StudyingSchedualeMod::ZeroingStudyTable();
    for (auto _ : state) {
        // A negative ID means no card was found, which stops the run.
        if (StudyingSchedualeMod::GetNextCardID2Study() < 0)
            state.SkipWithError("no card");
    }
}
BENCHMARK(BM_GetNextCardID2Study)->Arg(-1)->Arg(0)->Arg(1)->Arg(2)->Arg(5)->Arg(6)->Unit(benchmark::kMicrosecond);

// The steps of a next-card choice: 0 the session counters, 1 today's statistics, 2 the first new
// card, 3 the first due card, 4 the first one-star card, 5 the first review-ahead card.
void BM_NextCardSteps(benchmark::State& state) {
    using namespace cardclasses;
    Store* s = store(state);
    const qint32 set = s->firstSet + 3;
    // Taken once before the loop, so every iteration queries with the same now and today.
    const Stamps stamps = CurrentStamps();
    QVector<QVariant> rows;
    for (auto _ : state) {
        switch (state.range(0)) {
        case 0:
            // Unlike the other steps, this reads the language database rather than the card
            // database.
            QueryRows(StringMod::LanguageDb(),
                      QStringLiteral("SELECT TYPE FROM [StudyTable] ORDER BY VALUE ASC, ID ASC"), {}, &rows);
            break;
        case 1:
            benchmark::DoNotOptimize(StatsMod::GetStatisticsToday(set));
            break;
        case 2:
            benchmark::DoNotOptimize(FirstNewCard(set, stamps));
            break;
        case 3:
            benchmark::DoNotOptimize(FirstCard(kDueIndex, kDue, kScheduleOrder, set, stamps));
            break;
        case 4:
            benchmark::DoNotOptimize(FirstCard(kAgainIndex, kAgain, kNewAgainOrder, set, stamps));
            break;
        // Covers Arg 5, the last value of DenseRange(0, 5).
        default:
            benchmark::DoNotOptimize(FirstCard(kAheadIndex, kAhead, kScheduleOrder, set, stamps));
            break;
        }
    }
}
BENCHMARK(BM_NextCardSteps)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

// The counts of GetCardSetInfo alone, in one read transaction: 0 all cards, 1 studied, 2 not
// studied, 3 new, 4 due, 5 one-star, 6 review ahead.
void BM_CountSteps(benchmark::State& state) {
    using namespace cardclasses;
    Store* s = store(state);
    const qint32 set = s->firstSet + 3;
    const Stamps stamps = CurrentStamps();
    // The Arg indexes these seven pairs of index and class, matching DenseRange(0, 6). Rows 1 and
    // 2 share kStudiedIndex and differ only in the class.
    const char* const classes[][2] = {
        {kAllIndex, kAll}, {kStudiedIndex, kStudied}, {kStudiedIndex, kNotStudied}, {kNewCountIndex, kNewCount},
        {kDueIndex, kDue}, {kAgainIndex, kAgain},     {kAheadIndex, kAhead}};
    const auto& c = classes[state.range(0)];
    const QString sql = CountSql(c[0], c[1]);
    // The batch lives until the function returns, so it spans every iteration and the final
    // counter read.
    HotQuery::ReadBatch batch(NewDBFunctionsMod::CardDb());
    QVariant value;
    for (auto _ : state)
        QueryValue(NewDBFunctionsMod::CardDb(), sql, {set, stamps.now, stamps.today}, &value);
    // Reports the count of the last iteration. Every iteration runs the same query, so it stands
    // for all of them.
    state.counters["cards"] = double(value.toLongLong());
}
BENCHMARK(BM_CountSteps)->DenseRange(0, 6)->Unit(benchmark::kMillisecond);

void BM_GetCardSetInfo(benchmark::State& state) {
    Store* s = store(state);
    // Arg 0 asks for the full info, and any other value for the quick one.
    const bool quick = state.range(0) != 0;
    for (auto _ : state) {
        const NewDBFunctionsMod::CardSetInfo info = NewDBFunctionsMod::GetCardSetInfo(s->firstSet + 3, quick);
        // With 1,000,000 cards over 10 sets the expected total is 100,000.
        if (info.TotalCards != kCards / kSets)
            state.SkipWithError("wrong total");
    }
}
BENCHMARK(BM_GetCardSetInfo)->ArgName("quick")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The list's to-study mark of every set of the store.
void BM_CheckCardSetStatus4IntroFrm_AllSets(benchmark::State& state) {
    Store* s = store(state);
    for (auto _ : state) {
        int withWork = 0;
        for (qint32 set = s->firstSet; set < s->firstSet + kSets; ++set)
            withWork += NewDBFunctionsMod::CheckCardSetStatus4IntroFrm(set) ? 1 : 0;
        benchmark::DoNotOptimize(withWork);
    }
}
BENCHMARK(BM_CheckCardSetStatus4IntroFrm_AllSets)->Unit(benchmark::kMillisecond);

// For comparison: the counts as one recordset of the set's rows and a filter per count.
void BM_CardSetCounts_RecordsetFilters(benchmark::State& state) {
    Store* s = store(state);
    for (auto _ : state) {
        // The set's rows are read again in every iteration. Both filters then narrow this same
        // recordset, and total adds three counts: all rows, the starred due rows, and the studied
        // rows.
        platform::Recordset rs = NewDBFunctionsMod::CardDb().openRecordset(
            QStringLiteral(
                "SELECT SuspendedCard,Last_Study_Date,Addition_Date,Stars,Due_Date FROM [Table1] WHERE CardSetID=%1")
                .arg(s->firstSet + 3));
        int total = rs.recordCount();
        rs.setFilter(
            QStringLiteral("SuspendedCard= False AND Stars > 1 AND Due_Date <= 209901010000 AND Due_Date > 0"));
        total += rs.recordCount();
        rs.setFilter(QStringLiteral("Last_Study_Date > 0"));
        total += rs.recordCount();
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_CardSetCounts_RecordsetFilters)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    return benchsupport::RunBenchmarks(argc, argv);
}
