/*
 * Tests the file helpers: splitting names and paths, adding and removing separators, existence
 * checks, moving, copying and removing, spotting a file another process holds, block copies of
 * media with progress and cancel, single-byte text files, a private temp folder, resource
 * extraction and free disk space. All slots share one temporary folder, m_dir, so each test uses
 * its own file names. Tests that need another process start a shell or a copy of sleep with
 * QProcess and kill it before checking again.
 */
#include "store/FileHandlingMod.h"
#include "store/RunTimeError.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>
#include <unistd.h>

using namespace FileHandlingMod;

class tst_FileHandling : public QObject {
    Q_OBJECT
private slots:
    void nameParts_data();
    void nameParts();
    void separators();
    void existsAndShortPath();
    void removeMoveCopy();
    void fileInUse();
    void copyMediaFileInBlocks();
    void copyMediaFileCancel();
    void copyMediaFileEdgeCases();
    void textFiles();
    void tempFolderIsPrivate();
    void extractResource();
    void resourceText();
    void driveFreeSpace();

private:
    // Created once for the test object, so every slot's files live in the same folder;
    // QTemporaryDir removes it when the object is destroyed.
    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.path() + QLatin1Char('/') + name; }
};

void tst_FileHandling::nameParts_data() {
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("result");
    // Extensions come from the last dot even across a slash, a name with no dot comes back whole,
    // and a trailing dot gives an empty result.
    QTest::newRow("ext: last dot") << "ext"
                                   << "a.b.mp4"
                                   << "mp4";
    QTest::newRow("ext: none") << "ext"
                               << "noext"
                               << "noext";
    QTest::newRow("ext: ends in dot") << "ext"
                                      << "name."
                                      << "";
    QTest::newRow("ext: dot in folder") << "ext"
                                        << "/my.dir/file"
                                        << "dir/file";
    QTest::newRow("ext: empty") << "ext"
                                << ""
                                << "";
    // The base name drops the folder and everything from the first dot on.
    QTest::newRow("base: path") << "base"
                                << "/J/r_240131120000.mp3"
                                << "r_240131120000";
    QTest::newRow("base: first dot") << "base"
                                     << "x.tar.gz"
                                     << "x";
    QTest::newRow("base: no folder") << "base"
                                     << "plain"
                                     << "plain";
    // Spaces are trimmed before the folder is dropped, but a single leading slash stays.
    QTest::newRow("name: trimmed") << "name"
                                   << "  /d/J/a.png  "
                                   << "a.png";
    QTest::newRow("name: leading slash kept") << "name"
                                              << "/a.png"
                                              << "/a.png";
    QTest::newRow("name: bare") << "name"
                                << "a.png"
                                << "a.png";
    // The last segment after a slash, so an address ending in a slash gives nothing.
    QTest::newRow("url: file address") << "url"
                                       << "file:///D:/Cards/J/pic.jpg"
                                       << "pic.jpg";
    QTest::newRow("url: bare") << "url"
                               << "pic.jpg"
                               << "pic.jpg";
    QTest::newRow("url: ends in slash") << "url"
                                        << "a/b/"
                                        << "";
    QTest::newRow("url: empty") << "url"
                                << ""
                                << "";
}

void tst_FileHandling::nameParts() {
    QFETCH(QString, function);
    QFETCH(QString, input);
    QFETCH(QString, result);
    // Any function other than ext, base or name is checked against LastUrlSegment.
    if (function == QLatin1String("ext"))
        QCOMPARE(ExtensionOf(input), result);
    else if (function == QLatin1String("base"))
        QCOMPARE(BaseName(input), result);
    else if (function == QLatin1String("name"))
        QCOMPARE(FileNameOf(input), result);
    else
        QCOMPARE(LastUrlSegment(input), result);
}

void tst_FileHandling::separators() {
    QString folder = QStringLiteral("/data");
    AddTrailingBackslash(folder);
    QCOMPARE(folder, QStringLiteral("/data/"));
    // A second call adds nothing, and an empty string stays empty.
    AddTrailingBackslash(folder);
    QCOMPARE(folder, QStringLiteral("/data/"));
    QString empty;
    AddTrailingBackslash(empty);
    QCOMPARE(empty, QString());

    QCOMPARE(StripTrailingBackslash(QStringLiteral("/data/")), QStringLiteral("/data"));
    QCOMPARE(StripTrailingBackslash(QStringLiteral("/a/")), QStringLiteral("/a"));
    // The root "/" keeps its only slash.
    QCOMPARE(StripTrailingBackslash(QStringLiteral("/")), QStringLiteral("/"));
    QCOMPARE(StripTrailingBackslash(QStringLiteral("/data")), QStringLiteral("/data"));

    QString tag = QStringLiteral("//b");
    // One slash is removed per call: "//b" becomes "/b", then "b", and a third call leaves "b".
    StripLeadingSlash(tag);
    QCOMPARE(tag, QStringLiteral("/b"));
    StripLeadingSlash(tag);
    StripLeadingSlash(tag);
    QCOMPARE(tag, QStringLiteral("b"));
}

