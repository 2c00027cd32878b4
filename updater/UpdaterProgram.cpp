#include "updater/UpdaterProgram.h"

#include "platform/Paths.h"
#include "platform/SingleInstance.h"
#include "store/FileHandlingMod.h"
#include "updater/UpdateInstall.h"
#include "updater/UpdaterFrm.h"

#include <QApplication>
#include <QFile>
#include <QProcess>

namespace UpdaterProgram {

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
    QString error;
    switch (UpdateInstall::Recover(programFolder, &error)) {
    case UpdateInstall::Recovery::Finished:
        UpdateInstall::Cleanup(programFolder);
        if (!FileHandlingMod::CheckFileInUse(programFolder + QStringLiteral("Mnemora")))
            QProcess::startDetached(programFolder + QStringLiteral("Mnemora"), {}, programFolder);
        return 0;
    case UpdateInstall::Recovery::RolledBack: {
        const QString archive = programFolder + QStringLiteral("updates.7z");
        QFile::remove(archive + QStringLiteral(".failed"));
        QFile::rename(archive, archive + QStringLiteral(".failed"));
        break;
    }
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
