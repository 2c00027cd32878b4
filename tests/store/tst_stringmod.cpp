/*
 * Tests the text helpers in StringMod: the translation fallback and SQL quoting, text between
 * markers with and without an end position, removal of marked spans, blank handling, replacing,
 * clock text from seconds, reading null or odd QVariant values, comma fields, HTML wrappers, stamp
 * formatting and URL encoding. Most tests are data-driven. RemoveBetween is also checked on random
 * strings against a model that removes one span at a time.
 */
#include "store/RunTimeError.h"
#include "store/StringMod.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace StringMod;

class tst_StringMod : public QObject {
    Q_OBJECT
private slots:
    void translateAndQuote();
    void textBetweenMarkers_data();
    void textBetweenMarkers();
    void textBetweenMarkersWithEndPosition_data();
    void textBetweenMarkersWithEndPosition();
    void removeBetween_data();
    void removeBetween();
    void removeBetweenMatchesRepeatedRemoval();
    void blankHandling();
    void replaceAll();
    void clocks_data();
    void clocks();
    void longClocks_data();
    void longClocks();
    void nullReading();
    void commaFieldsAndTextBefore();
    void wrappers();
    void stamps_data();
    void stamps();
    void urlEncode_data();
    void urlEncode();
};

void tst_StringMod::translateAndQuote() {
    QCOMPARE(Translate(QString()), QString());
    // This key comes back unchanged from Translate.
    QCOMPARE(Translate(QStringLiteral("Change_Data_Location_Help")), QStringLiteral("Change_Data_Location_Help"));
    // Each single quote is doubled, so two quotes become four.
    QCOMPARE(SqlQuote(QStringLiteral("it's")), QStringLiteral("it''s"));
    QCOMPARE(SqlQuote(QStringLiteral("''")), QStringLiteral("''''"));
}

void tst_StringMod::textBetweenMarkers_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("open");
    QTest::addColumn<QString>("close");
    QTest::addColumn<QString>("between");
    // The last opening marker in the text is used, with the first closing marker after it. A
    // closing marker before it is ignored, as in ">a<b>" giving "b", and an empty opening marker
    // gives empty text.
    QTest::newRow("last opening wins") << "a<b<c>d"
                                       << "<"
                                       << ">"
                                       << "c";
    QTest::newRow("untrimmed") << "x< a >y"
                               << "<"
                               << ">"
                               << " a ";
    QTest::newRow("no closing marker") << "x<abc"
                                       << "<"
                                       << ">"
                                       << "";
    QTest::newRow("no opening marker") << "abc>"
                                       << "<"
                                       << ">"
                                       << "";
    QTest::newRow("closing before opening") << ">a<b>"
                                            << "<"
                                            << ">"
                                            << "b";
    QTest::newRow("long markers") << "[[x[[y]]z]]"
                                  << "[["
                                  << "]]"
                                  << "y";
    QTest::newRow("empty marker") << "abc"
                                  << ""
                                  << ">"
                                  << "";
}

void tst_StringMod::textBetweenMarkers() {
    QFETCH(QString, text);
    QFETCH(QString, open);
    QFETCH(QString, close);
    QFETCH(QString, between);
    QCOMPARE(GetTextInBetween2Tags(text, open, close), between);
}

void tst_StringMod::textBetweenMarkersWithEndPosition_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("start");
    QTest::addColumn<QString>("found");
    QTest::addColumn<int>("endPosition");
    // start is 1-based: 1 scans from the first character, and 0 or a start past the end finds
    // nothing. EndPosition is the 1-based position of the closing marker, so in "x< a >y" the '>'
    // at index 5 gives 6. Text is trimmed, yet an empty span gives -1 while a blank one keeps its
    // end, so the emptiness check comes before trimming.
    QTest::newRow("trimmed, end at closing marker") << "x< a >y" << 1 << "a" << 6;
    QTest::newRow("no closing marker") << "x<abc" << 1 << "" << -1;
    QTest::newRow("empty between") << "<>b" << 1 << "" << -1;
    QTest::newRow("blank between keeps end") << "< >b" << 1 << "" << 3;
    QTest::newRow("from a later start") << "<b>x<i>" << 4 << "i" << 7;
    QTest::newRow("start past the end") << "<b>" << 9 << "" << -1;
    QTest::newRow("start before the text") << "<b>" << 0 << "" << -1;
}

