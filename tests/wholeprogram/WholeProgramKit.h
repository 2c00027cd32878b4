#pragma once

// What both forms of the whole-program test share: the learner's names, the update
// page naming the program's own version, and the checks of the card database and the settings file
// after the two starts.

#include "controls/HelpFrm.h"
#include "platform/Database.h"
#include "platform/Paths.h"
#include "platform/Recordset.h"
#include "platform/Settings.h"
#include "shell/ProgramVersion.h"
#include "store/GraphicsModule.h"
#include "store/Stamps.h"
#include "tests/support/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QString>
#include <QtTest>

namespace wholeprogram {

inline const QString kSetName = QStringLiteral("Whole Program Words");
inline const QString kFront = QStringLiteral("serendipity");
inline const QString kBack = QStringLiteral("finding something good without looking for it");
inline constexpr int kDefaultSets = 21;
inline constexpr int kStarIndex = 3; // the fourth star

// The program's run in this process on a HOME of its own (config and runtime folders in it, the
// settings file under config) and a program folder of its own (its language database holds the session
// counters, and other tests may be studying meanwhile). Returns the settings file; the caller checks
// QTest::currentTestFailed().
inline QString useOwnHomeAndProgramFolder(const QString& home, const testsupport::ProgramFolderCopy& program) {
    if (!program.isValid()) {
        QTest::qFail("the program folder's copy", __FILE__, __LINE__);
        return QString();
    }
    if (!QDir().mkpath(home + "/runtime") || !QDir().mkpath(home + "/config")) {
        QTest::qFail("the HOME folders", __FILE__, __LINE__);
        return QString();
    }
    QFile::setPermissions(home + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("HOME", QFile::encodeName(home));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home + "/config"));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home + "/runtime"));
    const QString settingsFile = home + "/config/Mnemora/Mnemora.ini";
    platform::SetSettingsFile(settingsFile);
    platform::Paths::SetAppFolder(program.path());
    return settingsFile;
}

// The update page: the latest version is the program's own, so no update is offered.
inline QByteArray updatePage() {
    return QByteArray("LatestVersionNumber=") + GraphicsModule::ProgramVersion +
           "\\<br>UpdatesLink=http://127.0.0.1:9/updates.7z\\";
}

// The first column of the query's first row as text; "<none>" when there is no row.
inline QString scalar(platform::Database& db, const QString& sql) {
    platform::Recordset rs = db.openRecordset(sql);
    return rs.isValid() && rs.moveFirst() && !rs.eof() ? rs.value(0).toString() : QStringLiteral("<none>");
}

// The card database after the run: the default sets and the learner's set; the card rated with the
// star at the second start (dueEarliest..dueLatest: the schedule's due moments for the times the
// rating can have happened); that day's statistics row.
inline void checkCardDatabase(const QString& path, const QDate& secondDay, const QString& dueEarliest,
                              const QString& dueLatest) {
    platform::Database db;
    QVERIFY2(db.openDatabase(path, GraphicsModule::CardDatabasePassPhrase()), qPrintable(path));
    QCOMPARE(scalar(db, "SELECT COUNT(*) FROM CardSets"), QString::number(kDefaultSets + 1));
    const QString set = scalar(db, QStringLiteral("SELECT ID FROM CardSets WHERE Name='%1'").arg(kSetName));
    QVERIFY2(set != "<none>", "the learner's card set is there");
    platform::Recordset card = db.openRecordset(
        QStringLiteral("SELECT Card_Front_Plain_Text, Card_Back, Stars, Due_Date, Last_Study_Date, xAttemptNumber "
                       "FROM Table1 WHERE CardSetID=%1")
            .arg(set));
    QVERIFY(card.isValid() && card.moveFirst() && !card.eof());
    QCOMPARE(card.value(0).toString(), kFront);
    QVERIFY2(card.value(1).toString().contains(kBack), qPrintable(card.value(1).toString()));
    QCOMPARE(card.value(2).toInt(), kStarIndex + 1);
    const QString due = card.value(3).toString();
    QVERIFY2(due >= dueEarliest && due <= dueLatest,
             qPrintable(QStringLiteral("%1 not in %2..%3").arg(due, dueEarliest, dueLatest)));
    QCOMPARE(card.value(4).toString(), Stamps::DayStamp(secondDay));
    QCOMPARE(card.value(5).toInt(), 2); // a new card rated above the first star
    card.moveNext();
    QVERIFY2(card.eof(), "one card in the set");
    QCOMPARE(scalar(db, QStringLiteral("SELECT NewCards FROM StatisticsTable WHERE CardSetID=%1 AND StudyDate='%2'")
                            .arg(set, Stamps::DayStamp(secondDay))),
             QString("1"));
    db.close();
}

// The session counters in the language database, back at 0 once the run has ended.
inline void checkStudyCounters(const QString& languageDatabase) {
    platform::Database db;
    QVERIFY(db.openDatabase(languageDatabase, GraphicsModule::LanguageDatabasePassPhrase()));
    QCOMPARE(scalar(db, "SELECT COUNT(*) FROM StudyTable WHERE VALUE<>0"), QString("0"));
    db.close();
}

// The settings the two starts left.
inline void checkSettings(const QString& iniFile, const QString& dataPath) {
    QSettings ini(iniFile, QSettings::IniFormat);
    QCOMPARE(ini.value("Settings/UserLang").toString(), QString("Afrikaans"));
    QCOMPARE(ini.value("Setting/DataPath").toString(), dataPath);
    QCOMPARE(ini.value("Setting/TakeTourAtStartup").toString(), QString("No"));
    // The first start's two notices were closed, so they are not offered again.
    QCOMPARE(ini.value("Setting/" + HelpFrm::DownloadNoticeText).toString(), QString("No"));
    QCOMPARE(ini.value("Setting/Bollon_OpenWebsite").toString(), QString("No"));
    QCOMPARE(ini.value("Settings/MainHwnd").toString(), QString("-1"));
    QCOMPARE(ini.value("HWNDS/CCIT").toString(), QString("-1"));
}

} // namespace wholeprogram
