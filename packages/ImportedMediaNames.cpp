/*
 * Plans new names for a package's media files so that no base name meets one already in the media
 * folder. Package names are grouped by base, and a video's second subtitle track "<base>_2.txt" is
 * counted under the video's base. A group with any base already present is moved as a whole to the
 * first free "<stem>-<n>", and the stem is trimmed while a name would be too long. RenamedList
 * then applies the map to a card's "|" list.
 */
#include "packages/ImportedMediaNames.h"

#include "packages/PackageFormat.h"
#include "store/BaseMod.h"
#include "store/FileHandlingMod.h"
#include "store/MediaKind.h"
#include "store/SessionMedia.h"

#include <QDir>
#include <QFile>
#include <QSet>

namespace ImportedMediaNames {

namespace {

// Byte limit for one file name, checked on the packed name (with the package suffix) in the file
// system's encoding.
constexpr qsizetype kMaxNameBytes = 255;

// A name's base and the rest; a second subtitle track "<base>_2.txt" of a package video belongs to
// that video's base.
std::pair<QString, QString> split(const QString& name, const QSet<QString>& videoBases) {
    // Example: with the video base "clip", "clip_2.txt" splits into ("clip", "_2.txt");
    // "note_2.txt" with no video "note" stays ("note_2", ".txt").
    QString base = FileHandlingMod::BaseName(name);
    QString tail = name.mid(base.size());
    if (tail == QLatin1String(".txt") && base.endsWith(QLatin1String("_2")) && videoBases.contains(base.chopped(2))) {
        base.chop(2);
        tail = QStringLiteral("_2.txt");
    }
    return {base, tail};
}

// Every base a present name may stand for: its own, and a video's for a second track.
void addBases(QSet<QString>& bases, const QString& name) {
    // Example: "clip_2.txt" adds both "clip_2" and "clip", so a present second track reserves its
    // video's base too.
    const QString base = FileHandlingMod::BaseName(name);
    bases.insert(base);
    if (name.endsWith(QLatin1String("_2.txt")) && base.endsWith(QLatin1String("_2")))
        bases.insert(base.chopped(2));
}

bool fits(const QString& name) {
    return QFile::encodeName(name + PackageFormat::PackageSuffix()).size() <= kMaxNameBytes;
}

} // namespace

QHash<QString, QString> Plan(const QStringList& packageNames, const QStringList& presentNames) {
    QSet<QString> taken;
    // The package suffix and then ".Deleted" are chopped, so a suffixed "v_2.txt" still reserves
    // the video base "v".
    for (QString name : presentNames) {
        for (const QString& suffix : {PackageFormat::PackageSuffix(), QStringLiteral(".Deleted")}) {
            if (name.endsWith(suffix))
                name.chop(suffix.size());
        }
        addBases(taken, name);
    }
    QSet<QString> videoBases;
    for (const QString& name : packageNames) {
        if (MediaMod::MediaKindOf(name) == QLatin1String("video"))
            videoBases.insert(FileHandlingMod::BaseName(name));
    }
    QHash<QString, QStringList> groups; // base -> tails
    // Keeps the first appearance of each base, so the groups are renamed, and take their numbers,
    // in the package's order.
    QStringList order;
    for (const QString& name : packageNames) {
        const auto [base, tail] = split(name, videoBases);
        if (!groups.contains(base))
            order << base;
        groups[base] << tail;
    }
    // used holds every present base and every package base, so a new name never lands on another
    // package file's base.
    QSet<QString> used = taken;
    for (const QString& name : packageNames)
        addBases(used, name);

    QHash<QString, QString> newNames;
    const auto basesOf = [&](const QString& base, const QStringList& tails) {
        QSet<QString> bases;
        for (const QString& tail : tails)
            addBases(bases, base + tail);
        return bases;
    };
    for (const QString& base : std::as_const(order)) {
        const QStringList& tails = groups[base];
        // A group keeps its names when none of its bases, the video base included, is present.
        if (!basesOf(base, tails).intersects(taken))
            continue;
        QString stem = base;
        // Tries "<stem>-1", "-2" and so on; when a name of the group would not fit, one character
        // is dropped from the stem and n restarts at 1. Once the stem is empty, a candidate is
        // tried even if it does not fit.
        for (int n = 1;; ++n) {
            const QString candidate = stem + QLatin1Char('-') + QString::number(n);
            bool longEnough = true;
            for (const QString& tail : tails)
                longEnough = longEnough && fits(candidate + tail);
            if (!longEnough && !stem.isEmpty()) {
                stem.chop(1);
                n = 0;
                continue;
            }
            const QSet<QString> bases = basesOf(candidate, tails);
            if (bases.intersects(used))
                continue;
            // The chosen bases are reserved at once, so a later group cannot take the same name.
            used.unite(bases);
            for (const QString& tail : tails)
                newNames.insert(base + tail, candidate + tail);
            break;
        }
    }
    return newNames;
}

QHash<QString, QString> Plan(const QStringList& packageNames) {
    // Hidden and system entries count as present too, and the keys of NewMediaFiles add the names
    // this run gave out.
    QStringList present =
        QDir(BaseMod::MediaFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    present << NewMediaFiles.Keys();
    return Plan(packageNames, present);
}

QString RenamedList(const QString& cardFiles, const QHash<QString, QString>& newNames) {
    // An empty map returns the list without splitting it; names missing from the map keep their
    // names.
    if (newNames.isEmpty())
        return cardFiles;
    QStringList names = cardFiles.split(QLatin1Char('|'));
    for (QString& name : names)
        name = newNames.value(name, name);
    return names.join(QLatin1Char('|'));
}

} // namespace ImportedMediaNames
