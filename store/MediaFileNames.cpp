/*
 * Makes media file names that are not yet used, from the current clock second and, except for the
 * "r_" prefix, a random number. Each candidate is checked against the names already handed out in
 * this run and the files in the media folder; a free name is recorded in NewMediaFiles before it
 * is returned. Tests can replace the random source, and the global generator is used otherwise.
 */
#include "store/MediaFileNames.h"

#include "platform/Clock.h"
#include "platform/Paths.h"
#include "store/BaseMod.h"
#include "store/FileHandlingMod.h"
#include "store/RunTimeError.h"
#include "store/SessionMedia.h"

#include <QRandomGenerator>
#include <QSet>

namespace FileHandlingMod {
namespace {

RandomFraction& randomSource() {
    static RandomFraction source;
    return source;
}

double nextFraction() {
    // A source set with SetMediaNameRandomSource takes precedence over the global generator.
    if (randomSource())
        return randomSource()();
    return QRandomGenerator::global()->generateDouble();
}

bool isTaken(const QString& name) {
    return NewMediaFiles.Exists(name) || FileExists(BaseMod::MediaFolder + name);
}

} // namespace

void SetMediaNameRandomSource(RandomFraction source) {
    randomSource() = std::move(source);
}

QString NewMediaFileName(const QString& extension, const QString& prefix) {
    // The check runs on a sample name with the number 1, so any prefix or extension that could not
    // form a plain name is rejected before the loop.
    if (!platform::Paths::IsPlainFileName(prefix + QStringLiteral("1.") + extension))
        throw RunTimeError(5, QStringLiteral("NewMediaFileName"), QStringLiteral("Invalid procedure call or argument"));
    const bool recording = prefix == QLatin1String("r_");
    QDateTime moment = platform::Clock::Now();
    for (;;) {
        const QString stamp = moment.toString(QStringLiteral("yyMMddHHmmss"));
        if (recording) {
            const QString name = prefix + stamp + QLatin1Char('.') + extension;
            if (!isTaken(name)) {
                // Recording the name means a second call in the same second sees it as taken, even
                // though the file does not exist yet.
                NewMediaFiles.Add(name, name);
                return name;
            }
        } else {
            // Numbers drawn until one is free; when all 990 were tried (or a stuck random source
            // keeps giving taken ones), the next second.
            QSet<int> tried;
            // The 8000-draw cap ends the loop even when the source keeps repeating taken numbers.
            for (int draws = 0; draws < 8000 && tried.size() < 990; ++draws) {
                // Clamping keeps a source that returns 1, more or a negative value inside the 2 to
                // 991 range.
                const double fraction = qBound(0.0, nextFraction(), 0.999999999);
                // For example, fraction 0 gives int(1)+1 = 2, fraction 0.5 gives int(496)+1 = 497,
                // and the clamped maximum gives int(990.99...)+1 = 991.
                const int number = int(fraction * 990 + 1) + 1;
                tried.insert(number);
                const QString name = prefix + QString::number(number) + stamp + QLatin1Char('.') + extension;
                if (!isTaken(name)) {
                    NewMediaFiles.Add(name, name);
                    return name;
                }
            }
        }
        moment = moment.addSecs(1);
    }
}

} // namespace FileHandlingMod
