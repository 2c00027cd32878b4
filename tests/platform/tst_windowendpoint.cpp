#include "platform/HandOverBlock.h"
#include "platform/SingleInstance.h"
#include "platform/WindowEndpoint.h"
#include "tests/support/TestSupport.h"

#include <QEventLoop>
#include <QLocalSocket>
#include <QProcess>
#include <QSharedMemory>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sys/ipc.h>
#include <sys/shm.h>

using platform::EndpointFrame;
using platform::WindowEndpoint;
namespace Endpoints = platform::Endpoints;

namespace {

// A path longer than the old 256-byte block, with blanks and letters of several bytes each.
QString LongPath() {
    QString path = QStringLiteral("/home/learner/My Packages/");
    for (int i = 0; i < 40; ++i)
        path += QStringLiteral("مجموعة ") + QString::number(i) + QLatin1Char('/');
    return path + QStringLiteral("set one.pkg");
}

QString Describe(const EndpointFrame& frame) {
    switch (frame.kind) {
    case EndpointFrame::Activate:
        return QStringLiteral("activate");
    case EndpointFrame::PassFile:
        return QStringLiteral("1025 %1").arg(frame.count);
    case EndpointFrame::SetText:
        return QStringLiteral("settext ") + frame.text;
    }
    return {};
}

void Print(const QString& line) {
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// The other process of a test, run as this program with --peer:
//   instance [hang]   holds the instance lock, listens on the discovery endpoint and a window endpoint,
//                     prints "ready <window name>" and every frame; with hang a hand-over never ends
//   send <name> <path> hands the path over to that endpoint; exit status 0 when it was answered
//   stale-block <size> leaves a block of that size behind by dying while it holds it
int RunPeer(const QStringList& args) {
    const QString mode = args.value(0);
    if (mode == QLatin1String("instance")) {
        platform::SingleInstance instance;
        if (instance.tryLock() != platform::SingleInstance::Result::Locked) {
            Print(QStringLiteral("busy"));
            return 2;
        }
        WindowEndpoint discovery;
        WindowEndpoint window;
        if (!discovery.listenAs(Endpoints::DiscoveryName()) || !window.listen())
            return 3;
        const bool hang = args.value(1) == QLatin1String("hang");
        const auto proc = [hang](const EndpointFrame& frame) {
            QString line = Describe(frame);
            if (frame.kind == EndpointFrame::PassFile)
                line += QStringLiteral(" path=") + QString::fromUtf8(platform::HandOverBlock::Read(frame.count));
            Print(line);
            if (hang && frame.kind == EndpointFrame::PassFile)
                QEventLoop().exec();
        };
        discovery.setWindowProc(proc);
        window.setWindowProc(proc);
        Print(QStringLiteral("ready ") + window.name());
        return QCoreApplication::exec();
    }
    if (mode == QLatin1String("send")) {
        const QByteArray path = args.value(2).toUtf8();
        platform::HandOverBlock::Writer block;
        if (!block.write(path))
            return 4;
        return Endpoints::SendAndAwaitDone(args.value(1), EndpointFrame::passFile(path.size())) ? 0 : 5;
    }
    if (mode == QLatin1String("stale-block")) {
        // Made the way any program of the user could: under the block's key, with its own size and
        // permissions, then left by a crash, an ordinary exit, or held by a sender that hangs.
        const QByteArray key = QFile::encodeName(platform::HandOverBlock::KeyPath());
        QFile keyFile(platform::HandOverBlock::KeyPath());
        keyFile.open(QIODevice::WriteOnly | QIODevice::Append);
        keyFile.close();
        const int block = ::shmget(::ftok(key.constData(), 'Q'), size_t(args.value(1).toInt()), IPC_CREAT | 0600);
        void* data = block == -1 ? nullptr : ::shmat(block, nullptr, 0);
        if (!data || data == reinterpret_cast<void*>(-1))
            return 6;
        std::memcpy(data, "stale", 5);
        const QString how = args.value(2);
        if (how == QLatin1String("read-only")) {
            struct shmid_ds info {};
            ::shmctl(block, IPC_STAT, &info);
            info.shm_perm.mode = 0400;
            ::shmctl(block, IPC_SET, &info);
            return 0;
        }
        if (how == QLatin1String("hang")) {
            Print(QStringLiteral("holding"));
            return QCoreApplication::exec();
        }
        std::abort(); // leaves the block behind, as a crash does
    }
    return 1;
}

} // namespace

class tst_WindowEndpoint : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void frames_data();
    void frames();
    void lockAndSocketOfAKilledInstanceAreTakenOver();
    void garbageIsDroppedAndTheEndpointGoesOn();
    void handOverWaitsUntilTheReceiverAnswers();
    void senderEndsWhenTheReceiverDies();
    void secondSenderWaitsForTheFirst();
    void blockLeftByACrashIsReusedOrReplaced_data();
    void blockLeftByACrashIsReusedOrReplaced();
    void readsExactlyTheCountThatFits();
    void namesThatAreNoWindow();

private:
    QProcess* startPeer(const QStringList& args);
    QString waitForLine(QProcess* peer, const QString& prefix);

