// The program's start, from the launch of build/Mnemora/Mnemora until its main window's list of card
// sets has been painted, on a prepared HOME and with the update page served on 127.0.0.1 (or a host
// there that takes the connection and never answers), within a session that has its message bus.

#include "bench/BenchSupport.h"
#include "shell/ProgramVersion.h"
#include "tools/seed_cards/SeedCards.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <csignal>
#include <cstdio>
#include <map>
#include <memory>

namespace {

// The start-up step comes one second after the splash window's load and waits one second before it
// opens the main window: fixed waits of the program's own, not work, with nothing else running beside
// them. launch_s has the whole of it.
constexpr double FixedWaitsSeconds = 2.0;

// The update-information page, naming this program's own version: no update, the start goes on. A
// silent page takes every connection and never answers, as a host that drops packets.
class UpdatePage : public QTcpServer {
public:
    explicit UpdatePage(bool silent) {
        connect(this, &QTcpServer::newConnection, this, [this, silent] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                if (silent)
                    continue;
                connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    if (!socket->readAll().contains("\r\n\r\n"))
                        return;
                    const QByteArray body = QByteArrayLiteral("LatestVersionNumber=") + GraphicsModule::ProgramVersion +
                                            QByteArrayLiteral("\\<br>UpdatesLink=https://updates.example.org/u.7z\\");
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nConnection: close\r\n"
                                  "Content-Length: " +
                                  QByteArray::number(body.size()) + "\r\n\r\n" + body);
                    socket->disconnectFromHost();
                });
            }
        });
        listen(QHostAddress::LocalHost);
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/update-info.txt").arg(serverPort()); }
};

// A desktop session has its message bus, and the program's accessibility bridge asks it for the
// accessibility bus when the first window shows. Without one (xvfb-run starts none) the bus library
// tries to launch one and fails, a wait before the splash window paints that a learner's start never
// has: so the run gets a bus of its own, unless it is given one, started before the first start and
// ended after the last, as a session's bus outlives its programs.
class SessionBus {
public:
    SessionBus() {
        if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            return;
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                        QStringLiteral("--print-address=1")});
        QByteArray address;
        while (!address.contains('\n') && m_daemon.waitForReadyRead(10000))
            address += m_daemon.readAllStandardOutput();
        address = address.trimmed();
        if (address.isEmpty()) {
            m_error = QStringLiteral("dbus-daemon gave no session bus: ") +
                      QString::fromLocal8Bit(m_daemon.readAllStandardError()) + m_daemon.errorString();
            return;
        }
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    }
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;
    ~SessionBus() {
        if (m_daemon.state() == QProcess::NotRunning)
            return;
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        // The services the bus started (the accessibility bus's launcher) end with it.
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(10000))
            m_daemon.kill();
    }
    // Empty when the run has a bus.
    QString error() const { return m_error; }

private:
    QProcess m_daemon;
    QString m_error;
};

// A learner's HOME: language chosen, tips seen, a data folder with the card sets: 0 sets asks for the
// card sets a new card database starts with, otherwise `sets` sets holding `cards` cards between them
// (seeded as the seeding tool does).
struct PreparedHome {
    QTemporaryDir home;
    QTemporaryDir runtime;
    bool ok = false;
    QString error;

    PreparedHome(qint32 sets, qint64 cards) {
        const QString config = home.path() + QStringLiteral("/config");
        platform::SetSettingsFile(config + QStringLiteral("/Mnemora/Mnemora.ini"));
        platform::SaveSetting(QStringLiteral("Settings"), QStringLiteral("UserLang"), QStringLiteral("Afrikaans"));
        platform::SaveSetting(QStringLiteral("Settings"), QStringLiteral("CreateDefaultCardsets"),
                              sets == 0 ? QStringLiteral("No") : QStringLiteral("Yes"));
        platform::SaveSetting(QStringLiteral("Setting"), QStringLiteral("TakeTourAtStartup"), QStringLiteral("No"));
        // The download notice's setting is named by its whole text.
        platform::SaveSetting(
            QStringLiteral("Setting"),
            QStringLiteral("Click here to download Mnemora learning card sets which include the English core "
                           "vocabularies, listening, speaking, conversation, audio and video lessons to improve "
                           "your English skills."),
            QStringLiteral("No"));
        const QString data = home.path() + QStringLiteral("/ZorvekData/");
        QDir().mkpath(data + QStringLiteral("J"));
        platform::SaveSetting(QStringLiteral("Setting"), QStringLiteral("DataPath"), data);
        BaseMod::SetDataPath(data);
        NewDBFunctionsMod::ConnectListsRS();
        ok = NewDBFunctionsMod::CardDatabaseStatus() == NewDBFunctionsMod::CardDatabaseState::Open;
        if (ok && sets > 0) {
            seedcards::Options options;
            options.cardSets = sets;
            options.cards = cards;
            options.statisticsDays = 30;
            const seedcards::Result result = seedcards::Seed(NewDBFunctionsMod::CardDb(), options);
            ok = result.ok;
            error = result.error;
        }
        NewDBFunctionsMod::CloseListsRS();
    }

