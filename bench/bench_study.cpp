// The learner's hot paths on large card stores: a review step as the study screen does it, one new
// card with its duplicate-front check, the full counts of a large card set, the open of both
// databases and the first counts after it in a fresh process. Run by hand (see bench/README.md).
//
// The stores take minutes to build, so they are kept between runs in
// <temporary folder>/mnemora-bench-stores/ (delete the folder to build them again):
//   mixed/    1,000,000 cards in 50 sets, set 50 holding 100,000 of them
//   oneset/   one set of 1,000,000 cards
// Every run works on copies of them in a private folder, so the cached stores stay as built.

#include "bench/BenchSupport.h"
#include "platform/Clock.h"
#include "platform/Database.h"
#include "store/CardDatabase.h"
#include "store/CardSetStatus.h"
#include "store/FileHandlingMod.h"
#include "store/FormsModuleState.h"
#include "store/GraphicsModule.h"
#include "store/IntervalSchedule.h"
#include "store/LanguageDatabase.h"
#include "store/NewCards.h"
#include "store/StudyingSchedualeMod.h"
#include "store/card.h"
#include "study/StudyCardSetCtl.h"
#include "tools/make_langdb/LanguageDatabaseSchema.h"
#include "tools/seed_cards/SeedCards.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr qint32 kMixedSet = 50; // the set of 100,000 cards in the mixed store

benchsupport::Sandbox& sandbox() {
    static benchsupport::Sandbox box;
    return box;
}

QString cacheFolder() {
    return QDir::tempPath() + QStringLiteral("/mnemora-bench-stores/");
}

// Builds a cached store once: `parts` are (sets, cards) seeded in turn, built under a temporary
// name and renamed when complete.
bool buildCached(const QString& name, const QList<QPair<qint32, qint64>>& parts) {
    const QString folder = cacheFolder() + name + QLatin1Char('/');
    if (QFile::exists(folder + QStringLiteral("ConfigDB.db"))) {
        // A store built by an earlier version gets the indexes of this one once, here, instead of
        // in every run's copy (which would also leave each run's cache and log as a large upgrade
        // leaves them, not as a learner's day finds them).
        platform::Database db;
        if (!db.openDatabase(folder + QStringLiteral("ConfigDB.db"), GraphicsModule::CardDatabasePassPhrase()))
            return false;
        platform::Transaction trans(db);
        return trans.isActive() && NewDBFunctionsMod::UpgradeCardDatabase(db) && trans.commit();
    }
    std::fprintf(stderr, "building the %s store in %s (once)...\n", qPrintable(name), qPrintable(folder));
    QDir().mkpath(folder);
    const QString building = folder + QStringLiteral("building.db");
    QFile::remove(building);
    platform::Database db;
    if (!db.createDatabase(building, GraphicsModule::CardDatabasePassPhrase()) ||
        !db.execute(FileHandlingMod::ReadResourceText(73, QStringLiteral("TEXT"))) ||
        !NewDBFunctionsMod::UpgradeCardDatabase(db))
        return false;
    quint32 seed = 1;
    for (const auto& [sets, cards] : parts) {
        seedcards::Options options;
        options.cardSets = sets;
        options.cards = cards;
        options.seed = seed++;
        if (!seedcards::Seed(db, options).ok)
            return false;
    }
    db.close();
    return QFile::rename(building, folder + QStringLiteral("ConfigDB.db"));
}

// A private copy of a cached store as a data folder of the run, with a lang.db in a program
// folder; opened as the program does.
bool openCopy(const QString& name) {
    benchsupport::Sandbox& box = sandbox();
    const QString data = box.dataFolder(name);
    if (!QFile::exists(data + QStringLiteral("ConfigDB.db")) &&
        !QFile::copy(cacheFolder() + name + QStringLiteral("/ConfigDB.db"), data + QStringLiteral("ConfigDB.db")))
        return false;
    const QString program = box.dataFolder(QStringLiteral("program"));
    if (!QFile::exists(program + QStringLiteral("lang.db"))) {
        platform::Database lang;
        if (!lang.createDatabase(program + QStringLiteral("lang.db"), GraphicsModule::LanguageDatabasePassPhrase()) ||
            !lang.execute(langdb::SchemaScript() +
                          QStringLiteral(";INSERT INTO [LangNamesT] VALUES (1, 'English', 'en', 'English')")))
            return false;
    }
    StringMod::CloseLanguageDatabase();
    box.openCardDatabase(name);
    BaseMod::AppFolder = program;
    StringMod::ConnectTovConfigDB();
    return NewDBFunctionsMod::CardDb().isOpen() && StringMod::LanguageDb().isOpen();
}

