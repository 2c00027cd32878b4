// Card saves survive a crash: the test runs a series of card saves, deletes, new cards, shutdown
// clean-ups and media checks in a child process (this same program started with --save-series),
// kills it at a random moment of its batch of work, and checks the data folder each time. The seed
// is drawn for each run and printed; MNEMORA_CRASH_SEED=<seed> replays a run.

#include "platform/Database.h"
#include "platform/Settings.h"
#include "store/BaseMod.h"
#include "store/CardDatabase.h"
#include "store/GraphicsModule.h"
#include "store/IntervalSchedule.h"
#include "store/MediaCheck.h"
#include "store/MediaFileNames.h"
#include "store/MediaFolder.h"
#include "store/MediaMarkup.h"
#include "store/NewCards.h"
#include "store/SessionMedia.h"
#include "store/card.h"
#include "tests/store/CardStoreFixture.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTextStream>
#include <QtTest>
#include <cstdio>

namespace {

// ---- the child: a learner who never stops -------------------------------------------------

class QuietWindow : public ImportExportCheckMediaMod::MediaCheckWindow {
public:
    void setStatusText(int, const QString&) override {}
    void setStatusVisible(int, bool) override {}
    void setProgressValue(int) override {}
    bool cancelProcess() const override { return false; }
};

void report(const QString& line) {
    std::fputs(qPrintable(line + QLatin1Char('\n')), stdout);
    std::fflush(stdout);
}

QString newMediaFile(QRandomGenerator& random) {
    static const char* const kinds[][2] = {{"jpg", "i_"}, {"mp3", "a_"}, {"mp4", "v_"}};
    const auto& kind = kinds[random.bounded(3)];
    const QString name = FileHandlingMod::NewMediaFileName(QLatin1String(kind[0]), QLatin1String(kind[1]));
    QFile file(BaseMod::MediaFolder + name);
    if (file.open(QIODevice::WriteOnly))
        file.write(QByteArray(512 + random.bounded(4096), 'm'));
    return name;
}

QString markupOf(const QString& name) {
    if (name.endsWith(QLatin1String(".jpg")))
        return FileHandlingMod::PictureImgTag(name);
    return FileHandlingMod::MediaIconImgTag(name, name.endsWith(QLatin1String(".mp4")) ? 3 : 2);
}

// Lines: "B id token" before a save or a new card (id 0), "S id token" once it is done; "X id"
// before a delete, "D id" once it is done; "C" before the clean-up, "M" before the media check and
// "E" at the end of a batch.
int runSeries(const QStringList& args) {
    platform::SetSettingsFile(args.value(2));
    testsupport::openCardStore(args.value(3), args.value(4));
    const QString tokenBase = args.value(5);
    QRandomGenerator random(args.value(6).toUInt());
    if (!NewDBFunctionsMod::CardDb().isOpen() || !StringMod::LanguageDb().isOpen())
        return 3;
    QList<qint32> ids;
    for (platform::Recordset rs = NewDBFunctionsMod::CardDb().openRecordset(QStringLiteral("SELECT ID FROM Table1"));
         !rs.eof(); rs.moveNext())
        ids << rs.value(0).toInt();
    report(QStringLiteral("ready"));

    qint32 serial = 0;
    for (;;) {
        FileHandlingMod::ResetSessionMediaFiles();
        for (int step = 0; step < 12; ++step) {
            const QString token = tokenBase + QLatin1Char('-') + QString::number(++serial);
            const quint32 dice = random.bounded(100);
            if (dice < 8 || ids.size() < 3) {
                report(QStringLiteral("B 0 ") + token);
                const qint32 id = NewDBFunctionsMod::CreateNewCard(1, token, QString(), QStringLiteral("0"), 1, 0, {});
                if (id > 0) {
                    ids << id;
                    report(QStringLiteral("S %1 ").arg(id) + token);
                }
                continue;
            }
            const qint32 id = ids.at(random.bounded(ids.size()));
            card c;
            if (!c.SearchCardByID(id))
                continue;
            if (dice < 16) {
                report(QStringLiteral("X %1").arg(id));
                if (c.DeleteCard()) {
                    ids.removeOne(id);
                    report(QStringLiteral("D %1").arg(id));
                }
                continue;
            }
            // Keep some of the back's files, drop others, add a new one as the editor would.
            QString back;
            for (const QString& name : c.Card_Files.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
                if (random.bounded(3) != 0)
                    back += markupOf(name);
            }
            back += markupOf(newMediaFile(random));
            c.Card_Back = back;
            c.Card_Front_Plain_Text = token;
            const qint32 stars = qint32(random.bounded(5));
            c.SubmitCardSub(stars, MathModule::NextDueDate(stars, c.xAttemptNumber));
            report(QStringLiteral("B %1 ").arg(id) + token);
            if (c.Save())
                report(QStringLiteral("S %1 ").arg(id) + token);
        }
        report(QStringLiteral("C"));
        FileHandlingMod::CleanUpSessionMedia();
        if (random.bounded(3) == 0) {
            report(QStringLiteral("M"));
            QuietWindow window;
            ImportExportCheckMediaMod::CheckDeletedMediaFilesSub(window);
        }
        report(QStringLiteral("E"));
    }
}

// ---- the test -----------------------------------------------------------------------------

// What the child reported, across all children.
struct Journal {
    QHash<qint32, QString> saved;   // card -> token of its last reported save
    QHash<qint32, QString> pending; // card -> token of the save under way when killed
    qint32 pendingDelete = -1;      // card being deleted when killed
    QSet<qint32> deleted;
    int saves = 0;

