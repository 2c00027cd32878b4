/*
 * Tests CheckDeletedMediaFilesSub, which compares the media folder with the files that cards name
 * and deletes media that no card keeps. Each case builds a CardStore fixture, makes cards with
 * CreateNewCard, writes files, and runs the check against TestWindow. It then checks the outcome,
 * the count of deleted files, the folder's contents, the status lines and progress, and the
 * DBFilesTable and ActualFilesTable scratch tables in the language database. Cases cover built-in
 * names, .txt subtitle tracks named after a video, names in card backs, files made in this run,
 * cancelling at each message pump, and failures that must delete nothing.
 */
#include "store/MediaCheck.h"

#include "store/CardDatabase.h"
#include "store/LanguageDatabase.h"
#include "store/MediaFileNames.h"
#include "store/MediaMarkup.h"
#include "store/NewCards.h"
#include "store/SessionMedia.h"
#include "tests/store/CardStoreFixture.h"

#include <QDir>
#include <QtTest>

using namespace ImportExportCheckMediaMod;
using Outcome = MediaCheckResult::Outcome;

namespace {

// Stands in for the import/export window; cancels at its n-th message pump when asked to.
class TestWindow : public MediaCheckWindow {
public:
    // Each status line is kept by index. Lines beginning "Delete " are also collected, to be
    // matched against the media files that were removed.
    void setStatusText(int index, const QString& text) override {
        texts[index] = text;
        if (text.startsWith(QLatin1String("Delete ")))
            deleteLines << text;
    }
    void setStatusVisible(int index, bool visible) override { shown[index] = visible; }
    void setProgressValue(int value) override {
        // A failing QVERIFY here returns only from this method and marks the running test failed.
        QVERIFY(value >= 0 && value <= 100);
        lastProgress = value;
    }
    bool cancelProcess() const override { return cancelled; }
    // The first pump makes pumps 1. Cancelling starts at the pump numbered cancelAtPump and holds
    // from then on; 0 never matches.
    void processMessages() override {
        ++pumps;
        if (pumps == cancelAtPump)
            cancelled = true;
    }