    QTemporaryDir m_runtime;
};

void tst_WindowEndpoint::initTestCase() {
    // The endpoints, the lock and the block live in a runtime folder of this test, shared with its peers.
    QVERIFY(m_runtime.isValid());
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
    QCOMPARE(platform::RuntimeFolder(), m_runtime.path() + "/Mnemora/");
    QCOMPARE(QFileInfo(platform::RuntimeFolder()).permissions() & 0x0077, QFile::Permissions());
}

QProcess* tst_WindowEndpoint::startPeer(const QStringList& args) {
    auto* peer = new QProcess(this);
    peer->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    peer->start(QCoreApplication::applicationFilePath(), QStringList{"--peer"} + args);
    connect(this, &QObject::destroyed, peer, [peer] { peer->kill(); });
    return peer;
}

QString tst_WindowEndpoint::waitForLine(QProcess* peer, const QString& prefix) {
    QString found;
    QElapsedTimer timer;
    timer.start();
    while (found.isEmpty() && timer.elapsed() < 20000) {
        if (!peer->canReadLine() && !peer->waitForReadyRead(200))
            continue;
        while (peer->canReadLine()) {
            const QString line = QString::fromUtf8(peer->readLine()).chopped(1);
            if (line.startsWith(prefix))
                found = line;
        }
    }
    return found;
}

void tst_WindowEndpoint::frames_data() {
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QString>("frame"); // "" when dropped
    QTest::newRow("activate") << QByteArray("activate") << "activate";
    QTest::newRow("pass file") << QByteArray("1025 27") << "1025 27";
    QTest::newRow("pass file, count too big for the block") << QByteArray("1025 99999") << "1025 99999";
    QTest::newRow("set text") << QByteArray("settext CLOSETOAPPLYUPDATES") << "settext CLOSETOAPPLYUPDATES";
    QTest::newRow("set empty text") << QByteArray("settext ") << "settext ";
    QTest::newRow("set text in Arabic") << QString("settext نص").toUtf8() << "settext نص";
    QTest::newRow("word in other case") << QByteArray("Activate") << "";
    QTest::newRow("trailing blank") << QByteArray("activate ") << "";
    QTest::newRow("count missing") << QByteArray("1025 ") << "";
    QTest::newRow("negative count") << QByteArray("1025 -3") << "";
    QTest::newRow("count with letters") << QByteArray("1025 12a") << "";
    QTest::newRow("count overflowing") << QByteArray("1025 99999999999999999999") << "";
    QTest::newRow("other message") << QByteArray("1026 4") << "";
    QTest::newRow("bad UTF-8") << QByteArray("settext \xff\xfe") << "";
    QTest::newRow("empty") << QByteArray() << "";
}