bool prepare(benchmark::State& state, const QString& name) {
    static const bool built = buildCached(QStringLiteral("mixed"), {{49, 900000}, {1, 100000}}) &&
                              buildCached(QStringLiteral("oneset"), {{1, 1000000}});
    if (!built || !openCopy(name)) {
        state.SkipWithError("the card stores could not be built or opened");
        return false;
    }
    return true;
}

double threadCpuUs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

double medianOf(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::nth_element(values.begin(), values.begin() + qsizetype(values.size() / 2), values.end());
    return values[values.size() / 2];
}

// A review step as the study screen does it: load the card, rate it, save it, choose the next card;
// a short pause between steps stands for the learner's thinking. The aggregates are of the runs'
// means (which include the log's checkpoints); "step_us" and "step_cpu_us" are the medians of the
// single steps, wall and CPU time; "next_us" is the next-card choice alone.
void BM_ReviewStep(benchmark::State& state) {
    if (!prepare(state, QStringLiteral("mixed")))
        return;
    FormsModule::CurrentCardSetStatus = NewDBFunctionsMod::GetCardSetInfo(kMixedSet, false);
    FormsModule::StudyKind = 5; // more of both: every card type is admitted
    StudyingSchedualeMod::ZeroingStudyTable();
    qint32 id = StudyingSchedualeMod::GetNextCardID2Study();
    double nextSeconds = 0;
    qint64 steps = 0;
    QElapsedTimer timer, stepTimer;
    std::vector<double> stepUs, stepCpuUs;
    for (auto _ : state) {
        state.PauseTiming();
        QThread::usleep(2000);
        state.ResumeTiming();
        stepTimer.start();
        const double cpuStart = threadCpuUs();
        card c;
        if (id < 0 || !c.SearchCardByID(id)) {
            state.SkipWithError("no card to study");
            return;
        }
        const qint32 stars = qint32(steps % 5);
        c.SubmitCardSub(stars, MathModule::NextDueDate(stars, c.xAttemptNumber));
        if (!c.Save()) {
            state.SkipWithError("the save failed");
            return;
        }
        timer.start();
        id = StudyingSchedualeMod::GetNextCardID2Study();
        nextSeconds += double(timer.nsecsElapsed()) / 1e9;
        stepCpuUs.push_back(threadCpuUs() - cpuStart);
        stepUs.push_back(double(stepTimer.nsecsElapsed()) / 1e3);
        ++steps;
    }
    state.counters["next_us"] = benchmark::Counter(nextSeconds * 1e6 / double(qMax<qint64>(steps, 1)));
    state.counters["step_us"] = benchmark::Counter(medianOf(stepUs));
    state.counters["step_cpu_us"] = benchmark::Counter(medianOf(stepCpuUs));
}
BENCHMARK(BM_ReviewStep)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(500)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();

// The study screen's step as a star click runs it: SubmitAnswer saves the rating, the scheduler chooses
// the next card and the real editor (offscreen) is given it; on set 50 of mixed. A short pause with the
// window events running stands for the learner. The median is reported beside the mean, and p95_ms.
void BM_StudyScreenStep(benchmark::State& state) {
    if (!prepare(state, QStringLiteral("mixed")))
        return;
    FormsModule::CurrentCardSet = NewDBFunctionsMod::GetCardSetSettings(kMixedSet);
    FormsModule::CurrentCardSetStatus = NewDBFunctionsMod::GetCardSetInfo(kMixedSet, false);
    FormsModule::StudyKind = 5;
    QWidget window;
    window.resize(1280, 800);
    auto* screen = new StudyCardSetCtl(&window);
    screen->resize(window.size());
    window.show();
    screen->loadControl();
    screen->setSelectedCardSetID(kMixedSet);
    StudyingSchedualeMod::ZeroingStudyTable();
    screen->ResetCtlProp();
    screen->ShowNextCard();
    std::vector<double> stepsMs;
    for (auto _ : state) {
        state.PauseTiming();
        QEventLoop pause;
        QTimer::singleShot(20, &pause, &QEventLoop::quit);
        pause.exec();
        if (!screen->ThisCard) {
            state.SkipWithError("no card to study");
            return;
        }
        const qint32 shown = screen->ShownCardID();
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        screen->SubmitAnswer(qint32(stepsMs.size() % 5));
        stepsMs.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (screen->ShownCardID() == shown && screen->ThisCard && screen->ThisCard->Last_Study_Date == "0") {
            state.SkipWithError("the rating was not saved");
            return;
        }
    }
    std::sort(stepsMs.begin(), stepsMs.end());
    if (!stepsMs.empty()) {
        state.counters["median_ms"] = benchmark::Counter(stepsMs[stepsMs.size() / 2]);
        state.counters["p95_ms"] = benchmark::Counter(stepsMs[std::min(stepsMs.size() - 1, stepsMs.size() * 95 / 100)]);
    }
}
BENCHMARK(BM_StudyScreenStep)->Unit(benchmark::kMillisecond)->Iterations(300)->UseRealTime();

