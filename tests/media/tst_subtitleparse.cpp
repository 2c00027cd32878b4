/*
 * Exercises the subtitle parser on its own, with no GUI. ParseSubtitleText turns SRT or WebVTT
 * text into cues numbered from 1, with millisecond times and caption lines joined by <br>, and
 * reports Complete, Failed or Abandoned along with the first caption it met. StampToMilliseconds
 * and IsTimingLine are checked on single stamps. ReadSubtitleFile picks the text encoding from the
 * bytes, and it reads a missing, directory or oversized path as an empty string. Most cases are
 * table rows compared through one row format, so a wrong number, time or caption shows up as a
 * single differing string.
 */
#include "media/SubtitleParse.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QtTest>

using namespace SubtitlesMod;

namespace {

// "number start end caption" per cue.
QStringList rowsOf(const ParsedSubtitles& parsed) {
    QStringList rows;
    // Cues are rendered in stored order, and an empty list means the parse kept no cue at all.
    for (const SubtitleCue& cue : parsed.Cues)
        rows << QStringLiteral("%1 %2 %3 %4").arg(cue.Number).arg(cue.StartTime).arg(cue.EndTime).arg(cue.CaptionText);
    return rows;
}

ParsedSubtitles parse(const QString& text) {
    // The go-on test always answers true, so only the text decides between Complete and Failed
    // here.
    return ParseSubtitleText(text, [] { return true; });
}

// The source numbers 5, 7 and 9 come back as 1, 2 and 3 in SrtRows, because the parser numbers
// cues itself; 00:01:02,500 gives 62*1000+500 = 62500.
const QString Srt = QStringLiteral("5\n00:01:02,500 --> 00:01:05,000\nline one\nline two\n\n"
                                   "7\n00:01:06,000 --> 00:01:08,250\nsecond\n\n"
                                   "9\n00:01:09,000 --> 00:01:10,000\nthird\n");
const QStringList SrtRows = {"1 62500 65000 line one<br>line two", "2 66000 68250 second", "3 69000 70000 third"};

} // namespace

class tst_SubtitleParse : public QObject {
    Q_OBJECT
private slots:
    void textToCues_data();
    void textToCues();
    void timeStamps_data();
    void timeStamps();
    void encodings_data();
    void encodings();
    void unreadableFilesReadEmpty();
    void goOnTestAbandons();
};

