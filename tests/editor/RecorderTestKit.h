#pragma once

// The real recorder in a program folder of a test, recording a generated 48 kHz tone at its real
// rate (no sound card needed).

#include "tests/support/TestSupport.h"

#include <QFile>
#include <QString>

namespace recordertest {

inline const QByteArray ToneConfig = "input = lavfi sine=frequency=440:sample_rate=48000\nrealtime = yes\n";

// "Mnra_fmedia" in folder (ending in "/"): a script that becomes the program "name" there at once.
// A program start of an earlier build, in a test running beside this one, ended every recorder it found
// by that name, so a recorder of a test runs under a name of its own; only the moment before the exec is
// exposed, and it is kept short: the path is written out, so that the shell starts no other program first.
inline bool InstallRecorderStandIn(const QString& folder, const QString& name) {
    const QString script = folder + QStringLiteral("Mnra_fmedia");
    QFile::remove(script);
    QByteArray target = QFile::encodeName(folder + name);
    target.replace("'", "'\\''");
    return testsupport::writeFile(script, "#!/bin/sh\nexec '" + target + "' \"$@\"\n") &&
           QFile(script).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The built recorder, copied into folder (ending in "/") as "ToneRecorder" with the tone as its input,
// started as "Mnra_fmedia" there. Returns the copy's path, "" on failure.
inline QString InstallToneRecorder(const QString& folder) {
    const QString copy = folder + QStringLiteral("ToneRecorder");
    QFile::remove(copy);
    if (!QFile::copy(qEnvironmentVariable("MNEMORA_PROGRAM_DIR") + QStringLiteral("/Mnra_fmedia"), copy) ||
        !testsupport::writeFile(folder + QStringLiteral("fmedia.conf"), ToneConfig) ||
        !InstallRecorderStandIn(folder, QStringLiteral("ToneRecorder")))
        return QString();
    return copy;
}

// A recorder of the test's own making (a "#!" script), started as "Mnra_fmedia" in folder.
inline bool InstallScriptedRecorder(const QString& folder, const QByteArray& script) {
    const QString path = folder + QStringLiteral("ScriptedRecorder");
    QFile::remove(path);
    return testsupport::writeFile(path, script) &&
           QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner) &&
           InstallRecorderStandIn(folder, QStringLiteral("ScriptedRecorder"));
}

} // namespace recordertest