    QString texts[3];
    bool shown[3] = {false, true, true};
    QStringList deleteLines;
    int lastProgress = -1;
    int pumps = 0;
    int cancelAtPump = 0; // 0: never
    bool cancelled = false;
};

// Files the check keeps even when no card lists them.
const QStringList kBuiltIn = {"_1sec.mp3", "alert.png", "audio.png", "record.png", "SubArrow.png", "video.png"};

// Hidden files are included so a dot file such as ".hidden.png" is counted; names are sorted so
// folders compare as lists.
QStringList mediaFiles(const QString& folder) {
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

// Each file's content is its own name; a failing QVERIFY returns only from this helper.
void putFiles(const QString& folder, const QStringList& names) {
    for (const QString& name : names)
        QVERIFY(testsupport::writeFile(folder + name, name.toUtf8()));
}

// Reads a scratch table's text column, sorted, from the language database.
QStringList scratch(const QString& table) {
    QStringList names;
    platform::Recordset rs = StringMod::LanguageDb().openRecordset(QStringLiteral("SELECT text FROM ") + table);
    for (; !rs.eof(); rs.moveNext())
        names << rs.value(0).toString();
    names.sort();
    return names;
}

QStringList sorted(QStringList list) {
    list.sort();
    return list;
}

// A media folder where every rule of the check has a file to act on, and cards that list some.
struct Scenario {
    QStringList kept;    // present after a completed check
    QStringList deleted; // gone after it (media files and their subtitle tracks)
    QStringList deletedMedia;

    explicit Scenario(const QString& media) {
        using NewDBFunctionsMod::CreateNewCard;
        // Card Files lists are split on "|"; one listed name holds an apostrophe.
        QVERIFY(CreateNewCard(1, "a", "", "0", 1, 0, "pic_listed.jpg|it's here.png") > 0);
        QVERIFY(CreateNewCard(1, "b", "", "0", 1, 0, "vid_listed.mp4") > 0);
        QVERIFY(CreateNewCard(2, "c", "", "0", 1, 0, "") > 0);
        // This card starts with a list and then has Card_Files set to NULL, so both an empty list
        // and a NULL list are present.
        const qint32 noList = CreateNewCard(2, "d", "", "0", 1, 0, "x");
        QVERIFY(NewDBFunctionsMod::CardDb().execute(
            QStringLiteral("UPDATE Table1 SET Card_Files=NULL WHERE ID=%1").arg(noList)));
        // vid_listed.txt and vid_listed_2.txt are subtitle tracks of a listed video. notes.txt and
        // clip_3.txt are expected to survive as well.
        kept = kBuiltIn + QStringList{"pic_listed.jpg",   "it's here.png", "vid_listed.mp4", "vid_listed.txt",
                                      "vid_listed_2.txt", "notes.txt",     "clip_3.txt"};
        // Pic_Listed.jpg differs from a listed name only in case and is still deleted, so names
        // are matched with case.
        deletedMedia = QStringList{"clip.mp4", "pic_orphan.jpg", "rec.mp3", "data.bin", "Pic_Listed.jpg"};
        deleted = deletedMedia + QStringList{"clip.txt", "clip_2.txt"};
        putFiles(media, kept + deleted);
        // A folder named like a video must be left in place.
        QVERIFY(QDir(media).mkdir(QStringLiteral("sub.mp4")));
    }
};

} // namespace

class tst_MediaCheck : public QObject {
    Q_OBJECT
private slots:
    void deletesWhatNoCardListsAndKeepsTheRest();
    void emptyCardDatabaseKeepsOnlyBuiltInAndSubtitleFiles();
    void keepsSubtitleTracksACardLists();
    void cardKeepsWhatItsBackNamesWhateverItsList_data();
    void cardKeepsWhatItsBackNamesWhateverItsList();
    void keepsFilesMadeInThisRun();
    void cancelAtEveryStep();
    void failuresDeleteNothing_data();
    void failuresDeleteNothing();
};

void tst_MediaCheck::deletesWhatNoCardListsAndKeepsTheRest() {
    testsupport::CardStore store;
    QVERIFY(store.ok);
    Scenario scenario(store.media());
    // This stale row must not survive, because the check refills DBFilesTable with this run's
    // list.
    QVERIFY(StringMod::LanguageDb().execute(QStringLiteral("INSERT INTO DBFilesTable VALUES ('stale')")));

    TestWindow window;
    window.texts[1] = QStringLiteral("old");
    const MediaCheckResult result = CheckDeletedMediaFilesSub(window);
    QCOMPARE(result.outcome, Outcome::Completed);
    QVERIFY(result.error.isEmpty());
    // The count is 5, the unlisted media files only; subtitle tracks removed with a video are not
    // counted.
    QCOMPARE(result.deletedFiles, qint32(scenario.deletedMedia.size()));
    QCOMPARE(mediaFiles(store.media()), sorted(scenario.kept));
    QVERIFY(QFileInfo(store.media() + "sub.mp4").isDir()); // folders are not media files

    QCOMPARE(window.texts[0], QStringLiteral("Check Database Media Files"));
    QCOMPARE(window.shown[0], true);
    QCOMPARE(window.shown[1], true);
    QCOMPARE(window.shown[2], false);
    QCOMPARE(window.lastProgress, 100);
    QStringList lines;
    for (const QString& name : scenario.deletedMedia)
        lines << QStringLiteral("Delete ") + name;
    QCOMPARE(sorted(window.deleteLines), sorted(lines));

    // The scratch tables keep this run's lists: the folder as it was, every listed piece (the empty
    // list as one empty piece, the NULL list likewise) and the built-in names.
    QCOMPARE(scratch("ActualFilesTable"), sorted(scenario.kept + scenario.deleted));
    QCOMPARE(scratch("DBFilesTable"),
             sorted(kBuiltIn + QStringList{"pic_listed.jpg", "it's here.png", "vid_listed.mp4", "", ""}));
}

// Of the added files, a.jpg, b.mp3 and .hidden.png go, giving 3. The .txt files with no video of
// that base stay.
void tst_MediaCheck::emptyCardDatabaseKeepsOnlyBuiltInAndSubtitleFiles() {
    testsupport::CardStore store;
    QVERIFY(store.ok);
    putFiles(store.media(), kBuiltIn + QStringList{"a.jpg", "b.mp3", "c.txt", "d_2.txt", ".hidden.png"});
    TestWindow window;
    const MediaCheckResult result = CheckDeletedMediaFilesSub(window);
    QCOMPARE(result.outcome, Outcome::Completed);
    QCOMPARE(result.deletedFiles, 3);
    QCOMPARE(mediaFiles(store.media()), sorted(kBuiltIn + QStringList{"c.txt", "d_2.txt"}));
}

// An unlisted video's subtitle tracks go with it unless a card lists them itself.
void tst_MediaCheck::keepsSubtitleTracksACardLists() {
    testsupport::CardStore store;
    QVERIFY(store.ok);
    // The card lists only the track clip.txt. clip.mp4 and clip_2.txt go, and the count is 1
    // because only the video counts.
    QVERIFY(NewDBFunctionsMod::CreateNewCard(1, "a", "", "0", 1, 0, "clip.txt") > 0);
    putFiles(store.media(), {"clip.mp4", "clip.txt", "clip_2.txt"});

    TestWindow window;
    const MediaCheckResult result = CheckDeletedMediaFilesSub(window);
    QCOMPARE(result.outcome, Outcome::Completed);
    QCOMPARE(mediaFiles(store.media()), QStringList({"clip.txt"}));
    QCOMPARE(result.deletedFiles, 1);

    // Tracks are named by the video's name up to its first "."; a listed video of that base keeps them.
    QVERIFY(NewDBFunctionsMod::CreateNewCard(1, "b", "", "0", 1, 0, "talk.mp4") > 0);
    // talk.old.mp4 is unlisted and goes. talk.txt and talk_2.txt stay because the listed talk.mp4
    // has the base "talk".
    putFiles(store.media(), {"talk.mp4", "talk.old.mp4", "talk.txt", "talk_2.txt"});
    QCOMPARE(CheckDeletedMediaFilesSub(window).outcome, Outcome::Completed);
    QCOMPARE(mediaFiles(store.media()), QStringList({"clip.txt", "talk.mp4", "talk.txt", "talk_2.txt"}));
}

// Three states of Card_Files: NULL, empty, and a name the back does not mention.
void tst_MediaCheck::cardKeepsWhatItsBackNamesWhateverItsList_data() {
    QTest::addColumn<QString>("list"); // "NULL" for none
    QTest::newRow("no list") << "NULL";
    QTest::newRow("empty list") << "";
    QTest::newRow("stale list") << "old.jpg";
}

// The back names its files whatever Card_Files holds; the picture markup writes "&" as "&amp;".
void tst_MediaCheck::cardKeepsWhatItsBackNamesWhateverItsList() {
    QFETCH(QString, list);
    testsupport::CardStore store;
    QVERIFY(store.ok);
    // The back is built from the same markup helpers that cards use; the check must find both
    // names inside it.
    const QString back = FileHandlingMod::PictureImgTag(QStringLiteral("salt & pepper.jpg")) +
                         FileHandlingMod::MediaIconImgTag(QStringLiteral("rec.mp3"), 1);
    QVERIFY(back.contains(QStringLiteral("salt &amp; pepper.jpg")));
    const qint32 id =
        NewDBFunctionsMod::CreateNewCard(1, "b", back, "0", 1, 0, list == QLatin1String("NULL") ? QString() : list);
    QVERIFY(id > 0);
    if (list == QLatin1String("NULL"))
        QVERIFY(NewDBFunctionsMod::CardDb().execute(
            QStringLiteral("UPDATE Table1 SET Card_Files=NULL WHERE ID=%1").arg(id)));
    putFiles(store.media(), {"salt & pepper.jpg", "rec.mp3", "orphan.jpg", "old.jpg"});

    TestWindow window;
    const MediaCheckResult result = CheckDeletedMediaFilesSub(window);
    QCOMPARE(result.outcome, Outcome::Completed);
    QStringList kept = {"rec.mp3", "salt & pepper.jpg"};
    // A stale list still keeps its own file. orphan.jpg always goes, and old.jpg goes when the
    // list is NULL or empty.
    if (!list.isEmpty() && list != QLatin1String("NULL"))
        kept << list;
    QCOMPARE(mediaFiles(store.media()), sorted(kept));
}

// A file made in this run may belong to a card still being edited; the clean-up at shutdown decides
// about it.
void tst_MediaCheck::keepsFilesMadeInThisRun() {
    testsupport::CardStore store;
    QVERIFY(store.ok);
    // Resetting before and after keeps other cases from seeing names made here.
    FileHandlingMod::ResetSessionMediaFiles();
    // A name made through NewMediaFileName counts as made in this run, so the unlisted recording
    // stays while old.mp3 goes.
    const QString recording = FileHandlingMod::NewMediaFileName(QStringLiteral("mp3"), QStringLiteral("r_"));
    putFiles(store.media(), {recording, "old.mp3"});

    TestWindow window;
    const MediaCheckResult result = CheckDeletedMediaFilesSub(window);
    FileHandlingMod::ResetSessionMediaFiles();
    QCOMPARE(result.outcome, Outcome::Completed);
    QCOMPARE(mediaFiles(store.media()), QStringList({recording}));
    QCOMPARE(result.deletedFiles, 1);
}

// Cancelling at any message pump of the run: the outcome says so, the scratch tables keep what
// they held, listed files always stay, and files are deleted only once the listing is complete,
// at most one per pump of the deletion phase.
void tst_MediaCheck::cancelAtEveryStep() {
    testsupport::CardStore store;
    QVERIFY(store.ok);
    const QString media = store.media();
    Scenario scenario(media);
    const QStringList all = scenario.kept + scenario.deleted;

    TestWindow full;
    QCOMPARE(CheckDeletedMediaFilesSub(full).outcome, Outcome::Completed);
    // A full run first counts the pumps, which bounds the cancel points tried below.
    const int total = full.pumps;
    // One pump per unlisted file, subtitle files included.
    const int deletionPumps = int(all.size() - kBuiltIn.size() - 3);
    const int listingPumps = total - deletionPumps;
    // The listing phase takes more pumps than there are files.
    QVERIFY(listingPumps > int(all.size()));

    for (int cancelAt = 1; cancelAt <= total; ++cancelAt) {
        // Files are rewritten and the scratch tables reseeded with marker rows before each run, so
        // a cancelled run can be checked against them.
        putFiles(media, all);
        QVERIFY(StringMod::LanguageDb().execute(
            QStringLiteral("DELETE FROM DBFilesTable; DELETE FROM ActualFilesTable;"
                           "INSERT INTO DBFilesTable VALUES ('before'); INSERT INTO ActualFilesTable VALUES ('x')")));
        TestWindow window;
        window.cancelAtPump = cancelAt;
        const MediaCheckResult result = CheckDeletedMediaFilesSub(window);
        const QByteArray at = QByteArray::number(cancelAt);
        // Only a cancel at the very last pump may come after the work is done and yield Completed.
        QVERIFY2(result.outcome == Outcome::Cancelled || (cancelAt == total && result.outcome == Outcome::Completed),
                 at);
        if (result.outcome == Outcome::Completed)
            continue;
        QCOMPARE(scratch("DBFilesTable"), QStringList{"before"});
        QCOMPARE(scratch("ActualFilesTable"), QStringList{"x"});
        const QStringList present = mediaFiles(media);
        for (const QString& name : scenario.kept)
            QVERIFY2(present.contains(name), qPrintable(name + " at " + at));
        int gone = 0;
        for (const QString& name : scenario.deletedMedia)
            gone += present.contains(name) ? 0 : 1;
        // The reported count equals the number of listed-for-deletion media files that are
        // actually gone.
        QVERIFY2(result.deletedFiles == gone, at);
        // No file goes before listing ends; after that, at most one goes per pump past the listing
        // pumps.
        if (cancelAt <= listingPumps)
            QVERIFY2(gone == 0, at);
        else
            QVERIFY2(gone <= cancelAt - listingPumps, at);
        // A video's subtitle tracks never outlive it.
        if (!present.contains("clip.mp4"))
            QVERIFY2(!present.contains("clip.txt") && !present.contains("clip_2.txt"), at);
    }
}

void tst_MediaCheck::failuresDeleteNothing_data() {
    QTest::addColumn<QString>("broken");
    QTest::newRow("card database closed") << "card";
    QTest::newRow("language database closed") << "language";
    QTest::newRow("scratch table missing") << "scratch";
    QTest::newRow("media folder missing") << "folder";
    QTest::newRow("no data folder") << "nopath";
}

void tst_MediaCheck::failuresDeleteNothing() {
    QFETCH(QString, broken);
    testsupport::CardStore store;
    QVERIFY(store.ok);
    putFiles(store.media(), {"orphan.jpg", "clip.mp4", "clip.txt"});
    // The five setups: card lists closed, language database closed, DBFilesTable dropped, media
    // folder pointed at a folder that was never made, and an empty data path.
    if (broken == "card")
        NewDBFunctionsMod::CloseListsRS();
    else if (broken == "language")
        StringMod::CloseLanguageDatabase();
    else if (broken == "scratch")
        QVERIFY(StringMod::LanguageDb().execute(QStringLiteral("DROP TABLE DBFilesTable")));
    else if (broken == "folder")
        BaseMod::MediaFolder = store.folder.dataPath() + QStringLiteral("K/");
    else
        BaseMod::SetDataPath(QString());

    TestWindow window;
    const MediaCheckResult result = CheckDeletedMediaFilesSub(window);
    // Each setup fails with a message and deletes nothing, not even the orphan or the unlisted
    // video and its track.
    QCOMPARE(result.outcome, Outcome::Failed);
    QVERIFY(!result.error.isEmpty());
    QCOMPARE(result.deletedFiles, 0);
    QCOMPARE(mediaFiles(store.media()), QStringList({"clip.mp4", "clip.txt", "orphan.jpg"}));
}

QTEST_GUILESS_MAIN(tst_MediaCheck)
#include "tst_mediacheck.moc"
