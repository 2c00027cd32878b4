// Card-set list speed: filling the main window's list and scrolling a long one, offscreen. The card
// list's copy: loading a set of 100,000 or 1,000,000 cards, a screenful read anywhere, its memory.
// Run by hand (see bench/README.md).

#include "bench/BenchSupport.h"
#include "browse/BrowseSetListCtl.h"
#include "browse/CardSetsList.h"
#include "browse/ListRecordset.h"
#include "browse/SearchCardInputFrm.h"
#include "controls/HtmlTextBox.h"
#include "platform/Database.h"
#include "store/CardDatabase.h"
#include "store/CardSetStatus.h"
#include "tools/seed_cards/SeedCards.h"

#include <QApplication>
#include <QCheckBox>
#include <QScrollBar>
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <memory>

namespace {

// ---- the card-set list -------------------------------------------------------------------------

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
    static benchsupport::SeededStore store(50, 20000, 2); // 400 cards a set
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
    static benchsupport::SeededStore store(10000, 0, 2);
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

// ---- the card list's copy of its rows -------------------------------------------------------------

constexpr qint32 kScreenful = 25; // rows of 420 twips on a tall screen

using benchsupport::browseAll;
using benchsupport::cardListStore;
using benchsupport::CardListStore;
using benchsupport::setOf;

size_t heapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// Loads the copy of `sql` once an iteration, expecting Arg rows; counter copy_MB: the heap it holds.
void timeCopyLoads(benchmark::State& state, const QString& sql) {
    double megabytes = 0;
    for (auto _ : state) {
        const size_t before = heapInUse();
        auto copy = std::make_unique<ListRecordset>();
        if (!copy->loadCards(sql) || copy->recordCount() != state.range(0))
            state.SkipWithError("wrong copy");
        megabytes = double(heapInUse() - before) / 1e6;
        state.PauseTiming();
        copy.reset();
        state.ResumeTiming();
    }
    state.counters["copy_MB"] = megabytes;
}

// Arg: the cards in the set. Counter copy_MB: the heap the loaded copy holds.
void BM_LoadBrowseAll(benchmark::State& state) {
    CardListStore* s = cardListStore(state);
    const QString sql = browseAll(setOf(s, state));
    timeCopyLoads(state, sql);
}
BENCHMARK(BM_LoadBrowseAll)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(5);

// Arg: the cards in the set. Each iteration shows a screenful never read before, somewhere else in
// the list: the shown columns of 25 rows read from the card database.
void BM_ReadScreenful(benchmark::State& state) {
    CardListStore* s = cardListStore(state);
    ListRecordset copy;
    if (!copy.loadCards(browseAll(setOf(s, state))))
        state.SkipWithError("no copy");
    copy.setPageSize(kScreenful);
    const qint64 screens = copy.recordCount() / kScreenful;
    qint64 screen = 0;
    for (auto _ : state) {
        screen = (screen + 7919) % screens; // a prime stride visits every screen once
        copy.setAbsolutePosition(qint32(screen * kScreenful + 1));
        for (qint32 row = 0; row < kScreenful && !copy.eof(); ++row, copy.moveNext()) {
            for (const char* column : {"ID", "CardSetID", "Card_Front_Plain_Text", "SuspendedCard", "others"})
                benchmark::DoNotOptimize(copy.value(QLatin1String(column)));
        }
    }
}
BENCHMARK(BM_ReadScreenful)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond)->Iterations(2000);

// The same screenful again, as a repaint reads it: everything is kept.
void BM_ReadScreenfulAgain(benchmark::State& state) {
    CardListStore* s = cardListStore(state);
    ListRecordset copy;
    if (!copy.loadCards(browseAll(s->set1m)))
        state.SkipWithError("no copy");
    copy.setPageSize(kScreenful);
    for (auto _ : state) {
        copy.setAbsolutePosition(500001);
        for (qint32 row = 0; row < kScreenful && !copy.eof(); ++row, copy.moveNext()) {
            for (const char* column : {"ID", "CardSetID", "Card_Front_Plain_Text", "SuspendedCard", "others"})
                benchmark::DoNotOptimize(copy.value(QLatin1String(column)));
        }
    }
}
BENCHMARK(BM_ReadScreenfulAgain)->Unit(benchmark::kMicrosecond);

// Arg: the cards in the set. A list in an order other than ID (by last study date, then ID): the
// copy keeps an ID index beside the IDs.
void BM_LoadByStudyDate(benchmark::State& state) {
    CardListStore* s = cardListStore(state);
    const QString sql = QStringLiteral("SELECT ID,CardSetID,Last_Study_Date,Card_Front_Plain_Text,SuspendedCard,others "
                                       "FROM [Table1] WHERE CardSetID=%1 ORDER BY Last_Study_Date ASC, ID ASC")
                            .arg(setOf(s, state));
    timeCopyLoads(state, sql);
}
BENCHMARK(BM_LoadByStudyDate)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(5);

// For comparison, a ranked search of the card-set browser over the 100,000-card set, whose order is
// not by ID: 0 the copy, 1 the host's own recordset of the same statement (every column).
void BM_RankedSearch(benchmark::State& state) {
    CardListStore* s = cardListStore(state);
    const QString sql = QStringLiteral("SELECT ID,CardSetID,Card_Front_Plain_Text,SuspendedCard,others FROM [Table1] "
                                       "WHERE CardSetID=%1 AND Card_Front_Plain_Text Like '%re%' ORDER BY CASE WHEN "
                                       "Card_Front_Plain_Text like 're' THEN 1 WHEN Card_Front_Plain_Text like 're%' "
                                       "THEN 2 ELSE 3 END")
                            .arg(s->set100k);
    qint32 rows = 0;
    for (auto _ : state) {
        if (state.range(0) == 0) {
            ListRecordset copy;
            if (!copy.loadCards(sql))
                state.SkipWithError("no copy");
            rows = copy.recordCount();
        } else {
            rows = NewDBFunctionsMod::CardDb().openRecordset(sql).recordCount();
        }
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_RankedSearch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

// The card search window's search over every card of the store (2,000,000), from the click to the rows
// handed to its list. Arg 1: "Match whole word only" for a front two cards have; 0: fronts containing
// a number, which reads every front.
void BM_SearchWindow(benchmark::State& state) {
    cardListStore(state);
    const bool whole = state.range(0) == 1;
    SearchCardInputFrm window;
    window.Form_Load();
    window.Check1->setChecked(whole);
    window.searchDBtxt->setText(whole ? seedcards::FrontText(123456) : QStringLiteral("23456"));
    qint32 rows = 0;
    for (auto _ : state) {
        window.SearchCMD_Click();
        rows = window.MyList1->ListCount();
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_SearchWindow)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    // The lists are widgets: they need the application object of the widgets, offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return benchsupport::RunBenchmarks(argc, argv);
}
