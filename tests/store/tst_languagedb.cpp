/*
 * Tests the language-database layer against a small lang.db built for each case. ProgramFolder
 * points BaseMod::AppFolder at a temporary folder and creates lang.db there from the schema script
 * plus four LangNamesT rows. Each case then calls ConnectTovConfigDB and checks the connection,
 * LanguageNamesRs, the two SubtitleTableRs recordsets, the name and id lookups and
 * LanguageDatabaseErrorMessage. Failure cases spoil the key, file or a table before connecting.
 * The destructor closes the database and restores AppFolder, so each case starts closed; the last
 * case checks the build's own lang.db and is skipped if it is absent.
 */
#include "platform/Database.h"
#include "platform/Paths.h"
#include "store/BaseMod.h"
#include "store/GraphicsModule.h"
#include "store/LanguageDatabase.h"
#include "tests/support/TestSupport.h"
#include "tools/make_langdb/LanguageDatabaseSchema.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace StringMod;

namespace {

// A program folder with a small lang.db of the shipped shape.
struct ProgramFolder {
    // The temporary folder and the lang.db inside it are removed when the fixture is destroyed.
    QTemporaryDir dir;
    QString oldAppFolder = BaseMod::AppFolder;
    // The key defaults to the program's pass phrase; the "other key" case passes a different one,
    // which gives a file the module cannot open with its own phrase.
    explicit ProgramFolder(const QString& key = GraphicsModule::LanguageDatabasePassPhrase()) {
        // The trailing slash is needed because callers append file names directly, as in AppFolder
        // + "lang.db".
        BaseMod::AppFolder = dir.path() + QLatin1Char('/');
        platform::Database db;
        // A failed QVERIFY returns from the constructor and fails the current test, leaving the
        // fixture half built.
        QVERIFY(db.createDatabase(BaseMod::AppFolder + QStringLiteral("lang.db"), key));
        // The ";" before the first INSERT ends the schema script's last statement. IDs 1 to 4 are
        // given in insertion order, so English is the first row read.
        QVERIFY(db.execute(langdb::SchemaScript() +
                           QStringLiteral(";INSERT INTO LangNamesT VALUES (1, 'English', 'en', 'English');"
                                          "INSERT INTO LangNamesT VALUES (2, 'Arabic', 'ar', 'العربية');"
                                          "INSERT INTO LangNamesT VALUES (3, 'German', 'de', 'Deutsch');"
                                          "INSERT INTO LangNamesT VALUES (4, 'Hebrew', 'iw', 'עברית')")));
    }
    // Closing comes before restoring AppFolder, so no connection outlives the temporary folder it
    // points into.
    ~ProgramFolder() {
        CloseLanguageDatabase();
        BaseMod::AppFolder = oldAppFolder;
    }
};

// An empty record compares as ID 0 with three empty strings.
void compareInfo(const LanguageInfo& info, qint32 id, const QString& en, const QString& cc, const QString& native) {
    QCOMPARE(info.ID, id);
    QCOMPARE(info.langEn, en);
    QCOMPARE(info.CC, cc);
    QCOMPARE(info.langName, native);
}

} // namespace

class tst_LanguageDb : public QObject {
    Q_OBJECT
private slots:
    void opensWithItsRecordsets();
    void lookupsByNameAndId();
    void lookupsWithoutAMatchGiveAnEmptyRecord_data();
    void lookupsWithoutAMatchGiveAnEmptyRecord();
    void subtitleTracksWriteBack();
    void failedOpenLeavesEverythingEmpty_data();
    void failedOpenLeavesEverythingEmpty();
    void closeIsHarmless();
    void shippedDatabaseHasWhatTheProgramNeeds();
};

// After a good connect the error message is empty, all four rows are present and the current row
// is the first. Subtitle track 0 exposes the four subtitle columns, and track 1 is open as well.
void tst_LanguageDb::opensWithItsRecordsets() {
    ProgramFolder folder;
    ConnectTovConfigDB();
    QVERIFY(LanguageDb().isOpen());
    QVERIFY(LanguageDatabaseErrorMessage().isEmpty());
    QCOMPARE(LanguageNamesRs.recordCount(), 4);
    QCOMPARE(LanguageNamesRs.value(QStringLiteral("langEn")).toString(), QStringLiteral("English")); // table order
    QCOMPARE(SubtitlesMod::SubtitleTableRs[0].fieldNames(),
             QStringList({"Number", "StartTime", "EndTime", "CaptionText"}));
    QVERIFY(SubtitlesMod::SubtitleTableRs[1].isValid());
}

