/*
 * Runs the start-up steps that need no window against temporary settings, temporary data folders
 * and a StandInProgramFolder. Each test lays out the files it needs, runs one step, and checks the
 * globals, files or processes the step leaves behind. The language tests build lang.db from the
 * schema script before ReadLanguageSettings and SetLanguageGlobals run, because the globals are
 * looked up in it. Tests that change process-wide globals such as DataPath, UserLang or
 * RightToLeft set them back at their end. The process tests start real shell scripts and wait on
 * them with timeouts.
 */
#include "platform/Database.h"
#include "platform/Paths.h"
#include "platform/Processes.h"
#include "platform/Settings.h"
#include "shell/StartUpSteps.h"
#include "shell/UpdaterHandOff.h"
#include "store/BaseMod.h"
#include "store/GraphicsModule.h"
#include "store/LanguageDatabase.h"
#include "tests/shell/StandInProgramFolder.h"
#include "tests/support/TestSupport.h"
#include "tools/make_langdb/LanguageDatabaseSchema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

using namespace GraphicsHelperFunctionsMod;
using testsupport::readFile;
using testsupport::StandInProgramFolder;
using testsupport::writeFile;

// The start-up steps that need no window, on temporary program folders and settings.
class tst_StartUp : public QObject {
    Q_OBJECT
private slots:
    void defineDataPathSetsTheProgramFolder();
    void languageSettingsAndGlobals();
    void rightToLeftOnlyForArabic_data();
    void rightToLeftOnlyForArabic();
    void helperFilesPresent();
    void updaterSelfUpdate();
    void brokenRecordingIsCleanedUp();
    void waitingArchiveGoesToTheUpdater();
};

void tst_StartUp::defineDataPathSetsTheProgramFolder() {
    testsupport::TempSettings settings;
    testsupport::TempDataFolder data;
    StandInProgramFolder program;
    // AppFolder is cleared first, so the comparison below proves that DefineDataPath set it and
    // that it is not left over from an earlier test.
    BaseMod::AppFolder.clear();
    platform::SaveSetting("Setting", "DataPath", data.dataPath());
    BaseMod::DefineDataPath();
    // DefineDataPath works out the program folder itself. The data folder and media folder come
    // from the DataPath setting saved just above.
    QCOMPARE(BaseMod::AppFolder, program.path());
    QCOMPARE(BaseMod::DataPath, data.dataPath());
    QCOMPARE(BaseMod::MediaFolder, data.mediaFolder());

    // A data folder that is gone reads as none; the program folder is still set.
    platform::SaveSetting("Setting", "DataPath", data.root() + "Gone/");
    BaseMod::DefineDataPath();
    QCOMPARE(BaseMod::AppFolder, program.path());
    QCOMPARE(BaseMod::DataPath, QString());
    // DataPath is a process-wide global; clearing it keeps the next test from inheriting this
    // folder.
    BaseMod::SetDataPath(QString());
}

void tst_StartUp::languageSettingsAndGlobals() {
    testsupport::TempSettings settings;
    StandInProgramFolder program;
    // With no settings saved, the translation language reads as empty and the display language
    // falls back to English.
    QCOMPARE(UserLanguageSetting(), QString());
    QCOMPARE(DisplayLanguageSetting(), QStringLiteral("English"));

    {
        // The Database object lives only inside this block, so its life ends before
        // ConnectTovConfigDB opens the same file.
        platform::Database db;
        // The file is created with the program's language database pass phrase, so the connection
        // below can open it.
        QVERIFY(db.createDatabase(program.path() + "lang.db", GraphicsModule::LanguageDatabasePassPhrase()));
        // Two rows are enough: each holds an ID, an English name, a language code and a native
        // name, which the asserts below expect in the globals.
        QVERIFY(db.execute(langdb::SchemaScript() +
                           QStringLiteral(";INSERT INTO LangNamesT VALUES (1, 'English', 'en', 'English');"
                                          "INSERT INTO LangNamesT VALUES (2, 'Arabic', 'ar', 'العربية')")));
    }
    // The connection must be open while SetLanguageGlobals looks up the code and native name. It
    // is closed before the comparisons, so the globals are shown not to depend on it.
    StringMod::ConnectTovConfigDB();
    platform::SaveSetting("Settings", "UserLang", "Arabic");
    platform::SaveSetting("Settings", "User_Display_Language", "Arabic");
    // Settings are read first and the globals set from them second, the same order the start-up
    // reports.
    StartUpSteps::ReadLanguageSettings();
    StartUpSteps::SetLanguageGlobals();
    StringMod::CloseLanguageDatabase();
    QCOMPARE(GraphicsModule::UserLang, QStringLiteral("Arabic"));
    QCOMPARE(GraphicsModule::UserLangEn, QStringLiteral("Arabic"));
    QCOMPARE(GraphicsModule::DisplayLanguage, QStringLiteral("Arabic"));
    QCOMPARE(GraphicsModule::TranslationLangCode, QStringLiteral("ar"));
    QCOMPARE(GraphicsModule::NativeLangName, QStringLiteral("العربية"));
    QVERIFY(BaseMod::RightToLeft);

    // The social page follows the translation language in any letter case.
    const QString arabicPage = GraphicsModule::SocialPageLink();
    GraphicsModule::UserLang = QStringLiteral("ARABIC");
    QCOMPARE(GraphicsModule::SocialPageLink(), arabicPage);
    GraphicsModule::UserLang = QStringLiteral("English");
    QVERIFY(GraphicsModule::SocialPageLink() != arabicPage);
    // Both globals are reset so later tests start from an empty UserLang and a left-to-right
    // layout.
    GraphicsModule::UserLang.clear();
    BaseMod::RightToLeft = false;
}