// One new card with its duplicate-front check, in its own transaction, as the create-card window
// will add it.
void BM_AddCardWithCheck(benchmark::State& state) {
    if (!prepare(state, QStringLiteral("mixed")))
        return;
    qint64 n = 0;
    for (auto _ : state) {
        const QString front = QStringLiteral("bench new card %1").arg(++n);
        platform::Transaction trans(NewDBFunctionsMod::CardDb());
        if (NewDBFunctionsMod::SearchAllCardSetsByCardFrontText(front) ||
            NewDBFunctionsMod::CreateNewCard(kMixedSet, front, QStringLiteral("<b>back</b>"), QStringLiteral("0"), 1, 0,
                                             QString()) <= 0 ||
            !trans.commit()) {
            state.SkipWithError("the card could not be added");
            return;
        }
    }
}
BENCHMARK(BM_AddCardWithCheck)->Unit(benchmark::kMicrosecond)->Iterations(300)->UseRealTime();

// The full counts of a set (GetCardSetInfo, not quick): /100000 the large set of the mixed store,
// /1000000 the one set of the other store. The first call after the open reads and decrypts every
// page the counts need; it is reported apart ("first_ms"), the timing is of the calls after it.
void BM_FullCounts(benchmark::State& state) {
    const bool million = state.range(0) == 1000000;
    if (!prepare(state, million ? QStringLiteral("oneset") : QStringLiteral("mixed")))
        return;
    const qint32 set = million ? 1 : kMixedSet;
    static QHash<qint32, double> firstMs;
    if (!firstMs.contains(set)) {
        QElapsedTimer timer;
        timer.start();
        benchmark::DoNotOptimize(NewDBFunctionsMod::GetCardSetInfo(set, false));
        firstMs.insert(set, double(timer.nsecsElapsed()) / 1e6);
    }
    state.counters["first_ms"] = firstMs.value(set);
    for (auto _ : state)
        benchmark::DoNotOptimize(NewDBFunctionsMod::GetCardSetInfo(set, false));
}
BENCHMARK(BM_FullCounts)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(10);