void tst_SubtitleParse::textToCues_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("rows"); // empty: the parse keeps nothing
    QTest::addColumn<QString>("first");

    // Windows line ends must give exactly the same rows as bare LF.
    QTest::newRow("SRT with CR LF") << QString(Srt).replace("\n", "\r\n") << SrtRows << "line one";
    QTest::newRow("SRT with LF") << Srt << SrtRows << "line one";
    QTest::newRow("CR only: one line, nothing kept") << QString(Srt).replace("\n", "\r") << QStringList() << "";
    QTest::newRow("VTT header and cue settings")
        << "WEBVTT\n\n00:00:01.000 --> 00:00:04.000 position:10% align:start\nHello\n\n"
           "00:00:05.000 --> 00:00:06.500\nWorld\n"
        << QStringList{"1 1000 4000 Hello", "2 5000 6500 World"} << "Hello";
    QTest::newRow("VTT header lines and cue identifiers")
        << "WEBVTT\nKind: captions\nLanguage: en\n\nintro\n00:00:01.000 --> 00:00:02.000\nHi\n\n"
           "next\n00:00:03.000 --> 00:00:04.000\nBye\n"
        << QStringList{"1 1000 2000 Hi", "2 3000 4000 Bye"} << "Hi";
    // None of these three stamp shapes counts as a timing line, so no cue ever starts and the
    // outcome is Failed.
    QTest::newRow("no hours, nothing after seconds, one-digit hour")
        << "00:01.000 --> 00:04.000\nA\n\n00:00:01 --> 00:00:04\nB\n\n0:00:01,000 --> 0:00:04,000\nC\n"
        << QStringList() << "";
    QTest::newRow("override tags, markup, references and spaces")
        << "1\n00:00:01,000 --> 00:00:02,000\n{\\an8}Hello{\\i1}!\n<i>Hello</i> &amp; <font color=\"red\">bye</font>\n"
           "several    spaces\tand &lt;tab&gt;\n"
        << QStringList{"1 1000 2000 Hello!<br>Hello & bye<br>several spaces and <tab>"} << "Hello!";
    QTest::newRow("override tag across a line end") << "00:00:01,000 --> 00:00:02,000\n{\\pos(1,\n2)}Moved\n"
                                                    << QStringList{"1 1000 2000 Moved"} << "Moved";
    QTest::newRow("override tag without its end keeps the rest")
        << "00:00:01,000 --> 00:00:02,000\n{\\an8 Hello\n"
        << QStringList{"1 1000 2000 {\\an8 Hello"} << "{\\an8 Hello";
    // Numbering counts kept cues only: the second source cue becomes number 1, and the final cue
    // keeps an empty caption.
    QTest::newRow("a cue without text is dropped, the last one kept")
        << "1\n00:00:01,000 --> 00:00:02,000\n\n2\n00:00:03,000 --> 00:00:04,000\nB\n\n3\n00:00:05,000 --> "
           "00:00:06,000\n"
        << QStringList{"1 3000 4000 B", "2 5000 6000 "} << "B";
    // Without a blank line before it, the "2" is read as another caption line of cue 1.
    QTest::newRow("a number above the last line is text")
        << "1\n00:00:01,000 --> 00:00:02,000\nA\n2\n00:00:03,000 --> 00:00:04,000"
        << QStringList{"1 1000 2000 A<br>2", "2 3000 4000 "} << "A";
    // A NOTE before the first cue is skipped, but a NOTE after it is kept as caption text.
    QTest::newRow("comments before and after the first cue")
        << "WEBVTT\n\nNOTE before\n\n00:00:01.000 --> 00:00:02.000\nA\n\nNOTE after\n\n00:00:03.000 --> "
           "00:00:04.000\nB\n"
        << QStringList{"1 1000 2000 A<br>NOTE after", "2 3000 4000 B"} << "A";
    // 99:59:59,999 is 356400000+3540000+59000+999 = 359999999, which still fits in 32 bits.
    QTest::newRow("ten and ninety-nine hours") << "10:00:00,000 --> 99:59:59,999\nLong\n"
                                               << QStringList{"1 36000000 359999999 Long"} << "Long";
    QTest::newRow("blank line under a number")
        << "1\n00:00:01,000 --> 00:00:02,000\nA\n\n2\n\n00:00:03,000 --> 00:00:04,000\nB\n"
        << QStringList{"1 1000 2000 A<br>2", "2 3000 4000 B"} << "A";
    QTest::newRow("indented timing line")
        << "1\n00:00:01,000 --> 00:00:02,000\nA\n\n2\n   00:00:03,000 --> 00:00:04,000\nB\n"
        << QStringList{"1 1000 2000 A<br>2", "2 3000 4000 B"} << "A";
    QTest::newRow("time beyond 32 bits") << "00:00:99999999999 --> 00:00:02,000\nx\n" << QStringList() << "";
    QTest::newRow("end time without fields") << "00:00:01,000 -->x --> 00:00:02,000\nx\n" << QStringList() << "";
    // A later bad stamp fails the whole parse and drops every cue, yet the first caption already
    // read is still reported.
    QTest::newRow("a bad time later keeps the first caption")
        << "00:00:01,000 --> 00:00:02,000\nFirst\n\n00:00:03,000 --> 00:00:01e99\nx\n"
        << QStringList() << "First";
    QTest::newRow("empty text") << "" << QStringList() << "";
}

void tst_SubtitleParse::textToCues() {
    QFETCH(QString, text);
    QFETCH(QStringList, rows);
    QFETCH(QString, first);
    const ParsedSubtitles parsed = parse(text);
    QCOMPARE(rowsOf(parsed), rows);
    // In this table the outcome is Failed exactly when no rows are expected.
    QCOMPARE(parsed.outcome, rows.isEmpty() ? ParsedSubtitles::Failed : ParsedSubtitles::Complete);
    QCOMPARE(parsed.FirstCaptionText, first);
}

void tst_SubtitleParse::timeStamps_data() {
    QTest::addColumn<QString>("stamp");
    QTest::addColumn<int>("ms");
    QTest::newRow("comma") << "00:01:02,500" << 62500;
    QTest::newRow("point and cue settings") << "00:00:04.000 position:10% align:start" << 4000;
    // A plain floor of the product is one short for these (1000.9999999999999, 62400.99999999999).
    QTest::newRow("one ms") << "00:00:01,001" << 1001;
    QTest::newRow("minutes and odd ms") << "00:01:02,401" << 62401;
    // 12 h = 43200000, 34 min = 2040000 and 56 s = 56000, plus 789 gives 45296789.
    QTest::newRow("hours and odd ms") << "12:34:56,789" << 45296789;
    QTest::newRow("largest") << "99:59:59,999" << 359999999;
}

