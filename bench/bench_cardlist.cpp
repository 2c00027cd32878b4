// The card list, offscreen: a load until its first page is painted, a scroll anywhere and its
// repaint, the memory of an open list, and the search window's whole-front search. The store of
// bench_lists: 1,000,000 cards in 10 sets of 100,000, plus one set of 1,000,000.
// Run by hand (see bench/README.md).

#include "bench/BenchSupport.h"
#include "browse/BrowseSetListCtl.h"
#include "browse/CLongScroll.h"
#include "browse/ListRecordset.h"
#include "store/CardDatabase.h"
#include "store/StringMod.h"
#include "tools/seed_cards/SeedCards.h"

#include <QApplication>
#include <QFile>
#include <QScrollBar>
#include <benchmark/benchmark.h>
#include <memory>
#include <unistd.h>

namespace {

using benchsupport::browseAll;
using benchsupport::cardListStore;
using benchsupport::CardListStore;
using benchsupport::setOf;

// The card search window's search with "Match whole word only" checked.
QString wholeFrontSearch(const QString& word) {
    const QString w = StringMod::SqlQuote(word);
    return QStringLiteral("SELECT ID,CardSetID,Card_Front_Plain_Text,SuspendedCard,others FROM [Table1] WHERE "
                          "Card_Front_Plain_Text Like'%1'  ORDER BY CASE WHEN Card_Front_Plain_Text like '%1' THEN 1 "
                          "WHEN Card_Front_Plain_Text like '%1%' THEN 2 ELSE 3 END")
        .arg(w);
}

double residentMB() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? double(fields[1].toLongLong()) * double(sysconf(_SC_PAGESIZE)) / 1e6 : 0;
}

// The card-set browser's list (ListType 1, 25 rows of 420 twips) on a shown offscreen window.
struct BrowserList {
    QWidget window;
    BrowseSetListCtl* list;
    explicit BrowserList(int kind = 1) {
        window.resize(520, 760);
        list = new BrowseSetListCtl(&window);
        list->setGeometry(0, 0, 500, 724); // 10860 twips: 25 rows
        list->ReadProperties(PropertyBag(QVariantMap{
            {"ListType", kind}, {"FontSize", kind == 1 ? 14 : 12}, {"BackColor", kind == 1 ? 0xFFFFFF : 0xF0F0F0}}));
        window.show();
        QCoreApplication::processEvents();
    }
};

// Arg: the cards in the set. Counter rss_MB: how much the process's resident size grew for the
// list opened on them and painted (measured once, on a list made for it).
void BM_OpenListMemory(benchmark::State& state) {
    CardListStore* s = cardListStore(state);
    const QString sql = browseAll(setOf(s, state));
    double grown = 0;
    for (auto _ : state) {
        const double before = residentMB();
        auto browser = std::make_unique<BrowserList>();
        browser->list->InitiateRS(sql);
        browser->window.repaint();
        grown = residentMB() - before;
        state.PauseTiming();
        browser.reset();
        state.ResumeTiming();
    }
    state.counters["rss_MB"] = grown;
}
BENCHMARK(BM_OpenListMemory)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

// Arg: the cards in the set. From the call to the first page painted.
void BM_InitiateRSFirstPage(benchmark::State& state) {
    CardListStore* s = cardListStore(state);
    const QString sql = browseAll(setOf(s, state));
    BrowserList browser;
    for (auto _ : state) {
        browser.list->InitiateRS(sql);
        browser.window.repaint();
    }
    state.counters["cards"] = browser.list->ListCount();
}
BENCHMARK(BM_InitiateRSFirstPage)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(10);

// Arg 0: the set's cards. Arg 1: 0 GotoValue of a card far away, 1 a page step (Page Down), 2 a thumb
// drag to a new place; each followed by the repaint. Every step shows rows never shown before.
void BM_ScrollAndRepaint(benchmark::State& state) {
    CardListStore* s = cardListStore(state);
    BrowserList browser;
    BrowseSetListCtl* list = browser.list;
    list->InitiateRS(browseAll(setOf(s, state)));
    const qint32 count = list->ListCount();
    QScrollBar* bar = list->VScroll1();
    const int how = int(state.range(1));
    qint64 step = 0;
    for (auto _ : state) {
        step = (step + 7919) % count; // a prime stride
        switch (how) {
        case 0: {
            state.PauseTiming();
            list->ListRS->setAbsolutePosition(qint32(step + 1));
            const qint32 id = qint32(list->ListRS->currentId());
            state.ResumeTiming();
            list->GotoValue(id);
            break;
        }
        case 1:
            if (list->ScrollValue() >= list->ScrollMax())
                list->VirtuaScrollBar()->setValue(0);
            list->MovePageDown();
            break;
        default:
            bar->setSliderDown(true);
            bar->setSliderPosition(int(step * bar->maximum() / count));
            bar->setSliderDown(false);
            break;
        }
        browser.window.repaint();
    }
    state.counters["cards"] = count;
}
BENCHMARK(BM_ScrollAndRepaint)
    ->ArgsProduct({{100000, 1000000}, {0, 1, 2}})
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(300);

// The search window's whole-front search over the 2,000,000 cards for a front that two cards
// share: its statement loaded into the search list (ListType 5), RefreshItAfterRemove, GotoFirst
// and the repaint.
void BM_SearchWindowWholeFront(benchmark::State& state) {
    CardListStore* s = cardListStore(state);
    const QString sql = wholeFrontSearch(seedcards::FrontText(123457));
    BrowserList search(5);
    for (auto _ : state) {
        search.list->InitiateRS(sql);
        search.list->RefreshItAfterRemove();
        search.list->GotoFirst();
        search.window.repaint();
    }
    state.counters["rows"] = search.list->ListCount();
    (void)s;
}
BENCHMARK(BM_SearchWindowWholeFront)->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return benchsupport::RunBenchmarks(argc, argv);
}
