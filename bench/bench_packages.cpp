// Card-set packages: the export of a set and the import of its package, beside the archive tool
// alone packing and unpacking the same files with the same switches. Each set has 1,000 media files
// (pictures and sounds that do not compress) named by its first 500 cards. Run by hand (see
// bench/README.md).
//
// Peak memory: the program's peak resident size is reset before each run and reported after it
// ("peak_rss_mb", and "growth_mb" over the resident size at the reset; the tool's own memory is not
// counted); it should not grow with the cards.

#include "bench/BenchSupport.h"
#include "packages/CardSetExport.h"
#include "packages/CardSetImport.h"
#include "packages/PackageFormat.h"
#include "platform/ArchiveChecks.h"
#include "platform/ArchiveRun.h"
#include "platform/Paths.h"
#include "store/CardDatabase.h"
#include "store/GraphicsModule.h"

#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

constexpr int kMediaCards = 500; // each names a picture and a sound

class QuietWindow : public ImportExportCheckMediaMod::MediaCheckWindow {
public:
    void setStatusText(int, const QString&) override {}
    void setStatusVisible(int, bool) override {}
    void setProgressValue(int) override {}
    bool cancelProcess() const override { return false; }
};

benchsupport::Sandbox& sandbox() {
    static benchsupport::Sandbox box;
    return box;
}

QString tool() {
    return platform::ArchiveToolPath();
}

bool writeNoise(const QString& path, int bytes, quint32 seed) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray block(bytes, Qt::Uninitialized);
    QRandomGenerator random(seed);
    random.fillRange(reinterpret_cast<quint32*>(block.data()), bytes / 4);
    return file.write(block) == bytes;
}

// The program folder with the archive tool, once.
bool prepareProgramFolder() {
    static const bool ready = [] {
        const QString program = sandbox().dataFolder(QStringLiteral("program"));
        platform::Paths::SetAppFolder(program);
        return QFile::exists(tool()) || QFile::link(QStringLiteral("/usr/bin/7zz"), tool());
    }();
    return ready;
}

// The data folder "set<cards>" with one seeded set and its media, opened as the shared connection;
// the media bytes in *mediaBytes.
bool openSeededSet(qint64 cards, qint64* mediaBytes) {
    static QHash<qint64, qint64> seeded;
    const QString name = QStringLiteral("set%1").arg(cards);
    sandbox().openCardDatabase(name);
    platform::Database& db = NewDBFunctionsMod::CardDb();
    if (!db.isOpen())
        return false;
    if (!seeded.contains(cards)) {
        seedcards::Options options;
        options.cardSets = 1;
        options.cards = cards;
        if (!seedcards::Seed(db, options).ok)
            return false;
        // The first cards keep their two names, with files; the others name none.
        platform::Recordset rs =
            db.openRecordset(QStringLiteral("SELECT Card_Files FROM Table1 ORDER BY ID LIMIT %1").arg(kMediaCards));
        qint64 bytes = 0;
        quint32 n = 0;
        QDir().mkpath(BaseMod::MediaFolder);
        for (; !rs.eof(); rs.moveNext()) {
            for (const QString& file : rs.value(0).toString().split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
                const int size = file.endsWith(QLatin1String(".jpg")) ? 40000 : 20000;
                if (!writeNoise(BaseMod::MediaFolder + file, size, ++n))
                    return false;
                bytes += size;
            }
        }
        if (!db.execute(QStringLiteral("UPDATE Table1 SET Card_Files='' WHERE ID NOT IN (SELECT ID FROM Table1 "
                                       "ORDER BY ID LIMIT %1)")
                            .arg(kMediaCards)))
            return false;
        seeded.insert(cards, bytes);
    }
    *mediaBytes = seeded.value(cards);
    return true;
}

// A figure of /proc/self/status in MiB ("VmRSS", "VmHWM").
double statusMb(const QByteArray& key) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key + ':'))
            return line.mid(key.size() + 1).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

double g_startMb = 0;

// The kernel's peak resident size of this process starts again from the current size.
void resetPeakMemory() {
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
    g_startMb = statusMb("VmRSS");
}

