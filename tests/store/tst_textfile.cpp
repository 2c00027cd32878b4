/*
 * Drives cFileResder through files in a temporary folder. Each data-driven test writes exact bytes
 * with testsupport::writeFile and compares what FileRead returns, or calls FileWrite and compares
 * the bytes left on disk. Reading tells byte-order marks, UTF-8 and single-byte code page text
 * apart, and can widen lone line breaks to CR LF. Writing takes an encoding number, replaces the
 * whole file, and refuses 7 with a RunTimeError while the old content stays. The remaining tests
 * cover the two UTF-8 detectors, the byte and UTF-8 conversions, and the encoding names.
 */
#include "store/RunTimeError.h"
#include "store/cFileResder.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// One reader and one temporary folder serve every test function, and each test reuses a fixed file
// name, so a later row overwrites the file an earlier row left behind.
class tst_TextFile : public QObject {
    Q_OBJECT
private slots:
    void readEncodings_data();
    void readEncodings();
    void lineEnds_data();
    void lineEnds();
    void readNeverCreates();
    void writeEncodings_data();
    void writeEncodings();
    void writeFailureKeepsOldContent();
    void roundTrip();
    void utf8Tests_data();
    void utf8Tests();
    void conversions();

private:
    // QTemporaryDir removes the folder and its contents when the test object is destroyed.
    QTemporaryDir m_dir;
    // Joins with a slash, so path("read.txt") gives the folder path plus "/read.txt"; the name is
    // not checked and may reach into subfolders, as "no/folder/x.txt" does.
    QString path(const QString& name) const { return m_dir.path() + QLatin1Char('/') + name; }
    cFileResder m_reader;
};

// Each row pairs the exact bytes on disk with the text FileRead must return. A mark with nothing
// after it yields an empty string, and so does the odd-length UTF-16BE row: its five bytes hold a
// whole 'a' plus one stray byte, yet the expected text is "" rather than "a".
void tst_TextFile::readEncodings_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("UTF-16LE mark only") << QByteArray("\xFF\xFE") << "";
    // The explicit length is needed because the embedded zero bytes would end a plain char-pointer
    // constructor at the first NUL.
    QTest::newRow("UTF-16LE") << QByteArray("\xFF\xFE"
                                            "a\0b\0c\0",
                                            8)
                              << "abc";
    // Little-endian units take the low byte first, so AC 20 reads as U+20AC and 01 01 as U+0101;
    // narrowing to Latin-1 would fail this row.
    QTest::newRow("UTF-16LE beyond Latin-1")
        << QByteArray("\xFF\xFE\xAC\x20\x01\x01", 6) << QStringLiteral("\u20ac\u0101");
    QTest::newRow("UTF-16BE") << QByteArray("\xFE\xFF\0a\0b\0c", 8) << "abc";
    QTest::newRow("UTF-16BE odd length") << QByteArray("\xFE\xFF\0a\0", 5) << "";
    QTest::newRow("UTF-8 mark") << QByteArray("\xEF\xBB\xBF"
                                              "abc")
                                << "abc";
    QTest::newRow("UTF-8 mark only") << QByteArray("\xEF\xBB\xBF") << "";
    // Without a mark, a valid multi-byte sequence is taken as UTF-8: C3 A9 becomes é.
    QTest::newRow("UTF-8 without mark") << QByteArray("caf\xC3\xA9") << QStringLiteral("caf\u00e9");
    QTest::newRow("ASCII") << QByteArray("plain text") << "plain text";
    // Bytes that are not valid UTF-8 fall back to Windows-1252, where 93 and 94 are the curly
    // quotes rather than Latin-1 control characters.
    QTest::newRow("Windows-1252") << QByteArray("caf\xE9 \x93q\x94") << QStringLiteral("caf\u00e9 \u201cq\u201d");
    QTest::newRow("empty") << QByteArray() << "";
}

void tst_TextFile::readEncodings() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    const QString file = path(QStringLiteral("read.txt"));
    QVERIFY(testsupport::writeFile(file, bytes));
    // The false argument keeps line ends exactly as stored; lineEnds covers the true case.
    QCOMPARE(m_reader.FileRead(file, false), text);
}

// With ensure on, text that already holds a CR LF comes back untouched, lone LF included.
// Otherwise lone LFs are widened if there are any, and a lone CR is widened only when no LF is
// present: "a\nb\rc" becomes "a\r\nb\rc".
void tst_TextFile::lineEnds_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("ensure");
    QTest::addColumn<QString>("text");
    QTest::newRow("LF") << QByteArray("a\nb") << true << "a\r\nb";
    QTest::newRow("CR") << QByteArray("a\rb") << true << "a\r\nb";
    QTest::newRow("already has CR LF") << QByteArray("a\r\nb\nc") << true << "a\r\nb\nc";
    QTest::newRow("LF and CR") << QByteArray("a\nb\rc") << true << "a\r\nb\rc";
    QTest::newRow("LF kept") << QByteArray("a\nb") << false << "a\nb";
    QTest::newRow("CR kept") << QByteArray("a\rb") << false << "a\rb";
    // The widening acts on decoded text, so it also applies to UTF-16, where the LF is stored as
    // the two bytes 0A 00.
    QTest::newRow("UTF-16 LF") << QByteArray("\xFF\xFE"
                                             "a\0\n\0b\0",
                                             8)
                               << true << "a\r\nb";
}