void tst_FileHandling::existsAndShortPath() {
    QVERIFY(FileExists(m_dir.path()));
    QVERIFY(!FileExists(QString()));
    QVERIFY(!FileExists(path(QStringLiteral("missing"))));
    QCOMPARE(ShortPath(path(QStringLiteral("missing"))), QString());
    QCOMPARE(LongPath(path(QStringLiteral("missing"))), QString());
    // On this platform ShortPath returns an existing path unchanged and an empty string for a
    // missing one.
    QCOMPARE(ShortPath(m_dir.path()), m_dir.path());
}

void tst_FileHandling::removeMoveCopy() {
    const QString a = path(QStringLiteral("a.txt"));
    const QString b = path(QStringLiteral("b.txt"));
    const QString c = path(QStringLiteral("c.txt"));
    QVERIFY(testsupport::writeFile(a, "alpha"));
    QVERIFY(testsupport::writeFile(b, "beta"));

    // The failed move must leave b as it was.
    QVERIFY(!MoveFile(a, b)); // an existing destination is an error
    QCOMPARE(testsupport::readFile(b), QByteArray("beta"));
    QVERIFY(MoveFile(a, c));
    QVERIFY(!QFile::exists(a));
    QCOMPARE(testsupport::readFile(c), QByteArray("alpha"));
    QVERIFY(!MoveFile(a, path(QStringLiteral("d.txt"))));

    QVERIFY(CopyFileOver(c, b));
    QCOMPARE(testsupport::readFile(b), QByteArray("alpha"));
    QVERIFY(!CopyFileOver(path(QStringLiteral("missing")), b));
    // The failed copy must leave b as it was.
    QCOMPARE(testsupport::readFile(b), QByteArray("alpha")); // a failed copy keeps the old file

    QVERIFY(RemoveFile(b));
    QVERIFY(!RemoveFile(b));
    // Removing the same file twice fails the second time, and a folder cannot be removed this way.
    QVERIFY(!RemoveFile(m_dir.path())); // folders are not files
    // An empty name is accepted without an error.
    SafeDeleteFile(QString());
    SafeDeleteFile(c);
    QVERIFY(!QFile::exists(c));
}