void tst_WindowEndpoint::frames() {
    QFETCH(QByteArray, payload);
    QFETCH(QString, frame);
    const auto parsed = EndpointFrame::parse(payload);
    QCOMPARE(parsed ? Describe(*parsed) : QString(), frame);
    if (parsed)
        QCOMPARE(parsed->payload(), payload);
}

void tst_WindowEndpoint::lockAndSocketOfAKilledInstanceAreTakenOver() {
    QProcess* first = startPeer({"instance"});
    const QString ready = waitForLine(first, "ready ");
    QVERIFY(!ready.isEmpty());
    const QString windowName = ready.mid(6);

    // While it lives: no second instance, and both of its endpoints answer.
    platform::SingleInstance second;
    QCOMPARE(second.tryLock(), platform::SingleInstance::Result::AnotherInstance);
    QProcess* busy = startPeer({"instance"});
    QVERIFY(!waitForLine(busy, "busy").isEmpty());
    QVERIFY(busy->waitForFinished(20000));
    QVERIFY(Endpoints::IsWindow(Endpoints::DiscoveryName()));
    QVERIFY(Endpoints::IsWindow(windowName));
    QVERIFY(Endpoints::Send(Endpoints::DiscoveryName(), EndpointFrame::activate()));
    QVERIFY(!waitForLine(first, "activate").isEmpty());

    ::kill(first->processId(), SIGKILL);
    QVERIFY(first->waitForFinished(20000));

    // Its lock file and sockets are still there, but stop nobody.
    QVERIFY(QFile::exists(platform::SingleInstance::LockPath()));
    QVERIFY(QFile::exists(platform::RuntimeFolder() + windowName));
    QVERIFY(!Endpoints::IsWindow(windowName));
    QCOMPARE(second.tryLock(), platform::SingleInstance::Result::Locked);
    second.unlock();
    QVERIFY(!QFile::exists(platform::SingleInstance::LockPath()));
    // Nor does a file left by a kill between its creation and the process ID, or naming a dead
    // process, or a living one that does not hold it.
    for (const QByteArray& planted : {QByteArray(), QByteArray("999999\nMnemora\nhost\n"),
                                      QByteArray::number(qint64(QCoreApplication::applicationPid())) + '\n'}) {
        QVERIFY(testsupport::writeFile(platform::SingleInstance::LockPath(), planted));
        QCOMPARE(second.tryLock(), platform::SingleInstance::Result::Locked);
        second.unlock();
    }
    QCOMPARE(second.tryLock(), platform::SingleInstance::Result::Locked);
    WindowEndpoint discovery;
    QVERIFY(discovery.listenAs(Endpoints::DiscoveryName()));
    QCOMPARE(discovery.name(), Endpoints::DiscoveryName());
    // A living endpoint is never taken over.
    WindowEndpoint intruder;
    QVERIFY(!intruder.listenAs(Endpoints::DiscoveryName()));
    QCOMPARE(intruder.name(), QString("-1"));
    second.unlock();
}

void tst_WindowEndpoint::garbageIsDroppedAndTheEndpointGoesOn() {
    WindowEndpoint endpoint;
    QVERIFY(endpoint.listen());
    QStringList seen;
    endpoint.setWindowProc([&](const EndpointFrame& frame) { seen << Describe(frame); });
    const QString path = platform::RuntimeFolder() + endpoint.name();

    const auto sendRaw = [&](const QByteArray& bytes) {
        QLocalSocket socket;
        socket.connectToServer(path);
        QVERIFY(socket.waitForConnected(5000));
        socket.write(bytes);
        QVERIFY(socket.waitForBytesWritten(5000));
        socket.disconnectFromServer();
    };
    // Frames that mean nothing, and a frame between them that does.
    sendRaw(platform::EncodeFrame("hello") + platform::EncodeFrame("1025 x") + platform::EncodeFrame("activate") +
            platform::EncodeFrame("settext \xc3"));
    // A length no frame may have ends that connection, with what followed it.
    QByteArray huge(4, 0);
    qToBigEndian<quint32>(0x7fffffff, huge.data());
    sendRaw(huge + platform::EncodeFrame("activate"));
    // Half a frame, then the sender goes.
    sendRaw(platform::EncodeFrame("settext cut").left(9));
    sendRaw(QByteArray("\x00\x00", 2));
    QVERIFY(Endpoints::Send(endpoint.name(), EndpointFrame::setText("after")));
    QTRY_COMPARE_WITH_TIMEOUT(seen, QStringList({"activate", "settext after"}), 10000);
    QVERIFY(endpoint.isListening());
}