void tst_TextFile::lineEnds() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, ensure);
    QFETCH(QString, text);
    const QString file = path(QStringLiteral("lines.txt"));
    QVERIFY(testsupport::writeFile(file, bytes));
    QCOMPARE(m_reader.FileRead(file, ensure), text);
}

// A missing file, an empty name and a folder each read as a null QString, and reading a missing
// path must not create it.
void tst_TextFile::readNeverCreates() {
    const QString missing = path(QStringLiteral("missing.srt"));
    QCOMPARE(m_reader.FileRead(missing), QString());
    QVERIFY(!QFile::exists(missing));
    QCOMPARE(m_reader.FileRead(QString()), QString());
    QCOMPARE(m_reader.FileRead(m_dir.path()), QString());
}

// Encoding numbers 0 to 4 follow the names EncodingVerbose gives in conversions: ANSI, UTF-8 with
// mark, UTF-8 without, UTF-16LE, UTF-16BE.
void tst_TextFile::writeEncodings_data() {
    QTest::addColumn<int>("encoding");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    const QString cafe = QStringLiteral("caf\u00e9\u20ac");
    // The low byte of each character.
    QTest::newRow("ANSI") << 0 << cafe << QByteArray("caf\xE9\xAC");
    // U+0101 is written as 01, so text outside Latin-1 does not survive an ANSI write.
    QTest::newRow("ANSI beyond one byte") << 0 << QStringLiteral("A\u0101") << QByteArray("A\x01");
    QTest::newRow("UTF-8 mark") << 1 << cafe
                                << QByteArray("\xEF\xBB\xBF"
                                              "caf\xC3\xA9\xE2\x82\xAC");
    QTest::newRow("UTF-8") << 2 << cafe << QByteArray("caf\xC3\xA9\xE2\x82\xAC");
    QTest::newRow("UTF-16LE") << 3 << QStringLiteral("ab")
                              << QByteArray("\xFF\xFE"
                                            "a\0b\0",
                                            6);
    QTest::newRow("UTF-16BE") << 4 << QStringLiteral("ab") << QByteArray("\xFE\xFF\0a\0b", 6);
    // Empty text writes only the mark for encodings that have one, and an empty file for ANSI.
    QTest::newRow("empty ANSI") << 0 << QString() << QByteArray();
    QTest::newRow("empty UTF-8 mark") << 1 << QString() << QByteArray("\xEF\xBB\xBF");
    QTest::newRow("empty UTF-16LE") << 3 << QString() << QByteArray("\xFF\xFE");
}

void tst_TextFile::writeEncodings() {
    QFETCH(int, encoding);
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    const QString file = path(QStringLiteral("write.txt"));
    QVERIFY(testsupport::writeFile(file, QByteArray(100, 'z'))); // a longer file is replaced whole
    m_reader.FileWrite(file, text, encoding);
    QCOMPARE(testsupport::readFile(file), bytes);
}

// Encoding 7 must throw a RunTimeError naming FileWrite as its source before the file is touched,
// so "old" survives. A path under folders that do not exist also throws, because the folders are
// not created.
void tst_TextFile::writeFailureKeepsOldContent() {
    const QString file = path(QStringLiteral("keep.txt"));
    QVERIFY(testsupport::writeFile(file, "old"));
    try {
        m_reader.FileWrite(file, QStringLiteral("new"), 7);
        QFAIL("an unknown encoding must be refused");
    } catch (const RunTimeError& error) {
        QCOMPARE(error.source(), QStringLiteral("FileWrite"));
    }
    QCOMPARE(testsupport::readFile(file), QByteArray("old"));
    QVERIFY_THROWS_EXCEPTION(RunTimeError, m_reader.FileWrite(path(QStringLiteral("no/folder/x.txt")),
                                                              QStringLiteral("x"), cFileResder::UTF8NoBOM));
    m_reader.FileWrite(QString(), QStringLiteral("x"), 0); // an empty name does nothing
}

