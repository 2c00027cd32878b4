/*
 * Tests the media-folder housekeeping of FileHandlingMod. It covers writing the built-in icons,
 * deleting a media file along with its subtitle tracks, and the end-of-session cleanup that weighs
 * the new, saved and discarded name sets against the cards in Table1. It also covers restoring
 * ".Deleted" files and unpacking or removing ".Quillet" copies. Each test builds a Store, which
 * opens a card database in a fresh data folder and empties the session sets on entry and exit. The
 * executable doubles as its own child process: started with "--replace-packed" it runs
 * replacePackedPicturesForever instead of the tests, and packedPicturesAreNeverMissing kills it at
 * random moments.
 */
#include "platform/Resources.h"
#include "store/BaseMod.h"
#include "store/CardDatabase.h"
#include "store/FileHandlingMod.h"
#include "store/MediaFileNames.h"
#include "store/MediaFolder.h"
#include "store/MediaMarkup.h"
#include "store/NewCards.h"
#include "store/SessionMedia.h"
#include "tests/store/CardStoreFixture.h"

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>
#include <cstdio>

using NewDBFunctionsMod::CardDb;

namespace {

// A fresh settings store and data folder with an open card database; the session sets start empty.
struct Store : testsupport::CardDatabaseStore {
    // Resetting in both the constructor and the destructor keeps the process-wide New, Saved and
    // Discarded sets from carrying names from one test into the next, even when a test returns
    // early on a failed check.
    Store() : CardDatabaseStore(testsupport::Schema::DefaultCardSets) { FileHandlingMod::ResetSessionMediaFiles(); }
    ~Store() { FileHandlingMod::ResetSessionMediaFiles(); }
    QString media(const QString& name) const { return folder.mediaFolder() + name; }
    // The file's content is its own name, so a later read shows which copy ended up under a name,
    // as packageLeftovers checks for a.mp3.
    bool put(const QString& name) const { return testsupport::writeFile(media(name), name.toUtf8()); }
    bool has(const QString& name) const { return QFileInfo::exists(media(name)); }
    // A card row that lists the files, as a saved card does.
    bool addCard(const QString& cardFiles) const {
        // Card_Files is the bar-separated list the cleanup reads to decide which files a card
        // still uses; the row goes into card set 1 with only these two columns given.
        return CardDb().execute("INSERT INTO Table1 (CardSetID, Card_Files) VALUES (1, '" + cardFiles + "')");
    }
    // A file made in this run (its name registered as new) and present in the media folder.
    QString made(const QString& extension, const QString& prefix) const {
        // NewMediaFileName only records the name in NewMediaFiles and creates nothing on disk, so
        // put follows to make the file exist; files outside that set, such as old.jpg in
        // cleanUpSessionMedia, are expected to be left alone.
        const QString name = FileHandlingMod::NewMediaFileName(extension, prefix);
        put(name);
        return name;
    }
};

// Number of pictures the child repacks and unpacks in each round and the parent checks after each
// kill.
constexpr int kPackedPictures = 200;

QString packedPicture(int i) {
    return QStringLiteral("pic_%1.jpg").arg(i);
}

// The child of packagedPicturesAreNeverMissing: brings packed copies of the pictures back into
// place over and over until it is killed.
int replacePackedPicturesForever(const QString& dataPath) {
    // The child is a separate process, so it must point BaseMod at the parent's data folder itself
    // before any path is built from MediaFolder.
    BaseMod::SetDataPath(dataPath);
    for (int round = 0;; ++round) {
        for (int i = 0; i < kPackedPictures; ++i)
            testsupport::writeFile(BaseMod::MediaFolder + packedPicture(i) + ".Quillet", QByteArray::number(round));
        // "ready" goes out only after the first full set of packed copies exists, so no kill can
        // land before the child has anything to unpack; the flush is needed because a piped stdout
        // is buffered and the parent's read would otherwise wait.
        if (round == 0) {
            std::fputs("ready\n", stdout);
            std::fflush(stdout);
        }
        // RemoveExportExtension moves each ".Quillet" copy back under its plain name; the loop has
        // no exit, so the function only ends when the parent kills the process.
        FileHandlingMod::RemoveExportExtension();
    }
}

} // namespace