// The tool alone with the given arguments, its output thrown away as a run's log would take it.
bool runTool(const QStringList& arguments, const QString& folder) {
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(tool(), arguments);
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QString packagePath(qint64 cards) {
    return sandbox().dataFolder(QStringLiteral("out")) + QStringLiteral("set%1.Mnemora").arg(cards);
}

// The package of the set, made by the export once.
bool preparePackage(qint64 cards, qint64* mediaBytes) {
    if (!prepareProgramFolder() || !openSeededSet(cards, mediaBytes))
        return false;
    if (QFile::exists(packagePath(cards)))
        return true;
    QuietWindow window;
    platform::ArchiveRun run;
    return CardSetExport::Run(window, run, packagePath(cards), 1) == CardSetExport::Outcome::Exported;
}

void report(benchmark::State& state, qint64 mediaBytes) {
    state.SetBytesProcessed(state.iterations() * mediaBytes);
    state.counters["peak_rss_mb"] = statusMb("VmHWM");
    state.counters["growth_mb"] = statusMb("VmHWM") - g_startMb;
}

// The export of the set (/cards): exchange database, suffixes, pack, listing check, rename.
void BM_Export(benchmark::State& state) {
    qint64 mediaBytes = 0;
    if (!prepareProgramFolder() || !openSeededSet(state.range(0), &mediaBytes)) {
        state.SkipWithError("the set could not be seeded");
        return;
    }
    const QString target = sandbox().dataFolder(QStringLiteral("out")) + QStringLiteral("export.Mnemora");
    QuietWindow window;
    resetPeakMemory();
    for (auto _ : state) {
        platform::ArchiveRun run;
        if (CardSetExport::Run(window, run, target, 1) != CardSetExport::Outcome::Exported) {
            state.SkipWithError("the export failed");
            return;
        }
    }
    report(state, mediaBytes);
}
BENCHMARK(BM_Export)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The tool alone packing the files of the set's package (unpacked once) with the export's switches.
void BM_ToolPack(benchmark::State& state) {
    qint64 mediaBytes = 0;
    if (!preparePackage(state.range(0), &mediaBytes)) {
        state.SkipWithError("the package could not be made");
        return;
    }
    const QString files = sandbox().dataFolder(QStringLiteral("packfiles%1").arg(state.range(0)));
    QStringList names;
    if (!QFile::exists(files + PackageFormat::PackedExchangeDatabaseName()) &&
        !runTool(
            PackageFormat::ExtractArguments(packagePath(state.range(0)), GraphicsModule::ArchivePassPhrase(), files),
            files)) {
        state.SkipWithError("the package could not be unpacked");
        return;
    }
    QDirIterator it(files, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        names << it.next().mid(files.size());
    names.removeAll(QStringLiteral("list.txt"));
    QFile list(files + QStringLiteral("list.txt"));
    if (!list.open(QIODevice::WriteOnly) ||
        list.write((names.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8()) < 0) {
        state.SkipWithError("the list could not be written");
        return;
    }
    list.close();
    const QString target = sandbox().dataFolder(QStringLiteral("out")) + QStringLiteral("tool.Mnemora");
    resetPeakMemory();
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(target);
        state.ResumeTiming();
        if (!runTool(PackageFormat::PackArguments(target, GraphicsModule::ArchivePassPhrase(), files + "list.txt"),
                     files)) {
            state.SkipWithError("the tool failed");
            return;
        }
    }
    report(state, mediaBytes);
}
BENCHMARK(BM_ToolPack)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The import of the set's package into a data folder of its own: listing, checks, extraction,
// moves, exchange-database check, merge, names. Each pass adds the set again.
void BM_Import(benchmark::State& state) {
    qint64 mediaBytes = 0;
    if (!preparePackage(state.range(0), &mediaBytes)) {
        state.SkipWithError("the package could not be made");
        return;
    }
    sandbox().openCardDatabase(QStringLiteral("import%1").arg(state.range(0)));
    QDir().mkpath(BaseMod::MediaFolder);
    QuietWindow window;
    resetPeakMemory();
    for (auto _ : state) {
        // Each pass starts without the files of the pass before, as the tool's own run starts in an
        // empty folder: replacing 1,000 files of 30 MB costs the file system as much as the import.
        state.PauseTiming();
        QDir(BaseMod::MediaFolder).removeRecursively();
        QDir().mkpath(BaseMod::MediaFolder);
        state.ResumeTiming();
        platform::ArchiveRun run;
        const CardSetImport::Result result = CardSetImport::Run(window, run, packagePath(state.range(0)));
        if (result.outcome != CardSetImport::Outcome::Imported) {
            static QByteArray why;
            why = "the import failed: " + result.reason.toUtf8();
            state.SkipWithError(why.constData());
            return;
        }
    }
    report(state, mediaBytes);
}
BENCHMARK(BM_Import)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The tool alone unpacking the package with the import's switches into a new folder.
void BM_ToolExtract(benchmark::State& state) {
    qint64 mediaBytes = 0;
    if (!preparePackage(state.range(0), &mediaBytes)) {
        state.SkipWithError("the package could not be made");
        return;
    }
    const QString parent = sandbox().dataFolder(QStringLiteral("unpacked"));
    resetPeakMemory();
    for (auto _ : state) {
        state.PauseTiming();
        QDir(parent + QStringLiteral("x")).removeRecursively();
        state.ResumeTiming();
        if (!runTool(PackageFormat::ExtractArguments(packagePath(state.range(0)), GraphicsModule::ArchivePassPhrase(),
                                                     parent + QStringLiteral("x")),
                     parent)) {
            state.SkipWithError("the tool failed");
            return;
        }
    }
    report(state, mediaBytes);
}
BENCHMARK(BM_ToolExtract)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    return benchsupport::RunBenchmarks(argc, argv);
}