// Only the exact name Arabic turns on right-to-left. Lower case and a trailing blank do not, even
// though DisplayLanguage keeps the saved text unchanged.
void tst_StartUp::rightToLeftOnlyForArabic_data() {
    QTest::addColumn<QString>("display");
    QTest::addColumn<bool>("rightToLeft");
    QTest::newRow("Arabic") << "Arabic" << true;
    QTest::newRow("other case") << "arabic" << false;
    QTest::newRow("blank after") << "Arabic " << false;
    QTest::newRow("English") << "English" << false;
}

void tst_StartUp::rightToLeftOnlyForArabic() {
    QFETCH(QString, display);
    QFETCH(bool, rightToLeft);
    testsupport::TempSettings settings;
    // No language database is opened here, yet DisplayLanguage must still equal the saved text
    // exactly, trailing blank included.
    platform::SaveSetting("Settings", "User_Display_Language", display);
    StartUpSteps::ReadLanguageSettings();
    StartUpSteps::SetLanguageGlobals();
    QCOMPARE(GraphicsModule::DisplayLanguage, display);
    QCOMPARE(BaseMod::RightToLeft, rightToLeft);
    BaseMod::RightToLeft = false;
}

void tst_StartUp::helperFilesPresent() {
    StandInProgramFolder program;
    // These six names make up the whole required set. Each file gets one byte, because only the
    // presence of the name is checked.
    const QStringList names = {"Mnemora_Updater", "Mnemora_7z", "Mnra_fmedia", "fmedia.conf", "lang.db", "mp3cat"};
    for (const QString& name : names)
        QVERIFY(writeFile(program.path() + name, "x"));
    QVERIFY(HelperFilesPresent());
    // Each name in turn is moved aside, so its absence alone must fail the check. A directory in
    // its place then passes, which shows the check looks for an entry by name, not for a regular
    // file.
    for (const QString& name : names) {
        QVERIFY(QFile::rename(program.path() + name, program.path() + name + ".away"));
        QVERIFY2(!HelperFilesPresent(), qPrintable(name));
        // A folder of that name counts as present.
        QVERIFY(QDir().mkdir(program.path() + name));
        QVERIFY2(HelperFilesPresent(), qPrintable(name));
        QVERIFY(QDir().rmdir(program.path() + name));
        QVERIFY(QFile::rename(program.path() + name + ".away", program.path() + name));
    }
    // The Windows names do not count.
    QVERIFY(QFile::rename(program.path() + "mp3cat", program.path() + "mp3cat.exe"));
    QVERIFY(!HelperFilesPresent());
}

void tst_StartUp::updaterSelfUpdate() {
    StandInProgramFolder program;
    const QString updater = program.path() + "Mnemora_Updater";
    // A new updater waits under this name; ApplyUpdaterSelfUpdate moves it over the current one
    // when it can.
    const QString updated = program.path() + "Mnemora_Updater.updated";

    // Nothing delivered: the updater stays as it is.
    program.writeUpdater();
    const QByteArray old = readFile(updater);
    ApplyUpdaterSelfUpdate();
    QCOMPARE(readFile(updater), old);

    // While the old updater runs, both files stay and the next start tries again.
    program.writeUpdater(true);
    QProcess running;
    running.start(updater, {});
    QVERIFY(running.waitForStarted(10000));
    QVERIFY(writeFile(updated, "#!/bin/sh\necho new\n"));
    // The wait for updaterRan makes sure the replacement is attempted while the old updater is
    // really executing, not just started.
    QTRY_VERIFY_WITH_TIMEOUT(program.updaterRan(), 20000);
    ApplyUpdaterSelfUpdate();
    QVERIFY(QFile::exists(updated));
    // The old script, whose text mentions release, is still the one in place.
    QVERIFY(readFile(updater).contains("release"));

    // Once it has ended, the new updater takes its place, ready to run.
    QVERIFY(writeFile(program.path() + "release", ""));
    // Creating release lets the old updater finish; only after that may the replacement happen.
    QVERIFY(running.waitForFinished(20000));
    ApplyUpdaterSelfUpdate();
    QVERIFY(!QFile::exists(updated));
    QCOMPARE(readFile(updater), QByteArray("#!/bin/sh\necho new\n"));
    // The moved file must stay executable, or the next hand-off could not start it.
    QVERIFY(QFileInfo(updater).isExecutable());
}