void tst_StringMod::textBetweenMarkersWithEndPosition() {
    QFETCH(QString, text);
    QFETCH(int, start);
    QFETCH(QString, found);
    QFETCH(int, endPosition);
    const BetweenTagsResult result = GetTextInBetween2Tags2(text, QStringLiteral("<"), QStringLiteral(">"), start);
    QCOMPARE(result.Text, found);
    QCOMPARE(result.EndPosition, endPosition);
}

void tst_StringMod::removeBetween_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("result");
    // Each span from "{\" through the next "}" is removed. An unclosed opening marker leaves the
    // text as it is. In "{{\x}\y}z", removing "{\x}" joins the leftover "{" to "\y}", which forms
    // another span, and that is removed too.
    QTest::newRow("leading tag") << "{\\an8}Hello"
                                 << "Hello";
    QTest::newRow("two tags") << "a {\\b1}b{\\b0}c"
                              << "a bc";
    QTest::newRow("no closing marker") << "a {\\b1 b"
                                       << "a {\\b1 b";
    QTest::newRow("closing before opening kept") << "}a{\\i1}b"
                                                 << "}ab";
    QTest::newRow("marker formed by the join") << "{{\\x}\\y}z"
                                               << "z";
    QTest::newRow("nothing to remove") << "plain"
                                       << "plain";
}

void tst_StringMod::removeBetween() {
    QFETCH(QString, text);
    QFETCH(QString, result);
    QCOMPARE(RemoveBetween(text, QStringLiteral("{\\"), QStringLiteral("}")), result);
}

// The one-pass copy against the rule as written: find the first opening marker, then the first closing
// marker after it, remove through the closing marker's first character, start again.
void tst_StringMod::removeBetweenMatchesRepeatedRemoval() {
    // Removes from the opening marker through only the first character of the closing marker,
    // which is why the length is end - start + 1. Example with "ab" and "ba": in "abba" the close
    // is found at 2, characters 0 to 2 go, and "a" is left.
    auto repeated = [](QString text, const QString& open, const QString& close) {
        for (;;) {
            const qsizetype start = text.indexOf(open);
            const qsizetype end = start < 0 ? -1 : text.indexOf(close, start + open.size());
            if (end < 0)
                return text;
            text.remove(start, end - start + 1);
        }
    };
    // The markers share characters, so a removal can form a new marker across the join. The fixed
    // seed makes the 20000 strings of up to 13 characters repeatable.
    const QList<QPair<QString, QString>> markers = {{"{\\", "}"}, {"{", "}"}, {"ab", "ba"}, {"aba", "}}"}};
    const QString alphabet = QStringLiteral("{\\}ab");
    QRandomGenerator random(38);
    for (int round = 0; round < 20000; ++round) {
        QString text;
        const int length = random.bounded(14);
        for (int k = 0; k < length; ++k)
            text += alphabet.at(random.bounded(alphabet.size()));
        for (const auto& [open, close] : markers)
            QCOMPARE(RemoveBetween(text, open, close), repeated(text, open, close));
    }
}

void tst_StringMod::blankHandling() {
    // Blank input gives empty text rather than the suffix.
    QCOMPARE(AppendIfNotBlank(QStringLiteral("   "), QStringLiteral("<br><br>")), QString());
    QCOMPARE(AppendIfNotBlank(QStringLiteral(" a "), QStringLiteral("!")), QStringLiteral(" a !"));
    QCOMPARE(AppendBreakIfNotBlank(QStringLiteral("   ")), QStringLiteral("   "));
    QCOMPARE(AppendBreakIfNotBlank(QStringLiteral("a")), QStringLiteral("a<br>"));
    // only U+0020 counts as blank
    QCOMPARE(AppendBreakIfNotBlank(QStringLiteral("\t")), QStringLiteral("\t<br>"));
    // Only spaces are trimmed; the tab and newline at the ends stay.
    QCOMPARE(TrimBlanks(QStringLiteral("  a\tb \n ")), QStringLiteral("a\tb \n"));
}

