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
#include <csignal>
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

// Kills its own process at one step of an import, told by the calls the run makes on its window
// once its files are staged: "finishing" as the run starts to bring them in, "committing" as the
// merge is about to commit, "committed" right after the commit.
class KillingWindow : public ImportExportCheckMediaMod::MediaCheckWindow {
public:
    explicit KillingWindow(const QString& step) : m_step(step) {}
    void setStatusVisible(int, bool) override {}
    bool cancelProcess() const override { return false; }
    void setStatusText(int index, const QString& text) override {
        if (index == 1 && text == QLatin1String("Finishing...")) {
            m_finishing = true;
            killAt(QStringLiteral("finishing"));
        }
    }
    void setProgressValue(int) override {
        if (m_finishing)
            killAt(QStringLiteral("committed"));
    }
    void processMessages() override {
        if (m_finishing)
            killAt(QStringLiteral("committing"));
    }

private:
    void killAt(const QString& step) const {
        if (step == m_step)
            ::raise(SIGKILL);
    }
    QString m_step;
    bool m_finishing = false;
};

// Arguments: settings file, data folder, program folder, package, step.
int runKilledImport(const QStringList& args) {
    openStore(args.value(2), args.value(3), args.value(4));
    if (!CardDb().isOpen())
        return 3;
    KillingWindow window(args.value(6));
    platform::ArchiveRun run;
    CardSetImport::Run(window, run, args.value(5));
    return 5; // the step was never reached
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

// A data folder with the seeded sets, the archive tool in a program folder of its own, and a folder
// for packages; the store is open after make().
struct CrashStore {
    testsupport::TempSettings settings;
    testsupport::TempDataFolder folder;
    QTemporaryDir program;
    QTemporaryDir packageDir;
    QString programFolder = program.path() + QLatin1Char('/');
    QString packages = packageDir.path() + QLatin1Char('/');
    QString dataPath = folder.dataPath();
    QString media = folder.mediaFolder();
    QHash<QString, SetShape> shapes;

    bool make() {
        if (!QFile::link(QStringLiteral("/usr/bin/7zz"), programFolder + QStringLiteral("Mnemora_7z")))
            return false;
        platform::SaveSetting(QStringLiteral("Settings"), QStringLiteral("CreateDefaultCardsets"),
                              QStringLiteral("Yes"));
        openStore(settings.file(), dataPath, programFolder);
        for (const auto& [name, shape] : kSeededSets)
            shapes.insert(name, shape);
        return CardDb().isOpen() && seed(media);
    }

    // As the main window's start finds the data folder after a kill.
    void repair() const {
        BaseMod::SetDataPath(dataPath);
        PackageRunRepair::RepairInterruptedRun(exportImport());
        platform::RemoveLeftoverStagingFolders(dataPath);
    }

    // What is wrong with the data folder after a repair: empty when every set has all the cards and
    // statistics of its name, every file a card names is there, and no working file is left.
    QString problem() const {
        if (platform::IsFileRunning(programFolder + QStringLiteral("Mnemora_7z")))
            return QStringLiteral("the archive tool still runs");
        if (!leftovers(dataPath).isEmpty())
            return QStringLiteral("left: ") + leftovers(dataPath).join(QLatin1Char(' '));
        const QStringList parts = QDir(packages).entryList({QStringLiteral(".*.part-*")}, QDir::Files | QDir::Hidden);
        if (!parts.isEmpty())
            return QStringLiteral("part file left beside the target: ") + parts.join(' ');
        if (!CardSetExport::PartFileSetting().isEmpty())
            return QStringLiteral("the part file's setting is left");
        platform::Database db;
        if (!db.openDatabase(dataPath + QStringLiteral("ConfigDB.db"), GraphicsModule::CardDatabasePassPhrase()))
            return db.lastError();
        if (db.openRecordset(QStringLiteral("PRAGMA integrity_check")).value(0).toString() != QLatin1String("ok"))
            return QStringLiteral("the card database is damaged");
        for (platform::Recordset rs = db.openRecordset(QStringLiteral(
                 "SELECT Name, (SELECT count(*) FROM Table1 WHERE CardSetID=CardSets.ID), (SELECT count(*) FROM "
                 "StatisticsTable WHERE CardSetID=CardSets.ID) FROM CardSets"));
             !rs.eof(); rs.moveNext()) {
            const SetShape shape = shapes.value(rs.value(0).toString());
            if (rs.value(1).toLongLong() != shape.cards || rs.value(2).toLongLong() != shape.statistics)
                return QStringLiteral("set %1 holds %2 cards and %3 statistics rows")
                    .arg(rs.value(0).toString(), rs.value(1).toString(), rs.value(2).toString());
        }
        for (platform::Recordset rs = db.openRecordset(QStringLiteral("SELECT DISTINCT Card_Files FROM Table1"));
             !rs.eof(); rs.moveNext()) {
            for (const QString& name : rs.value(0).toString().split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
                if (!QFile::exists(media + name))
                    return QStringLiteral("media file gone: ") + name;
            }
        }
        return QString();
    }
};

qint64 count(platform::Database& db, const QString& sql) {
    return db.openRecordset(sql).value(0).toLongLong();
}

} // namespace

