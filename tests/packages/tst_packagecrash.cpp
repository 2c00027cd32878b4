// Package runs survive a kill: a child process (this same program started with --package-series)
// exports card sets or imports packages in a loop and is killed at a random moment of a run; after
// each kill the start-up repair runs and the test checks the data folder. The seed is drawn for each
// run and printed; MNEMORA_CRASH_SEED=<seed> replays a run.

#include "packages/CardSetExport.h"
#include "packages/CardSetImport.h"
#include "packages/PackageRunRepair.h"
#include "platform/ArchiveChecks.h"
#include "platform/ArchiveRun.h"
#include "platform/Clock.h"
#include "platform/Database.h"
#include "platform/Paths.h"
#include "platform/Processes.h"
#include "platform/Settings.h"
#include "store/BaseMod.h"
#include "store/CardDatabase.h"
#include "store/GraphicsModule.h"
#include "tests/support/TestSupport.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>
#include <cstdio>

using NewDBFunctionsMod::CardDb;

namespace {

void report(const QString& line) {
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

// Reports the progress of a build or a merge in quarters, so that the test can tell where its kills
// landed.
class ReportingWindow : public ImportExportCheckMediaMod::MediaCheckWindow {
public:
    bool reporting = false;
    void setStatusText(int, const QString&) override {}
    void setStatusVisible(int, bool) override {}
    void setProgressValue(int value) override {
        if (reporting && value / 25 != m_quarter)
            report(QStringLiteral("progress %1").arg(value / 25 * 25));
        m_quarter = value / 25;
    }
    bool cancelProcess() const override { return false; }

private:
    int m_quarter = -1;
};

QString exportImport() {
    return platform::GetSetting(QStringLiteral("Setting"), QStringLiteral("ExportImport"));
}

void setExportImport(const QString& value) {
    platform::SaveSetting(QStringLiteral("Setting"), QStringLiteral("ExportImport"), value);
}

void openStore(const QString& settings, const QString& dataPath, const QString& programFolder) {
    platform::SetSettingsFile(settings);
    platform::Paths::SetAppFolder(programFolder);
    BaseMod::SetDataPath(dataPath);
    NewDBFunctionsMod::ConnectListsRS();
}

QStringList packagesIn(const QString& folder) {
    return QDir(folder).entryList({QStringLiteral("*.Mnemora")}, QDir::Files, QDir::Name);
}

// ---- the child: exports or imports without end ----------------------------------------------

// Arguments: settings file, data folder, program folder, package folder, "export" or "import", seed.
int runSeries(const QStringList& args) {
    openStore(args.value(2), args.value(3), args.value(4));
    const QString packages = args.value(5);
    const bool exporting = args.value(6) == QLatin1String("export");
    QRandomGenerator random(args.value(7).toUInt());
    if (!CardDb().isOpen())
        return 3;
    QList<qint32> sets;
    for (platform::Recordset rs = CardDb().openRecordset(QStringLiteral("SELECT ID FROM CardSets")); !rs.eof();
         rs.moveNext())
        sets << rs.value(0).toInt();
    const QStringList choices = packagesIn(packages);
    if (sets.isEmpty() || choices.isEmpty())
        return 4;
    report(QStringLiteral("ready"));
    ReportingWindow window;
    window.reporting = true;
    for (int n = 1;; ++n) {
        platform::ArchiveRun run;
        report(exporting ? QStringLiteral("export") : QStringLiteral("import"));
        if (exporting) {
            const qint32 id = sets.at(random.bounded(sets.size()));
            // As the main window's command and the export run keep the setting.
            setExportImport(QString::number(id));
            const auto outcome = CardSetExport::Run(
                window, run, packages + QStringLiteral("%1-%2.Mnemora").arg(args.value(7)).arg(n), id);
            setExportImport(QString());
            report(QStringLiteral("exported %1").arg(int(outcome)));
        } else {
            const auto result = CardSetImport::Run(window, run, packages + choices.at(random.bounded(choices.size())));
            report(QStringLiteral("imported %1").arg(int(result.outcome)));
        }
    }
}

// ---- the test -------------------------------------------------------------------------------

struct SetShape {
    qint64 cards = 0;
    qint64 statistics = 0;
};

// Sets of these names, with cards naming media files of their own and one file they share; the
// statistics are of the last days (older rows are pruned).
const QList<std::pair<QString, SetShape>> kSeededSets = {
    {QStringLiteral("Alpha"), {120, 12}}, {QStringLiteral("Beta's"), {260, 0}}, {QStringLiteral("Gamma"), {400, 25}}};

bool seed(const QString& media) {
    platform::Transaction trans(CardDb());
    if (!testsupport::writeFile(media + QStringLiteral("common.mp3"), QByteArray(3000, 'c')))
        return false;
    qint32 prefix = 0;
    for (const auto& [name, shape] : kSeededSets) {
        ++prefix;
        platform::Command set =
            CardDb().createCommand(QStringLiteral("INSERT INTO CardSets (Name, Link) VALUES (?, '')"));
        set.bindText(1, name);
        if (!set.execute())
            return false;
        const qint64 id = CardDb().lastInsertId();
        platform::Command card = CardDb().createCommand(
            QStringLiteral("INSERT INTO Table1 (CardSetID, Card_Front_Plain_Text, Card_Back, Due_Date, Stars, "
                           "Card_Files, SuspendedCard) VALUES (?, ?, ?, '20260110', ?, ?, 0)"));
        for (qint64 i = 0; i < shape.cards; ++i) {
            // Every fourth card has a picture of its own; some share the sound.
            QStringList files;
            if (i % 4 == 0) {
                const QString picture = QStringLiteral("s%1_%2.png").arg(prefix).arg(i);
                if (!testsupport::writeFile(media + picture, QByteArray(2000 + int(i % 7) * 300, char('a' + i % 26))))
                    return false;
                files << picture;
            }
            if (i % 10 == 0)
                files << QStringLiteral("common.mp3");
            card.bindInt32(1, qint32(id));
            card.bindText(2, QStringLiteral("%1 front %2").arg(name).arg(i));
            card.bindText(3, QStringLiteral("<p>back %1 of %2</p>").arg(i).arg(name));
            card.bindInt32(4, qint32(i % 5));
            card.bindText(5, files.join(QLatin1Char('|')));
            if (!card.execute())
                return false;
        }
        for (qint64 day = 0; day < shape.statistics; ++day) {
            if (!CardDb().execute(
                    QStringLiteral("INSERT INTO StatisticsTable (CardSetID, StudyDate, NewCards, DueCards) VALUES "
                                   "(%1, '%2', 3, 4)")
                        .arg(id)
                        .arg(platform::Clock::Today().addDays(-day).toString(QStringLiteral("yyyyMMdd")))))
                return false;
        }
    }
    return trans.commit();
}

QStringList leftovers(const QString& dataPath) {
    QStringList found;
    QDirIterator it(dataPath, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = it.fileName();
        if (name.endsWith(QLatin1String(".Quillet")) || name.startsWith(QLatin1String("Mnemora-staging-")) ||
            name.startsWith(QLatin1String("Import.")) || name == QLatin1String("packlist.txt") ||
            name == QLatin1String("cmd.sh"))
            found << path.mid(dataPath.size());
    }
    return found;
}

qint32 setId(const QString& name) {
    platform::Command find = CardDb().createCommand(QStringLiteral("SELECT ID FROM CardSets WHERE Name=?"));
    QVector<QVariant> values;
    if (!find.bindText(1, name) || !find.executeSelect(&values) || values.isEmpty())
        return -1;
    return values.first().toInt();
}

} // namespace

class tst_PackageCrash : public QObject {
    Q_OBJECT
private slots:
    void killedRunsLeaveTheStoreWhole();
};

void tst_PackageCrash::killedRunsLeaveTheStoreWhole() {
    QVERIFY(QFile::exists(QStringLiteral("/usr/bin/7zz")));
    testsupport::TempSettings settings;
    testsupport::TempDataFolder folder;
    QTemporaryDir program;
    QTemporaryDir packageDir;
    const QString programFolder = program.path() + QLatin1Char('/');
    const QString packages = packageDir.path() + QLatin1Char('/');
    const QString dataPath = folder.dataPath();
    const QString media = folder.mediaFolder();
    QVERIFY(QFile::link(QStringLiteral("/usr/bin/7zz"), programFolder + QStringLiteral("Mnemora_7z")));
    platform::SaveSetting(QStringLiteral("Settings"), QStringLiteral("CreateDefaultCardsets"), QStringLiteral("Yes"));
    openStore(settings.file(), dataPath, programFolder);
    QVERIFY(CardDb().isOpen());
    QVERIFY(seed(media));
    QHash<QString, SetShape> shapes;
    for (const auto& [name, shape] : kSeededSets)
        shapes.insert(name, shape);

    // One export and one import undisturbed: the packages the children import, and how long a run takes.
    ReportingWindow window;
    QElapsedTimer clock;
    clock.start();
    {
        platform::ArchiveRun run;
        QCOMPARE(CardSetExport::Run(window, run, packages + QStringLiteral("first.Mnemora"), setId("Gamma")),
                 CardSetExport::Outcome::Exported);
    }
    const qint64 exportMs = clock.restart();
    {
        platform::ArchiveRun run;
        QCOMPARE(CardSetImport::Run(window, run, packages + QStringLiteral("first.Mnemora")).outcome,
                 CardSetImport::Outcome::Imported);
    }
    const qint64 importMs = clock.elapsed();
    {
        platform::ArchiveRun run;
        QCOMPARE(CardSetExport::Run(window, run, packages + QStringLiteral("second.Mnemora"), setId("Beta's")),
                 CardSetExport::Outcome::Exported);
    }
    NewDBFunctionsMod::CloseListsRS();

    const quint32 seedValue = qEnvironmentVariableIsSet("MNEMORA_CRASH_SEED")
                                  ? quint32(qEnvironmentVariable("MNEMORA_CRASH_SEED").toUInt())
                                  : QRandomGenerator::system()->generate();
    qInfo("seed %u (replay with MNEMORA_CRASH_SEED=%u); a run took %lld ms (export), %lld ms (import)", seedValue,
          seedValue, exportMs, importMs);
    QRandomGenerator random(seedValue);
    const QString tool = programFolder + QStringLiteral("Mnemora_7z");
    QStringList landings;
    for (int kill = 0; kill < 10; ++kill) {
        const bool exporting = kill % 2 == 0;
        const QByteArray run = "kill " + QByteArray::number(kill) + (exporting ? " (export)" : " (import)");
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--package-series"), settings.file(), dataPath, programFolder, packages,
                     exporting ? QStringLiteral("export") : QStringLiteral("import"),
                     QString::number(seedValue ^ quint32(kill + 1) * 2654435761u)});
        QVERIFY(child.waitForStarted(10000));
        QByteArray output;
        while (!output.contains("ready\n")) {
            QVERIFY2(child.waitForReadyRead(20000), run + ": " + child.readAllStandardError());
            output += child.readAllStandardOutput();
        }
        // Anywhere in the first two runs, so that kills land in every step of one.
        const qint64 span = qMax<qint64>(100, (exporting ? exportMs : importMs) * 2);
        QThread::msleep(quint64(random.bounded(quint32(span))));
        child.kill();
        QVERIFY(child.waitForFinished(10000));
        output += child.readAllStandardOutput();
        const QList<QByteArray> lines = output.trimmed().split('\n');
        landings << QString::fromUtf8(lines.last());
        QVERIFY2(!output.contains("exported 1") && !output.contains("imported 1"), run + ": a run failed: " + output);