void tst_FileHandling::fileInUse() {
    const QString missing = path(QStringLiteral("in-use-missing"));
    QVERIFY(!CheckFileInUse(missing));
    QVERIFY(!CheckFileInUse(QString()));
    // The check must not create the file it looks at.
    QVERIFY(!QFile::exists(missing)); // not created by the test

    const QString file = path(QStringLiteral("package.bin"));
    QVERIFY(testsupport::writeFile(file, "data"));
    QVERIFY(!CheckFileInUse(file));

    // Another process holding the file open, as a program still writing it would.
    QProcess holder;
    // With -c the argument after the script becomes $0, so the shell opens the file on descriptor
    // 3, prints ready, then turns into sleep with the file still open.
    holder.start(QStringLiteral("/bin/sh"),
                 {QStringLiteral("-c"), QStringLiteral("exec 3<\"$0\"; echo ready; exec sleep 30"), file});
    // Waiting for "ready" makes sure the file is open before it is checked.
    QVERIFY(holder.waitForReadyRead());
    QVERIFY(CheckFileInUse(file));
    holder.kill();
    holder.waitForFinished();
    QVERIFY(!CheckFileInUse(file));

    // A running program's file is in use, as the updater asks of the main program.
    const QString program = path(QStringLiteral("running-program"));
    // A copy of sleep in the test folder, so the running executable is a file the test controls.
    QVERIFY(QFile::copy(QStandardPaths::findExecutable(QStringLiteral("sleep")), program));
    QVERIFY(QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    QVERIFY(!CheckFileInUse(program));
    QProcess running;
    running.start(program, {QStringLiteral("30")});
    QVERIFY(running.waitForStarted());
    // QTRY_VERIFY retries, because the program may not have loaded its file when waitForStarted
    // returns.
    QTRY_VERIFY(CheckFileInUse(program));
    running.kill();
    running.waitForFinished();
    QVERIFY(!CheckFileInUse(program));

    // A file that cannot be opened for writing cannot be replaced either.
    QFile::setPermissions(file, QFileDevice::ReadOwner);
    // Root can write a read-only file, so the check only applies to other users.
    if (::geteuid() != 0) // root may write anyway
        QVERIFY(CheckFileInUse(file));
    QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // A folder counts as in use.
    QVERIFY(CheckFileInUse(m_dir.path()));

    // A file that cannot be examined at all is in use; only a missing one is not.
    const QString loop = path(QStringLiteral("loop-a"));
    QVERIFY(QFile::link(path(QStringLiteral("loop-b")), loop));
    QVERIFY(QFile::link(loop, path(QStringLiteral("loop-b"))));
    // A symlink loop cannot be resolved, so it counts as in use.
    QVERIFY(CheckFileInUse(loop));
    // A 300-character name cannot be examined, so it counts as in use as well.
    QVERIFY(CheckFileInUse(path(QString(300, u'n'))));
    // A path through a regular file is treated as missing, not as in use.
    QVERIFY(!CheckFileInUse(path(QStringLiteral("package.bin/inside")))); // a file is no folder: missing
}

void tst_FileHandling::copyMediaFileInBlocks() {
    QByteArray bytes(1100000, Qt::Uninitialized);
    // A pattern that changes from byte to byte, so a block written at the wrong offset would show
    // in the comparison.
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7 + i / 1000);
    const QString source = path(QStringLiteral("video.mp4"));
    const QString destination = path(QStringLiteral("i_copy.mp4"));
    QVERIFY(testsupport::writeFile(source, bytes));

    QStringList shown;
    // CopyMediaFile must ignore a cancel flag left over from before the copy starts.
    CancelCopy = true; // a left-over cancel does not stop the next copy
    const qint64 result = CopyMediaFile(source, destination, [&](const QString& text) { shown << text; });
    QCOMPARE(result, qint64(1100000));
    // Consistent with 524288-byte blocks: 524288 / 1100000 is 47.7%, 1048576 / 1100000 is 95.3%,
    // and the last 51424 bytes give 100.0%.
    QCOMPARE(shown, (QStringList{QStringLiteral("47.7%"), QStringLiteral("95.3%"), QStringLiteral("100.0%")}));
    QCOMPARE(testsupport::readFile(destination), bytes);

    // Without a progress receiver the copy still runs, and replaces what was there.
    QVERIFY(testsupport::writeFile(destination, QByteArray(2000000, 'x')));
    QCOMPARE(CopyMediaFile(source, destination), qint64(1100000));
    QCOMPARE(testsupport::readFile(destination), bytes);
}

void tst_FileHandling::copyMediaFileCancel() {
    const QString source = path(QStringLiteral("big.mkv"));
    const QString destination = path(QStringLiteral("i_cancelled.mkv"));
    QVERIFY(testsupport::writeFile(source, QByteArray(1600000, 'v')));

    QStringList shown;
    // The flag is set inside the second progress call, and the copy must stop before a third one;
    // the partial destination is removed and the source is left as it was.
    const qint64 result = CopyMediaFile(source, destination, [&](const QString& text) {
        shown << text;
        if (shown.size() == 2)
            CancelCopy = true; // as the progress window's cancel command does
    });
    QCOMPARE(result, qint64(-1));
    QCOMPARE(shown.size(), 2);
    QVERIFY(!QFile::exists(destination));
    QCOMPARE(QFileInfo(source).size(), qint64(1600000));
}

void tst_FileHandling::copyMediaFileEdgeCases() {
    const QString empty = path(QStringLiteral("empty.mp3"));
    const QString emptyCopy = path(QStringLiteral("i_empty.mp3"));
    QVERIFY(testsupport::writeFile(empty, QByteArray()));
    int calls = 0;
    // An empty source gives an empty destination, a result of 0 and no progress calls.
    QCOMPARE(CopyMediaFile(empty, emptyCopy, [&](const QString&) { ++calls; }), qint64(0));
    QVERIFY(QFileInfo(emptyCopy).isFile());
    QCOMPARE(QFileInfo(emptyCopy).size(), qint64(0));
    QCOMPARE(calls, 0);

    const QString missingCopy = path(QStringLiteral("i_missing.mp3"));
    // A missing source fails without creating the destination.
    QCOMPARE(CopyMediaFile(path(QStringLiteral("missing.mp3")), missingCopy), qint64(-1));
    QVERIFY(!QFile::exists(missingCopy));

    // Copying a file onto itself must not truncate it.
    const QString self = path(QStringLiteral("self.mp3"));
    QVERIFY(testsupport::writeFile(self, "12345"));
    QCOMPARE(CopyMediaFile(self, self), qint64(-1));
    QCOMPARE(testsupport::readFile(self), QByteArray("12345"));

    // A destination that cannot be created.
    QCOMPARE(CopyMediaFile(self, path(QStringLiteral("no/such/folder/x.mp3"))), qint64(-1));
}

