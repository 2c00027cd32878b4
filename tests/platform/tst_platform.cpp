/*
 * Qt Test cases for the platform layer: twips-to-pixel rounding, settings kept under a section and
 * key, a clock that can be pinned or run on from a chosen moment, path helpers, a private
 * temporary folder, and termination signals delivered as Qt signals. The settings and clock tests
 * rely on scoped helpers from the test support header; once a FixedClock leaves its scope, the
 * clock is no longer fixed. The last test forks a child that sleeps for good and, by polling
 * waitpid from the parent, checks that the termination signal ends it.
 */
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/TempFolder.h"
#include "platform/TerminationSignals.h"
#include "platform/Twips.h"
#include "tests/support/TestSupport.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

class tst_Platform : public QObject {
    Q_OBJECT
private slots:
    void twipsRoundHalfToEven_data();
    void twipsRoundHalfToEven();
    void settingsRoundTrip();
    void clockCanBeFixed();
    void pathHelpers();
    void plainFileNames_data();
    void plainFileNames();
    void privateTempFolder();
    void terminationSignalsArriveAsQtSignals();
    void hungEndIsEndedByTheSignal_data();
    void hungEndIsEndedByTheSignal();
};

void tst_Platform::twipsRoundHalfToEven_data() {
    QTest::addColumn<double>("twips");
    QTest::addColumn<int>("pixels");
    QTest::newRow("zero") << 0.0 << 0;
    QTest::newRow("exact") << 150.0 << 10;
    QTest::newRow("half down to even") << 7.5 << 0; // 0.5 px
    QTest::newRow("half up to even") << 22.5 << 2;  // 1.5 px
    QTest::newRow("2.5 to 2") << 37.5 << 2;
    QTest::newRow("below half") << 7.0 << 0;
    QTest::newRow("above half") << 8.0 << 1;
    QTest::newRow("negative half") << -22.5 << -2;
}

// Both axes are checked against the same table, so the horizontal and vertical scales must be
// equal here.
void tst_Platform::twipsRoundHalfToEven() {
    QFETCH(double, twips);
    QFETCH(int, pixels);
    QCOMPARE(platform::Twips::ToPixelsX(twips), pixels);
    QCOMPARE(platform::Twips::ToPixelsY(twips), pixels);
}

void tst_Platform::settingsRoundTrip() {
    testsupport::TempSettings settings;
    // The third argument is what comes back when the key is absent, and the fresh settings hold no
    // DataPath yet.
    QCOMPARE(platform::GetSetting("Setting", "DataPath", "none"), QString("none"));
    platform::SaveSetting("Setting", "DataPath", "/home/x/ZorvekData/");
    platform::SaveSetting("HWNDS", "CCIT", "-1");
    QCOMPARE(platform::GetSetting("Setting", "DataPath"), QString("/home/x/ZorvekData/"));
    QCOMPARE(platform::GetSetting("HWNDS", "CCIT"), QString("-1"));
    // After deleting, the default is returned again, so the key is removed rather than stored
    // empty.
    platform::DeleteSetting("Setting", "DataPath");
    QCOMPARE(platform::GetSetting("Setting", "DataPath", "gone"), QString("gone"));
    QCOMPARE(platform::SettingsFile(), settings.file());
}

void tst_Platform::clockCanBeFixed() {
    // A leap day, thirty seconds before midnight, so a running clock can be driven into 1 March
    // within the test.
    const QDateTime at(QDate(2024, 2, 29), QTime(23, 59, 30));
    {
        testsupport::FixedClock clock(at);
        QCOMPARE(platform::Clock::Now(), at);
        QCOMPARE(platform::Clock::Today(), QDate(2024, 2, 29));
    }
    QVERIFY(!platform::Clock::IsFixed());
    QVERIFY(qAbs(platform::Clock::Now().secsTo(QDateTime::currentDateTime())) < 5);

    // A clock started at a moment runs on from it, over midnight, until it is reset.
    platform::Clock::SetRunningFrom(at);
    QVERIFY(platform::Clock::IsFixed());
    const QDateTime started = platform::Clock::Now();
    QVERIFY2(started >= at && started < at.addSecs(5), qPrintable(started.toString(Qt::ISODate)));
    // Polls for up to 10 s until the running clock has moved past its starting moment.
    QVERIFY(QTest::qWaitFor([&] { return platform::Clock::Now() > started; }, 10000));
    // Restarting at 23:59:59 leaves one second before midnight, after which Today must become
    // 2024-03-01.
    platform::Clock::SetRunningFrom(at.addSecs(29));
    QVERIFY(QTest::qWaitFor([] { return platform::Clock::Today() == QDate(2024, 3, 1); }, 20000));
    platform::Clock::Reset();
    QVERIFY(!platform::Clock::IsFixed());
    QVERIFY(qAbs(platform::Clock::Now().secsTo(QDateTime::currentDateTime())) < 5);
}