void tst_StartUp::brokenRecordingIsCleanedUp() {
    testsupport::TempSettings settings;
    StandInProgramFolder program;
    // The recorder of this program folder, and one of the same name in another folder: the recording of
    // another copy of the program (or of a test beside this one), which goes on.
    const QString body = "trap '' TERM\nwhile :; do sleep 0.1; done\n";
    program.writeScript(QStringLiteral("Mnra_fmedia"), body.toUtf8());
    QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());
    const QString otherRecorder = elsewhere.path() + "/Mnra_fmedia";
    QVERIFY(writeFile(otherRecorder, "#!/bin/sh\n" + body.toUtf8()));
    // Owner execute permission lets QProcess start the script directly.
    QVERIFY(QFile::setPermissions(otherRecorder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    QProcess running;
    running.start(program.path() + "Mnra_fmedia", {});
    QVERIFY(running.waitForStarted(10000));
    QProcess other;
    other.start(otherRecorder, {});
    QVERIFY(other.waitForStarted(10000));
    // Both recorders are polled until they are seen running, so the later check that the other one
    // survives means something.
    QTRY_VERIFY_WITH_TIMEOUT(platform::IsFileRunning(program.path() + "Mnra_fmedia"), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(platform::IsFileRunning(otherRecorder), 10000);
    // The other recorder also ignores TERM; the guard kills it whichever way the test leaves.
    const auto endOther = qScopeGuard([&other] {
        other.kill();
        other.waitForFinished(10000);
    });

    const QString recording = program.path() + "r_240131120000.mp3";
    // A partial file at the path saved as lastRecord is what EndBrokenRecording is expected to
    // remove.
    QVERIFY(writeFile(recording, "half an MP3"));
    platform::SaveSetting("Settings", "lastRecord", recording);
    StartUpSteps::EndBrokenRecording();
    QTRY_COMPARE_WITH_TIMEOUT(running.state(), QProcess::NotRunning, 10000);
    QVERIFY(!QFile::exists(recording));
    // Only the file and the recorder go; the lastRecord setting is left as it was.
    QCOMPARE(platform::GetSetting("Settings", "lastRecord"), recording);
    // The recorder with the same name in another folder keeps running, so the match is on the full
    // path, not the name.
    QCOMPARE(other.state(), QProcess::Running);

    // A folder, or a symbolic link (and what it leads to), is left alone.
    const QString folder = program.path() + "folder.mp3";
    // Each path below is saved as lastRecord in turn. Neither a directory nor a symbolic link may
    // be removed, and the file the link leads to keeps its contents.
    QVERIFY(QDir().mkdir(folder));
    platform::SaveSetting("Settings", "lastRecord", folder);
    StartUpSteps::EndBrokenRecording();
    QVERIFY(QFileInfo(folder).isDir());
    const QString target = program.path() + "precious.txt";
    const QString link = program.path() + "link.mp3";
    QVERIFY(writeFile(target, "keep"));
    QVERIFY(QFile::link(target, link));
    platform::SaveSetting("Settings", "lastRecord", link);
    StartUpSteps::EndBrokenRecording();
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(readFile(target), QByteArray("keep"));
}

void tst_StartUp::waitingArchiveGoesToTheUpdater() {
    StandInProgramFolder program;
    // No updates.7z has been written yet, so nothing is waiting.
    QVERIFY(!StartUpSteps::UpdateArchiveWaiting());
    QVERIFY(writeFile(program.path() + "updates.7z", "archive"));
    QVERIFY(StartUpSteps::UpdateArchiveWaiting());

    // No updater: nothing starts, and the caller hears so.
    QVERIFY(!StartUpSteps::HandOffWaitingArchive());
    program.writeScript("Mnemora_Updater", "");
    QFile::setPermissions(program.path() + "Mnemora_Updater", QFile::ReadOwner | QFile::WriteOwner);
    QVERIFY(!StartUpSteps::HandOffWaitingArchive());

    program.writeUpdater();
    QVERIFY(StartUpSteps::HandOffWaitingArchive());
    // For an archive already in the folder, the updater gets 1 and arbitraryUpdates_Link. A
    // required update from the page passes the page's link instead.
    QCOMPARE(program.updaterArguments(), QStringList({"1", "arbitraryUpdates_Link"}));
}

QTEST_MAIN(tst_StartUp)
#include "tst_startup.moc"