void tst_StringMod::replaceAll() {
    // Matches are replaced left to right without overlap and without rescanning, so "aaa" with
    // "aa" → "a" gives "aa". Matching is case-sensitive, and an empty search text changes nothing.
    QCOMPARE(ReplaceAll(QStringLiteral("aaaa"), QStringLiteral("aa"), QStringLiteral("b")), QStringLiteral("bb"));
    QCOMPARE(ReplaceAll(QStringLiteral("aaa"), QStringLiteral("aa"), QStringLiteral("a")), QStringLiteral("aa"));
    QCOMPARE(ReplaceAll(QStringLiteral("Aa"), QStringLiteral("a"), QStringLiteral("x")), QStringLiteral("Ax"));
    QCOMPARE(ReplaceAll(QStringLiteral("abc"), QString(), QStringLiteral("x")), QStringLiteral("abc"));
}

void tst_StringMod::clocks_data() {
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("clock");
    QTest::newRow("0") << 0 << "00:00:00";
    QTest::newRow("3725") << 3725 << "01:02:05";
    // 32767 s is 9 × 3600 = 32400 plus 367 = 6 × 60 + 7. For 40000, 11 × 3600 = 39600 leaves 400 =
    // 6 minutes 40 seconds.
    QTest::newRow("32767") << 32767 << "09:06:07";
    QTest::newRow("59") << 59 << "00:00:59";
    QTest::newRow("past 16 bits") << 40000 << "11:06:40";
}

void tst_StringMod::clocks() {
    QFETCH(int, seconds);
    QFETCH(QString, clock);
    QCOMPARE(SecondsToClock(seconds), clock);
}

void tst_StringMod::longClocks_data() {
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("clock");
    // Rounds to the nearest second, with halves going up: 59.6 becomes 60 and carries into the
    // minutes. Hours are not limited to two digits.
    QTest::newRow("half rounds up") << 30.5 << "00:00:31";
    QTest::newRow("59.6") << 59.6 << "00:01:00";
    QTest::newRow("3599.7") << 3599.7 << "01:00:00";
    QTest::newRow("below half") << 0.49 << "00:00:00";
    QTest::newRow("over 99 hours") << 360000.0 << "100:00:00";
}

void tst_StringMod::longClocks() {
    QFETCH(double, seconds);
    QFETCH(QString, clock);
    QCOMPARE(SecondsToClockLong(seconds), clock);
}

void tst_StringMod::nullReading() {
    // A null, whatever its type, reads as 0. Numeric text is trimmed, doubles round half to even,
    // and true reads as -1. Non-numeric or empty text and values beyond 32 bits throw
    // RunTimeError.
    QCOMPARE(NullToZero(QVariant()), 0);
    QCOMPARE(NullToZero(QVariant(QMetaType::fromType<qint64>())), 0);
    QCOMPARE(NullToZero(QVariant(42)), 42);
    QCOMPARE(NullToZero(QVariant(QStringLiteral(" 17 "))), 17);
    QCOMPARE(NullToZero(QVariant(2.5)), 2); // halves to even
    QCOMPARE(NullToZero(QVariant(3.5)), 4);
    QCOMPARE(NullToZero(QVariant(true)), -1);
    QVERIFY_THROWS_EXCEPTION(RunTimeError, NullToZero(QVariant(QStringLiteral("abc"))));
    QVERIFY_THROWS_EXCEPTION(RunTimeError, NullToZero(QVariant(QString())));
    QVERIFY_THROWS_EXCEPTION(RunTimeError, NullToZero(QVariant(qint64(1) << 40)));

    QCOMPARE(NullToEmpty(QVariant()), QString());
    QCOMPARE(NullToEmpty(QVariant(QStringLiteral("x"))), QStringLiteral("x"));
    QCOMPARE(NullToEmpty(QVariant(12)), QStringLiteral("12"));
    // The double 0.1 + 0.2 prints as 0.3, not at full precision.
    QCOMPARE(NullToEmpty(QVariant(0.1 + 0.2)), QStringLiteral("0.3"));
}

