/*
 * Tests NetGrab against a LocalHttpServer running in the same process. Each test gives the server
 * pages or scripted answers, starts a download, and spins the event loop until Events has seen the
 * complete or failed signal. It then checks Bytes, Busy, Duration, sizeBytes and SaveAs. Failures,
 * cancels and empty addresses must leave nothing to save and must keep an existing file unchanged.
 * peakMemoryKiB lets the large-body test bound how much memory a download holds, and that bound is
 * skipped when ADDRESS_SANITIZER is 1.
 */
#include "langtools/netgrab/NetGrab.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using testsupport::LocalHttpServer;

// GCC names a build under AddressSanitizer with a macro, clang with a feature.
#if defined(__SANITIZE_ADDRESS__)
#define ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ADDRESS_SANITIZER 1
#endif
#endif
#ifndef ADDRESS_SANITIZER
// Defaulting to 0 lets the #if in largeBodyStreamsToDisk test the macro whether or not a sanitizer
// defined it.
#define ADDRESS_SANITIZER 0
#endif

namespace {

// Builds a body of size bytes from lowercase letters only, so any byte out of place shows in a
// compare. For example, i=0 gives 'a', i=1 gives 'h', and i=251 gives (1757+1)%26=16, which is
// 'q'.
QByteArray pattern(qint64 size) {
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char('a' + (i * 7 + i / 251) % 26);
    return bytes;
}

// The peak resident memory of this process, in KiB.
qint64 peakMemoryKiB() {
    // VmHWM in /proc/self/status is the kernel's high-water mark of resident memory, so it only
    // grows. The function returns -1 when the file cannot be read or the line is absent.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

// Every event of one control, in order.
struct Events {
    // The spies connect when the object is built, so Events must exist before DownloadStart, or
    // signals raised early are lost.
    QSignalSpy complete, failed, progress;
    explicit Events(NetGrab& grab)
        : complete(&grab, &NetGrab::DownloadComplete), failed(&grab, &NetGrab::DownloadFailed),
          progress(&grab, &NetGrab::DownloadProgress) {}
    // The QTRY waits poll this until either final signal has fired.
    bool ended() const { return complete.count() + failed.count() > 0; }
};

} // namespace

class tst_NetGrab : public QObject {
    Q_OBJECT
private slots:
    void progressThenCompleteAndSave();
    void bodyWithoutLengthHasNoKnownSize();
    // QtTest runs failures once for each row added here.
    void failures_data();
    void failures();
    void redirectIsFollowed();
    void secondStartCancelsTheFirst();
    void cancelRaisesNothingAndStaysBusy();
    void emptyAddressDoesNothing();
    void saveAsBeforeAnyDataKeepsTheOldFile();
    void readOptionsAndCacheControl();
    void largeBodyStreamsToDisk();
};

void tst_NetGrab::progressThenCompleteAndSave() {
    LocalHttpServer server;
    // The body is 3 MiB and 17 bytes (3145745 bytes). This exact count must appear as the complete
    // signal's argument, as the last progress count, and in Bytes().
    const QByteArray body = pattern(3 * 1024 * 1024 + 17);
    server.setPage("/file.bin", body);
    NetGrab grab;
    Events events(grab);
    QVector<qint64> sizesSeen;
    QVector<qint32> durationsSeen;
    // Records sizeBytes and Duration at every progress signal. The loops below require the full
    // announced length to be known, and Duration to read 0, while the transfer is still running.
    connect(&grab, &NetGrab::DownloadProgress, this, [&](qint64) {
        sizesSeen.append(grab.sizeBytes);
        durationsSeen.append(grab.Duration());
    });
    grab.DownloadStart(server.url("/file.bin"), NetGrab::ReadFromServer);
    QVERIFY(grab.Busy());
    QCOMPARE(grab.Duration(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(events.ended(), 30000);
    QCOMPARE(events.failed.count(), 0);
    QCOMPARE(events.complete.count(), 1);
    QCOMPARE(events.complete.at(0).at(0).toLongLong(), qint64(body.size()));
    QVERIFY(events.progress.count() >= 1);
    // Progress counts grow to the whole body; the total is the announced length throughout.
    qint64 last = 0;
    for (const auto& args : events.progress) {
        // Each progress count must be strictly larger than the one before it.
        QVERIFY(args.at(0).toLongLong() > last);
        last = args.at(0).toLongLong();
    }
    QCOMPARE(last, qint64(body.size()));
    for (qint64 size : sizesSeen)
        QCOMPARE(size, qint64(body.size()));
    for (qint32 duration : durationsSeen)
        QCOMPARE(duration, 0);
    QVERIFY(!grab.Busy());
    // After the end only a non-negative Duration is required, because its exact value depends on
    // timing.
    QVERIFY(grab.Duration() >= 0);
    QCOMPARE(grab.Bytes(), body);

    QTemporaryDir dir;
    const QString target = dir.path() + QStringLiteral("/saved.bin");
    // Writing "old" first makes SaveAs replace an existing file. The entry list below then checks
    // that no other file was left beside it.
    QVERIFY(testsupport::writeFile(target, "old"));
    QVERIFY(grab.SaveAs(target));
    QCOMPARE(testsupport::readFile(target), body);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("saved.bin")});
    // Saving into a folder that does not exist fails.
    QVERIFY(!grab.SaveAs(dir.path() + QStringLiteral("/missing/saved.bin")));
}

void tst_NetGrab::bodyWithoutLengthHasNoKnownSize() {
    LocalHttpServer server;
    LocalHttpServer::Answer answer;
    answer.body = pattern(200000);
    answer.noLength = true;
    server.setAnswer("/open.bin", answer);
    NetGrab grab;
    Events events(grab);
    grab.DownloadStart(server.url("/open.bin"));
    QTRY_VERIFY_WITH_TIMEOUT(events.ended(), 30000);
    QCOMPARE(events.complete.count(), 1);
    // With no announced length, sizeBytes stays -1, yet the whole body still arrives.
    QCOMPARE(grab.sizeBytes, qint64(-1));
    QCOMPARE(grab.Bytes(), answer.body);
}

void tst_NetGrab::failures_data() {
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("never");
    QTest::addColumn<bool>("noLength");
    QTest::addColumn<qint64>("cutAfter");
    QTest::addColumn<QString>("address"); // used instead of the server's path when set
    QTest::addColumn<qint32>("errNum");   // 0: any

    // Each row sets the server's answer for path. An empty address means the server's own URL is
    // used, and errNum 0 accepts any error code.
    QTest::newRow("404 with a body") << QByteArray("/missing") << 404 << false << false << qint64(-1) << QString()
                                     << NetGrab::ErrHttpStatus;
    QTest::newRow("500") << QByteArray("/broken") << 500 << false << false << qint64(-1) << QString()
                         << NetGrab::ErrHttpStatus;
    QTest::newRow("cut mid-body") << QByteArray("/cut") << 200 << false << false << qint64(40000) << QString()
                                  << qint32(0);
    QTest::newRow("never answers") << QByteArray("/silent") << 200 << true << false << qint64(-1) << QString()
                                   << NetGrab::ErrTimeout;
    // In failures the limit is 50000 and every body is 100000 bytes. This row announces that
    // length, and the next row sends the same body without a length.
    QTest::newRow("announced over the limit")
        << QByteArray("/big") << 200 << false << false << qint64(-1) << QString() << NetGrab::ErrTooLarge;
    QTest::newRow("unannounced over the limit")
        << QByteArray("/bigopen") << 200 << false << true << qint64(-1) << QString() << NetGrab::ErrTooLarge;
    // Scheme rows give their address directly, so the server's answer is never asked for.
    QTest::newRow("file address") << QByteArray() << 0 << false << false << qint64(-1)
                                  << QStringLiteral("file:///etc/passwd") << NetGrab::ErrBadScheme;
    QTest::newRow("ftp address") << QByteArray() << 0 << false << false << qint64(-1)
                                 << QStringLiteral("ftp://127.0.0.1/x") << NetGrab::ErrBadScheme;
    QTest::newRow("not an address") << QByteArray() << 0 << false << false << qint64(-1)
                                    << QStringLiteral("arbitraryUpdates_Link") << NetGrab::ErrBadScheme;
    // "down" is a marker: failures closes the server and then aims at its address.
    QTest::newRow("server down") << QByteArray() << 0 << false << false << qint64(-1) << QStringLiteral("down")
                                 << qint32(0);
}

void tst_NetGrab::failures() {
    QFETCH(QByteArray, path);
    QFETCH(int, status);
    QFETCH(bool, never);
    QFETCH(bool, noLength);
    QFETCH(qint64, cutAfter);
    QFETCH(QString, address);
    QFETCH(qint32, errNum);

    LocalHttpServer server;
    LocalHttpServer::Answer answer;
    answer.status = status;
    // Every row uses the same 100000-byte body, twice the size limit set below.
    answer.body = pattern(100000);
    answer.never = never;
    answer.noLength = noLength;
    answer.cutAfter = cutAfter;
    server.setAnswer(path, answer);
    if (address == QLatin1String("down")) {
        server.keepPort();
        server.close();
        address = server.url("/file.bin");
    }
    QTemporaryDir dir;
    const QString target = dir.path() + QStringLiteral("/kept.bin");
    QVERIFY(testsupport::writeFile(target, "old"));

    NetGrab grab;
    grab.setSizeLimit(50000);
    // A 1500 ms transfer timeout lets "never answers" fail well inside the 30-second wait.
    grab.setTransferTimeout(1500);
    Events events(grab);
    // A good download first: a failure must not leave its bytes to be saved.
    LocalHttpServer other;
    other.setPage("/good", "earlier");
    grab.DownloadStart(other.url("/good"));
    QTRY_VERIFY_WITH_TIMEOUT(events.ended(), 30000);
    QCOMPARE(grab.Bytes(), QByteArray("earlier"));
    // Only complete and progress are cleared. The later check that failed counts exactly 1
    // therefore also requires that the good download raised no failure.
    events.complete.clear();
    events.progress.clear();
    grab.DownloadStart(address.isEmpty() ? server.url(path) : address);
    QTRY_VERIFY_WITH_TIMEOUT(events.ended(), 30000);
    QCOMPARE(events.complete.count(), 0);
    QCOMPARE(events.failed.count(), 1);
    if (errNum != 0)
        QCOMPARE(events.failed.at(0).at(0).toInt(), errNum);
    // Every failure carries a non-empty message as its second argument.
    QVERIFY(!events.failed.at(0).at(1).toString().isEmpty());
    QVERIFY(!grab.Busy());
    QVERIFY(!grab.SaveAs(target));
    QCOMPARE(testsupport::readFile(target), QByteArray("old"));
    // No second event follows.
    QTest::qWait(200);
    QCOMPARE(events.failed.count(), 1);
}

void tst_NetGrab::redirectIsFollowed() {
    LocalHttpServer server;
    LocalHttpServer::Answer moved;
    moved.status = 302;
    moved.body = "moved";
    // A relative Location makes the redirect go to another path on the same server.
    moved.headers = "Location: /there.bin\r\n";
    server.setAnswer("/here.bin", moved);
    server.setPage("/there.bin", "the real body");
    NetGrab grab;
    Events events(grab);
    grab.DownloadStart(server.url("/here.bin"));
    QTRY_VERIFY_WITH_TIMEOUT(events.ended(), 30000);
    QCOMPARE(events.complete.count(), 1);
    QCOMPARE(grab.Bytes(), QByteArray("the real body"));

    // A redirect to a local file is not followed.
    moved.headers = "Location: file:///etc/passwd\r\n";
    server.setAnswer("/sneaky.bin", moved);
    // failed is not cleared, so the expected count of 1 also requires that the first redirect
    // raised no failure.
    events.complete.clear();
    grab.DownloadStart(server.url("/sneaky.bin"));
    QTRY_VERIFY_WITH_TIMEOUT(events.ended(), 30000);
    QCOMPARE(events.complete.count(), 0);
    QCOMPARE(events.failed.count(), 1);
}

void tst_NetGrab::secondStartCancelsTheFirst() {
    LocalHttpServer server;
    LocalHttpServer::Answer silent;
    silent.never = true;
    server.setAnswer("/slow", silent);
    server.setPage("/fast", "second");
    NetGrab grab;
    Events events(grab);
    grab.DownloadStart(server.url("/slow"));
    // Waits until the server has seen the /slow request, so the second start interrupts a request
    // already under way.
    QTRY_COMPARE_WITH_TIMEOUT(server.requestedPaths.size(), 1, 30000);
    grab.DownloadStart(server.url("/fast"));
    QTRY_VERIFY_WITH_TIMEOUT(events.ended(), 30000);
    // The extra wait gives a late failure from the abandoned first request time to show.
    QTest::qWait(300);
    QCOMPARE(events.failed.count(), 0);
    QCOMPARE(events.complete.count(), 1);
    QCOMPARE(grab.Bytes(), QByteArray("second"));
}

void tst_NetGrab::cancelRaisesNothingAndStaysBusy() {
    LocalHttpServer server;
    LocalHttpServer::Answer cut;
    cut.body = pattern(100000);
    // The server sends 30000 of the 100000 bytes, with hold set on the answer.
    cut.cutAfter = 30000;
    cut.hold = true;
    server.setAnswer("/part", cut);
    NetGrab grab;
    // The 500 ms timeout is a third of the 1.5-second wait below. A failure left running after the
    // cancel would have time to fire.
    grab.setTransferTimeout(500);
    Events events(grab);
    grab.DownloadStart(server.url("/part"));
    // Cancels only after data has arrived, so there are partial bytes that SaveAs must refuse.
    QTRY_VERIFY_WITH_TIMEOUT(events.progress.count() > 0, 30000);
    grab.DownloadCancel();
    // Busy stays true after DownloadCancel, both at once and after the wait.
    QVERIFY(grab.Busy());
    // Well past the transfer timeout.
    QTest::qWait(1500);
    QVERIFY(!events.ended());
    QVERIFY(grab.Busy());
    // What arrived before the cancel is not a download to save.
    QTemporaryDir dir;
    QVERIFY(!grab.SaveAs(dir.path() + QStringLiteral("/part.bin")));
    QVERIFY(!QFile::exists(dir.path() + QStringLiteral("/part.bin")));
}

void tst_NetGrab::emptyAddressDoesNothing() {
    NetGrab grab;
    Events events(grab);
    // An empty address leaves the object idle and raises no signal of any kind.
    grab.DownloadStart(QString());
    QVERIFY(!grab.Busy());
    QTest::qWait(100);
    QVERIFY(!events.ended());
    QCOMPARE(events.progress.count(), 0);
}

void tst_NetGrab::saveAsBeforeAnyDataKeepsTheOldFile() {
    NetGrab grab;
    QTemporaryDir dir;
    const QString target = dir.path() + QStringLiteral("/kept.bin");
    QVERIFY(testsupport::writeFile(target, "old"));
    // A NetGrab that never downloaded has nothing to save.
    QVERIFY(!grab.SaveAs(target));
    QCOMPARE(testsupport::readFile(target), QByteArray("old"));
}

void tst_NetGrab::readOptionsAndCacheControl() {
    LocalHttpServer server;
    server.setPage("/a", "a");
    NetGrab grab;
    Events events(grab);
    grab.DownloadStart(server.url("/a"), NetGrab::ReadFromServer);
    QTRY_VERIFY_WITH_TIMEOUT(events.ended(), 30000);
    // ReadFromServer adds "Cache-Control: no-cache" to the request. The default start, below,
    // sends no such header.
    QCOMPARE(server.lastHeader("Cache-Control"), QByteArray("no-cache"));
    events.complete.clear();
    grab.DownloadStart(server.url("/a"));
    QTRY_VERIFY_WITH_TIMEOUT(events.ended(), 30000);
    QCOMPARE(server.lastHeader("Cache-Control"), QByteArray());
}

void tst_NetGrab::largeBodyStreamsToDisk() {
    const qint64 size = 200LL * 1024 * 1024;
    LocalHttpServer server;
    LocalHttpServer::Answer big;
    // The server generates 200 MiB, and the size limit is raised above that so the download can
    // succeed.
    big.generated = size;
    server.setAnswer("/big.bin", big);
    NetGrab grab;
    grab.setSizeLimit(500LL * 1024 * 1024);
    Events events(grab);
    // Measured before the start. Because VmHWM only grows, the difference gives the peak growth
    // during the download.
    const qint64 before = peakMemoryKiB();
    grab.DownloadStart(server.url("/big.bin"), NetGrab::ReadFromServer);
    QTRY_VERIFY_WITH_TIMEOUT(events.ended(), 300000);
    QCOMPARE(events.complete.count(), 1);
    QCOMPARE(events.complete.at(0).at(0).toLongLong(), size);
#if !ADDRESS_SANITIZER // its quarantine keeps what the download freed: no bound to read
    const qint64 growth = peakMemoryKiB() - before;
    // 64 MiB is 65536 KiB, about a third of the 204800 KiB body, so a download that kept the body
    // in memory would fail this check.
    QVERIFY2(growth < 64 * 1024, qPrintable(QStringLiteral("peak memory grew by %1 KiB").arg(growth)));
#else
    Q_UNUSED(before);
#endif
}

// Supplies main with an application object, whose event loop the QTRY waits and qWait calls spin.
QTEST_MAIN(tst_NetGrab)
#include "tst_netgrab.moc"
