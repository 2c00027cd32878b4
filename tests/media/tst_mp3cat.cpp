/*
 * Tests the mp3cat program from the program folder against fixture files in one temporary folder.
 * initTestCase builds these from ffmpeg-made tones and from hand-built byte layouts, and each test
 * runs mp3cat inside that folder. The join test checks that joining all inputs gives the same
 * bytes as the single-input runs put one after another, with tags and non-frame bytes gone. The
 * data-driven refusal test checks that each bad argument set exits above zero, writes to the error
 * stream and leaves a named file unchanged. Both tests check that no file matching "*mp3cat-*" is
 * left in the folder.
 */
#include "tests/media/Mp3TestKit.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

using namespace mp3test;

// The program folder's mp3cat on MP3 files made with ffmpeg.
class tst_Mp3cat : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void joinsTheFramesOfEveryInputInOrder();
    void refusesWithoutTouchingAnything_data();
    void refusesWithoutTouchingAnything();

private:
    QString path(const QString& name) const { return m_dir.path() + "/" + name; }
    QTemporaryDir m_dir;
};

void tst_Mp3cat::initTestCase() {
    QVERIFY(m_dir.isValid());
    QVERIFY(QFileInfo(mp3catPath()).isExecutable());
    // A constant bit rate file carries an "Info" header frame, a variable one "Xing".
    QVERIFY(makeTone(path("plain.mp3"), 2, 440, {"-b:a", "64k"}));
    QVERIFY(makeTone(path("tagged.mp3"), 1, 660,
                     {"-b:a", "64k", "-metadata", "title=Tone", "-id3v2_version", "3", "-write_id3v1", "1"}));
    QVERIFY(makeTone(path("vbr.mp3"), 1.5, 550, {"-ac", "2", "-q:a", "4"}));
    QVERIFY(mp3test::tagMarksIn(bytesOf(path("plain.mp3"))).contains("Info"));
    QVERIFY(mp3test::tagMarksIn(bytesOf(path("tagged.mp3"))).contains("TAG"));
    QVERIFY(mp3test::tagMarksIn(bytesOf(path("vbr.mp3"))).contains("Xing"));

    // The plain tone again: with bytes that are not frames (one looking like a frame header) between
    // two frames, and with an APE tag (header, one item, footer) at its end.
    const QByteArray plain = bytesOf(path("plain.mp3"));
    // Finds the first "\xff\xfb" pair from the file's halfway point and takes it as the start of a
    // frame, so the bytes inserted below fall between two frames; middle > 0 rules out a miss,
    // which returns -1.
    const qsizetype middle = plain.indexOf("\xff\xfb", plain.size() / 2);
    QVERIFY(middle > 0);
    // The explicit lengths keep the embedded zero bytes: "garbage " is 8 bytes plus 4 header-like
    // bytes, making 12, and "\xff\xe0 junk" is 2 plus 5, making 7.
    const QByteArray garbage =
        QByteArray("garbage \xff\xfb\x90\x00", 12) + QByteArray(50, '\0') + QByteArray("\xff\xe0 junk", 7).repeated(20);
    QVERIFY(testsupport::writeFile(path("garbage.mp3"), plain.left(middle) + garbage + plain.mid(middle)));
    const auto le32 = [](quint32 v) {
        QByteArray b(4, '\0');
        qToLittleEndian(v, b.data());
        return b;
    };
    // One APE item: a value length of 5, item flags of 0, the key "Title" with its null terminator
    // (6 bytes), then "hello" (5 bytes), which makes 19 bytes in all.
    const QByteArray item = le32(5) + le32(0) + QByteArray("Title\0hello", 11);
    const auto apeBlock = [&](quint32 flags) {
        // A 32-byte APE header or footer whose tag size of 19 + 32 = 51 covers the item and the
        // footer. The flag 0xA0000000 marks the block as a header, and 0x80000000 marks it as a
        // footer of a tag that has a header.
        return "APETAGEX" + le32(2000) + le32(item.size() + 32) + le32(1) + le32(flags) + QByteArray(8, '\0');
    };
    QVERIFY(testsupport::writeFile(path("ape.mp3"), plain + apeBlock(0xA0000000) + item + apeBlock(0x80000000)));
    QVERIFY(testsupport::writeFile(path("empty.mp3"), QByteArray()));
    QVERIFY(testsupport::writeFile(path("text.mp3"), QByteArray("this is not audio at all\n").repeated(100)));
}