    void read(const QByteArray& output) {
        pending.clear();
        pendingDelete = -1;
        qint32 begun = -1;
        QString begunToken;
        for (const QByteArray& raw : output.split('\n')) {
            if (raw.isEmpty())
                continue;
            const QStringList f = QString::fromUtf8(raw).split(QLatin1Char(' '));
            const QString kind = f.value(0);
            const qint32 id = f.value(1).toInt();
            begun = -1;
            pendingDelete = -1;
            if (kind == QLatin1String("B")) {
                begun = id;
                begunToken = f.value(2);
            } else if (kind == QLatin1String("S")) {
                saved[id] = f.value(2);
                ++saves;
            } else if (kind == QLatin1String("X")) {
                pendingDelete = id;
            } else if (kind == QLatin1String("D")) {
                deleted.insert(id);
                saved.remove(id);
            }
        }
        if (begun > 0)
            pending[begun] = begunToken;
    }
};

} // namespace

class tst_CardCrash : public QObject {
    Q_OBJECT
private slots:
    void killedInTheMiddleOfSavesLosesNothing();
};

void tst_CardCrash::killedInTheMiddleOfSavesLosesNothing() {
    testsupport::CardStore store;
    QVERIFY(store.ok);
    FileHandlingMod::CheckNecessaryFilesAtDataPath();
    for (int i = 0; i < 6; ++i)
        QVERIFY(NewDBFunctionsMod::CreateNewCard(1, QStringLiteral("seed"), QString(), QStringLiteral("0"), 1, 0, {}) >
                0);
    testsupport::closeCardStore();
    const QString dataPath = store.folder.dataPath();
    const QString key = GraphicsModule::CardDatabasePassPhrase();

    Journal journal;
    const quint32 seed = qEnvironmentVariableIsSet("MNEMORA_CRASH_SEED")
                             ? quint32(qEnvironmentVariable("MNEMORA_CRASH_SEED").toUInt())
                             : QRandomGenerator::system()->generate();
    qInfo("seed %u (replay with MNEMORA_CRASH_SEED=%u)", seed, seed);
    QRandomGenerator random(seed);
    QElapsedTimer clock;
    clock.start();
    int runs = 0;
    QMap<char, int> killedAfter; // the last line before each kill, by kind
    int logsLeft = 0;            // kills that left a write-ahead log with content
    while (runs < 60 && (runs < 16 || clock.elapsed() < 6000)) {
        ++runs;
        QProcess child;
        child.setProcessChannelMode(QProcess::SeparateChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--save-series"), store.settings.file(), dataPath,
                     store.programDir.path() + QLatin1Char('/'), QString::number(runs),
                     QString::number(seed ^ quint32(runs) * 2654435761u)});
        QVERIFY(child.waitForStarted());
        QByteArray output;
        while (!output.contains("ready\n")) {
            QVERIFY2(child.waitForReadyRead(10000), child.readAllStandardError().constData());
            output += child.readAllStandardOutput();
        }
        // The kill aims at a save, a delete or a new card (after a number of reported steps), at the
        // clean-up or at the media check of a batch, so that it lands in every kind of step.
        const quint32 aim = random.bounded(4);
        const int steps = int(random.bounded(24));
        const QByteArray mark = aim == 2 ? "\nC\n" : "\nM\n";
        for (int seen = 0; child.state() == QProcess::Running && seen < 80;) {
            if (aim < 2 ? seen >= steps : output.contains(mark))
                break;
            if (!child.waitForReadyRead(10000))
                break;
            const QByteArray more = child.readAllStandardOutput();
            seen += int(more.count('\n'));
            output += more;
        }
        if (aim < 2)
            QTest::qSleep(int(random.bounded(4)));
        child.kill();
        QVERIFY(child.waitForFinished(10000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit); // killed while saving, never finished
        output += child.readAllStandardOutput();
        journal.read(output);
        const QList<QByteArray> lines = output.trimmed().split('\n');
        ++killedAfter[lines.isEmpty() || lines.last().isEmpty() ? '?' : lines.last().at(0)];

        // The killed child leaves its write-ahead log; opening the file reads it, so the integrity
        // check and the card checks below cover what the log holds.
        const QString file = dataPath + QStringLiteral("ConfigDB.db");
        if (QFileInfo(file + QStringLiteral("-wal")).size() > 0)
            ++logsLeft;
        platform::Database db;
        QVERIFY2(db.openDatabase(file, key), qPrintable(db.lastError()));
        QCOMPARE(db.openRecordset(QStringLiteral("PRAGMA journal_mode")).value(0).toString(), QStringLiteral("wal"));
        QCOMPARE(db.openRecordset(QStringLiteral("PRAGMA integrity_check")).value(0).toString(), QStringLiteral("ok"));
        QHash<qint32, QString> fronts;
        QStringList named;
        for (platform::Recordset rs = db.openRecordset(
                 QStringLiteral("SELECT ID, Card_Front_Plain_Text, Card_Files, Card_Back FROM Table1"));
             !rs.eof(); rs.moveNext()) {
            fronts.insert(rs.value(0).toInt(), rs.value(1).toString());
            // Named by the stored list and by the back itself.
            named += rs.value(2).toString().split(QLatin1Char('|'), Qt::SkipEmptyParts);
            named +=
                FileHandlingMod::CardFilesFromHtml(rs.value(3).toString()).split(QLatin1Char('|'), Qt::SkipEmptyParts);
        }
        db.close();

        const QByteArray run = "run " + QByteArray::number(runs);
        // A delete that was under way may have happened.
        if (journal.pendingDelete > 0 && !fronts.contains(journal.pendingDelete)) {
            journal.deleted.insert(journal.pendingDelete);
            journal.saved.remove(journal.pendingDelete);
        }
        for (auto it = journal.saved.cbegin(); it != journal.saved.cend(); ++it) {
            const QString front = fronts.value(it.key());
            QVERIFY2(front == it.value() || front == journal.pending.value(it.key()),
                     run + ": card " + QByteArray::number(it.key()) + " holds " + front.toUtf8() + ", saved " +
                         it.value().toUtf8());
        }
        for (qint32 id : journal.deleted)
            QVERIFY2(!fronts.contains(id), run + ": deleted card " + QByteArray::number(id) + " is back");
        for (const QString& name : named)
            QVERIFY2(QFile::exists(store.media() + name), qPrintable(run + ": media file gone: " + name.toUtf8()));
        // A save that was under way may have committed; from now on its token is the card's.
        for (auto it = journal.pending.cbegin(); it != journal.pending.cend(); ++it) {
            if (fronts.value(it.key()) == it.value())
                journal.saved[it.key()] = it.value();
        }
    }
    QVERIFY2(journal.saves > 0, "the children should have saved cards before they were killed");
    QVERIFY2(logsLeft > 0, "the children should write through a write-ahead log");
    QStringList kinds;
    for (auto it = killedAfter.cbegin(); it != killedAfter.cend(); ++it)
        kinds << QStringLiteral("%1 %2").arg(QLatin1Char(it.key())).arg(it.value());
    qInfo("%d runs, %d saves reported, %d logs left; killed after: %s", runs, journal.saves, logsLeft,
          qPrintable(kinds.join(", ")));
}

int main(int argc, char** argv) {
    if (argc > 1 && qstrcmp(argv[1], "--save-series") == 0) {
        QCoreApplication app(argc, argv);
        return runSeries(app.arguments());
    }
    QCoreApplication app(argc, argv);
    tst_CardCrash test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_cardcrash.moc"
