#include "media/MediaMod.h"
#include "media/SubtitlesMod.h"
#include "platform/Database.h"
#include "store/BaseMod.h"
#include "store/LanguageDatabase.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

using namespace SubtitlesMod;

namespace {

const QByteArray Srt = "5\r\n00:01:02,500 --> 00:01:05,000\r\nline one\r\nline two\r\n\r\n"
                       "7\r\n00:01:06,000 --> 00:01:08,250\r\nsecond\r\n\r\n"
                       "9\r\n00:01:09,000 --> 00:01:10,000\r\nthird\r\n";
const QStringList SrtRows = {"1 62500 65000 line one<br>line two", "2 66000 68250 second", "3 69000 70000 third"};

// A program folder holding a copy of the lang.db the build makes, opened as the program opens it.
struct ProgramFolder {
    QTemporaryDir dir;
    QString oldAppFolder = BaseMod::AppFolder;
    ProgramFolder() {
        const QString shipped = qEnvironmentVariable("MNEMORA_PROGRAM_DIR") + QStringLiteral("/lang.db");
        QVERIFY2(QFile::copy(shipped, dir.filePath("lang.db")), "the build's lang.db is missing");
        BaseMod::AppFolder = dir.path() + QLatin1Char('/');
        StringMod::ConnectTovConfigDB();
        QVERIFY(StringMod::LanguageDb().isOpen());
        MediaMod::MediaBusy = true;
    }
    ~ProgramFolder() {
        StringMod::CloseLanguageDatabase();
        BaseMod::AppFolder = oldAppFolder;
        MediaMod::MediaBusy = false;
        LineParsedHook = nullptr;
        for (qint16 track : {0, 1}) {
            ResetCurrentSub(track);
            FirstCaptionText[track].clear();
        }
    }
    QString file(const QString& name, const QByteArray& bytes) const {
        const QString path = dir.filePath(name);
        testsupport::writeFile(path, bytes);
        return path;
    }
};

platform::Database& db() {
    return StringMod::LanguageDb();
}

// "number start end caption" of every row of a table, in stored order.
QStringList rows(qint16 track) {
    QStringList result;
    platform::Recordset rs = db().openRecordset(QStringLiteral("SELECT * FROM ") + SubTableName(track));
    for (; !rs.eof(); rs.moveNext())
        result << QStringLiteral("%1 %2 %3 %4")
                      .arg(rs.value("Number").toInt())
                      .arg(rs.value("StartTime").toInt())
                      .arg(rs.value("EndTime").toInt())
                      .arg(rs.value("CaptionText").toString());
    return result;
}

void insertRow(qint16 track, int number, int start, int end, const QString& caption) {
    QVERIFY(db().execute(QStringLiteral("INSERT INTO %1 VALUES (%2, %3, %4, '%5')")
                             .arg(SubTableName(track))
                             .arg(number)
                             .arg(start)
                             .arg(end)
                             .arg(caption)));
}

QString cueText(const SubtitleCue& cue) {
    return QStringLiteral("%1 %2 %3 %4").arg(cue.Number).arg(cue.StartTime).arg(cue.EndTime).arg(cue.CaptionText);
}

} // namespace

class tst_Subtitles : public QObject {
    Q_OBJECT
private slots:
    void tableNames();
    void loadWritesOneTrackInOneTransaction();
    void loadEndedByMediaBusy_data();
    void loadEndedByMediaBusy();
    void failedLoadsLeaveTheTrackEmpty();
    void lookupAtTheEdgesOfCues();
    void lookupAnswersAsTheQuery();
};

void tst_Subtitles::tableNames() {
    QCOMPARE(SubTableName(0), QStringLiteral("SubT1"));
    QCOMPARE(SubTableName(1), QStringLiteral("SubT2"));
    QCOMPARE(SubTableName(7), QStringLiteral("SubT2"));
}

