// The main window's card-set list with its has-work marks: the list reload over 50 card sets
// holding 100,000 cards, offscreen. Run by hand (see bench/README.md).

#include "bench/BenchSupport.h"
#include "browse/CardSetsList.h"
#include "controls/PropertyBag.h"
#include "shell/HasWorkMarks.h"
#include "store/CardDatabase.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {

// The list reload: the sets read again, the rows filled, then every set's has-work mark.
void BM_ReloadListWithMarks(benchmark::State& state) {
    static benchsupport::SeededStore store(50, 100000, 30);
    if (!store.ok) {
        state.SkipWithError(qPrintable(store.error));
        return;
    }
    QWidget window;
    window.resize(1280, 720);
    auto* list = new CardSetsList(&window);
    list->setGeometry(8, 60, 1264, 600);
    list->ReadProperties(PropertyBag(QVariantMap{{"ListType", 2}, {"FontSize", 16}, {"BackColor", 0xFFFFFF}}));
    window.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        list->ShowWaitingGIF();
        list->ReloadSets();
        list->AfterLoading();
        if (HasWorkMarks::Recalculate(*list) != HasWorkMarks::Outcome::Done) {
            state.SkipWithError("the marks could not be read");
            break;
        }
        window.repaint();
    }
    state.counters["sets"] = list->ListCount();
}
BENCHMARK(BM_ReloadListWithMarks)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return benchsupport::RunBenchmarks(argc, argv);
}