// Each lookup moves LanguageNamesRs. Repeating German after Arabic shows that a lookup finds its
// row wherever the recordset stands.
void tst_LanguageDb::lookupsByNameAndId() {
    ProgramFolder folder;
    ConnectTovConfigDB();
    compareInfo(FindLanguageByName(QStringLiteral("German")), 3, "German", "de", "Deutsch");
    compareInfo(FindLanguageByName(QStringLiteral("Arabic")), 2, "Arabic", "ar", QStringLiteral("العربية"));
    compareInfo(FindLanguageByName(QStringLiteral("German")), 3, "German", "de", "Deutsch"); // whatever was current
    // A round trip: the ID found by name is fed back to the id lookup and gives the same Hebrew
    // row, whose code here is "iw".
    compareInfo(FindLanguageById(FindLanguageByName(QStringLiteral("Hebrew")).ID), 4, "Hebrew", "iw",
                QStringLiteral("עברית"));
    compareInfo(FindLanguageById(1), 1, "English", "en", "English");
}

// None of these values matches a row. The quoted names must match no row even though the text
// "Arabic' OR langEn='German" could select one if it were spliced into the query, so each name is
// compared as a whole.
void tst_LanguageDb::lookupsWithoutAMatchGiveAnEmptyRecord_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("id");
    QTest::newRow("unknown name") << "Klingon" << 99;
    QTest::newRow("apostrophe") << "Arabic' OR langEn='German" << 0;
    QTest::newRow("lone apostrophe") << "'" << -1;
    QTest::newRow("empty") << "" << 0;
}

void tst_LanguageDb::lookupsWithoutAMatchGiveAnEmptyRecord() {
    QFETCH(QString, name);
    QFETCH(int, id);
    ProgramFolder folder;
    ConnectTovConfigDB();
    QCOMPARE(FindLanguageByName(QStringLiteral("German")).ID, 3); // some row is current
    compareInfo(FindLanguageByName(name), 0, "", "", "");
    // A failed lookup must not spoil the next one; German is found again with ID 3.
    QCOMPARE(FindLanguageByName(QStringLiteral("German")).ID, 3);
    compareInfo(FindLanguageById(id), 0, "", "", "");
}

// Track 1 is backed by SubT2. A row is added through the recordset and another by plain SQL;
// requery sees both, and the current row still holds the caption written through the recordset.
// Deleting every row empties it, and track 0 stays empty throughout.
void tst_LanguageDb::subtitleTracksWriteBack() {
    ProgramFolder folder;
    ConnectTovConfigDB();
    platform::Recordset& track = SubtitlesMod::SubtitleTableRs[1];
    QVERIFY(track.addNew());
    // Fields are set by index in column order: Number, StartTime, EndTime, CaptionText.
    QVERIFY(track.setValue(0, 1));
    QVERIFY(track.setValue(1, 1500));
    QVERIFY(track.setValue(2, 3250));
    QVERIFY(track.setValue(3, QStringLiteral("Hello<br>there")));
    QVERIFY(track.update());
    QVERIFY(LanguageDb().execute(QStringLiteral("INSERT INTO SubT2 VALUES (2, 4000, 5000, 'Bye')")));
    QVERIFY(track.requery());
    QCOMPARE(track.recordCount(), 2);
    QCOMPARE(track.value(QStringLiteral("CaptionText")).toString(), QStringLiteral("Hello<br>there"));
    QVERIFY(LanguageDb().execute(QStringLiteral("DELETE FROM SubT2")));
    QVERIFY(track.requery());
    QCOMPARE(track.recordCount(), 0);
    QCOMPARE(SubtitlesMod::SubtitleTableRs[0].recordCount(), 0);
}

void tst_LanguageDb::failedOpenLeavesEverythingEmpty_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("other key") << "key";
    QTest::newRow("missing file") << "missing";
    QTest::newRow("missing table") << "table";
    // The session counters' page spoilt: the file opens and the other tables read.
    QTest::newRow("spoilt table") << "spoilt";
}

