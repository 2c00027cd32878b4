// The program Mnemora: its entry.

#include "platform/gui/StepTrace.h"
#include "shell/ProgramEnd.h"
#include "shell/ProgramEntry.h"
#include "shell/ProgramMain.h"
#include "shell/ProgramVersion.h"
#include "shell/UpdateRecovery.h"

#include <QApplication>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    // The updater's check that a new program file runs at all: no window, no settings, no lock.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("Mnemora %s\n", GraphicsModule::ProgramVersion);
        return 0;
    }
    UpdateRecovery::AtStart(argv);
    // Qt Multimedia reads its backend once, when it first loads.
    qputenv("QT_MEDIA_BACKEND", "gstreamer");
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Mnemora"));
    QCoreApplication::setApplicationName(QStringLiteral("Mnemora"));
    platform::StepTrace::Start();

    GraphicsModule::WireMnemora();
    int code = 0;
    if (GraphicsModule::Main(QCoreApplication::arguments()) && !GraphicsModule::ProgramEnded())
        code = QApplication::exec();
    GraphicsModule::CloseMnemoraDatabases();
    return code;
}
