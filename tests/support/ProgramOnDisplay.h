#pragma once

// For the tests and benchmarks that run the real program on a display and watch it from outside.

#include <QDir>
#include <QFile>
#include <QList>
#include <QRect>
#include <QRegularExpression>
#include <QString>

namespace testsupport {

// A window's place and size from what "xdotool getwindowgeometry --shell" prints (X=, Y=, WIDTH=,
// HEIGHT= lines); a missing field counts as 0.
inline QRect xdotoolGeometry(const QString& shell) {
    const auto field = [&](const char* key) {
        const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("^%1=(-?\\d+)$").arg(QLatin1String(key)),
                                                             QRegularExpression::MultilineOption)
                                              .match(shell);
        return m.hasMatch() ? m.captured(1).toInt() : 0;
    };
    return QRect(field("X"), field("Y"), field("WIDTH"), field("HEIGHT"));
}

// The processes whose environment names this HOME: the program and every child it started.
inline QList<int> processesOf(const QString& home) {
    QList<int> found;
    const QByteArray mark = "HOME=" + QFile::encodeName(home);
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const int pid = entry.toInt(&number);
        if (!number)
            continue;
        QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
        if (environ.open(QIODevice::ReadOnly) && environ.readAll().split('\0').contains(mark))
            found << pid;
    }
    return found;
}

} // namespace testsupport