        // The main window's start, as it would find the data folder.
        BaseMod::SetDataPath(dataPath);
        PackageRunRepair::RepairInterruptedRun(exportImport());
        platform::RemoveLeftoverStagingFolders(dataPath);
        QVERIFY2(!platform::IsFileRunning(tool), run);
        QVERIFY2(leftovers(dataPath).isEmpty(), run + ": left: " + leftovers(dataPath).join(QLatin1Char(' ')).toUtf8());
        const QStringList parts = QDir(packages).entryList({QStringLiteral(".*.part-*")}, QDir::Files | QDir::Hidden);
        QVERIFY2(parts.isEmpty(), run + ": part file left beside the target: " + parts.join(' ').toUtf8());
        QVERIFY2(CardSetExport::PartFileSetting().isEmpty(), run);

        platform::Database db;
        QVERIFY2(db.openDatabase(dataPath + QStringLiteral("ConfigDB.db"), GraphicsModule::CardDatabasePassPhrase()),
                 qPrintable(db.lastError()));
        QCOMPARE(db.openRecordset(QStringLiteral("PRAGMA integrity_check")).value(0).toString(), QStringLiteral("ok"));
        // Every set, imported ones too, has all the cards and statistics of its name or is not there.
        for (platform::Recordset rs = db.openRecordset(QStringLiteral(
                 "SELECT Name, (SELECT count(*) FROM Table1 WHERE CardSetID=CardSets.ID), (SELECT count(*) FROM "
                 "StatisticsTable WHERE CardSetID=CardSets.ID) FROM CardSets"));
             !rs.eof(); rs.moveNext()) {
            const SetShape shape = shapes.value(rs.value(0).toString());
            QVERIFY2(rs.value(1).toLongLong() == shape.cards && rs.value(2).toLongLong() == shape.statistics,
                     run + ": set " + rs.value(0).toString().toUtf8() + " holds " + rs.value(1).toByteArray() +
                         " cards and " + rs.value(2).toByteArray() + " statistics rows");
        }
        for (platform::Recordset rs = db.openRecordset(QStringLiteral("SELECT DISTINCT Card_Files FROM Table1"));
             !rs.eof(); rs.moveNext()) {
            for (const QString& name : rs.value(0).toString().split(QLatin1Char('|'), Qt::SkipEmptyParts))
                QVERIFY2(QFile::exists(media + name), run + ": media file gone: " + name.toUtf8());
        }
    }
    qInfo("the kills landed after: %s", qPrintable(landings.join(QStringLiteral("; "))));

    // The store takes the next import, of a package an interrupted child made when there is one.
    openStore(settings.file(), dataPath, programFolder);
    const QStringList made = packagesIn(packages);
    const qint64 setsBefore =
        CardDb().openRecordset(QStringLiteral("SELECT count(*) FROM CardSets")).value(0).toLongLong();
    platform::ArchiveRun run;
    const CardSetImport::Result result = CardSetImport::Run(window, run, packages + made.last());
    QCOMPARE(result.outcome, CardSetImport::Outcome::Imported);
    QCOMPARE(CardDb().openRecordset(QStringLiteral("SELECT count(*) FROM CardSets")).value(0).toLongLong(),
             setsBefore + 1);
    const SetShape shape = shapes.value(result.set.Name);
    QCOMPARE(CardDb()
                 .openRecordset(QStringLiteral("SELECT count(*) FROM Table1 WHERE CardSetID=%1").arg(result.set.ID))
                 .value(0)
                 .toLongLong(),
             shape.cards);
    QCOMPARE(leftovers(dataPath), QStringList());
    NewDBFunctionsMod::CloseListsRS();
    BaseMod::SetDataPath(QString());
    platform::Paths::SetAppFolder(QString());
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "--package-series") == 0)
        return runSeries(app.arguments());
    tst_PackageCrash test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_packagecrash.moc"
