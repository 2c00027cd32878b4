// Card-set browser speed, offscreen, on a set of 100,000 cards of the card lists' store: "Browse All" from the mode
// load to the first page shown with the first card selected, and the heap the screen's list holds; one keystroke of the
// live search; deleting and moving 1,000 selected cards. Run by hand (see bench/README.md).

#include "bench/BenchSupport.h"
#include "browse/BrowseSetListCtl.h"
#include "browse/CardSetBrowserCtl.h"
#include "browse/ListRecordset.h"
#include "browse/MoveToCopyToFrm.h"
#include "browse/SelectListCtl.h"
#include "controls/FormsModule.h"
#include "controls/HtmlTextBox.h"
#include "platform/Database.h"
#include "store/CardDatabase.h"
#include "store/CardSets.h"
#include "store/FormsModuleState.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <malloc.h>

namespace {

// The card lists' store (a set of 100,000 cards among 2,000,000); moves go to another set of it.
struct BrowserStore {
    qint32 set = 0;
    qint32 target = 0;
};

BrowserStore* store(benchmark::State& state) {
    static BrowserStore s;
    const benchsupport::CardListStore* cards = benchsupport::cardListStore(state);
    s.set = cards->set100k;
    s.target = cards->set100k + 1;
    return &s;
}

size_t heapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// The screen shown at the main window's size on the set.
struct Screen {
    QWidget host;
    CardSetBrowserCtl* screen;
    explicit Screen(qint32 set) {
        host.resize(1280, 760);
        FormsModule::MainWindow = &host;
        screen = new CardSetBrowserCtl(&host);
        screen->setGeometry(host.rect());
        host.show();
        screen->loadControl();
        FormsModule::CurrentCardSet = NewDBFunctionsMod::GetCardSetSettings(set);
        screen->setSelectedCardSetID(set);
        screen->setPreCardID(-1);
        QCoreApplication::processEvents();
    }
    ~Screen() { FormsModule::MainWindow.clear(); }
};

// "Browse All" to the first page painted with its first card selected. Counter list_MB: the heap the
// list's copy of the set holds.
void BM_BrowseAll(benchmark::State& state) {
    BrowserStore* s = store(state);
    Screen view(s->set);
    double megabytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        view.screen->List2->Clear();
        view.screen->List2->ListRS.reset();
        const size_t before = heapInUse();
        state.ResumeTiming();
        view.screen->setPreCardID(-1);
        view.screen->SelectMode(CardSetBrowserCtl::BrowseAll);
        view.host.repaint();
        if (view.screen->List2->getMultiSelectedItems.isEmpty())
            state.SkipWithError("no card selected");
        state.PauseTiming();
        megabytes = double(heapInUse() - before) / 1e6;
        state.ResumeTiming();
    }
    state.counters["cards"] = view.screen->List2->ListCount();
    state.counters["list_MB"] = megabytes;
}
BENCHMARK(BM_BrowseAll)->Unit(benchmark::kMillisecond)->Iterations(10);

// One keystroke in the search box: the ranked search over the set's fronts, its rows shown.
void BM_SearchKeystroke(benchmark::State& state) {
    BrowserStore* s = store(state);
    Screen view(s->set);
    view.screen->SelectMode(CardSetBrowserCtl::BrowseAll);
    bool odd = false;
    for (auto _ : state) {
        view.screen->searchDBtxt->setText(odd ? QStringLiteral("re") : QStringLiteral("r"));
        view.host.repaint();
        odd = !odd;
    }
    state.counters["rows"] = view.screen->List2->ListCount();
}
BENCHMARK(BM_SearchKeystroke)->Unit(benchmark::kMillisecond)->Iterations(10);

// The first n cards of the list as the selection the commands read (n Ctrl-clicks would take long).
void SelectFirst(CardSetBrowserCtl* screen, int n) {
    BrowseSetListCtl* list = screen->List2;
    list->ListRS->moveFirst();
    QStringList ids;
    for (int i = 0; i < n && !list->ListRS->eof(); ++i, list->ListRS->moveNext())
        ids << QString::number(list->ListRS->currentId());
    list->getMultiSelectedItems = ids.join(QLatin1Char(','));
}

// Answers the next modal window: Yes to the delete question; in the move dialog the target set, then Ok.
void AnswerNextModal(qint32 target) {
    auto* poll = new QTimer;
    poll->setInterval(5);
    QObject::connect(poll, &QTimer::timeout, [poll, target] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        poll->stop();
        poll->deleteLater();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            if (QAbstractButton* yes = box->button(QMessageBox::Yes))
                yes->click();
            else
                box->reject();
        } else if (auto* dialog = qobject_cast<MoveToCopyToFrm*>(modal)) {
            dialog->SelectListCtl1->SelectListByID(target);
            QMetaObject::invokeMethod(
                dialog, [dialog] { dialog->OkCmd_Click(); }, Qt::QueuedConnection);
        }
    });
    poll->start();
}

// Arg 0: delete 1,000 selected cards (the question answered at once); 1: move them to another set.
// Each iteration works on the first 1,000 cards the list shows then; the set is refilled between runs.
void BM_DeleteOrMove1000(benchmark::State& state) {
    BrowserStore* s = store(state);
    Screen view(s->set);
    view.screen->SelectMode(CardSetBrowserCtl::BrowseAll);
    const bool move = state.range(0) == 1;
    for (auto _ : state) {
        state.PauseTiming();
        SelectFirst(view.screen, 1000);
        AnswerNextModal(s->target);
        state.ResumeTiming();
        if (move)
            view.screen->MoveCardsMnu();
        else
            view.screen->DeleteCardSub();
    }
    state.counters["cards_left"] = view.screen->List2->ListCount();
}
BENCHMARK(BM_DeleteOrMove1000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return benchsupport::RunBenchmarks(argc, argv);
}