class tst_MediaFolder : public QObject {
    Q_OBJECT
private slots:
    void builtInFilesWrittenOnce();
    void nothingWithoutDataFolder();
    void deleteMediaFile_data();
    void deleteMediaFile();
    void cleanUpSessionMedia();
    void cleanUpKeepsFilesOtherCardsList();
    void cleanUpKeepsWhatBacksNameAndTracksOfListedVideos();
    void cleanUpDeletesNothingWithoutTheDatabase();
    void restoreDeletedFiles();
    void packageLeftovers();
    void packedPicturesAreNeverMissing();
};

void tst_MediaFolder::builtInFilesWrittenOnce() {
    Store store;
    // Removing the whole media folder makes CheckNecessaryFilesAtDataPath recreate the folder as
    // well as the files inside it.
    QVERIFY(QDir(store.folder.mediaFolder()).removeRecursively());
    const QString resources = FileHandlingMod::TempFolder() + "Mnemora/";
    // A leftover in the temp "Mnemora" folder, which the check is expected to remove together with
    // the folder, as the last check of the first part shows.
    QVERIFY(testsupport::writeFile(resources + "73_Mnemres.text", "x"));

    FileHandlingMod::CheckNecessaryFilesAtDataPath();
    const QStringList names = {"audio.png", "alert.png", "record.png", "video.png", "SubArrow.png", "_1sec.mp3"};
    // Resource ids in the same order as the names: SubArrow.png uses id 4 and video.png uses id 5,
    // and only the sixth entry, index 5, is read as MP3.
    const QList<int> ids = {1, 2, 3, 5, 4, 6};
    for (int i = 0; i < names.size(); ++i) {
        const QByteArray expected = platform::Resources::Read(ids[i], i == 5 ? "MP3" : "PNG");
        QVERIFY(!expected.isEmpty());
        QCOMPARE(testsupport::readFile(store.media(names[i])), expected);
    }
    // The bytes must also start with the PNG signature, so a wrong resource read identically on
    // both sides cannot pass the comparison above.
    QVERIFY(testsupport::readFile(store.media("audio.png")).startsWith("\x89PNG"));
    QVERIFY(!QFileInfo::exists(resources));

    // The learner's own icon stays; a missing one comes back.
    QVERIFY(testsupport::writeFile(store.media("audio.png"), "mine"));
    QVERIFY(QFile::remove(store.media("_1sec.mp3")));
    // A second check overwrites nothing that exists: "mine" stays in audio.png, while the removed
    // _1sec.mp3 is written again from resource 6.
    FileHandlingMod::CheckNecessaryFilesAtDataPath();
    QCOMPARE(testsupport::readFile(store.media("audio.png")), QByteArray("mine"));
    QCOMPARE(testsupport::readFile(store.media("_1sec.mp3")), platform::Resources::Read(6, "MP3"));
}

void tst_MediaFolder::nothingWithoutDataFolder() {
    testsupport::TempDataFolder folder;
    const QString before = QDir::currentPath();
    // With no data path, any relative path would resolve against the current directory, so it is
    // moved into the temporary root, where stray files would show up in the listing below.
    QVERIFY(QDir::setCurrent(folder.root()));
    BaseMod::SetDataPath(QString());
    QVERIFY(testsupport::writeFile(folder.root() + "a.mp3.Deleted", "x"));
    QVERIFY(testsupport::writeFile(folder.root() + "v.mp4", "x"));
    FileHandlingMod::CheckNecessaryFilesAtDataPath();
    FileHandlingMod::DeleteMediaFile("v.mp4");
    FileHandlingMod::RestoreDeletedMediaFiles();
    // The working directory goes back before the checks, so later tests do not run inside the
    // temporary folder.
    QDir::setCurrent(before);
    // The ".Deleted" file is not restored and v.mp4 is not deleted, and the next check shows that
    // no J media folder is created in the current directory.
    QCOMPARE(QDir(folder.root()).entryList(QDir::Files), QStringList({"a.mp3.Deleted", "v.mp4"}));
    QVERIFY(!QFileInfo::exists(folder.root() + "J"));
}

