/*
 * Tests the media-name and markup helpers. These are the img tags that place a picture or a media
 * icon on a card, CardFilesFromHtml, which reads file names back out of card HTML,
 * NewMediaFileName, which builds names from a prefix, a random draw and the clock, the session
 * name sets, and MediaKindOf. init points BaseMod at a temporary data folder and empties the
 * session sets before each test. cleanup restores the default random source, so a stub from one
 * test does not reach the next. Several tests fix the clock with FixedClock, so the time part of
 * each name is known.
 */
#include "store/BaseMod.h"
#include "store/MediaFileNames.h"
#include "store/MediaKind.h"
#include "store/MediaMarkup.h"
#include "store/RunTimeError.h"
#include "store/SessionMedia.h"
#include "tests/support/TestSupport.h"

#include <QRegularExpression>
#include <QUrl>
#include <QtTest>

class tst_MediaMarkup : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void pictureTag();
    void markerTags();
    void cardFiles_data();
    void cardFiles();
    void cardFilesOfOwnMarkup();
    void newNameFormat();
    void newNamesInOneSecondDiffer();
    void newNameSkipsTakenNames();
    void recordingNamesMoveToTheNextSecond();
    void newNameRejectsPathCharacters();
    void sessionSets();
    void mediaKind_data();
    void mediaKind();

private:
    // One temporary data folder serves the whole class; init re-points the data path at it each
    // time because pictureTag clears it.
    testsupport::TempDataFolder m_data;
};

void tst_MediaMarkup::init() {
    BaseMod::SetDataPath(m_data.dataPath());
    FileHandlingMod::ResetSessionMediaFiles();
}

void tst_MediaMarkup::cleanup() {
    FileHandlingMod::SetMediaNameRandomSource({});
}

void tst_MediaMarkup::pictureTag() {
    const QString folder = QUrl::fromLocalFile(m_data.mediaFolder()).toString();
    QCOMPARE(FileHandlingMod::PictureImgTag("pic.jpg"),
             "<img src=\"" + folder + "pic.jpg\" alt = \"J\" style=\"float: left; clear: left;\"/>");
    // The src is a file URL of the media folder, a J folder inside ZorvekData.
    QVERIFY(folder.startsWith("file:///") && folder.endsWith("/ZorvekData/J/"));
    // With no data path, picture tags fall back to a J folder at the root, and icon tags to the
    // root itself.
    BaseMod::SetDataPath(QString());
    QCOMPARE(FileHandlingMod::PictureImgTag("p.png"),
             QString("<img src=\"file:///J/p.png\" alt = \"J\" style=\"float: left; clear: left;\"/>"));
    QCOMPARE(FileHandlingMod::MediaIconImgTag("a.mp3", 2),
             QString("<img src=\"file:///audio.png\"style=\"max-width: 24px; max-height: 24px;\"alt = \"M, a.mp3\"/>"));
}

void tst_MediaMarkup::markerTags() {
    const QString folder = QUrl::fromLocalFile(m_data.mediaFolder()).toString();
    const QString tail = "\"style=\"max-width: 24px; max-height: 24px;\"alt = \"M, a.mp3\"/>";
    // Kind 1 gives record.png, 2 audio.png and 3 video.png; 4 gives no icon name, leaving src as
    // the bare folder.
    QCOMPARE(FileHandlingMod::MediaIconImgTag("a.mp3", 1), "<img src=\"" + folder + "record.png" + tail);
    QCOMPARE(FileHandlingMod::MediaIconImgTag("a.mp3", 2), "<img src=\"" + folder + "audio.png" + tail);
    QCOMPARE(FileHandlingMod::MediaIconImgTag("a.mp3", 3), "<img src=\"" + folder + "video.png" + tail);
    QCOMPARE(FileHandlingMod::MediaIconImgTag("a.mp3", 4), "<img src=\"" + folder + tail);
    // A name that would break the markup is written as entities and read back as it was.
    const QString odd = "a\"b&c.mp3";
    // Round trip: the quote and the ampersand are escaped in the alt text and must be decoded back
    // by CardFilesFromHtml.
    QCOMPARE(FileHandlingMod::CardFilesFromHtml(FileHandlingMod::MediaIconImgTag(odd, 2)), odd);
}

