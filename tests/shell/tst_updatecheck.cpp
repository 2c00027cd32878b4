/*
 * Checks the path from an update-info page to the updater. StoreUpdateReply decides whether a
 * fetched reply replaces the stored ServerResponse. GetUrlText performs the HTTP fetch, and
 * WhenUpdateIsRequiredNow hands a download link to the updater. NoticeLog catches the notices
 * these functions raise, and UpdatePage points the fetch at a LocalHttpServer through an
 * environment variable. StandInProgramFolder provides a folder with an updater that records how it
 * was started. ServerResponse is global and the fixtures reset it, so each slot begins without a
 * stored reply.
 */
#include "shell/GetUrlText.h"
#include "shell/ServerResponseObj.h"
#include "shell/UpdateCheck.h"
#include "shell/UpdaterHandOff.h"
#include "tests/shell/LocalHttpServer.h"
#include "tests/shell/StandInProgramFolder.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>
#include <QtTest>

using namespace GraphicsHelperFunctionsMod;
using testsupport::LocalHttpServer;
using testsupport::StandInProgramFolder;

namespace {

const QString kLink = QStringLiteral("https://downloads.example.org/mnemora/updates.7z");

// Notes every notice as "title: text" instead of showing it.
struct NoticeLog {
    // Each entry is "title: text", in the order the notices were raised.
    QStringList notices;
    NoticeLog() {
        // The lambda captures this, so the log must outlive every notice raised while it is
        // installed.
        SetNoticeRoutine([this](const QString& text, const QString& title) { notices.append(title + ": " + text); });
    }
    // Clears the routine again so notices after the test are not written into a destroyed object.
    ~NoticeLog() { SetNoticeRoutine({}); }
    QStringList titles() const {
        QStringList result;
        // Keeps the text before the first ": ", which is the title added in the constructor.
        for (const QString& notice : notices)
            result.append(notice.section(QStringLiteral(": "), 0, 0));
        return result;
    }
};

// Points the update check at a page of the local server.
struct UpdatePage {
    LocalHttpServer server;
    UpdatePage() {
        // The update check reads its address from this variable, so the fetch goes to the local
        // server and not to the address built into the program.
        qputenv("MNEMORA_UPDATE_INFO_URL", server.url("/update-info.txt").toUtf8());
        // Drops any reply stored by an earlier test, so each test starts with nothing.
        GraphicsModule::ServerResponse = ServerResponseObj();
    }
    ~UpdatePage() { qunsetenv("MNEMORA_UPDATE_INFO_URL"); }
    // Every later request for the page gets this reply and status until serve is called again.
    void serve(const QByteArray& reply, int status = 200) { server.setPage("/update-info.txt", reply, status); }
};

} // namespace

// The update-page reply, the HTTP fetch and the hand-off to a stand-in updater.
class tst_UpdateCheck : public QObject {
    Q_OBJECT
private slots:
    // Each row gives a reply and the expected result: stored or not, the version read, whether an
    // update is required, and the link offered. A reply is kept when its version is empty or equal
    // to the running one, which the rows show to be 1.9.0. Any other version is kept only with a
    // usable link: http or https, trimmed, and free of blanks, tabs and quotes. Versions compare
    // as text, so both 1.8.5 and v1.9.0 count as different and require an update.
    void replyRules_data();
    void replyRules();
    void failedFetchKeepsTheLastReply();
    void getUrlText();
    void getUrlTextGivesUpAfterTheTimeLimit();
    void getUrlTextEndsWhenTheApplicationQuits();
    void handOffCases();
    void checkForUpdatesStartsTheUpdaterWithTheLink();
};