void tst_TextFile::roundTrip() {
    const QString text = QStringLiteral("line \u0627\u0644\u0639\r\nsecond \u20ac");
    const QString file = path(QStringLiteral("round.txt"));
    // Each Unicode encoding carries the Arabic letters and the euro sign, and FileRead must detect
    // the encoding from the bytes alone each time; ANSI is left out because it keeps one byte per
    // character.
    for (const int encoding : {1, 2, 3, 4}) {
        m_reader.FileWrite(file, text, encoding);
        QCOMPARE(m_reader.FileRead(file), text);
    }
    // Latin-1 text written one byte a character reads back through ToUnicode, and through the
    // code page where the two agree.
    const QString latin = QStringLiteral("caf\u00e9 \u00ff\u0080");
    m_reader.FileWrite(file, latin, cFileResder::ANSI);
    QCOMPARE(m_reader.ToUnicode(testsupport::readFile(file)), latin);
    // Only é is used here, because the 0x80 of the Latin-1 string decodes differently through the
    // code page.
    m_reader.FileWrite(file, QStringLiteral("caf\u00e9"), cFileResder::ANSI);
    QCOMPARE(m_reader.FileRead(file), QStringLiteral("caf\u00e9"));
    // Kill returns true when it deletes the file and false once nothing is left to delete.
    QVERIFY(m_reader.Kill(file));
    QVERIFY(!m_reader.Kill(file));
}

// IsUTF8 needs a valid multi-byte sequence within the first readSize bytes, so plain ASCII is
// false; IsUTF8Ex accepts ASCII and is false only for malformed bytes. With size 2, IsUTF8 sees
// "a" and the lone lead byte C3, finds no complete sequence and returns false, while IsUTF8Ex,
// given no size, accepts the whole input.
void tst_TextFile::utf8Tests_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("readSize");
    QTest::addColumn<bool>("isUtf8");
    QTest::addColumn<bool>("isUtf8Ex");
    QTest::newRow("ASCII") << QByteArray("abc") << 100 << false << true;
    QTest::newRow("two-byte") << QByteArray("caf\xC3\xA9") << 100 << true << true;
    QTest::newRow("Windows-1252") << QByteArray("caf\xE9") << 100 << false << false;
    QTest::newRow("stray continuation") << QByteArray("a\x80") << 100 << false << false;
    QTest::newRow("sequence cut by the size") << QByteArray("a\xC3\xA9") << 2 << false << true;
    QTest::newRow("broken continuation") << QByteArray("\xE2\x82z") << 100 << false << false;
    QTest::newRow("negative size") << QByteArray("caf\xC3\xA9") << -1 << false << true;
    // A size of exactly 3 is enough for the three-byte euro sign, so the size includes the last
    // byte.
    QTest::newRow("three-byte") << QByteArray("\xE2\x82\xAC") << 3 << true << true;
}

void tst_TextFile::utf8Tests() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, readSize);
    QFETCH(bool, isUtf8);
    QFETCH(bool, isUtf8Ex);
    QCOMPARE(m_reader.IsUTF8(bytes, readSize), isUtf8);
    QCOMPARE(m_reader.IsUTF8Ex(bytes), isUtf8Ex);
}

// ToUnicode maps each byte to the code point of the same value, and FromUnicode keeps each
// character's low byte. ToUTF8 throws on an empty string. The second argument of FromUTF8 is a
// starting offset: 3 starts after the mark, while 2 on "ab" leaves nothing and throws. Invalid
// bytes become U+FFFD.
void tst_TextFile::conversions() {
    QCOMPARE(m_reader.ToUnicode(QByteArray("\x41\xE9")), QStringLiteral("A\u00e9"));
    QCOMPARE(m_reader.FromUnicode(QStringLiteral("A\u0101")), QByteArray("\x41\x01"));
    QCOMPARE(m_reader.FromUnicode(QString()), QByteArray());
    QCOMPARE(m_reader.ToUTF8(QStringLiteral("\u00e9")), QByteArray("\xC3\xA9"));
    QVERIFY_THROWS_EXCEPTION(RunTimeError, m_reader.ToUTF8(QString()));
    QCOMPARE(m_reader.FromUTF8(QByteArray("\xEF\xBB\xBF"
                                          "ab"),
                               3),
             QStringLiteral("ab"));
    QCOMPARE(m_reader.FromUTF8(QByteArray("a\xFF")), QStringLiteral("a\ufffd"));
    QVERIFY_THROWS_EXCEPTION(RunTimeError, m_reader.FromUTF8(QByteArray("ab"), 2));
    QCOMPARE(m_reader.EncodingVerbose(0), QVariant(QStringLiteral("ANSI")));
    QCOMPARE(m_reader.EncodingVerbose(1), QVariant(QStringLiteral("UTF8 (BOM EF BB BF)")));
    QCOMPARE(m_reader.EncodingVerbose(2), QVariant(QStringLiteral("UTF8NoBOM")));
    QCOMPARE(m_reader.EncodingVerbose(3), QVariant(QStringLiteral("UTF16LE (BOM FF FE)")));
    QCOMPARE(m_reader.EncodingVerbose(4), QVariant(QStringLiteral("UTF16BE (BOM FE FF)")));
    // An unknown number gives an invalid QVariant, not an empty string.
    QVERIFY(!m_reader.EncodingVerbose(7).isValid());
    // A path that does not exist gives an empty short path.
    QCOMPARE(m_reader.GetShortPath(path(QStringLiteral("missing"))), QString());
}

QTEST_GUILESS_MAIN(tst_TextFile)
#include "tst_textfile.moc"