    QProcessEnvironment environment(const QString& updateUrl) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX"), QStringLiteral("1"));
        env.insert(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS"), QStringLiteral("--no-sandbox --disable-gpu"));
        env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("mnemora.startup.info=true"));
        env.insert(QStringLiteral("MNEMORA_UPDATE_INFO_URL"), updateUrl);
        return env;
    }
};

QString ProgramPath() {
    const QString folder = qEnvironmentVariable("MNEMORA_PROGRAM_DIR");
    if (!folder.isEmpty())
        return folder + QStringLiteral("/Mnemora");
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../Mnemora/Mnemora");
}

// Seconds from the launch until the list has been painted; a negative value when the program did not
// get there, with the end of what it wrote in *failure. *listed: the card sets the list shows.
double StartOnce(const PreparedHome& home, const UpdatePage& page, int* listed, QString* failure) {
    static const QRegularExpression shown(QStringLiteral("main window shows the list of (\\d+) card sets"));
    QProcess program;
    program.setProcessEnvironment(home.environment(page.url()));
    QByteArray errors;
    QElapsedTimer timer;
    timer.start();
    program.start(ProgramPath(), {});
    double seconds = -1;
    while (program.state() != QProcess::NotRunning && timer.elapsed() < 120000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        program.waitForReadyRead(5);
        errors += program.readAllStandardError();
        if (const QRegularExpressionMatch match = shown.match(QString::fromLocal8Bit(errors)); match.hasMatch()) {
            seconds = double(timer.nsecsElapsed()) / 1e9;
            *listed = match.captured(1).toInt();
            break;
        }
    }
    if (seconds < 0)
        *failure = QStringLiteral("the program did not show its list: ") + QString::fromLocal8Bit(errors.right(600));
    // The program closes as it does at a termination signal, with its databases closed.
    if (program.state() != QProcess::NotRunning) {
        ::kill(pid_t(program.processId()), SIGTERM);
        if (!program.waitForFinished(30000))
            program.kill();
    }
    return seconds;
}

// Args: card sets (0: those a new card database starts with), cards between them, and 1 for an update
// host that never answers. The time reported leaves out the start-up's two fixed one-second waits;
// launch_s is the whole of it.
void BM_StartUntilListShown(benchmark::State& state) {
    const qint32 sets = qint32(state.range(0));
    const qint64 cards = state.range(1);
    static std::map<std::pair<qint32, qint64>, std::unique_ptr<PreparedHome>> homes;
    std::unique_ptr<PreparedHome>& home = homes[{sets, cards}];
    if (!home)
        home = std::make_unique<PreparedHome>(sets, cards);
    if (!home->ok) {
        state.SkipWithError(qPrintable(QStringLiteral("preparing the card sets failed: ") + home->error));
        return;
    }
    if (!QFileInfo::exists(ProgramPath())) {
        state.SkipWithError("build/Mnemora/Mnemora is not built");
        return;
    }
    const UpdatePage page(state.range(2) == 1);
    // One start beforehand, so that the program, its libraries and the card database are in the caches.
    QString failure;
    int listed = 0;
    if (StartOnce(*home, page, &listed, &failure) < 0) {
        state.SkipWithError(qPrintable(failure));
        return;
    }
    double whole = 0;
    for (auto _ : state) {
        const double seconds = StartOnce(*home, page, &listed, &failure);
        if (seconds < 0) {
            state.SkipWithError(qPrintable(failure));
            return;
        }
        whole += seconds;
        state.SetIterationTime(seconds - FixedWaitsSeconds);
    }
    state.counters["launch_s"] = benchmark::Counter(whole, benchmark::Counter::kAvgIterations);
    state.counters["sets_listed"] = listed;
}
BENCHMARK(BM_StartUntilListShown)
    ->ArgNames({"sets", "cards", "silent_host"})
    ->Args({0, 0, 0})
    ->Args({50, 20000, 0})
    ->Args({50, 1000000, 0})
    ->Args({0, 0, 1})
    ->Args({50, 20000, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const SessionBus bus;
    if (!bus.error().isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(bus.error()));
        return 1;
    }
    return benchsupport::RunBenchmarks(argc, argv);
}