void tst_Subtitles::loadWritesOneTrackInOneTransaction() {
    ProgramFolder folder;
    insertRow(0, 1, 0, 10, "old");
    insertRow(1, 1, 100, 200, "other track");
    CurrentCues[0] = {1, 0, 10, "old"};
    // While the file is parsed, one transaction is open with the transaction switch off.
    QList<bool> inTransaction;
    LineParsedHook = [&] { inTransaction << (db().inTransaction() && !db().transactionFlag()); };

    LoadSubtitlesFile(0, folder.file("talk.txt", Srt));

    QCOMPARE(rows(0), SrtRows);
    QCOMPARE(rows(1), QStringList{"1 100 200 other track"});
    QVERIFY(!inTransaction.isEmpty() && !inTransaction.contains(false));
    QVERIFY(!db().inTransaction());
    QVERIFY(db().transactionFlag());
    QCOMPARE(SubtitleTableRs[0].recordCount(), 3); // read again for the subtitle list
    QCOMPARE(SubtitleTableRs[0].value("CaptionText").toString(), QStringLiteral("line one<br>line two"));
    QCOMPARE(FirstCaptionText[0], QStringLiteral("line one"));
    QCOMPARE(cueText(CurrentCues[0]), QStringLiteral("-1 -1 -1 "));

    // The other track takes its own file and leaves the first alone.
    LoadSubtitlesFile(1, folder.file("talk_2.txt", "00:00:01.000 --> 00:00:02.000\nBonjour\n"));
    QCOMPARE(rows(1), QStringList{"1 1000 2000 Bonjour"});
    QCOMPARE(rows(0), SrtRows);
    QCOMPARE(FirstCaptionText[1], QStringLiteral("Bonjour"));
    QCOMPARE(FirstCaptionText[0], QStringLiteral("line one"));
}

void tst_Subtitles::loadEndedByMediaBusy_data() {
    QTest::addColumn<int>("busyLines"); // lines read before MediaBusy turns False; 0: False from the start
    QTest::addColumn<QString>("first");
    QTest::newRow("False at the start") << 0 << "";
    QTest::newRow("turned False after the first caption line") << 3 << "line one";
}

void tst_Subtitles::loadEndedByMediaBusy() {
    QFETCH(int, busyLines);
    QFETCH(QString, first);
    ProgramFolder folder;
    insertRow(0, 1, 0, 10, "old");
    MediaMod::MediaBusy = busyLines > 0;
    int lines = 0;
    LineParsedHook = [&] {
        if (++lines == busyLines)
            MediaMod::MediaBusy = false;
    };
    LoadSubtitlesFile(0, folder.file("talk.txt", Srt));
    QCOMPARE(rows(0), QStringList());
    QCOMPARE(lines, qMax(busyLines, 1)); // abandoned at the first line that found the flag False
    QVERIFY(!db().inTransaction());
    QVERIFY(db().transactionFlag());
    QCOMPARE(SubtitleTableRs[0].recordCount(), 0);
    QCOMPARE(FirstCaptionText[0], first);
}

void tst_Subtitles::failedLoadsLeaveTheTrackEmpty() {
    ProgramFolder folder;
    const QList<QPair<QString, QByteArray>> files = {
        {"no timing line", "1\nHello\n\n2\nBye\n"},
        {"a time beyond 32 bits", "00:00:01,000 --> 00:00:02,000\nFirst\n\n00:00:03,000 --> 00:00:99999999999\nx\n"},
        {"CR line ends only", QByteArray(Srt).replace("\r\n", "\r")},
        {"empty file", ""},
    };
    for (const auto& [what, bytes] : files) {
        insertRow(0, 1, 0, 10, "old");
        LoadSubtitlesFile(0, folder.file("talk.txt", bytes));
        QVERIFY2(rows(0).isEmpty(), qPrintable(what));
        QCOMPARE(SubtitleTableRs[0].recordCount(), 0);
        QVERIFY(!db().inTransaction() && db().transactionFlag());
    }
    QCOMPARE(FirstCaptionText[0], QString()); // the empty file's
    LoadSubtitlesFile(0, folder.dir.filePath("missing.txt"));
    QVERIFY(rows(0).isEmpty());

    // A table that cannot take the rows: the transaction goes back, nothing is half written.
    QVERIFY(db().execute("DROP TABLE SubT2; CREATE TABLE SubT2 ([Number] INTEGER, [StartTime] INTEGER)"));
    LoadSubtitlesFile(1, folder.file("talk_2.txt", Srt));
    QVERIFY(!db().inTransaction() && db().transactionFlag());
    QCOMPARE(db().openRecordset("SELECT count(*) FROM SubT2").value(0).toInt(), 0);
    QCOMPARE(FirstCaptionText[1], QString()); // ended before the first line

    // Without a language database nothing is written and nothing breaks.
    StringMod::CloseLanguageDatabase();
    LoadSubtitlesFile(0, folder.file("talk.txt", Srt));
    FindCurrentCaption(0, 62500);
    QCOMPARE(CurrentCues[0].Number, -1);
}

