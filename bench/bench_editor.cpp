// Card editor speed on offscreen pages, warm: reset of the study screen's editor (it sits inside the
// study step, star click to next card shown), the first load, and the create-card window's duplicate
// check over a million cards. Run by hand (see bench/README.md).

#include "bench/BenchSupport.h"
#include "editor/CreateCardFrm.h"
#include "editor/NewEditor.h"
#include "platform/gui/Browser.h"
#include "store/FormsModuleState.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// A shown window with a study-type editor whose documents are loaded, styled by a current card set.
struct StudyEditor {
    benchsupport::Sandbox sandbox;
    QWidget window;
    NewEditor* editor;
    StudyEditor() {
        BaseMod::SetDataPath(sandbox.dataFolder(QStringLiteral("data")));
        FormsModule::CurrentCardSet.ID = 1;
        FormsModule::CurrentCardSet.Name = QStringLiteral("Verbs");
        FormsModule::CurrentCardSet.CardFrontFS = 18;
        FormsModule::CurrentCardSet.CardBackFS = 14;
        FormsModule::CurrentCardSet.CardBackBC = 0xF0F0F0;
        window.resize(912, 560);
        editor = new NewEditor(&window);
        editor->setEditorType(3);
        editor->setForIntroForm(true);
        window.show();
        editor->loadControls();
    }
};

// Made at the first benchmark, gone before the application object (main).
std::unique_ptr<StudyEditor> g_studyEditor;

StudyEditor& studyEditor() {
    if (!g_studyEditor)
        g_studyEditor = std::make_unique<StudyEditor>();
    return *g_studyEditor;
}

// reset until loaded, with a card's worth of back in the document before each.
void BM_ResetStudyEditor(benchmark::State& state) {
    StudyEditor& s = studyEditor();
    if (!s.editor->loaded) {
        state.SkipWithError("the editor did not load");
        return;
    }
    const QString back = QStringLiteral("document.body.innerHTML=%1;window.FrontTextArea.value='to give up';")
                             .arg(platform::Browser::jsString(QStringLiteral("<p>to stop trying</p>").repeated(20)));
    for (auto _ : state) {
        state.PauseTiming();
        s.editor->BackWB->evaluate(back);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        s.editor->reset();
        if (!s.editor->loaded)
            state.SkipWithError("reset did not end loaded");
    }
}
BENCHMARK(BM_ResetStudyEditor)->Unit(benchmark::kMillisecond)->Iterations(50);

// loadControls of the same editor: both pages written again.
void BM_LoadControlsStudyEditor(benchmark::State& state) {
    StudyEditor& s = studyEditor();
    for (auto _ : state) {
        s.editor->loadControls();
        if (!s.editor->loaded)
            state.SkipWithError("the editor did not load");
    }
}
BENCHMARK(BM_LoadControlsStudyEditor)->Unit(benchmark::kMillisecond)->Iterations(20);

// A create-card window over a store of 1,000,000 cards in 10 sets, active, its editor loaded.
struct DuplicateCheck {
    benchsupport::SeededStore store{10, 1000000, 0};
    QPointer<CreateCardFrm> window;
    DuplicateCheck() {
        if (!store.ok)
            return;
        window = CreateCardFrm::Open(QString(), QString(), -1);
        if (!window)
            return;
        QElapsedTimer waited;
        waited.start();
        while (QApplication::activeWindow() != window && waited.elapsed() < 10000) {
            window->activateWindow();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
    }
};

std::unique_ptr<DuplicateCheck> g_duplicateCheck;

// From the timer's tick to the link shown (Arg 1: the front exists, in another letter case) or hidden
// (Arg 0: it does not).
void BM_DuplicateCheckTick(benchmark::State& state) {
    if (!g_duplicateCheck)
        g_duplicateCheck = std::make_unique<DuplicateCheck>();
    DuplicateCheck& d = *g_duplicateCheck;
    if (!d.store.ok || !d.window || QApplication::activeWindow() != d.window) {
        state.SkipWithError("no active create-card window over the store");
        return;
    }
    const bool exists = state.range(0) == 1;
    const QString front = exists ? seedcards::FrontText(654321).toUpper() : QStringLiteral("no such front at all");
    d.window->setPreSearchedCardFront(front);
    for (auto _ : state) {
        state.PauseTiming();
        d.window->ShowDuplicatesLBL->setVisible(!exists);
        state.ResumeTiming();
        d.window->CheckFrontChangesTimer_Timer();
    }
    if (d.window->ShowDuplicatesLBL->isVisible() != exists)
        state.SkipWithError("the link does not tell what the store holds");
}
BENCHMARK(BM_DuplicateCheckTick)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond)->Iterations(200);

} // namespace

int main(int argc, char** argv) {
    // The editor is widgets and browser pages: offscreen, and as root the engine needs its sandbox off.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication app(argc, argv);
    const int result = benchsupport::RunBenchmarks(argc, argv);
    g_studyEditor.reset();
    if (g_duplicateCheck && g_duplicateCheck->window)
        g_duplicateCheck->window->Unload();
    g_duplicateCheck.reset();
    return result;
}
