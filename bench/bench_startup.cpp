// The program's start, from the launch of build/Mnemora/Mnemora until its main window shows the list
// of card sets, on a prepared HOME with 50 card sets and the update page served on 127.0.0.1.

#include "bench/BenchSupport.h"
#include "shell/ProgramVersion.h"
#include "tools/seed_cards/SeedCards.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <csignal>
#include <memory>

namespace {

// The start-up step waits one second after the splash window loads and one second before it opens
// the main window: fixed waits of the program's own, not work.
constexpr double FixedWaitsSeconds = 2.0;

// The update-information page, naming this program's own version: no update, the start goes on.
class UpdatePage : public QTcpServer {
public:
    UpdatePage() {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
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
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        listen(QHostAddress::LocalHost);
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/update-info.txt").arg(serverPort()); }
};

// A learner's HOME: language chosen, data folder with 50 card sets of 20,000 cards, tips seen.
struct PreparedHome {
    QTemporaryDir home;
    QTemporaryDir runtime;
    bool ok = false;
    QString error;

    PreparedHome() {
        const QString config = home.path() + QStringLiteral("/config");
        platform::SetSettingsFile(config + QStringLiteral("/Mnemora/Mnemora.ini"));
        platform::SaveSetting(QStringLiteral("Settings"), QStringLiteral("UserLang"), QStringLiteral("Afrikaans"));
        platform::SaveSetting(QStringLiteral("Settings"), QStringLiteral("CreateDefaultCardsets"),
                              QStringLiteral("Yes"));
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
        seedcards::Options options;
        options.cardSets = 50;
        options.cards = 20000;
        options.statisticsDays = 30;
        const seedcards::Result result = seedcards::Seed(NewDBFunctionsMod::CardDb(), options);
        NewDBFunctionsMod::CloseListsRS();
        ok = result.ok;
        error = result.error;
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

// Seconds from the launch until the list is shown; a negative value when the program did not get there,
// with the end of what it wrote in *failure.
double StartOnce(const PreparedHome& home, const UpdatePage& page, QString* failure) {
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
        if (errors.contains("main window shows the list of 50 card sets")) {
            seconds = double(timer.nsecsElapsed()) / 1e9;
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

void BM_StartUntilListShown(benchmark::State& state) {
    static PreparedHome home;
    static UpdatePage page;
    if (!home.ok) {
        state.SkipWithError(qPrintable(QStringLiteral("seeding failed: ") + home.error));
        return;
    }
    if (!QFileInfo::exists(ProgramPath())) {
        state.SkipWithError("build/Mnemora/Mnemora is not built");
        return;
    }
    // One start beforehand, so that the program, its libraries and the card database are in the caches.
    QString failure;
    if (StartOnce(home, page, &failure) < 0) {
        state.SkipWithError(qPrintable(failure));
        return;
    }
    const bool lessWaits = state.range(0) == 1;
    for (auto _ : state) {
        const double seconds = StartOnce(home, page, &failure);
        if (seconds < 0) {
            state.SkipWithError(qPrintable(failure));
            return;
        }
        state.SetIterationTime(lessWaits ? seconds - FixedWaitsSeconds : seconds);
    }
}
// /0: launch to list, all of it; /1: the same less the start-up's two fixed one-second waits.
BENCHMARK(BM_StartUntilListShown)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    return benchsupport::RunBenchmarks(argc, argv);
}
