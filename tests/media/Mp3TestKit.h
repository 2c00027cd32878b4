#pragma once

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

// MP3 files made with ffmpeg and looked at with ffprobe, and the program folder's mp3cat.
namespace mp3test {

inline QString mp3catPath() {
    return qEnvironmentVariable("MNEMORA_PROGRAM_DIR") + QStringLiteral("/mp3cat");
}

// A sine tone of the given length; extra ffmpeg options go before the output (tags, bit rate mode).
inline bool makeTone(const QString& path, double seconds, int frequency = 440, const QStringList& extra = {}) {
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 QStringList{"-v", "error", "-y", "-f", "lavfi", "-i",
                             QStringLiteral("sine=frequency=%1:duration=%2").arg(frequency).arg(seconds), "-c:a",
                             "libmp3lame"} +
                     extra + QStringList{path});
    return ffmpeg.waitForFinished(60000) && ffmpeg.exitStatus() == QProcess::NormalExit && ffmpeg.exitCode() == 0;
}

// The audio's length in seconds as ffprobe counts its frames (packets times their samples); -1 when
// ffprobe finds no audio.
inline double framesDuration(const QString& path) {
    QProcess ffprobe;
    ffprobe.start(QStringLiteral("ffprobe"), {"-v", "error", "-select_streams", "a:0", "-show_entries",
                                              "packet=duration_time", "-of", "json", path});
    if (!ffprobe.waitForFinished(60000) || ffprobe.exitCode() != 0)
        return -1;
    const QJsonArray packets = QJsonDocument::fromJson(ffprobe.readAllStandardOutput())["packets"].toArray();
    if (packets.isEmpty())
        return -1;
    double seconds = 0;
    for (const QJsonValue& packet : packets)
        seconds += packet["duration_time"].toString().toDouble();
    return seconds;
}

// Runs mp3cat with the arguments in the folder; its exit code, or -1 when it crashed or did not end.
inline int runMp3cat(const QStringList& arguments, const QString& folder = QString(), QByteArray* errors = nullptr) {
    QProcess mp3cat;
    mp3cat.setWorkingDirectory(folder);
    mp3cat.start(mp3catPath(), arguments);
    const bool ended = mp3cat.waitForFinished(60000);
    if (errors)
        *errors = mp3cat.readAllStandardError();
    return ended && mp3cat.exitStatus() == QProcess::NormalExit ? mp3cat.exitCode() : -1;
}

inline QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The marks of tags and per-file header frames that must not be inside joined audio.
inline QStringList tagMarksIn(const QByteArray& bytes) {
    QStringList found;
    for (const char* mark : {"ID3", "TAG", "APETAGEX", "Xing", "Info", "VBRI"}) {
        if (bytes.contains(mark))
            found << QString::fromLatin1(mark);
    }
    return found;
}

} // namespace mp3test