class tst_PackageCrash : public QObject {
    Q_OBJECT
private slots:
    void killedRunsLeaveTheStoreWhole();
    void importKilledAtEachStep_data();
    void importKilledAtEachStep();
};

void tst_PackageCrash::killedRunsLeaveTheStoreWhole() {
    QVERIFY(QFile::exists(QStringLiteral("/usr/bin/7zz")));
    CrashStore store;
    QVERIFY(store.make());
    const QString& packages = store.packages;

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
    QStringList landings;
    for (int kill = 0; kill < 10; ++kill) {
        const bool exporting = kill % 2 == 0;
        const QByteArray run = "kill " + QByteArray::number(kill) + (exporting ? " (export)" : " (import)");
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--package-series"), store.settings.file(), store.dataPath, store.programFolder,
                     packages, exporting ? QStringLiteral("export") : QStringLiteral("import"),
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

        store.repair();
        const QString problem = store.problem();
        QVERIFY2(problem.isEmpty(), run + ": " + problem.toUtf8());
    }
    qInfo("the kills landed after: %s", qPrintable(landings.join(QStringLiteral("; "))));

    // The store takes the next import, of a package an interrupted child made when there is one.
    openStore(store.settings.file(), store.dataPath, store.programFolder);
    const QStringList made = packagesIn(packages);
    const qint64 setsBefore = count(CardDb(), QStringLiteral("SELECT count(*) FROM CardSets"));
    platform::ArchiveRun run;
    const CardSetImport::Result result = CardSetImport::Run(window, run, packages + made.last());
    QCOMPARE(result.outcome, CardSetImport::Outcome::Imported);
    QCOMPARE(count(CardDb(), QStringLiteral("SELECT count(*) FROM CardSets")), setsBefore + 1);
    QCOMPARE(count(CardDb(), QStringLiteral("SELECT count(*) FROM Table1 WHERE CardSetID=%1").arg(result.set.ID)),
             store.shapes.value(result.set.Name).cards);
    QCOMPARE(leftovers(store.dataPath), QStringList());
    NewDBFunctionsMod::CloseListsRS();
    BaseMod::SetDataPath(QString());
    platform::Paths::SetAppFolder(QString());
}

void tst_PackageCrash::importKilledAtEachStep_data() {
    QTest::addColumn<QString>("step");
    QTest::addColumn<bool>("merged");
    QTest::newRow("files staged, nothing brought in") << QStringLiteral("finishing") << false;
    QTest::newRow("files brought in, merge not committed") << QStringLiteral("committing") << false;
    QTest::newRow("merge committed, files still suffixed") << QStringLiteral("committed") << true;
}

// A package whose every name is taken in the media folder (the store's own set, exported): its files
// come in under new names, which the merged cards name.
void tst_PackageCrash::importKilledAtEachStep() {
    QFETCH(QString, step);
    QFETCH(bool, merged);
    QVERIFY(QFile::exists(QStringLiteral("/usr/bin/7zz")));
    CrashStore store;
    QVERIFY(store.make());
    const QString package = store.packages + QStringLiteral("Gamma.Mnemora");
    {
        ReportingWindow window;
        platform::ArchiveRun run;
        QCOMPARE(CardSetExport::Run(window, run, package, setId("Gamma")), CardSetExport::Outcome::Exported);
    }
    const QStringList mediaBefore = QDir(store.media).entryList(QDir::Files, QDir::Name);
    QSet<QString> packaged;
    for (platform::Recordset rs = CardDb().openRecordset(
             QStringLiteral("SELECT Card_Files FROM Table1 WHERE CardSetID=%1").arg(setId("Gamma")));
         !rs.eof(); rs.moveNext()) {
        for (const QString& name : rs.value(0).toString().split(QLatin1Char('|'), Qt::SkipEmptyParts))
            packaged.insert(name);
    }
    NewDBFunctionsMod::CloseListsRS();

    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--killed-import"), store.settings.file(),
                                                          store.dataPath, store.programFolder, package, step});
    QVERIFY(child.waitForFinished(120000));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);

    store.repair();
    const QString problem = store.problem();
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    platform::Database db;
    QVERIFY(db.openDatabase(store.dataPath + QStringLiteral("ConfigDB.db"), GraphicsModule::CardDatabasePassPhrase()));
    QCOMPARE(count(db, QStringLiteral("SELECT count(*) FROM CardSets WHERE Name='Gamma'")), merged ? 2 : 1);
    const QStringList mediaAfter = QDir(store.media).entryList(QDir::Files, QDir::Name);
    if (merged)
        QCOMPARE(mediaAfter.size(), mediaBefore.size() + packaged.size());
    else
        QCOMPARE(mediaAfter, mediaBefore);
    BaseMod::SetDataPath(QString());
    platform::Paths::SetAppFolder(QString());
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc > 1 && qstrcmp(argv[1], "--package-series") == 0)
        return runSeries(app.arguments());
    if (argc > 1 && qstrcmp(argv[1], "--killed-import") == 0)
        return runKilledImport(app.arguments());
    tst_PackageCrash test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_packagecrash.moc"
