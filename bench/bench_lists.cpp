// Card-set list speed: filling the main window's list and scrolling a long one, offscreen.
// Run by hand (see bench/README.md).

#include "bench/BenchSupport.h"
#include "browse/CardSetsList.h"
#include "platform/Database.h"
#include "store/CardDatabase.h"
#include "store/CardSetStatus.h"
#include "tools/seed_cards/SeedCards.h"

#include <QApplication>
#include <QScrollBar>
#include <benchmark/benchmark.h>

namespace {

// ---- the card-set list -------------------------------------------------------------------------

// The main window's list of 50 card sets with 400 cards each, filled as the main window fills it.
struct CardSetStore {
    benchsupport::Sandbox sandbox;
    bool ok = false;
    QString error;
    explicit CardSetStore(qint32 sets, qint64 cards) {
        sandbox.openCardDatabase(QStringLiteral("sets%1").arg(sets));
        seedcards::Options options;
        options.cardSets = sets;
        options.cards = cards;
        options.statisticsDays = 2;
        const seedcards::Result result = seedcards::Seed(NewDBFunctionsMod::CardDb(), options);
        ok = result.ok;
        error = result.error;
    }
};

// A shown main-window list (ListType 2, eight rows) on an offscreen window.
struct MainList {
    QWidget window;
    CardSetsList* list;
    MainList() {
        window.resize(420, 360);
        list = new CardSetsList(&window);
        list->setGeometry(0, 0, 400, 322);
        list->ReadProperties(PropertyBag(QVariantMap{{"ListType", 2},
                                                     {"CheckedColor", qint32(0x8000000F)},
                                                     {"CheckedFontColor", 0},
                                                     {"FontSize", 16},
                                                     {"BackColor", 0xFFFFFF}}));
        window.show();
        QCoreApplication::processEvents();
    }
};

void BM_FillMainList50Sets(benchmark::State& state) {
    static CardSetStore store(50, 20000);
    if (!store.ok) {
        state.SkipWithError(qPrintable(store.error));
        return;
    }
    platform::Recordset ids = NewDBFunctionsMod::CardDb().openRecordset(QStringLiteral("SELECT ID FROM [CardSets]"));
    MainList main;
    for (auto _ : state) {
        CardSetsList* list = main.list;
        list->ShowWaitingGIF();
        list->ReloadSets();
        list->AfterLoading();
        list->ShowWaitingGIF();
        for (ids.moveFirst(); !ids.eof(); ids.moveNext()) {
            const qint32 id = ids.value(0).toInt();
            list->UpdateSuspended4ItemByValue(id, NewDBFunctionsMod::CheckCardSetStatus4IntroFrm(id));
        }
        list->HideWaitingGIF();
        main.window.repaint();
    }
    state.counters["sets"] = main.list->ListCount();
}
BENCHMARK(BM_FillMainList50Sets)->Unit(benchmark::kMillisecond);

// One step of the bar and the repaint of the list in a list of 10,000 card sets.
void BM_ScrollAndRepaint10000Sets(benchmark::State& state) {
    static CardSetStore store(10000, 0);
    if (!store.ok) {
        state.SkipWithError(qPrintable(store.error));
        return;
    }
    MainList main;
    main.list->ReloadSets();
    QScrollBar* bar = main.list->VScroll1();
    int value = 1;
    for (auto _ : state) {
        value = value >= bar->maximum() ? 1 : value + 37;
        bar->setValue(value);
        main.window.repaint();
    }
    state.counters["sets"] = main.list->ListCount();
}
BENCHMARK(BM_ScrollAndRepaint10000Sets)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // The lists are widgets: they need the application object of the widgets, offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return benchsupport::RunBenchmarks(argc, argv);
}
