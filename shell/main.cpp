// The program Mnemora: its entry and the wiring of the windows that the lower layers reach only
// through hooks.

#include "shell/ProgramEntry.h"

#include <QApplication>

int main(int argc, char** argv) {
    // Qt Multimedia reads its backend once, when it first loads.
    qputenv("QT_MEDIA_BACKEND", "gstreamer");
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Mnemora"));
    QCoreApplication::setApplicationName(QStringLiteral("Mnemora"));

    if (!GraphicsModule::Main(QCoreApplication::arguments()))
        return 0;
    return QApplication::exec();
}