void tst_FileHandling::textFiles() {
    const QString file = path(QStringLiteral("text.txt"));
    // One byte per character; a character the encoding cannot hold becomes '?', and CRLF is added
    // at the end.
    WriteTextFile(file, QStringLiteral("caf\u00e9 \u20ac \u0101"));
    QCOMPARE(testsupport::readFile(file), QByteArray("caf\xe9 \x80 ?\r\n"));
    // Reading back uses the same encoding, so € returns while ā stays '?'.
    QCOMPARE(ReadAllText(file), QStringLiteral("caf\u00e9 \u20ac ?\r\n"));
    WriteTextFile(file, QString());
    // Even empty text gets the CRLF.
    QCOMPARE(testsupport::readFile(file), QByteArray("\r\n"));
    QVERIFY(testsupport::writeFile(file, QByteArray()));
    QCOMPARE(ReadAllText(file), QString());

    // Reading a missing file throws RunTimeError and does not create the file.
    QVERIFY_THROWS_EXCEPTION(RunTimeError, ReadAllText(path(QStringLiteral("missing.txt"))));
    QVERIFY(!QFile::exists(path(QStringLiteral("missing.txt"))));
    QVERIFY_THROWS_EXCEPTION(RunTimeError, WriteTextFile(path(QStringLiteral("no/folder/x.txt")), QStringLiteral("x")));
}

void tst_FileHandling::tempFolderIsPrivate() {
    const QString folder = TempFolder();
    QVERIFY(folder.endsWith(QLatin1Char('/')));
    // Repeated calls return the same folder.
    QCOMPARE(TempFolder(), folder);
    const QFileInfo info(folder);
    QVERIFY(info.isDir());
    // No read or write bits for group or others.
    QCOMPARE(info.permissions() &
                 (QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ReadGroup | QFileDevice::WriteGroup),
             QFileDevice::Permissions());
}

void tst_FileHandling::extractResource() {
    // With no target given, the file goes under a subfolder of TempFolder() and its name uses the
    // ID and the lower-cased type.
    const QString target = ExtractResourceToFile(1, QStringLiteral("TestText"));
    QCOMPARE(target, TempFolder() + QStringLiteral("Mnemora/1_Mnemres.testtext"));
    QCOMPARE(testsupport::readFile(target), QByteArray("caf\xc3\xa9 \xe2\x82\xac\n"));

    // A second call finds the file and does not write it again.
    QVERIFY(testsupport::writeFile(target, "changed"));
    // The type matches regardless of case, and the existing file is returned as it is, not written
    // again.
    QCOMPARE(ExtractResourceToFile(1, QStringLiteral("TESTTEXT")), target);
    QCOMPARE(testsupport::readFile(target), QByteArray("changed"));

    const QString named = path(QStringLiteral("named.txt"));
    QCOMPARE(ExtractResourceToFile(2, QStringLiteral("TESTTEXT"), named), named);
    // Resource 2 holds the same text in the single-byte encoding that textFiles checks.
    QCOMPARE(testsupport::readFile(named), QByteArray("caf\xe9 \x80\n"));

    // An unknown ID throws and leaves no file behind.
    QVERIFY_THROWS_EXCEPTION(RunTimeError, ExtractResourceToFile(999, QStringLiteral("TESTTEXT")));
    QVERIFY(!QFile::exists(TempFolder() + QStringLiteral("Mnemora/999_Mnemres.testtext")));
}

void tst_FileHandling::resourceText() {
    // Both resources decode to the same text even though they are stored in different encodings.
    QCOMPARE(ReadResourceText(1, QStringLiteral("TESTTEXT")), QStringLiteral("caf\u00e9 \u20ac\n"));
    QCOMPARE(ReadResourceText(2, QStringLiteral("TESTTEXT")), QStringLiteral("caf\u00e9 \u20ac\n"));
    QVERIFY_THROWS_EXCEPTION(RunTimeError, ReadResourceText(999, QStringLiteral("TESTTEXT")));
}

void tst_FileHandling::driveFreeSpace() {
    QVERIFY(GetDriveFreeSpace(m_dir.path()) > 0);
    // An empty or missing path gives 0.0 rather than an error.
    QCOMPARE(GetDriveFreeSpace(QString()), 0.0);
    QCOMPARE(GetDriveFreeSpace(QStringLiteral("/no/such/drive")), 0.0);
}

QTEST_GUILESS_MAIN(tst_FileHandling)
#include "tst_filehandling.moc"