void tst_UpdateCheck::replyRules_data() {
    QTest::addColumn<QString>("reply");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("required");
    QTest::addColumn<QString>("offeredLink");
    const QString link = QStringLiteral("UpdatesLink=") + kLink + QStringLiteral("\\");
    QTest::newRow("this version") << "LatestVersionNumber=1.9.0\\<br>" + link << true << "1.9.0" << false << kLink;
    QTest::newRow("blanks around the version") << "LatestVersionNumber=  1.9.0 \\" << true << "1.9.0" << false << "";
    QTest::newRow("newer") << "<p>LatestVersionNumber=1.10.0\\</p>" + link << true << "1.10.0" << true << kLink;
    QTest::newRow("older") << link + "LatestVersionNumber=1.8.5\\" << true << "1.8.5" << true << kLink;
    QTest::newRow("another spelling") << "LatestVersionNumber=v1.9.0\\" + link << true << "v1.9.0" << true << kLink;
    // The key is matched with its case, so this reply is neither recognised nor stored.
    QTest::newRow("key in lower case") << "latestversionnumber=2.0\\" + link << false << "" << false << "";
    QTest::newRow("error page") << "<html>404 Not Found</html>" << false << "" << false << "";
    // Without the closing backslash no version is read; with an empty version nothing is required,
    // so the reply is kept.
    QTest::newRow("no closing backslash") << link + "LatestVersionNumber=2.0" << true << "" << false << kLink;
    QTest::newRow("value holds its key again")
        << "LatestVersionNumber=LatestVersionNumber=2.0\\" + link << true << "2.0" << true << kLink;
    QTest::newRow("http link") << "LatestVersionNumber=2.0\\UpdatesLink=http://a.example.org/u.7z\\" << true << "2.0"
                               << true << "http://a.example.org/u.7z";
    QTest::newRow("blanks around the link") << "LatestVersionNumber=2.0\\UpdatesLink= https://a.example.org/u.7z  \\"
                                            << true << "2.0" << true << "https://a.example.org/u.7z";
    QTest::newRow("ftp link") << "LatestVersionNumber=2.0\\UpdatesLink=ftp://a.example.org/u.7z\\" << false << ""
                              << false << "";
    QTest::newRow("file link") << "LatestVersionNumber=2.0\\UpdatesLink=file:///etc/passwd\\" << false << "" << false
                               << "";
    QTest::newRow("relative link") << "LatestVersionNumber=2.0\\UpdatesLink=/u.7z\\" << false << "" << false << "";
    QTest::newRow("blank inside") << "LatestVersionNumber=2.0\\UpdatesLink=https://a.example.org/u 2.7z\\" << false
                                  << "" << false << "";
    QTest::newRow("quote inside") << "LatestVersionNumber=2.0\\UpdatesLink=https://a.example.org/\"u.7z\\" << false
                                  << "" << false << "";
    QTest::newRow("argument smuggled in")
        << "LatestVersionNumber=2.0\\UpdatesLink=https://a.example.org/u.7z\" \"--evil\\" << false << "" << false << "";
    QTest::newRow("tab inside") << "LatestVersionNumber=2.0\\UpdatesLink=https://a.example.org/\tu.7z\\" << false << ""
                                << false << "";
    QTest::newRow("empty link") << "LatestVersionNumber=2.0\\UpdatesLink=\\" << false << "" << false << "";
    QTest::newRow("no link") << "LatestVersionNumber=2.0\\" << false << "" << false << "";
    // The version equals the running one, so the reply is kept even though the link is unusable;
    // no link is offered.
    QTest::newRow("bad link, this version")
        << "LatestVersionNumber=1.9.0\\UpdatesLink=ftp://x\\" << true << "1.9.0" << false << "";
}

void tst_UpdateCheck::replyRules() {
    QFETCH(QString, reply);
    QFETCH(bool, stored);
    QFETCH(QString, version);
    QFETCH(bool, required);
    QFETCH(QString, offeredLink);
    // Recognising a reply only asks whether the exact key appears, whatever follows it.
    QCOMPARE(GraphicsModule::IsUpdateInfoReply(reply), reply.contains("LatestVersionNumber="));
    // A reply that is not stored leaves the earlier one in place.
    GraphicsModule::ServerResponse = ServerResponseObj();
    // The reply stored before the test is seeds the current version. A rejected reply must leave
    // exactly this text, and with it no update is required.
    GraphicsModule::ServerResponse.setIniContent(QStringLiteral("LatestVersionNumber=1.9.0\\"));
    QCOMPARE(GraphicsModule::StoreUpdateReply(GraphicsModule::ServerResponse, reply), stored);
    const ServerResponseObj& response = GraphicsModule::ServerResponse;
    if (!stored) {
        QCOMPARE(response.IniContent(), QStringLiteral("LatestVersionNumber=1.9.0\\"));
        QVERIFY(!GraphicsModule::UpdateIsRequired());
        return;
    }
    // A stored reply keeps its text unchanged except that each <br> becomes a CRLF line break.
    QCOMPARE(response.IniContent(), QString(reply).replace("<br>", "\r\n"));
    QCOMPARE(response.LatestVersionNumber(), version);
    // Check_for_updates is true exactly when no update is required.
    QCOMPARE(response.Check_for_updates(), !required);
    QCOMPARE(GraphicsModule::UpdateIsRequired(), required);
    QCOMPARE(GraphicsModule::OfferedUpdatesLink(), offeredLink);
}

