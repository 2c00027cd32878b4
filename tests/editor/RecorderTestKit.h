#pragma once

// The real recorder in a program folder of a test, recording a generated 48 kHz tone at its real
// rate (no sound card needed).

#include "tests/support/TestSupport.h"

#include <QFile>
#include <QString>

namespace recordertest {

inline const QByteArray ToneConfig = "input = lavfi sine=frequency=440:sample_rate=48000\nrealtime = yes\n";

// The built recorder, copied into folder (ending in "/") as "ToneRecorder" with the tone as its input, and
// "Mnra_fmedia" there a script that becomes it. Under a name of its own, since a program start in a test
// running beside this one ends every recorder it finds by name. Returns the copy's path, "" on failure.
inline QString InstallToneRecorder(const QString& folder) {
    const QString copy = folder + QStringLiteral("ToneRecorder");
    const QString script = folder + QStringLiteral("Mnra_fmedia");
    QFile::remove(copy);
    QFile::remove(script);
    if (!QFile::copy(qEnvironmentVariable("MNEMORA_PROGRAM_DIR") + QStringLiteral("/Mnra_fmedia"), copy) ||
        !testsupport::writeFile(folder + QStringLiteral("fmedia.conf"), ToneConfig) ||
        !testsupport::writeFile(script, "#!/bin/sh\nexec \"$(dirname \"$0\")/ToneRecorder\" \"$@\"\n") ||
        !QFile(script).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
        return QString();
    return copy;
}

} // namespace recordertest