void tst_LanguageDb::failedOpenLeavesEverythingEmpty() {
    QFETCH(QString, kind);
    // Only the "key" row creates the file with a different key; every other kind uses the right
    // phrase.
    ProgramFolder folder(kind == QLatin1String("key") ? QStringLiteral("not the right key")
                                                      : GraphicsModule::LanguageDatabasePassPhrase());
    // The file is created and then removed, so the connect finds no lang.db.
    if (kind == QLatin1String("missing"))
        QVERIFY(QFile::remove(LanguageDatabasePath()));
    if (kind == QLatin1String("table")) {
        platform::Database db;
        // A separate connection with the right key drops SubT2 before the module opens the file.
        QVERIFY(db.openDatabase(LanguageDatabasePath(), GraphicsModule::LanguageDatabasePassPhrase()));
        QVERIFY(db.execute(QStringLiteral("DROP TABLE SubT2")));
    }
    if (kind == QLatin1String("spoilt"))
        QVERIFY(testsupport::spoilTable(LanguageDatabasePath(), GraphicsModule::LanguageDatabasePassPhrase(),
                                        QStringLiteral("StudyTable")));
    ConnectTovConfigDB();
    QVERIFY(!LanguageDatabaseErrorMessage().isEmpty());
    if (kind == QLatin1String("spoilt")) {
        QVERIFY(SubtitlesMod::SubtitleTableRs[1].isValid());
        QVERIFY2(LanguageDatabaseErrorMessage().contains(QStringLiteral("damaged")),
                 qPrintable(LanguageDatabaseErrorMessage()));
        return;
    }
    // In the key, missing and table kinds, track 1 is not valid.
    QVERIFY(!SubtitlesMod::SubtitleTableRs[1].isValid());
    // The subtitle table is opened after LanguageNamesRs and track 0, so those stay valid and the
    // message names SubT2.
    if (kind == QLatin1String("table")) {
        // The steps before the failing one stay done.
        QVERIFY(LanguageNamesRs.isValid());
        QVERIFY(SubtitlesMod::SubtitleTableRs[0].isValid());
        QVERIFY(LanguageDatabaseErrorMessage().contains(QStringLiteral("SubT2")));
        return;
    }
    // The key and missing kinds leave no open connection and no names recordset, and a lookup then
    // gives ID 0.
    QVERIFY(!LanguageDb().isOpen());
    QVERIFY(!LanguageNamesRs.isValid());
    QCOMPARE(FindLanguageByName(QStringLiteral("English")).ID, 0);
}

// Closing twice without an open is allowed and leaves LanguageDatabaseConnection null. After a
// real open and close the names recordset is invalid, and LanguageDb() still returns an object
// whose execute fails.
void tst_LanguageDb::closeIsHarmless() {
    CloseLanguageDatabase(); // never opened
    CloseLanguageDatabase();
    QVERIFY(!LanguageDatabaseConnection);
    ProgramFolder folder;
    ConnectTovConfigDB();
    CloseLanguageDatabase();
    QVERIFY(!LanguageNamesRs.isValid());
    QVERIFY(!LanguageDb().execute(QStringLiteral("UPDATE StudyTable SET VALUE=0")));
}

// Reads the lang.db at platform::Paths::AppFolder rather than the temporary folder. It checks that
// six tables open, that StudyTable holds NEW, DUE and AGAIN in ID order, and that LangNamesT has
// over 20 rows in the expected columns with English first and the codes iw, ar, fa and ur present.
void tst_LanguageDb::shippedDatabaseHasWhatTheProgramNeeds() {
    const QString shipped = platform::Paths::AppFolder() + QStringLiteral("lang.db");
    if (!QFile::exists(shipped))
        QSKIP("lang.db is made by the build (target langdb); build it first");
    platform::Database db;
    QVERIFY2(db.openDatabase(shipped, GraphicsModule::LanguageDatabasePassPhrase()), qPrintable(db.lastError()));
    for (const char* table : {"LangNamesT", "StudyTable", "SubT1", "SubT2", "DBFilesTable", "ActualFilesTable"})
        QVERIFY2(db.openRecordset(QStringLiteral("SELECT * FROM [%1]").arg(QLatin1String(table))).isValid(), table);
    platform::Recordset study = db.openRecordset(QStringLiteral("SELECT TYPE, VALUE FROM StudyTable ORDER BY ID"));
    QStringList types;
    for (; !study.eof(); study.moveNext())
        types << study.value(0).toString();
    QCOMPARE(types, QStringList({"NEW", "DUE", "AGAIN"}));
    platform::Recordset languages = db.openRecordset(QStringLiteral("SELECT * FROM LangNamesT ORDER BY ID"));
    QVERIFY(languages.recordCount() > 20);
    QCOMPARE(languages.fieldNames(), QStringList({"ID", "langEn", "CC", "langName"}));
    QCOMPARE(languages.value(QStringLiteral("langEn")).toString(), QStringLiteral("English"));
    for (const char* cc : {"iw", "ar", "fa", "ur"})
        QVERIFY2(languages.findFirst(QStringLiteral("CC='%1'").arg(QLatin1String(cc))), cc);
}

QTEST_GUILESS_MAIN(tst_LanguageDb)
#include "tst_languagedb.moc"