void tst_WindowEndpoint::handOverWaitsUntilTheReceiverAnswers() {
    WindowEndpoint endpoint;
    QVERIFY(endpoint.listen());
    QString received;
    QEventLoop importWindow;
    QProcess* sender = nullptr;
    bool senderWaited = false;
    endpoint.setWindowProc([&](const EndpointFrame& frame) {
        if (frame.kind != EndpointFrame::PassFile)
            return;
        received = QString::fromUtf8(platform::HandOverBlock::Read(frame.count));
        // A modal window stays open for a while; the sender must wait for it.
        QTimer::singleShot(1500, &importWindow, [&] {
            senderWaited = sender->state() == QProcess::Running;
            importWindow.quit();
        });
        importWindow.exec();
    });
    sender = startPeer({"send", endpoint.name(), LongPath()});
    QTRY_VERIFY_WITH_TIMEOUT(!received.isEmpty(), 20000);
    QCOMPARE(received, LongPath());
    QVERIFY(sender->waitForFinished(20000));
    QVERIFY(senderWaited);
    QCOMPARE(sender->exitStatus(), QProcess::NormalExit);
    QCOMPARE(sender->exitCode(), 0);
    // The sender released the block.
    QCOMPARE(platform::HandOverBlock::Read(5), QByteArray());
}

void tst_WindowEndpoint::senderEndsWhenTheReceiverDies() {
    QProcess* receiver = startPeer({"instance", "hang"});
    const QString ready = waitForLine(receiver, "ready ");
    QVERIFY(!ready.isEmpty());
    QProcess* sender = startPeer({"send", ready.mid(6), "/tmp/a b.pkg"});
    QCOMPARE(waitForLine(receiver, "1025 "), QString("1025 12 path=/tmp/a b.pkg"));
    QVERIFY(!sender->waitForFinished(1000));
    ::kill(receiver->processId(), SIGKILL);
    QVERIFY(sender->waitForFinished(10000));
    QCOMPARE(sender->exitCode(), 5);
    receiver->waitForFinished(10000);
}

// Whether the process waits for a lock: the system lists a waiter with "->" before its kind.
bool WaitsForALock(qint64 pid) {
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray& line : locks.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() > 5 && fields.at(1) == "->" && fields.at(5) == QByteArray::number(pid))
            return true;
    }
    return false;
}

void tst_WindowEndpoint::secondSenderWaitsForTheFirst() {
    WindowEndpoint endpoint;
    QVERIFY(endpoint.listen());
    QStringList received;
    endpoint.setWindowProc([&](const EndpointFrame& frame) {
        if (frame.kind == EndpointFrame::PassFile)
            received << QString::fromUtf8(platform::HandOverBlock::Read(frame.count));
    });
    // A first sender has written its path and its message is on the way: the program reads the path
    // only when the message arrives, so a second sender must not write over it meanwhile.
    auto first = std::make_unique<platform::HandOverBlock::Writer>();
    QVERIFY(first->write("/tmp/first.pkg"));
    QProcess* second = startPeer({"send", endpoint.name(), "/tmp/second.pkg"});
    QTRY_VERIFY_WITH_TIMEOUT(WaitsForALock(second->processId()), 20000);
    QCOMPARE(platform::HandOverBlock::Read(14), QByteArray("/tmp/first.pkg"));
    first.reset();
    QTRY_COMPARE_WITH_TIMEOUT(received, QStringList{"/tmp/second.pkg"}, 20000);
    QVERIFY(second->waitForFinished(20000));
    QCOMPARE(second->exitCode(), 0);
}

