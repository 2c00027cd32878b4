#include "shell/UpdateRecovery.h"

#include "platform/Paths.h"
#include "platform/SingleInstance.h"
#include "platform/UpdateInstall.h"
#include "platform/UpdateOffer.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace UpdateRecovery {
namespace {

namespace UpdateInstall = platform::UpdateInstall;

QString& Notice() {
    static QString text;
    return text;
}

// The program folder as Paths::AppFolder() gives it once the application exists.
QString ProgramFolder() {
    const QString fromEnv = qEnvironmentVariable("MNEMORA_PROGRAM_DIR");
    if (!fromEnv.isEmpty())
        return platform::Paths::WithTrailingSlash(fromEnv);
    char self[4096];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return QString();
    return QFileInfo(QFile::decodeName(QByteArray(self, length))).path() + QLatin1Char('/');
}

bool JournalPresent(const QString& folder) {
    struct stat info {};
    return ::lstat(QFile::encodeName(UpdateInstall::JournalPath(folder)).constData(), &info) == 0;
}

} // namespace

void AtStart(char** argv) {
    const QString folder = ProgramFolder();
    if (folder.isEmpty() || !JournalPresent(folder))
        return;
    // An updater that runs owns the journal; holding its lock keeps one from starting meanwhile.
    platform::SingleInstance updater(QStringLiteral("Mnemora_Updater.lock"));
    if (updater.tryLock() != platform::SingleInstance::Result::Locked)
        return;
    QString error;
    switch (UpdateInstall::Recover(folder, &error)) {
    case UpdateInstall::Recovery::Finished: {
        UpdateInstall::Cleanup(folder);
        // A journal that cannot be removed would bring every start back here.
        if (JournalPresent(folder))
            return;
        updater.unlock();
        const QByteArray program = QFile::encodeName(folder + QStringLiteral("Mnemora"));
        ::execv(program.constData(), argv);
        return; // not run: this program goes on
    }
    case UpdateInstall::Recovery::RolledBack:
        UpdateInstall::Abandon(folder);
        platform::UpdateOffer::NoteNotInstalled();
        Notice() = QStringLiteral("Updating failed! The update was interrupted and could not be finished") +
                   (error.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + error) +
                   QStringLiteral("\n\nMnemora goes on with the version you have.");
        return;
    case UpdateInstall::Recovery::Nothing:
        return;
    }
}

QString TakeNotice() {
    return std::exchange(Notice(), QString());
}

} // namespace UpdateRecovery
