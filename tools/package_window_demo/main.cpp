// package_window_demo [export|import|check] [rtl]: the package window as the main window opens it,
// over a stand-in main window. "export" packs 64 MB of generated data with the real archive tool in
// a temporary folder and "import" extracts that package again, each with the window's progress and
// Cancel button; "check" runs the media check over an empty media folder.

#include "controls/FormsModule.h"
#include "packages/ImportExportFrm.h"
#include "packages/PackageExtraction.h"
#include "packages/PackageFormat.h"
#include "platform/ArchiveRun.h"
#include "platform/Paths.h"
#include "store/BaseMod.h"
#include "store/GraphicsModule.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>

namespace {

// Fills folder with what the export packs: a 64 MB file under J (64 blocks of 1,048,576 bytes), a
// small exchange database file, and list.txt naming both for the archive tool. The bytes come from
// a 32-bit multiply-add state seeded with 7, taking its top 8 bits at each step, so the data is
// the same on every run. Returns false if a file cannot be opened or either of the last two writes
// fails.
bool MakeData(const QString& folder) {
    QDir().mkpath(folder + QStringLiteral("J"));
    QFile big(folder + QStringLiteral("J/lesson.mp4.Quillet"));
    if (!big.open(QIODevice::WriteOnly))
        return false;
    QByteArray block(1 << 20, Qt::Uninitialized);
    quint32 state = 7;
    for (int mb = 0; mb < 64; ++mb) {
        for (char& c : block) {
            state = state * 1664525u + 1013904223u;
            c = char(state >> 24);
        }
        big.write(block);
    }
    QFile db(folder + PackageFormat::PackedExchangeDatabaseName());
    QFile list(folder + QStringLiteral("list.txt"));
    return db.open(QIODevice::WriteOnly) && db.write("exchange") > 0 && list.open(QIODevice::WriteOnly) &&
           list.write("Import.db.Quillet\nJ/lesson.mp4.Quillet\n") > 0;
}

} // namespace

// The first argument picks the mode, with export when it is absent, and rtl anywhere sets
// right-to-left. Everything lives in a QTemporaryDir that is deleted when main returns. The two
// handlers below capture locals by reference, which stays valid because app.exec runs inside this
// scope.
int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString what = args.size() > 1 ? args.at(1) : QStringLiteral("export");
    BaseMod::RightToLeft = args.contains(QStringLiteral("rtl"));
    platform::Paths::SetAppFolder(QStringLiteral(MNEMORA_PROGRAM_DIR "/"));

    QTemporaryDir dir;
    const QString data = dir.path() + QStringLiteral("/ZorvekData/");
    QDir().mkpath(data + QStringLiteral("J"));
    BaseMod::SetDataPath(data);
    const QString package = dir.path() + QStringLiteral("/Everyday words.Mnemora");

    QWidget main;
    main.setWindowTitle(QStringLiteral("Mnemora"));
    main.resize(900, 620);
    auto* layout = new QVBoxLayout(&main);
    auto* note = new QLabel(QStringLiteral("Stand-in main window"), &main);
    note->setObjectName(QStringLiteral("notificationLBL"));
    layout->addWidget(note);
    main.show();
    // Set before the timer opens any package window.
    FormsModule::MainWindow = &main;

    // Replaces the window's export routine. It makes the data, deletes any earlier package, starts
    // the archive tool and waits, polling CancelProcess so Cancel ends the wait early; the result
    // is printed before returning to the parent.
    ImportExportFrm::runs().ExportSub = [&](ImportExportFrm& window) {
        window.StatusLBL[2]->setText(QStringLiteral("Exporting: ") + QFileInfo(package).fileName());
        window.StatusLBL[2]->adjustSize();
        window.StatusLBL[1]->hide();
        window.ImportWaitingTimer.start();
        if (!MakeData(data))
            return;
        QFile::remove(package);
        platform::ArchiveRun& run = window.archiveRun();
        if (!run.start(platform::ArchiveToolPath(),
                       PackageFormat::PackArguments(package, GraphicsModule::ArchivePassPhrase(), data + "list.txt"),
                       data)) {
            std::fprintf(stderr, "%s\n", qPrintable(run.error()));
            return;
        }
        const bool ended = run.wait([&] { return window.CancelProcess; });
        std::printf("export: %s, exit code %d\n", ended ? "ended" : "cancelled", run.exitCode());
        window.ShowParent();
    };
    // Extracts the package the window was given into the data folder with the same cancel check,
    // prints the outcome as a number with its reason, then discards what was staged.
    ImportExportFrm::runs().ImportSub = [&](ImportExportFrm& window) {
        window.StatusLBL[2]->setText(QStringLiteral("Importing: ") + QFileInfo(window.FilePath2Import).fileName());
        window.StatusLBL[2]->adjustSize();
        window.StatusLBL[1]->setText(QStringLiteral("Extracting..."));
        window.ImportWaitingTimer.start();
        auto staged = PackageExtraction::ExtractPackage(window.archiveRun(), window.FilePath2Import, data,
                                                        [&] { return window.CancelProcess; });
        std::printf("import: outcome %d %s\n", int(staged.outcome), qPrintable(staged.reason));
        PackageExtraction::Discard(staged);
        window.ShowParent();
    };

    // Runs 300 ms after the event loop starts. For import, the export is opened first so that the
    // package file exists before it is extracted; quit follows once the open calls return.
    QTimer::singleShot(300, &main, [&] {
        if (what == QLatin1String("check")) {
            MathModule::OpenImportExportFrm(QString(), ImportExportFrm::MediaCheckMode);
        } else {
            MathModule::OpenImportExportFrm(QString(), ImportExportFrm::ExportMode);
            if (what == QLatin1String("import"))
                MathModule::OpenImportExportFrm(package, ImportExportFrm::ImportMode);
        }
        app.quit();
    });
    return app.exec();
}