void tst_StringMod::commaFieldsAndTextBefore() {
    // The first field runs to the first comma. The second lies between the first and second
    // commas, untrimmed, and is empty with no comma at all.
    QCOMPARE(FirstCommaField(QStringLiteral("M, a.mp3")), QStringLiteral("M"));
    QCOMPARE(SecondCommaField(QStringLiteral("M, a.mp3")), QStringLiteral(" a.mp3"));
    QCOMPARE(SecondCommaField(QStringLiteral("a,b,c")), QStringLiteral("b"));
    QCOMPARE(SecondCommaField(QStringLiteral("abc")), QString());
    QCOMPARE(FirstCommaField(QStringLiteral("abc")), QStringLiteral("abc"));
    QCOMPARE(FirstCommaField(QString()), QString());
    QCOMPARE(TextBefore(QStringLiteral("key=value"), QStringLiteral("=")), QStringLiteral("key"));
    QCOMPARE(TextBefore(QStringLiteral("key"), QStringLiteral("=")), QStringLiteral("key"));
    // A missing or empty separator gives back the whole text.
    QCOMPARE(TextBefore(QStringLiteral("key"), QString()), QStringLiteral("key"));
}

void tst_StringMod::wrappers() {
    QCOMPARE(BlueSpan(QStringLiteral("x")), QStringLiteral("<span style=\"color:rgb(0, 0, 255)\">x</span>"));
    QCOMPARE(RedSpan(QStringLiteral("x")), QStringLiteral("<span style=\"color:rgb(255, 0, 0)\">x</span>"));
    QCOMPARE(BoldUnderline(QStringLiteral("x")), QStringLiteral("<u><b>x</b></u>"));
}

void tst_StringMod::stamps_data() {
    QTest::addColumn<QString>("stamp");
    QTest::addColumn<QString>("day");
    QTest::addColumn<QString>("minute");
    // Dashes go after characters 4 and 6, and for the minute form a space and a colon go after
    // characters 8 and 10. Length is not checked, so "0" gives "0--".
    QTest::newRow("full") << "202401311405"
                          << "2024-01-31"
                          << "2024-01-31 14:05";
    QTest::newRow("day only") << "20240131"
                              << "2024-01-31"
                              << "2024-01-31 :";
    QTest::newRow("zero") << "0"
                          << "0--"
                          << "0-- :";
}

void tst_StringMod::stamps() {
    QFETCH(QString, stamp);
    QFETCH(QString, day);
    QFETCH(QString, minute);
    QCOMPARE(FormatDateStamp(stamp), day);
    QCOMPARE(FormatDateTimeStamp(stamp), minute);
}

void tst_StringMod::urlEncode_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("encoded");
    // Blanks become '+', unsafe characters and non-ASCII text are percent-escaped, the latter as
    // UTF-8, dot segments are resolved, and existing escapes are kept.
    QTest::newRow("blanks become plus") << "https://example.com/?q=good day"
                                        << "https://example.com/?q=good+day";
    QTest::newRow("unsafe characters escaped") << "https://example.com/a\"b<c"
                                               << "https://example.com/a%22b%3Cc";
    QTest::newRow("dot segments resolved") << "https://example.com/a/../b/./c"
                                           << "https://example.com/b/c";
    QTest::newRow("escapes kept") << "https://example.com/a%20b"
                                  << "https://example.com/a%20b";
    QTest::newRow("non-ASCII escaped as UTF-8")
        << QStringLiteral("https://example.com/?q=caf\u00e9") << "https://example.com/?q=caf%C3%A9";
}

void tst_StringMod::urlEncode() {
    QFETCH(QString, text);
    QFETCH(QString, encoded);
    QCOMPARE(UrlEncode(text), encoded);
}

QTEST_GUILESS_MAIN(tst_StringMod)
#include "tst_stringmod.moc"