void tst_MediaMarkup::cardFiles_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("files");
    const QString jpeg = "data:image/jpeg;base64,/9j/4AAQSkZJRg==";
    // An img whose alt starts with J gives its src's file name, and one whose alt is "M, name"
    // gives that name. Data URIs, names with a path, backslash, bar or "..", and empty names give
    // nothing. Entities are decoded, duplicates are kept, and names are joined with "|" in
    // document order.
    QTest::newRow("no images") << "<p>text</p>"
                               << "";
    QTest::newRow("picture then recording")
        << "<img src=\"./J/p.jpg\" alt = \"J\"><b>x</b><img src=\"./J/record.png\" alt = \"M, r_240101093000.mp3\">"
        << "p.jpg|r_240101093000.mp3";
    QTest::newRow("inline jpeg skipped") << "<img src=\"" + jpeg + "\" alt=\"J\"><img src=x.png alt=J>"
                                         << "x.png";
    QTest::newRow("inline png names no file either") << "<img src=\"data:image/png;base64,iVBO\" alt=J>"
                                                     << "";
    // The alt must start with a capital J or with M: a missing alt, "x" and a lower-case "j" all
    // give nothing.
    QTest::newRow("no alt, other alt") << "<img src=a.png><img src=b.png alt=x><img src=c.png alt=j>"
                                       << "";
    QTest::newRow("same marker twice") << "<img alt=\"M, a.mp3\"><img alt=\"M, a.mp3\">"
                                       << "a.mp3|a.mp3";
    // "Jx" still counts as a picture marker, since only its first letter is tested.
    QTest::newRow("alt with more after J") << "<img src=\"file:///x/J/q.gif\" alt=\"Jx\">"
                                           << "q.gif";
    QTest::newRow("picture without src") << "<img alt=J>"
                                         << "";
    QTest::newRow("marker without name") << "<img alt=\"M\"><img alt=\"M, \">"
                                         << "";
    QTest::newRow("path in a marker") << "<img alt=\"M, ../../ConfigDB.db\"><img alt=\"M, sub/a.mp3\">"
                                      << "";
    QTest::newRow("backslash in a marker") << "<img alt=\"M, ..\\x.mp3\"><img alt=\"M, c:\\x.mp3\">"
                                           << "";
    QTest::newRow("dot-dot picture") << "<img src=\"./J/..\" alt=J>"
                                     << "";
    QTest::newRow("bar in a name") << "<img alt=\"M, a|b.mp3\">"
                                   << "";
    QTest::newRow("entities in alt") << "<img alt=\"M, a&amp;b.mp3\">"
                                     << "a&b.mp3";
    // Unclosed and misnested tags do not stop the scan.
    QTest::newRow("in broken markup") << "<p><b><img src=./J/a.png alt=J></p><table><img alt='M, v.mp4'>"
                                      << "a.png|v.mp4";
}

void tst_MediaMarkup::cardFiles() {
    QFETCH(QString, html);
    QFETCH(QString, files);
    QCOMPARE(FileHandlingMod::CardFilesFromHtml(html), files);
}

void tst_MediaMarkup::cardFilesOfOwnMarkup() {
    const QString back = "<p>word</p>" + FileHandlingMod::PictureImgTag("p1.jpg") +
                         FileHandlingMod::MediaIconImgTag("v.mp4", 3) + FileHandlingMod::MediaIconImgTag("r.mp3", 1);
    // Names come out in the order their tags appear: picture, video icon, recording icon.
    QCOMPARE(FileHandlingMod::CardFilesFromHtml(back), QString("p1.jpg|v.mp4|r.mp3"));
}

