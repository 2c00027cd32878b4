#include "updater/UpdaterProgram.h"

#include "platform/Paths.h"
#include "platform/SingleInstance.h"
#include "platform/UpdateInstall.h"
#include "platform/UpdateOffer.h"
#include "store/FileHandlingMod.h"
#include "updater/UpdaterFrm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

namespace UpdaterProgram {

namespace {

namespace UpdateInstall = platform::UpdateInstall;
constexpr int kMainProgramWaitMs = 30000;

} // namespace

QString ArgumentOf(const QStringList& arguments) {
    QString text = arguments.join(QLatin1Char(' '));
    text.remove(QLatin1Char('"'));
    return text.trimmed();
}

int Main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // The updater's own folder, never a folder named from outside.
    const QString programFolder = platform::Paths::WithTrailingSlash(QCoreApplication::applicationDirPath());
    platform::SingleInstance instance(QStringLiteral("Mnemora_Updater.lock"));
    if (instance.tryLock() != platform::SingleInstance::Result::Locked)
        return 0;

    // An update that a kill cut short is finished before anything else happens.
    const QString mainProgram = programFolder + QStringLiteral("Mnemora");
    QString error;
    switch (UpdateInstall::Recover(programFolder, &error)) {
    case UpdateInstall::Recovery::Finished: {
        UpdateInstall::Cleanup(programFolder);
        // A main program that handed the update over may still be on its way out.
        QElapsedTimer clock;
        clock.start();
        while (FileHandlingMod::CheckFileInUse(mainProgram) && clock.elapsed() < kMainProgramWaitMs)
            QThread::msleep(50);
        if (!FileHandlingMod::CheckFileInUse(mainProgram))
            QProcess::startDetached(mainProgram, {}, programFolder);
        return 0;
    }
    case UpdateInstall::Recovery::RolledBack:
        UpdateInstall::Abandon(programFolder);
        platform::UpdateOffer::NoteNotInstalled();
        break;
    case UpdateInstall::Recovery::Nothing:
        break;
    }

    const QString argument = ArgumentOf(app.arguments().mid(1));
    if (argument.isEmpty())
        return 0;
    UpdaterFrm window(programFolder, argument);
    window.show();
    return app.exec();
}

} // namespace UpdaterProgram