void tst_Mp3cat::joinsTheFramesOfEveryInputInOrder() {
    const QStringList inputs = {"plain.mp3", "tagged.mp3", "vbr.mp3", "garbage.mp3", "ape.mp3", "empty.mp3"};
    QCOMPARE(runMp3cat(QStringList{"-o", "all.mp3"} + inputs, m_dir.path()), 0);

    // The garbage and the APE tag add nothing to the plain tone's length.
    const double plain = framesDuration(path("plain.mp3"));
    // plain.mp3, garbage.mp3 and ape.mp3 share the same frames, so the plain duration is counted
    // three times. For a tone of about 2 s, this gives about 6 + 1 + 1.5 = 8.5 s.
    const double expected = 3 * plain + framesDuration(path("tagged.mp3")) + framesDuration(path("vbr.mp3"));
    // Requires the 2-second tone to have real length, so that two zero durations cannot pass the
    // comparison below.
    QVERIFY(plain > 1.9);
    QVERIFY2(qAbs(framesDuration(path("all.mp3")) - expected) < 0.02,
             qPrintable(QString("%1 s instead of %2 s").arg(framesDuration(path("all.mp3"))).arg(expected)));
    const QByteArray all = bytesOf(path("all.mp3"));
    // An empty list means the join keeps none of the marks checked in initTestCase: no Info or
    // Xing frame and no ID3v1 tag.
    QCOMPARE(tagMarksIn(all), QStringList());
    QVERIFY(!all.contains("garbage") && !all.contains("junk"));

    // In order, frame for frame: the join is each input's frames one after the other.
    QByteArray pieces;
    for (const QString& input : inputs) {
        // The empty file has no frames to add to the join.
        if (input == "empty.mp3")
            continue;
        QCOMPARE(runMp3cat({"-o", "one.mp3", input}, m_dir.path()), 0);
        pieces += bytesOf(path("one.mp3"));
    }
    QCOMPARE(all.size(), pieces.size());
    QVERIFY(all == pieces);
    QCOMPARE(QDir(m_dir.path()).entryList({"*mp3cat-*"}, QDir::Files), QStringList());
}

void tst_Mp3cat::refusesWithoutTouchingAnything_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("untouched"); // a file that must keep its bytes
    QTest::newRow("output is an input") << QStringList{"-o", "plain.mp3", "tagged.mp3", "plain.mp3"} << "plain.mp3";
    // This path reaches plain.mp3 only through "sub", which the test creates before every row.
    QTest::newRow("output is an input by another path")
        << QStringList{"-o", "./sub/../plain.mp3", "plain.mp3"} << "plain.mp3";
    QTest::newRow("an input is not MP3") << QStringList{"-o", "old.mp3", "plain.mp3", "text.mp3"} << "old.mp3";
    QTest::newRow("an input is missing") << QStringList{"-o", "old.mp3", "plain.mp3", "gone.mp3"} << "old.mp3";
    QTest::newRow("an input is a folder") << QStringList{"-o", "old.mp3", "sub"} << "old.mp3";
    QTest::newRow("no input") << QStringList{"-o", "old.mp3"} << "old.mp3";
    QTest::newRow("output folder missing") << QStringList{"-o", "none/new.mp3", "plain.mp3"} << "old.mp3";
}

void tst_Mp3cat::refusesWithoutTouchingAnything() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, untouched);
    QVERIFY(QDir(m_dir.path()).mkpath("sub"));
    // Rewritten for every row, so each row starts from the same bytes in old.mp3.
    QVERIFY(testsupport::writeFile(path("old.mp3"), "the learner's old file"));
    const QByteArray before = bytesOf(path(untouched));
    QByteArray errors;
    QVERIFY(runMp3cat(arguments, m_dir.path(), &errors) > 0);
    QVERIFY2(!errors.isEmpty(), "says why");
    QVERIFY(bytesOf(path(untouched)) == before);
    QCOMPARE(QDir(m_dir.path()).entryList({"*mp3cat-*"}, QDir::Files), QStringList());
    // Covers the "output folder missing" row, where no output may appear even after the refusal.
    QVERIFY(!QFileInfo::exists(path("none/new.mp3")));
}

QTEST_GUILESS_MAIN(tst_Mp3cat)
#include "tst_mp3cat.moc"
