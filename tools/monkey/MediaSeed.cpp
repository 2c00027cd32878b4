/*
 * Generates test media with the external ffmpeg program and ties it to cards in the card database.
 * Seed runs ffmpeg once per Files entry into the media folder and writes two subtitle files beside
 * each video-icon entry. It then reads the chosen cards and, in one transaction, rewrites each
 * one's back and file list with a random video and one or two sounds. The generator is seeded with
 * the caller's seed, so equal seeds over equal cards give equal picks. The first failure returns
 * its message; an empty string means success.
 */
#include "tools/monkey/MediaSeed.h"

#include "platform/Recordset.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QVector>

namespace monkeymedia {

namespace {

// name is both the file made in the media folder and the entry stored in Card_Files; ffmpeg holds
// the options placed between the fixed leading ones and the target path.
struct Media {
    const char* name;
    const char* icon; // the marker's picture: video, audio or record
    QStringList ffmpeg;
};

// Pictures and sound for the short and middle videos; the long one is sound only, as a video that the
// window plays for minutes on a loaded machine must not end early on a picture it could not take in time.
// The short video ends while its menus and windows are still up; the long one is over a minute, so
// that opening it again asks where to resume.
const QVector<Media>& Files() {
    // Seed takes videos from the first three entries and sounds from entry 3 onward, so this order
    // must be kept.
    static const QVector<Media> files = {
        {"mk_short.mp4",
         "video.png",
         {"-f", "lavfi", "-i", "testsrc=size=160x120:rate=10:duration=4", "-f", "lavfi", "-i",
          "sine=frequency=500:duration=4", "-shortest", "-pix_fmt", "yuv420p"}},
        {"mk_talk.mp4",
         "video.png",
         {"-f", "lavfi", "-i", "testsrc=size=320x240:rate=10:duration=25", "-f", "lavfi", "-i",
          "sine=frequency=300:duration=25", "-shortest", "-pix_fmt", "yuv420p"}},
        {"mk_long.mp4", "video.png", {"-f", "lavfi", "-i", "sine=frequency=330:duration=90", "-ac", "1"}},
        {"i_mk_word.mp3", "audio.png", {"-f", "lavfi", "-i", "sine=frequency=440:duration=6", "-ac", "1"}},
        {"i_mk_beep.mp3", "audio.png", {"-f", "lavfi", "-i", "sine=frequency=880:duration=1", "-ac", "1"}},
        {"r_mk_001.mp3", "record.png", {"-f", "lavfi", "-i", "sine=frequency=220:duration=3", "-ac", "1"}},
        {"r_mk_002.mp3", "record.png", {"-f", "lavfi", "-i", "sine=frequency=660:duration=8", "-ac", "1"}},
    };
    return files;
}

// -y overwrites an existing target. A timeout after three minutes, a crash or a non-zero exit
// gives a message with ffmpeg's merged output; success gives an empty string.
QString RunFfmpeg(const QStringList& arguments, const QString& target) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("ffmpeg"), QStringList{"-v", "error", "-y"} + arguments + QStringList{target});
    if (!process.waitForFinished(180000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return QStringLiteral("ffmpeg could not make %1: %2%3")
            .arg(target, QString::fromLocal8Bit(process.readAll()).trimmed(), process.errorString());
    return QString();
}

// Cues every two seconds, the second track in another script and shifted by a second, so that the two
// overlays change at different times.
QByteArray Track(int track, int seconds) {
    QByteArray text;
    const char* const lines[2][3] = {{"Good morning!", "Did you sleep well?<br>Yes, thank you.", "See you later."},
                                     {"\xd8\xb5\xd8\xa8\xd8\xa7\xd8\xad \xd8\xa7\xd9\x84\xd8\xae\xd9\x8a\xd8\xb1",
                                      "Bonjour !", "\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82"}};
    int cue = 1;
    // A cue every two seconds from start = track, kept while its end fits before seconds. For
    // seconds = 4, track 0 gives cues at 0.1 to 1.9 s and 2.1 to 3.9 s, and track 1 one cue at 1.1
    // to 2.9 s. The text is picked by cue % 3, so the first cue shows the second line.
    for (int start = track; start + 1 < seconds; start += 2, ++cue) {
        const auto clock = [](int s, int ms) {
            return QString::asprintf("00:%02d:%02d,%03d", s / 60, s % 60, ms).toLatin1();
        };
        text += QByteArray::number(cue) + '\n' + clock(start, 100) + " --> " + clock(start + 1, 900) + '\n' +
                lines[track][cue % 3] + "\n\n";
    }
    return text;
}

bool WriteFile(const QString& path, const QByteArray& text) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

QString Marker(const Media& media) {
    return QStringLiteral("<img src=\"./J/%1\"style=\"max-width: 24px; max-height: 24px;\"alt = \"M, %2\"/>")
        .arg(QLatin1String(media.icon), QLatin1String(media.name));
}

} // namespace

// mediaFolder is joined directly to file names, so it must end with a separator.
QString Seed(platform::Database& db, const QString& mediaFolder, quint32 seed, qint32 mediaSetId) {
    if (!QDir().mkpath(mediaFolder))
        return QStringLiteral("the media folder could not be made");
    for (const Media& media : Files()) {
        const QString target = mediaFolder + QLatin1String(media.name);
        if (const QString error = RunFfmpeg(media.ffmpeg, target); !error.isEmpty())
            return error;
        if (QLatin1String(media.icon) != QLatin1String("video.png"))
            continue;
        // Only mk_short.mp4 gets 4-second tracks; every other video-icon entry gets tracks
        // covering 25 seconds.
        const int seconds = QLatin1String(media.name) == QLatin1String("mk_short.mp4") ? 4 : 25;
        // The text before the first dot is the base, so mk_talk.mp4 gets mk_talk.txt and
        // mk_talk_2.txt.
        const QString base = mediaFolder + QString::fromLatin1(media.name).section(QLatin1Char('.'), 0, 0);
        if (!WriteFile(base + QStringLiteral(".txt"), Track(0, seconds)) ||
            !WriteFile(base + QStringLiteral("_2.txt"), Track(1, seconds)))
            return QStringLiteral("the subtitle tracks could not be written");
    }

    QVector<std::pair<qint64, QString>> cards;
    platform::Recordset rs =
        db.openRecordset(QStringLiteral("SELECT ID, Card_Front_Plain_Text, CardSetID FROM [Table1] ORDER BY ID"));
    // A card is chosen when it belongs to mediaSetId or its ID is a multiple of 3, so IDs 3, 6 and
    // 9 qualify in any set. All chosen cards are read before the transaction starts.
    for (bool more = rs.isValid() && rs.moveFirst(); more && !rs.eof(); rs.moveNext()) {
        if (rs.value(2).toInt() == mediaSetId || rs.value(0).toLongLong() % 3 == 0)
            cards.append({rs.value(0).toLongLong(), rs.value(1).toString()});
    }
    QRandomGenerator random(seed);
    platform::Transaction trans(db);
    if (!trans.isActive())
        return db.lastError();
    platform::Command update =
        db.createCommand(QStringLiteral("UPDATE [Table1] SET Card_Back=?, Card_Files=? WHERE ID=?"));
    const QVector<Media>& files = Files();
    for (int i = 0; i < cards.size(); ++i) {
        // A video first, then one or two of the sounds and recordings.
        QStringList names;
        QString markers;
        const Media& video = files.at(int(random.bounded(3)));
        names << QLatin1String(video.name);
        markers += Marker(video);
        // One or two extra draws from entries 3 to 6. A draw already in names is skipped, not
        // repeated, so a card can end with only one sound.
        for (int extra = 1 + int(random.bounded(2)); extra > 0; --extra) {
            const Media& sound = files.at(3 + int(random.bounded(files.size() - 3)));
            if (names.contains(QLatin1String(sound.name)))
                continue;
            names << QLatin1String(sound.name);
            markers += QLatin1Char(' ') + Marker(sound);
        }
        update.bindText(1, QStringLiteral("<div><b>%1</b><br>%2<p>Listen and watch, then say it aloud.</p></div>")
                               .arg(cards.at(i).second, markers));
        update.bindText(2, names.join(QLatin1Char('|')));
        update.bindInt64(3, cards.at(i).first);
        if (!update.execute())
            return update.error();
    }
    if (!trans.commit())
        return db.lastError();
    return QString();
}

} // namespace monkeymedia