// Runs this program as a child: `args` are its mode and the data folder's name, then the mode's
// own; the sandbox's settings and folders are passed between them. The child's figures go into
// *figures; false when it failed.
bool runChild(const QStringList& args, QList<double>* figures) {
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                QStringList{args.value(0), sandbox().path() + QStringLiteral("/Mnemora.ini"),
                            sandbox().dataFolder(args.value(1)), sandbox().dataFolder(QStringLiteral("program"))} +
                    args.mid(2));
    if (!child.waitForFinished(120000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return false;
    for (const QByteArray& figure : child.readAllStandardOutput().trimmed().split(' '))
        figures->append(figure.toDouble());
    return true;
}

// The open of both databases in a fresh process (this program started with --open-only).
void BM_OpenInFreshProcess(benchmark::State& state) {
    if (!prepare(state, QStringLiteral("mixed")))
        return;
    StringMod::CloseLanguageDatabase();
    NewDBFunctionsMod::CloseListsRS();
    double total = 0, totalCpu = 0;
    for (auto _ : state) {
        QList<double> figures;
        if (!runChild({QStringLiteral("--open-only"), QStringLiteral("mixed")}, &figures)) {
            state.SkipWithError("the child could not open the databases");
            return;
        }
        total += figures.value(0);
        totalCpu += figures.value(1);
    }
    state.counters["open_ms"] = benchmark::Counter(total / double(state.iterations()));
    state.counters["open_cpu_ms"] = benchmark::Counter(totalCpu / double(state.iterations()));
}
BENCHMARK(BM_OpenInFreshProcess)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

// The first full counts of a set in a fresh process, right after the open of both databases, as
// the learner meets them: /100000 set 50 of mixed, /1000000 the set of oneset; with /1 the file's
// pages are first dropped from the system's cache (as after a restart of the computer), with /0
// they stay there (the program was used a moment ago). first_ms and first_cpu_ms are measured in
// the child, open_ms is the open before them.
void BM_FirstCountsInFreshProcess(benchmark::State& state) {
    const bool million = state.range(0) == 1000000;
    const QString name = million ? QStringLiteral("oneset") : QStringLiteral("mixed");
    if (!prepare(state, name))
        return;
    StringMod::CloseLanguageDatabase();
    NewDBFunctionsMod::CloseListsRS();
    double open = 0, first = 0, firstCpu = 0;
    for (auto _ : state) {
        QList<double> figures;
        if (!runChild({QStringLiteral("--first-counts"), name, QString::number(million ? 1 : kMixedSet),
                       QString::number(state.range(1))},
                      &figures)) {
            state.SkipWithError("the child could not count");
            return;
        }
        open += figures.value(0);
        first += figures.value(1);
        firstCpu += figures.value(2);
    }
    const double runs = double(state.iterations());
    state.counters["open_ms"] = benchmark::Counter(open / runs);
    state.counters["first_ms"] = benchmark::Counter(first / runs);
    state.counters["first_cpu_ms"] = benchmark::Counter(firstCpu / runs);
}
BENCHMARK(BM_FirstCountsInFreshProcess)
    ->Args({100000, 0})
    ->Args({1000000, 0})
    ->Args({100000, 1})
    ->Args({1000000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Drops the file's pages from the system's cache (only clean pages go; the copies are not written
// to while this runs).
void dropFromSystemCache(const QString& file) {
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY);
    if (fd < 0)
        return;
    ::fdatasync(fd);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
}

// The child of BM_OpenInFreshProcess (counts false) and of BM_FirstCountsInFreshProcess (counts
// true): opens both databases as the program's start does and prints the milliseconds it took,
// wall time and CPU time; with counts, first drops the card database from the system's cache when
// asked, and then prints the open's milliseconds, the first full counts' and their CPU time.
int child(int argc, char** argv, bool counts) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    platform::SetSettingsFile(args.value(2));
    if (counts && args.value(6) == QLatin1String("1")) {
        for (const char* suffix : {"", "-wal", "-shm"})
            dropFromSystemCache(args.value(3) + QStringLiteral("ConfigDB.db") + QLatin1String(suffix));
    }
    QElapsedTimer timer;
    timer.start();
    double cpuStart = cpuMs();
    BaseMod::SetDataPath(args.value(3));
    NewDBFunctionsMod::ConnectListsRS();
    BaseMod::AppFolder = args.value(4);
    StringMod::ConnectTovConfigDB();
    const double openMs = double(timer.nsecsElapsed()) / 1e6;
    const double openCpu = cpuMs() - cpuStart;
    bool ok = NewDBFunctionsMod::CardDb().isOpen() && StringMod::LanguageDb().isOpen();
    if (counts) {
        timer.restart();
        cpuStart = cpuMs();
        ok = ok && NewDBFunctionsMod::GetCardSetInfo(args.value(5).toInt(), false).TotalCards > 0;
        std::printf("%.3f %.3f %.3f\n", openMs, double(timer.nsecsElapsed()) / 1e6, cpuMs() - cpuStart);
    } else {
        std::printf("%.3f %.3f\n", openMs, openCpu);
    }
    StringMod::CloseLanguageDatabase();
    NewDBFunctionsMod::CloseListsRS();
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && (qstrcmp(argv[1], "--open-only") == 0 || qstrcmp(argv[1], "--first-counts") == 0))
        return child(argc, argv, qstrcmp(argv[1], "--first-counts") == 0);
    // The study screen's editor is widgets and browser pages: offscreen, and as root without the sandbox.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QApplication app(argc, argv);
    return benchsupport::RunBenchmarks(argc, argv);
}