void tst_MediaFolder::deleteMediaFile_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("gone");
    QTest::addColumn<QStringList>("kept");
    // Deleting a video also takes its subtitle tracks, its base name with ".txt" and with
    // "_2.txt", while deleting a picture leaves the ".txt" of the same base name.
    QTest::newRow("video with subtitles")
        << "v.mp4" << QStringList{"v.mp4", "v.txt", "v_2.txt"} << QStringList{"p.jpg", "p.txt"};
    QTest::newRow("picture alone") << "p.jpg" << QStringList{"p.jpg"} << QStringList{"p.txt", "v.txt"};
    // A name with a parent-directory step must not reach outside the media folder; the check at
    // the end of each row confirms that ConfigDB.db in the data path survives.
    QTest::newRow("path outside the folder") << "../ConfigDB.db" << QStringList{} << QStringList{"p.jpg", "v.mp4"};
    QTest::newRow("missing file") << "none.mp3" << QStringList{} << QStringList{"p.jpg", "v.mp4", "v.txt"};
}

void tst_MediaFolder::deleteMediaFile() {
    QFETCH(QString, name);
    QFETCH(QStringList, gone);
    QFETCH(QStringList, kept);
    Store store;
    for (const char* file : {"v.mp4", "v.txt", "v_2.txt", "p.jpg", "p.txt"})
        QVERIFY(store.put(file));
    FileHandlingMod::DeleteMediaFile(name);
    for (const QString& file : gone)
        QVERIFY2(!store.has(file), qPrintable(file));
    for (const QString& file : kept)
        QVERIFY2(store.has(file), qPrintable(file));
    // Checked for every row, this catches a deletion that escaped the media folder through "../".
    QVERIFY(QFileInfo::exists(store.folder.dataPath() + "ConfigDB.db"));
}

void tst_MediaFolder::cleanUpSessionMedia() {
    Store store;
    // The five made files cover each way a new file can end: never saved, saved and still listed,
    // saved then dropped, dropped then saved again, and saved then discarded with no card listing
    // it.
    const QString unsaved = store.made("mp3", "r_");
    const QString saved = store.made("jpg", "");
    const QString dropped = store.made("png", "");
    const QString putBack = store.made("gif", "i_");
    const QString ofDeletedCard = store.made("mp4", "");
    QVERIFY(store.put(FileHandlingMod::BaseName(ofDeletedCard) + ".txt"));
    QVERIFY(store.put("old.jpg")); // from an earlier run, dropped from a card now

    FileHandlingMod::Add2FilesDBSavedIfNotFound(saved + "|" + dropped + "|" + putBack + "|" + ofDeletedCard);
    QVERIFY(store.addCard(saved + "|" + putBack));
    FileHandlingMod::Add2DBDeletedFilesIfNotFound(dropped + "|" + putBack + "|old.jpg");
    // Saving putBack again after its discard takes it back out of the discarded set, which is what
    // keeps it through the cleanup.
    FileHandlingMod::Add2FilesDBSavedIfNotFound(putBack);
    FileHandlingMod::Add2DBDeletedFilesIfNotFound(ofDeletedCard);
    const QString temp = FileHandlingMod::TempFolder();
    // Both temp files are expected to go, the one ending in ".mp3" included.
    QVERIFY(testsupport::writeFile(temp + "temp.bmp", "x"));
    QVERIFY(testsupport::writeFile(temp + "a.tmp.mp3", "x"));

    // Expected outcome: unsaved, dropped and ofDeletedCard are deleted, the last with its ".txt"
    // track; saved and putBack stay because a card lists them; old.jpg stays although it was
    // discarded, because it was not made in this run.
    FileHandlingMod::CleanUpSessionMedia();
    QVERIFY(!store.has(unsaved));
    QVERIFY(store.has(saved));
    QVERIFY(!store.has(dropped));
    QVERIFY(store.has(putBack));
    QVERIFY(!store.has(ofDeletedCard));
    QVERIFY(!store.has(FileHandlingMod::BaseName(ofDeletedCard) + ".txt"));
    QVERIFY(store.has("old.jpg"));
    QVERIFY(!QFileInfo::exists(temp + "temp.bmp"));
    QVERIFY(!QFileInfo::exists(temp + "a.tmp.mp3"));
}