// Whether a block lies under the key, looked at without attaching: the last detach would remove it.
bool BlockPresent() {
    const key_t key = ::ftok(QFile::encodeName(platform::HandOverBlock::KeyPath()).constData(), 'Q');
    return key != -1 && ::shmget(key, 0, 0) != -1;
}

void tst_WindowEndpoint::blockLeftByACrashIsReusedOrReplaced_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("how");
    QTest::newRow("crash, same size") << platform::HandOverBlock::Size << "crash";
    QTest::newRow("crash, too small") << 100 << "crash";
    QTest::newRow("read-only, left by another program") << platform::HandOverBlock::Size << "read-only";
    QTest::newRow("too small, held by a hung sender") << 100 << "hang";
}

void tst_WindowEndpoint::blockLeftByACrashIsReusedOrReplaced() {
    QFETCH(int, size);
    QFETCH(QString, how);
    QProcess* left = startPeer({"stale-block", QString::number(size), how});
    if (how == QLatin1String("hang")) {
        QVERIFY(!waitForLine(left, "holding").isEmpty());
    } else {
        QVERIFY(left->waitForFinished(20000));
        QCOMPARE(left->exitStatus(), how == QLatin1String("crash") ? QProcess::CrashExit : QProcess::NormalExit);
    }
    QVERIFY(BlockPresent());

    // The writer meets the block first, as a second start does: nothing has read or removed it.
    const QByteArray path = LongPath().toUtf8();
    QVERIFY(path.size() > 256);
    {
        platform::HandOverBlock::Writer block;
        QVERIFY(block.write(path));
        QCOMPARE(platform::HandOverBlock::Read(path.size()), path);
        block.release();
        // And the next hand-over works as well.
        platform::HandOverBlock::Writer next;
        QVERIFY(next.write("/tmp/next.pkg"));
        QCOMPARE(platform::HandOverBlock::Read(13), QByteArray("/tmp/next.pkg"));
    }
    QCOMPARE(platform::HandOverBlock::Read(5), QByteArray());
    left->kill();
    left->waitForFinished(20000);
}

void tst_WindowEndpoint::readsExactlyTheCountThatFits() {
    using namespace platform::HandOverBlock;
    QCOMPARE(Read(3), QByteArray()); // no block
    Writer block;
    QVERIFY(!block.write(QByteArray(Size + 1, 'x')));
    QVERIFY(block.write("/tmp/pkg"));
    QCOMPARE(Read(4), QByteArray("/tmp"));
    QCOMPARE(Read(Size), QByteArray("/tmp/pkg") + QByteArray(Size - 8, '\0'));
    QCOMPARE(Read(Size + 1), QByteArray());
    QCOMPARE(Read(0), QByteArray());
    QCOMPARE(Read(-1), QByteArray());
    QVERIFY(block.write(QByteArray(Size, 'y')));
    QCOMPARE(Read(Size), QByteArray(Size, 'y'));
}

void tst_WindowEndpoint::namesThatAreNoWindow() {
    for (const QString& name :
         {QString("-1"), QString(), QString("../instance"), QString("a/b"), QString("window-1-1")})
        QVERIFY2(!Endpoints::IsWindow(name) && !Endpoints::Send(name, EndpointFrame::activate()), qPrintable(name));
    WindowEndpoint endpoint;
    QCOMPARE(endpoint.name(), QString("-1"));
    QVERIFY(endpoint.listen());
    QVERIFY(Endpoints::IsWindow(endpoint.name()));
    WindowEndpoint another;
    QVERIFY(another.listen());
    QVERIFY(another.name() != endpoint.name());
    const QString name = endpoint.name();
    endpoint.close();
    QVERIFY(!Endpoints::IsWindow(name));
    QVERIFY(!QFile::exists(platform::RuntimeFolder() + name));
}

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--peer") == 0) {
        QCoreApplication app(argc, argv);
        return RunPeer(app.arguments().mid(2));
    }
    QCoreApplication app(argc, argv);
    tst_WindowEndpoint test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_windowendpoint.moc"
