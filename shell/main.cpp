// The program Mnemora: its entry.

#include "platform/TerminationSignals.h"
#include "platform/gui/Rendering.h"
#include "platform/gui/StepTrace.h"
#include "shell/ProgramEnd.h"
#include "shell/ProgramEntry.h"
#include "shell/ProgramMain.h"
#include "shell/ProgramVersion.h"
#include "shell/UpdateRecovery.h"

#include <QApplication>

#include <cstdio>
#include <cstring>

#ifdef MNEMORA_TEST_CLOCK
#include "platform/Clock.h"
#endif

int main(int argc, char** argv) {
    // The updater's check that a new program file runs at all: no window, no settings, no lock.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("Mnemora %s\n", GraphicsModule::ProgramVersion);
        return 0;
    }
    UpdateRecovery::AtStart(argv);
    platform::Rendering::BeforeApplication();
    // Qt Multimedia reads its backend once, when it first loads.
    qputenv("QT_MEDIA_BACKEND", "gstreamer");
    QApplication app(argc, argv);
#ifdef MNEMORA_TEST_CLOCK
    // Only the tests' build of the program: its clock starts at the given local time ("yyyy-MM-ddTHH:mm:ss")
    // and runs on from there. The shipped program has no such way in.
    if (const QString start = qEnvironmentVariable("MNEMORA_TEST_CLOCK"); !start.isEmpty()) {
        const QDateTime from = QDateTime::fromString(start, Qt::ISODate);
        if (!from.isValid())
            qFatal("MNEMORA_TEST_CLOCK is not a local time: %s", qPrintable(start));
        platform::Clock::SetRunningFrom(from);
    }
#endif
    QCoreApplication::setOrganizationName(QStringLiteral("Mnemora"));
    QCoreApplication::setApplicationName(QStringLiteral("Mnemora"));
    platform::Rendering::ChooseForDisplay();
    platform::StepTrace::Start();

    GraphicsModule::WireMnemora();
    int code = 0;
    if (GraphicsModule::Main(QCoreApplication::arguments()) && !GraphicsModule::ProgramEnded())
        code = GraphicsModule::RunMainLoop();
    // What is left (the databases, the web engine's end) must not outlive a termination signal.
    platform::TerminationSignals::instance()->eventLoopEnded();
    GraphicsModule::CloseMnemoraDatabases();
    return code;
}