void tst_MediaFolder::cleanUpKeepsFilesOtherCardsList() {
    Store store;
    // One picture shared by two cards: dropped from the first, still on the second.
    const QString shared = store.made("jpg", "");
    const QString video = store.made("mp4", "");
    const QString subtitles = FileHandlingMod::BaseName(video) + ".txt";
    QVERIFY(store.put(subtitles));
    // The first card still lists shared, so discarding it elsewhere must not delete it.
    QVERIFY(store.addCard("a.mp3|" + shared));
    QVERIFY(store.addCard(subtitles));                       // a card that lists the video's subtitle file itself
    // Names that merely contain the video's name do not count as listing it, so the video is still
    // deleted.
    QVERIFY(store.addCard("x" + video + "|" + video + "x")); // names that only contain the video's name
    FileHandlingMod::Add2FilesDBSavedIfNotFound(shared + "|" + video);
    FileHandlingMod::Add2DBDeletedFilesIfNotFound(shared + "|" + video);

    FileHandlingMod::CleanUpSessionMedia();
    QVERIFY(store.has(shared));
    QVERIFY(!store.has(video));
    // The subtitle file survives the video's deletion because a card lists it under its own name.
    QVERIFY(store.has(subtitles));

    // A card without a file list still refers to what its back names.
    const QString recording = store.made("mp3", "r_");
    // The alt text "M, name" is the marker the cleanup reads from Card_Back, so a card with no
    // Card_Files still keeps the recording.
    QVERIFY(CardDb().execute("INSERT INTO Table1 (CardSetID, Card_Back) VALUES (1, '<img alt = \"M, " + recording +
                             "\"/>')"));
    FileHandlingMod::CleanUpSessionMedia();
    QVERIFY(store.has(recording));
}

void tst_MediaFolder::cleanUpKeepsWhatBacksNameAndTracksOfListedVideos() {
    Store store;
    // Two new pictures that an unsaved card's back names while its list is empty or stale; the
    // picture markup holds "&" as "&amp;".
    const QString ampersand = store.made("jpg", "a&b_");
    const QString plain = store.made("jpg", "");
    const QString back = FileHandlingMod::PictureImgTag(ampersand) + FileHandlingMod::PictureImgTag(plain);
    QVERIFY(back.contains(QStringLiteral("&amp;")));
    // One card has an empty list and one lists only old.jpg, so the pictures can survive only if
    // the cleanup reads the back's markup and decodes "&amp;" back to "&".
    QVERIFY(NewDBFunctionsMod::CreateNewCard(1, "empty list", back, "0", 1, 0, QString()) > 0);
    QVERIFY(NewDBFunctionsMod::CreateNewCard(1, "stale list", back, "0", 1, 0, QStringLiteral("old.jpg")) > 0);
    // A listed video whose subtitle tracks share their base name with a new file of this run.
    QVERIFY(store.put("talk.mp4") && store.put("talk.txt") && store.put("talk_2.txt"));
    QVERIFY(store.addCard("talk.mp4"));
    QVERIFY(store.put("talk.mp3"));
    // talk.mp3 is marked new by hand so that it shares a base name with the listed talk.mp4; it
    // must be deleted while the video and its tracks with that base name stay.
    NewMediaFiles.Add(QStringLiteral("talk.mp3"), QStringLiteral("talk.mp3"));
    const QString gone = store.made("mp3", "r_");

    FileHandlingMod::CleanUpSessionMedia();
    QVERIFY(store.has(ampersand));
    QVERIFY(store.has(plain));
    QVERIFY(!store.has("talk.mp3"));
    QVERIFY(store.has("talk.mp4") && store.has("talk.txt") && store.has("talk_2.txt"));
    QVERIFY(!store.has(gone));
}

void tst_MediaFolder::cleanUpDeletesNothingWithoutTheDatabase() {
    Store store;
    const QString unsaved = store.made("mp3", "r_");
    // With the card database closed, the cleanup cannot tell which files the cards use, and it is
    // expected to delete nothing rather than every new file.
    NewDBFunctionsMod::CloseListsRS();
    FileHandlingMod::CleanUpSessionMedia();
    QVERIFY(store.has(unsaved));
}