void tst_Subtitles::lookupAtTheEdgesOfCues() {
    ProgramFolder folder;
    LoadSubtitlesFile(0,
                      folder.file("talk.txt", "00:00:01,000 --> 00:00:02,000\nA\n\n00:00:02,000 --> 00:00:03,000\nB\n\n"
                                              "00:00:05,000 --> 00:00:06,000\nC\n"));
    auto at = [](qint32 time) {
        FindCurrentCaption(0, time);
        return cueText(CurrentCues[0]);
    };
    QCOMPARE(at(999), QStringLiteral("-1 -1 -1 "));
    QCOMPARE(at(1000), QStringLiteral("1 1000 2000 A")); // the start time belongs to the cue
    QCOMPARE(at(2000), QStringLiteral("2 2000 3000 B")); // the end time does not
    QCOMPARE(at(4000), QStringLiteral("-1 -1 -1 "));
    QCOMPARE(at(5999), QStringLiteral("3 5000 6000 C"));
    QCOMPARE(at(6000), QStringLiteral("-1 -1 -1 "));

    // Inside the current cue the lookup does no work; leaving it searches once.
    QCOMPARE(at(5000), QStringLiteral("3 5000 6000 C"));
    const qint64 searches = CueSearches();
    for (qint32 t = 5000; t < 6000; t += 40)
        QCOMPARE(at(t), QStringLiteral("3 5000 6000 C"));
    QCOMPARE(CueSearches(), searches);
    QCOMPARE(at(1500), QStringLiteral("1 1000 2000 A"));
    QCOMPARE(CueSearches(), searches + 1);

    // The current cue is emptied by a clear, and an emptied table answers nothing.
    ClearCaptionsRS(0);
    QCOMPARE(at(1500), QStringLiteral("-1 -1 -1 "));
    QCOMPARE(SubtitleTableRs[0].recordCount(), 0);
}

// The lookup against the query it stands for, on random cues that overlap here and there: the first
// stored row that covers the moment, the start included and the end excluded.
void tst_Subtitles::lookupAnswersAsTheQuery() {
    ProgramFolder folder;
    QRandomGenerator random(38);
    // Rows written straight into the table and read by the shared recordset, as a table left by an
    // earlier run is: the copy in memory is made from them.
    QVERIFY(db().beginTrans());
    qint32 start = 0;
    for (int n = 1; n <= 300; ++n) {
        start += int(random.bounded(1500));
        const qint32 end = start + 1 + int(random.bounded(random.bounded(10) == 0 ? 6000 : 1200));
        insertRow(1, n, start, end, QStringLiteral("cue %1").arg(n));
    }
    QVERIFY(db().commitTrans());
    QVERIFY(SubtitleTableRs[1].requery());
    for (int probe = 0; probe < 2000; ++probe) {
        const qint32 t = int(random.bounded(start + 7000)) - 500;
        FindCurrentCaption(1, t);
        platform::Recordset expected =
            db().openRecordset(QStringLiteral("SELECT * FROM [SubT2] WHERE StartTime <=%1 AND EndTime > %1").arg(t));
        // The current cue stays while it covers the moment, whatever row comes first.
        const SubtitleCue& cue = CurrentCues[1];
        if (expected.eof()) {
            QCOMPARE(cue.Number, -1);
        } else {
            QVERIFY(cue.StartTime <= t && t < cue.EndTime);
            ResetCurrentSub(1);
            FindCurrentCaption(1, t);
            QCOMPARE(CurrentCues[1].Number, expected.value("Number").toInt());
            QCOMPARE(CurrentCues[1].CaptionText, expected.value("CaptionText").toString());
        }
    }
}

QTEST_GUILESS_MAIN(tst_Subtitles)
#include "tst_subtitles.moc"
