// The program Mnemora: its entry.

#include "shell/ProgramEnd.h"
#include "shell/ProgramEntry.h"
#include "shell/ProgramMain.h"

#include <QApplication>

int main(int argc, char** argv) {
    // Qt Multimedia reads its backend once, when it first loads.
    qputenv("QT_MEDIA_BACKEND", "gstreamer");
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Mnemora"));
    QCoreApplication::setApplicationName(QStringLiteral("Mnemora"));

    GraphicsModule::WireMnemora();
    int code = 0;
    if (GraphicsModule::Main(QCoreApplication::arguments()) && !GraphicsModule::ProgramEnded())
        code = QApplication::exec();
    GraphicsModule::CloseMnemoraDatabases();
    return code;
}
