#pragma once

// A temporary program folder for the shell tests, with a stand-in updater: a script that writes
// the number of its arguments and then each argument, one a line, to "updater-args.txt", and that
// may keep running until the folder goes.

#include "platform/Paths.h"
#include "store/BaseMod.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace testsupport {

struct StandInProgramFolder {
    QTemporaryDir dir;

    StandInProgramFolder() {
        platform::Paths::SetAppFolder(path());
        BaseMod::AppFolder = path();
    }
    ~StandInProgramFolder() {
        writeFile(path() + QStringLiteral("release"), "");
        platform::Paths::SetAppFolder(QString());
        BaseMod::AppFolder.clear();
    }
    StandInProgramFolder(const StandInProgramFolder&) = delete;
    StandInProgramFolder& operator=(const StandInProgramFolder&) = delete;

    QString path() const { return dir.path() + QLatin1Char('/'); }

    // Writes an executable script into the folder.
    void writeScript(const QString& name, const QByteArray& body) const {
        const QString file = path() + name;
        writeFile(file, "#!/bin/sh\n" + body);
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // The stand-in updater; with keepsRunning it runs until the file "release" appears.
    void writeUpdater(bool keepsRunning = false) const {
        QByteArray body = "folder=$(dirname \"$0\")\n"
                          "printf '%s\\n' \"$#\" \"$@\" > \"$folder/updater-args.part\"\n"
                          "mv \"$folder/updater-args.part\" \"$folder/updater-args.txt\"\n";
        if (keepsRunning)
            body += "while [ ! -e \"$folder/release\" ]; do sleep 0.1; done\n";
        writeScript(QStringLiteral("Mnemora_Updater"), body);
    }

    // The arguments the stand-in updater received (the count first), once it has written them.
    QStringList updaterArguments() const {
        const QString file = path() + QStringLiteral("updater-args.txt");
        if (!QTest::qWaitFor([&] { return QFile::exists(file); }, 20000))
            return {QStringLiteral("<the updater did not run>")};
        return QString::fromUtf8(readFile(file)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    bool updaterRan() const { return QFile::exists(path() + QStringLiteral("updater-args.txt")); }
};

} // namespace testsupport