void tst_UpdateCheck::failedFetchKeepsTheLastReply() {
    UpdatePage page;
    // Nothing fetched yet and nothing answering: nothing stored.
    GraphicsModule::FetchUpdateInfo();
    QCOMPARE(GraphicsModule::ServerResponse.IniContent(), QString());

    page.serve("LatestVersionNumber=1.9.0\\<br>UpdatesLink=" + kLink.toUtf8() + "\\");
    GraphicsModule::FetchUpdateInfo();
    const QString good = GraphicsModule::ServerResponse.IniContent();
    // The stored text shows the <br> from the served reply turned into CRLF.
    QCOMPARE(good, "LatestVersionNumber=1.9.0\\\r\nUpdatesLink=" + kLink + "\\");

    // Neither the error page nor the ftp offer below may replace the good reply. Because the kept
    // reply names the current version, Check_for_updates stays true.
    page.serve("<html><body>Service Unavailable</body></html>", 503);
    GraphicsModule::FetchUpdateInfo();
    QCOMPARE(GraphicsModule::ServerResponse.IniContent(), good);
    page.serve("LatestVersionNumber=2.0\\UpdatesLink=ftp://a.example.org/u.7z\\");
    GraphicsModule::FetchUpdateInfo();
    QCOMPARE(GraphicsModule::ServerResponse.IniContent(), good);
    QVERIFY(GraphicsModule::ServerResponse.Check_for_updates());
}

// GetUrlText returns the body as text whatever the status. It follows redirects only to http and
// https, and gives an empty string on any failure.
void tst_UpdateCheck::getUrlText() {
    LocalHttpServer server;
    server.setPage("/page", "LatestVersionNumber=1.9.0\\");
    QCOMPARE(GetUrlText(server.url("/page")), QStringLiteral("LatestVersionNumber=1.9.0\\"));
    // The request is sent with this fixed User-Agent header.
    QCOMPARE(server.lastHeader("User-Agent"), QByteArray("Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)"));

    // The status does not matter: an error page's text comes back.
    server.setPage("/missing", "<html>gone</html>", 404);
    QCOMPARE(GetUrlText(server.url("/missing")), QStringLiteral("<html>gone</html>"));
    server.setPage("/broken", "oops", 500);
    QCOMPARE(GetUrlText(server.url("/broken")), QStringLiteral("oops"));

    // UTF-8, with bad bytes replaced.
    server.setPage("/utf8", "caf\xc3\xa9 \xff!");
    QCOMPARE(GetUrlText(server.url("/utf8")), QString::fromUtf8("caf\xc3\xa9 \xef\xbf\xbd!"));

    // At most 64 KiB.
    server.setPage("/full", QByteArray(64 * 1024, 'a'));
    QCOMPARE(GetUrlText(server.url("/full")).size(), 64 * 1024);
    server.setPage("/huge", QByteArray(64 * 1024 + 1, 'a'));
    QCOMPARE(GetUrlText(server.url("/huge")), QString());

    // Redirects are followed to http and https only.
    server.setAnswer("/moved", {301, "moved", "Location: /page\r\n", false});
    QCOMPARE(GetUrlText(server.url("/moved")), QStringLiteral("LatestVersionNumber=1.9.0\\"));
    for (const QByteArray& target : {QByteArray("file:///etc/hostname"), QByteArray("ftp://127.0.0.1/page")}) {
        server.setAnswer("/elsewhere", {302, "elsewhere", "Location: " + target + "\r\n", false});
        server.requestedPaths.clear();
        QCOMPARE(GetUrlText(server.url("/elsewhere")), QString());
        // Only /elsewhere is requested, which shows that the file and ftp targets were never
        // fetched.
        QCOMPARE(server.requestedPaths, QList<QByteArray>({"/elsewhere"}));
    }

    // No server, or no web address at all.
    const QString refused = server.url("/page").replace(QString::number(QUrl(server.url("/")).port()), "1");
    QCOMPARE(GetUrlText(refused), QString());
    QCOMPARE(GetUrlText(QStringLiteral("file:///etc/hostname")), QString());
    QCOMPARE(GetUrlText(QString()), QString());
}

// The silent answer never replies, so only the 1500 ms limit ends the wait. The 1400 ms bound
// leaves room for timer slack.
void tst_UpdateCheck::getUrlTextGivesUpAfterTheTimeLimit() {
    LocalHttpServer server;
    server.setAnswer("/silent", {200, {}, {}, true});
    QElapsedTimer clock;
    clock.start();
    QCOMPARE(GetUrlText(server.url("/silent"), 1500), QString());
    QVERIFY(clock.elapsed() >= 1400);
    QVERIFY(server.requestedPaths.contains("/silent"));
}

// GetUrlText runs inside exec with a 60 s limit, and the quit is queued 300 ms later. The test
// passes only if the quit ends GetUrlText's wait well before its limit, returning an empty string.
void tst_UpdateCheck::getUrlTextEndsWhenTheApplicationQuits() {
    LocalHttpServer server;
    server.setAnswer("/silent", {200, {}, {}, true});
    QString text = QStringLiteral("not called");
    QElapsedTimer clock;
    // The zero-delay shot starts the fetch from inside the event loop that exec runs, so the quit
    // has a loop to end.
    QTimer::singleShot(0, this, [&] {
        QTimer::singleShot(300, qApp, &QCoreApplication::quit);
        clock.start();
        text = GetUrlText(server.url("/silent"), 60000);
    });
    qApp->exec();
    QCOMPARE(text, QString());
    QVERIFY(clock.elapsed() < 30000);
}