void tst_MediaFolder::restoreDeletedFiles() {
    Store store;
    QVERIFY(store.put("a.mp3.Deleted"));
    QVERIFY(store.put("b.jpg.Deleted"));
    // b.jpg already exists with newer content, so restoring b.jpg.Deleted must not overwrite it,
    // and the ".Deleted" copy stays.
    QVERIFY(testsupport::writeFile(store.media("b.jpg"), "newer"));
    QVERIFY(store.put(".hidden.png.Deleted"));
    QVERIFY(store.put("c.png.deleted")); // another ending
    // A file named only ".Deleted" has no name to restore to, and it stays.
    QVERIFY(store.put(".Deleted"));

    FileHandlingMod::RestoreDeletedMediaFiles();
    QVERIFY(store.has("a.mp3") && !store.has("a.mp3.Deleted"));
    QCOMPARE(testsupport::readFile(store.media("b.jpg")), QByteArray("newer"));
    QVERIFY(store.has("b.jpg.Deleted"));
    QVERIFY(store.has(".hidden.png"));
    QVERIFY(store.has("c.png.deleted"));
    QVERIFY(store.has(".Deleted"));
}

void tst_MediaFolder::packageLeftovers() {
    Store store;
    QVERIFY(store.put("a.mp3.Quillet"));
    // An older a.mp3 is already present; unpacking replaces it with the packed copy, whose content
    // is the packed file's name.
    QVERIFY(testsupport::writeFile(store.media("a.mp3"), "old"));
    QVERIFY(store.put("b.jpg.Quillet"));
    FileHandlingMod::RemoveExportExtension();
    QCOMPARE(testsupport::readFile(store.media("a.mp3")), QByteArray("a.mp3.Quillet"));
    QVERIFY(store.has("b.jpg") && !store.has("b.jpg.Quillet") && !store.has("a.mp3.Quillet"));

    QVERIFY(store.put("c.mp4.Quillet"));
    QVERIFY(testsupport::writeFile(store.folder.dataPath() + "Import.db.Quillet", "x"));
    QVERIFY(testsupport::writeFile(store.folder.root() + "outside.Quillet", "x"));
    // DeletePackedFiles is expected to remove ".Quillet" files from the media folder and the data
    // path but not from the root above them, and to leave the unpacked files in place.
    FileHandlingMod::DeletePackedFiles();
    QVERIFY(!store.has("c.mp4.Quillet"));
    QVERIFY(!QFileInfo::exists(store.folder.dataPath() + "Import.db.Quillet"));
    QVERIFY(QFileInfo::exists(store.folder.root() + "outside.Quillet"));
    QVERIFY(store.has("a.mp3") && store.has("b.jpg"));
}

// A kill at any moment of bringing packed pictures back leaves every picture under its name.
void tst_MediaFolder::packedPicturesAreNeverMissing() {
    Store store;
    for (int i = 0; i < kPackedPictures; ++i)
        QVERIFY(store.put(packedPicture(i)));
    // A local generator seeded once from the global one gives each run its own kill delay.
    QRandomGenerator random(QRandomGenerator::global()->generate());
    for (int run = 0; run < 20; ++run) {
        QProcess child;
        // The test binary starts itself with the child flag and the data path; main routes that
        // form to replacePackedPicturesForever.
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--replace-packed"), store.folder.dataPath()});
        QByteArray output;
        while (!output.contains("ready\n")) {
            // Each read waits up to 20 s; if the child dies or stalls, its stderr becomes the
            // failure message.
            QVERIFY2(child.waitForReadyRead(20000), child.readAllStandardError().constData());
            output += child.readAllStandardOutput();
        }
        // bounded(1, 60) gives 1 to 59 ms after "ready", so the kills land at different points of
        // the child's repack-and-unpack loop.
        QTest::qSleep(int(random.bounded(1, 60)));
        child.kill();
        QVERIFY(child.waitForFinished(20000));
        // After every kill, each picture must exist under its plain name, whether the kill hit the
        // write of a packed copy or its move back.
        for (int i = 0; i < kPackedPictures; ++i)
            QVERIFY2(store.has(packedPicture(i)),
                     qPrintable(QStringLiteral("run %1: %2 is missing").arg(run).arg(packedPicture(i))));
    }
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // argc > 2 ensures that argv[2], the data path, exists before the child branch reads it.
    if (argc > 2 && qstrcmp(argv[1], "--replace-packed") == 0)
        return replacePackedPicturesForever(app.arguments().at(2));
    tst_MediaFolder test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_mediafolder.moc"