void tst_MediaMarkup::newNameFormat() {
    testsupport::FixedClock clock(QDateTime(QDate(2024, 1, 1), QTime(9, 30, 0)));
    FileHandlingMod::SetMediaNameRandomSource([] { return 455.5 / 990; }); // 455 + 1 + 1
    // The expected numbers fit floor(draw × 990) + 2: 455.5/990 gives 457, 0.0 gives 2 and
    // 0.9999999999 gives 991.
    QCOMPARE(FileHandlingMod::NewMediaFileName("mp3", "i_"), QString("i_457240101093000.mp3"));
    // Recording names take no random number, only the prefix and the yymmddhhmmss time.
    QCOMPARE(FileHandlingMod::NewMediaFileName("mp3", "r_"), QString("r_240101093000.mp3"));
    FileHandlingMod::SetMediaNameRandomSource([] { return 0.0; });
    QCOMPARE(FileHandlingMod::NewMediaFileName("jpg", ""), QString("2240101093000.jpg"));
    FileHandlingMod::SetMediaNameRandomSource([] { return 0.9999999999; });
    QCOMPARE(FileHandlingMod::NewMediaFileName("jpg", ""), QString("991240101093000.jpg"));
    // All four names, the recording's included, are recorded in NewMediaFiles, with the name as
    // both key and value.
    QCOMPARE(NewMediaFiles.Count(), 4);
    QVERIFY(NewMediaFiles.Exists("r_240101093000.mp3"));
    QCOMPARE(NewMediaFiles.Item("r_240101093000.mp3").toString(), QString("r_240101093000.mp3"));
    // Nothing is created on disk.
    QVERIFY(!QFile::exists(m_data.mediaFolder() + "r_240101093000.mp3"));
}

void tst_MediaMarkup::newNamesInOneSecondDiffer() {
    testsupport::FixedClock clock(QDateTime(QDate(2024, 1, 1), QTime(9, 30, 0)));
    // A random source stuck on one number still gives distinct names, for every prefix.
    FileHandlingMod::SetMediaNameRandomSource([] { return 0.5; });
    QSet<QString> names;
    for (const QString prefix : {"", "i_", "", "i_", "r_", "r_"})
        names.insert(FileHandlingMod::NewMediaFileName("mp3", prefix));
    QCOMPARE(names.size(), 6);
    // With the default generator, 300 names in one second are all distinct and well formed.
    FileHandlingMod::SetMediaNameRandomSource({});
    // The number runs from 2 to 999 without leading zeros, followed by the fixed time and the
    // extension.
    const QRegularExpression shape("^i_([2-9]|[1-9][0-9]|[1-9][0-9][0-9])240101093000\\.jpg$");
    for (int i = 0; i < 300; ++i) {
        const QString name = FileHandlingMod::NewMediaFileName("jpg", "i_");
        QVERIFY2(shape.match(name).hasMatch(), qPrintable(name));
        QVERIFY(!names.contains(name));
        names.insert(name);
    }
}

void tst_MediaMarkup::newNameSkipsTakenNames() {
    testsupport::FixedClock clock(QDateTime(QDate(2024, 1, 1), QTime(9, 30, 0)));
    QVERIFY(testsupport::writeFile(m_data.mediaFolder() + "2240101093000.png", "x"));
    // The first two draws both give 2, whose name is already on disk, and the third gives 3; the
    // list being empty afterwards shows that exactly three draws were taken.
    QList<double> draws = {0.0, 0.0, 1.5 / 990};
    FileHandlingMod::SetMediaNameRandomSource([&draws] { return draws.takeFirst(); });
    QCOMPARE(FileHandlingMod::NewMediaFileName("png", ""), QString("3240101093000.png"));
    QVERIFY(draws.isEmpty());
}

void tst_MediaMarkup::recordingNamesMoveToTheNextSecond() {
    // The last second of a month, so the next second rolls over into February.
    testsupport::FixedClock clock(QDateTime(QDate(2024, 1, 31), QTime(23, 59, 59)));
    const QString first = FileHandlingMod::NewMediaFileName("mp3", "r_");
    QCOMPARE(first, QString("r_240131235959.mp3"));
    QVERIFY(testsupport::writeFile(m_data.mediaFolder() + first, "mp3"));
    // Once the first name exists on disk, the next recording name moves one second on, here to
    // 00:00:00 on February 1.
    QCOMPARE(FileHandlingMod::NewMediaFileName("mp3", "r_"), QString("r_240201000000.mp3"));
    // The one existing on disk, not given out in this run, is skipped too.
    FileHandlingMod::ResetSessionMediaFiles();
    // After the reset only the disk shows the first name as taken, and the February name was never
    // written, so it is given out again.
    QCOMPARE(FileHandlingMod::NewMediaFileName("mp3", "r_"), QString("r_240201000000.mp3"));
}