void tst_Platform::pathHelpers() {
    using namespace platform::Paths;
    QCOMPARE(WithTrailingSlash("/a/b"), QString("/a/b/"));
    QCOMPARE(WithTrailingSlash("/a/b/"), QString("/a/b/"));
    // An empty path stays empty rather than becoming "/".
    QCOMPARE(WithTrailingSlash(""), QString(""));
    // Every trailing slash is stripped, but the root keeps its only slash.
    QCOMPARE(WithoutTrailingSlash("/a/b//"), QString("/a/b"));
    QCOMPARE(WithoutTrailingSlash("/"), QString("/"));
    QTemporaryDir dir;
    // An existing folder comes back unchanged, while a missing file or an empty input gives an
    // empty string.
    QCOMPARE(ShortPath(dir.path()), dir.path());
    QCOMPARE(ShortPath(dir.path() + "/missing.txt"), QString());
    QCOMPARE(ShortPath(""), QString());
}

void tst_Platform::plainFileNames_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("plain");
    QTest::newRow("plain") << "i_12_240101120000.jpg" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("slash") << "a/b.jpg" << false;
    QTest::newRow("backslash") << "a\\b.jpg" << false;
    QTest::newRow("dotdot") << ".." << false;
    // A name only starting with ".." is refused too, so ".." is rejected anywhere, not just as the
    // whole name.
    QTest::newRow("dotdot inside") << "..x.jpg" << false;
    QTest::newRow("nul") << QString("a") + QChar(0) + "b" << false;
}

void tst_Platform::plainFileNames() {
    QFETCH(QString, name);
    QFETCH(bool, plain);
    QCOMPARE(platform::Paths::IsPlainFileName(name), plain);
}

void tst_Platform::privateTempFolder() {
    const QString folder = platform::PrivateTempFolder();
    QVERIFY(folder.endsWith('/'));
    QFileInfo info(folder);
    QVERIFY(info.isDir());
    // Neither group nor others may read or write the folder.
    QCOMPARE(info.permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup),
             QFile::Permissions());
    // A second call must return the same folder rather than making a new one.
    QCOMPARE(platform::PrivateTempFolder(), folder);
}

void tst_Platform::terminationSignalsArriveAsQtSignals() {
    QSignalSpy spy(platform::TerminationSignals::instance(), &platform::TerminationSignals::received);
    // The process goes on: the program decides what a termination request does.
    ::raise(SIGTERM);
    ::raise(SIGHUP);
    ::raise(SIGTERM);
    // QTRY_COMPARE spins the event loop until the emissions arrive; three signals, in raise order,
    // with the repeated SIGTERM not merged.
    QTRY_COMPARE(spy.count(), 3);
    QCOMPARE(spy.at(0).at(0).toInt(), SIGTERM);
    QCOMPARE(spy.at(1).at(0).toInt(), SIGHUP);
    QCOMPARE(spy.at(2).at(0).toInt(), SIGTERM);
}

void tst_Platform::hungEndIsEndedByTheSignal_data() {
    QTest::addColumn<QString>("when");
    QTest::newRow("in the loop, its close hangs") << "loop";
    QTest::newRow("in the loop's last moment, the end hangs") << "last moment";
    QTest::newRow("after the loop") << "after";
}

void tst_Platform::hungEndIsEndedByTheSignal() {
    // A process whose orderly end hangs (it sleeps for good) is ended by the termination signal.
    QFETCH(QString, when);
    // The child (pid 0) sets a 200 ms grace, sets up one of three cases, then pauses for good, so
    // only a signal can end it.
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        platform::TerminationSignals* receiver = platform::TerminationSignals::instance();
        receiver->setEndGrace(200);
        if (when == QLatin1String("loop")) {
            // As the program's handler arms it; the close that follows never gets through.
            ::signal(SIGTERM, SIG_IGN);
            // With SIGTERM ignored, the test still expects endWithin to end the process by SIGTERM
            // once the 200 ms pass.
            platform::TerminationSignals::endWithin(SIGTERM, 200);
        } else if (when == QLatin1String("last moment")) {
            // Arrived, but no loop read it before the loop ended.
            ::raise(SIGTERM);
            receiver->eventLoopEnded();
        } else {
            receiver->eventLoopEnded();
            ::raise(SIGTERM);
        }
        for (;;)
            ::pause();
    }
    int status = 0;
    pid_t ended = 0;
    QElapsedTimer waited;
    waited.start();
    // Polls every 20 ms for up to 30 s with WNOHANG, so a child that never ends cannot block the
    // test.
    while ((ended = ::waitpid(child, &status, WNOHANG)) == 0 && waited.elapsed() < 30000)
        QThread::msleep(20);
    // On timeout the child is killed and reaped, so no process or zombie outlives the failed test.
    if (ended == 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        QFAIL("the process still ran");
    }
    // The child must have died of SIGTERM itself, not exited or been ended by another signal.
    QVERIFY(WIFSIGNALED(status));
    QCOMPARE(WTERMSIG(status), SIGTERM);
}

QTEST_GUILESS_MAIN(tst_Platform)
#include "tst_platform.moc"
