#pragma once

// What the benchmark programs share: a private settings store and data folders for the run, and
// the main function.

#include "platform/Settings.h"
#include "store/BaseMod.h"
#include "store/CardDatabase.h"
#include "store/LanguageDatabase.h"
#include "tools/seed_cards/SeedCards.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <optional>

namespace benchsupport {

// A temporary folder with a private settings store, where data folders are made; new card
// databases get the empty schema.
class Sandbox {
public:
    Sandbox() {
        platform::SetSettingsFile(m_dir.path() + QStringLiteral("/Mnemora.ini"));
        platform::SaveSetting(QStringLiteral("Settings"), QStringLiteral("CreateDefaultCardsets"),
                              QStringLiteral("Yes"));
    }
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    QString path() const { return m_dir.path(); }
    // The data folder `name` in the sandbox, made when missing; ends in "/".
    QString dataFolder(const QString& name) const {
        QDir(m_dir.path()).mkpath(name);
        return m_dir.path() + QLatin1Char('/') + name + QLatin1Char('/');
    }
    // Opens the card database of data folder `name` as the shared connection.
    void openCardDatabase(const QString& name) const {
        NewDBFunctionsMod::CloseListsRS();
        BaseMod::SetDataPath(dataFolder(name));
        NewDBFunctionsMod::ConnectListsRS();
    }

private:
    QTemporaryDir m_dir;
};

// A data folder of its own sandbox seeded with card sets and cards, opened as the shared connection.
struct SeededStore {
    Sandbox sandbox;
    bool ok = false;
    QString error;
    SeededStore(qint32 sets, qint64 cards, qint32 statisticsDays) {
        sandbox.openCardDatabase(QStringLiteral("sets%1").arg(sets));
        seedcards::Options options;
        options.cardSets = sets;
        options.cards = cards;
        options.statisticsDays = statisticsDays;
        const seedcards::Result result = seedcards::Seed(NewDBFunctionsMod::CardDb(), options);
        ok = result.ok;
        error = result.error;
    }
};

// The card lists' store: 1,000,000 cards in 10 sets of 100,000 (as bench_scheduler builds it), plus
// one set of 1,000,000; made once a program, at its first use.
struct CardListStore {
    Sandbox sandbox;
    qint32 set100k = 0;
    qint32 set1m = 0;
    bool ok = false;
    QString error;
    CardListStore() {
        sandbox.openCardDatabase(QStringLiteral("data"));
        seedcards::Options options;
        options.cardSets = 10;
        options.cards = 1000000;
        const seedcards::Result first = seedcards::Seed(NewDBFunctionsMod::CardDb(), options);
        options.cardSets = 1;
        options.cards = 1000000;
        options.seed = 2;
        const seedcards::Result big = seedcards::Seed(NewDBFunctionsMod::CardDb(), options);
        ok = first.ok && big.ok;
        error = first.ok ? big.error : first.error;
        set100k = first.firstCardSetId + 3;
        set1m = big.firstCardSetId;
    }
};

inline CardListStore* cardListStore(benchmark::State& state) {
    static CardListStore s;
    if (!s.ok)
        state.SkipWithError(qPrintable(s.error));
    return &s;
}

// The set of Arg 0: 100000 the set of 100,000 cards, otherwise the one of 1,000,000.
inline qint32 setOf(CardListStore* s, benchmark::State& state) {
    return state.range(0) == 100000 ? s->set100k : s->set1m;
}

// The card-set browser's "Browse All" statement.
inline QString browseAll(qint32 set) {
    return QStringLiteral("SELECT ID,CardSetID,Card_Front_Plain_Text,SuspendedCard,others FROM [Table1] WHERE "
                          "CardSetID=%1 ORDER BY ID ASC")
        .arg(set);
}

// Runs the benchmarks the command line asks for, then closes the shared connections. A program whose
// benchmarks need widgets makes its QApplication first.
inline int RunBenchmarks(int& argc, char** argv) {
    std::optional<QCoreApplication> app;
    if (!QCoreApplication::instance())
        app.emplace(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    StringMod::CloseLanguageDatabase();
    NewDBFunctionsMod::CloseListsRS();
    return 0;
}

} // namespace benchsupport