void tst_UpdateCheck::handOffCases() {
    // An archive waits: only that is said, and the updater is not started.
    {
        StandInProgramFolder program;
        NoticeLog log;
        program.writeUpdater();
        QVERIFY(testsupport::writeFile(program.path() + "updates.7z", "archive"));
        QCOMPARE(WhenUpdateIsRequiredNow(kLink), UpdateHandOff::ArchiveWaiting);
        QCOMPARE(log.titles(), QStringList({"Mnemora Updater"}));
        // The pause gives an updater that was wrongly started time to leave its trace before
        // updaterRan is checked.
        QTest::qWait(300);
        QVERIFY(!program.updaterRan());
    }
    // The updater already runs.
    {
        StandInProgramFolder program;
        NoticeLog log;
        program.writeUpdater(true);
        QProcess running;
        running.start(program.path() + "Mnemora_Updater", {});
        QVERIFY(running.waitForStarted(10000));
        QTRY_VERIFY_WITH_TIMEOUT(program.updaterRan(), 20000);
        QCOMPARE(WhenUpdateIsRequiredNow(kLink), UpdateHandOff::UpdaterRunning);
        QCOMPARE(log.titles(), QStringList({"Mnemora"}));
        QVERIFY(log.notices.first().contains("already"));
        QVERIFY(testsupport::writeFile(program.path() + "release", ""));
        QVERIFY(running.waitForFinished(20000));
    }
    // The updater starts with the link as its one argument, after the notice.
    {
        StandInProgramFolder program;
        NoticeLog log;
        program.writeUpdater();
        QCOMPARE(WhenUpdateIsRequiredNow(kLink), UpdateHandOff::UpdaterStarted);
        QCOMPARE(log.titles(), QStringList({"Mnemora"}));
        QVERIFY(log.notices.first().contains("new version"));
        // The updater receives "1" followed by the link.
        QCOMPARE(program.updaterArguments(), QStringList({"1", kLink}));
    }
    // No updater: the user is told, and so is the caller.
    {
        StandInProgramFolder program;
        NoticeLog log;
        QCOMPARE(WhenUpdateIsRequiredNow(kLink), UpdateHandOff::UpdaterNotStarted);
        // No updater is in the folder, so two notices are raised and the last one says the start
        // failed.
        QCOMPARE(log.titles(), QStringList({"Mnemora", "Mnemora"}));
        QVERIFY(log.notices.last().contains("could not be started"));
    }
}

// One page is served three times over with different replies, and CheckForUpdates acts on each.
// The reply naming the current version raises no notice. The newer version with an ftp link is
// dropped like a failed fetch. The newer version with a usable link starts the updater.
void tst_UpdateCheck::checkForUpdatesStartsTheUpdaterWithTheLink() {
    UpdatePage page;
    StandInProgramFolder program;
    NoticeLog log;
    program.writeUpdater();

    // Current: nothing is said, the reply is there for the menu's own message.
    page.serve("LatestVersionNumber=1.9.0\\<br>UpdatesLink=" + kLink.toUtf8() + "\\");
    GraphicsModule::CheckForUpdates();
    QVERIFY(log.notices.isEmpty());
    QVERIFY(!GraphicsModule::ServerResponse.IniContent().isEmpty());
    QVERIFY(GraphicsModule::ServerResponse.Check_for_updates());

    // An offer with an unusable link is ignored like a failed fetch.
    page.serve("LatestVersionNumber=2.0.0\\<br>UpdatesLink=ftp://a.example.org/u.7z\\");
    GraphicsModule::CheckForUpdates();
    QVERIFY(log.notices.isEmpty());
    // The ftp offer was not stored; the earlier 1.9.0 reply is still in place, so
    // Check_for_updates stays true.
    QVERIFY(GraphicsModule::ServerResponse.Check_for_updates());

    // A new version: the updater gets the link without the blanks around it.
    page.serve("LatestVersionNumber=2.0.0\\<br>UpdatesLink=  " + kLink.toUtf8() + " \\");
    GraphicsModule::CheckForUpdates();
    QCOMPARE(log.titles(), QStringList({"Mnemora"}));
    // The blanks around the link are trimmed before it is passed as the updater's second argument.
    QCOMPARE(program.updaterArguments(), QStringList({"1", kLink}));
    // The stored 2.0.0 reply now requires an update, so Check_for_updates is false.
    QVERIFY(!GraphicsModule::ServerResponse.Check_for_updates());
}

QTEST_MAIN(tst_UpdateCheck)
#include "tst_updatecheck.moc"