void tst_MediaMarkup::newNameRejectsPathCharacters() {
    // Both the extension and the prefix are checked for path characters, and the throw comes
    // before anything is recorded, as the zero count shows.
    QVERIFY_THROWS_EXCEPTION(RunTimeError, FileHandlingMod::NewMediaFileName("mp3/../x", "i_"));
    QVERIFY_THROWS_EXCEPTION(RunTimeError, FileHandlingMod::NewMediaFileName("mp3", "../"));
    QCOMPARE(NewMediaFiles.Count(), 0);
}

void tst_MediaMarkup::sessionSets() {
    // Empty lists add nothing to either set.
    FileHandlingMod::Add2FilesDBSavedIfNotFound("");
    FileHandlingMod::Add2DBDeletedFilesIfNotFound("");
    QCOMPARE(SavedMediaFiles.Count() + DiscardedMediaFiles.Count(), 0);

    FileHandlingMod::Add2DBDeletedFilesIfNotFound("a.jpg|b.mp3|a.jpg");
    QCOMPARE(DiscardedMediaFiles.Keys(), QList<QString>({"a.jpg", "b.mp3"}));
    // Saving a name removes it from the discarded set, but discarding a saved name leaves it in
    // both sets, as the last check shows.
    FileHandlingMod::Add2FilesDBSavedIfNotFound("a.jpg|A.JPG");
    QCOMPARE(SavedMediaFiles.Keys(), QList<QString>({"a.jpg", "A.JPG"})); // letter case counts
    QCOMPARE(DiscardedMediaFiles.Keys(), QList<QString>({"b.mp3"}));
    FileHandlingMod::Add2DBDeletedFilesIfNotFound("a.jpg");
    QVERIFY(SavedMediaFiles.Exists("a.jpg") && DiscardedMediaFiles.Exists("a.jpg"));

    FileHandlingMod::ResetSessionMediaFiles();
    QCOMPARE(SavedMediaFiles.Count() + DiscardedMediaFiles.Count() + NewMediaFiles.Count(), 0);

    // The run's other tables go with them when the main window starts or unloads.
    FileHandlingMod::Add2FilesDBSavedIfNotFound("a.jpg");
    for (Dictionary* table : {&MediaMod::MediaDurations, &MediaMod::MediaPositions, &MediaMod::MediaRateCodes,
                              &FormsModule::LangToolsReverseResultsCache, &FormsModule::LangToolsResultsCache})
        table->Add("a.mp3", 1);
    // ResetSessionTables clears the three name sets together with the media and language-tool
    // caches.
    FileHandlingMod::ResetSessionTables();
    for (const Dictionary* table :
         {&NewMediaFiles, &SavedMediaFiles, &DiscardedMediaFiles, &MediaMod::MediaDurations, &MediaMod::MediaPositions,
          &MediaMod::MediaRateCodes, &FormsModule::LangToolsReverseResultsCache, &FormsModule::LangToolsResultsCache})
        QCOMPARE(table->Count(), 0);
}

void tst_MediaMarkup::mediaKind_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    // Matching ignores letter case, and surrounding quotes are ignored too, as the next row shows.
    QTest::newRow("video") << "v.MP4"
                           << "video";
    QTest::newRow("audio in quotes") << "\"a.mp3\""
                                     << "audio";
    QTest::newRow("picture") << "p.png"
                             << "picture";
    QTest::newRow("subtitles") << "s.txt"
                               << "subtitles";
    QTest::newRow("jpeg is none") << "p.jpeg"
                                  << "";
    // The extension is looked up as a substring of each kind's list: "mpe" and "mp" match but
    // "jpeg" does not, and where lists overlap the later one wins; "x." has an empty extension,
    // which every list contains, so subtitles wins.
    QTest::newRow("substring mpe is video") << "x.mpe"
                                            << "video";
    QTest::newRow("substring mp: a later list wins") << "x.mp"
                                                     << "picture";
    QTest::newRow("ending in a dot") << "x."
                                     << "subtitles";
}

void tst_MediaMarkup::mediaKind() {
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QCOMPARE(MediaMod::MediaKindOf(name), kind);
}

QTEST_GUILESS_MAIN(tst_MediaMarkup)
#include "tst_mediamarkup.moc"