void tst_SubtitleParse::timeStamps() {
    QFETCH(QString, stamp);
    QFETCH(int, ms);
    QCOMPARE(StampToMilliseconds(stamp), ms);
    // Each stamp must also pass as the end of a timing line, trailing cue settings included.
    QVERIFY(IsTimingLine(QStringLiteral("00:00:00,000 --> ") + stamp));
}

void tst_SubtitleParse::encodings_data() {
    QTest::addColumn<QByteArray>("bytes");
    const QString text = QStringLiteral("00:00:01,000 --> 00:00:02,000\r\ncafé – naïve ♪\r\n");
    // The UTF-16 code units are taken in host byte order, then swapped pairwise for the other byte
    // order.
    QByteArray le(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    QByteArray be = le;
    for (qsizetype i = 0; i + 1 < be.size(); i += 2)
        std::swap(be[i], be[i + 1]);
    // Every row carries the same text, and each must decode to the same single cue.
    QTest::newRow("UTF-16LE") << QByteArray("\xFF\xFE") + le;
    QTest::newRow("UTF-16BE") << QByteArray("\xFE\xFF") + be;
    QTest::newRow("UTF-8 with mark") << QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    QTest::newRow("UTF-8 without mark") << text.toUtf8();
}

void tst_SubtitleParse::encodings() {
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString file = dir.filePath("talk.txt");
    QVERIFY(testsupport::writeFile(file, bytes));
    QCOMPARE(rowsOf(parse(ReadSubtitleFile(file))), QStringList{"1 1000 2000 café – naïve ♪"});

    // Bytes that are no UTF-8 are Windows-1252.
    QVERIFY(testsupport::writeFile(file, "00:00:01,000 --> 00:00:02,000\ncaf\xE9 \x80 na\xEFve\n"));
    // The expected caption is the Windows-1252 reading of those bytes, including the byte that
    // UTF-8 would reject.
    QCOMPARE(rowsOf(parse(ReadSubtitleFile(file))), QStringList{"1 1000 2000 café € naïve"});
}

void tst_SubtitleParse::unreadableFilesReadEmpty() {
    QTemporaryDir dir;
    // A path that does not exist and a path that is a directory both read as an empty string.
    QCOMPARE(ReadSubtitleFile(dir.filePath("missing.txt")), QString());
    QCOMPARE(ReadSubtitleFile(dir.path()), QString());
    // Beyond the limit the file is not read at all (a sparse file: nothing is written).
    QFile big(dir.filePath("big.txt"));
    QVERIFY(big.open(QIODevice::WriteOnly));
    QVERIFY(big.write("00:00:01,000 --> 00:00:02,000\nx\n") > 0);
    QVERIFY(big.resize(MaxSubtitleFileBytes + 1));
    big.close();
    QCOMPARE(ReadSubtitleFile(big.fileName()), QString());
    // Exactly MaxSubtitleFileBytes is still read, so the limit is inclusive.
    QVERIFY(big.resize(MaxSubtitleFileBytes));
    QVERIFY(ReadSubtitleFile(big.fileName()).startsWith("00:00:01,000"));
}

void tst_SubtitleParse::goOnTestAbandons() {
    // Asked once per line; the answer after the first caption line stops the parse there.
    int asked = 0;
    // ++asked < 3 answers true, true, false for the number line, the timing line and "line one",
    // so the third answer stops the parse.
    ParsedSubtitles parsed = ParseSubtitleText(Srt, [&] { return ++asked < 3; });
    QCOMPARE(asked, 3);
    QCOMPARE(parsed.outcome, ParsedSubtitles::Abandoned);
    // An abandoned parse keeps no partial cues, even though the first caption was already
    // recorded.
    QVERIFY(parsed.Cues.isEmpty());
    QCOMPARE(parsed.FirstCaptionText, QStringLiteral("line one"));

    // With false from the first question, the parse stops before any caption, so FirstCaptionText
    // stays empty.
    parsed = ParseSubtitleText(Srt, [] { return false; });
    QCOMPARE(parsed.outcome, ParsedSubtitles::Abandoned);
    QCOMPARE(parsed.FirstCaptionText, QString());
}

QTEST_GUILESS_MAIN(tst_SubtitleParse)
#include "tst_subtitleparse.moc"
