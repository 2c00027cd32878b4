#include "store/MediaFolder.h"

#include "platform/Paths.h"
#include "store/BaseMod.h"
#include "store/CardDatabase.h"
#include "store/FileHandlingMod.h"
#include "store/MediaKind.h"
#include "store/MediaMarkup.h"
#include "store/RunTimeError.h"
#include "store/SessionMedia.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <cstdio>
#include <utility>

namespace FileHandlingMod {
namespace {

const QString kDeletedSuffix = QStringLiteral(".Deleted");
const QString kPackageSuffix = QStringLiteral(".Quillet");

// Files (hidden and system ones too) of a folder whose names end in the suffix, letter case counting.
QStringList filesEndingIn(const QString& folder, const QString& suffix) {
    if (folder.isEmpty())
        return {};
    QDir dir(folder);
    dir.setNameFilters({QLatin1Char('*') + suffix});
    dir.setFilter(QDir::Files | QDir::Hidden | QDir::System | QDir::CaseSensitive);
    dir.setSorting(QDir::Name);
    return dir.entryList();
}

void deleteInMediaFolder(const QString& name, const QSet<QString>& keep) {
    if (!platform::Paths::IsPlainFileName(name) || keep.contains(name))
        return;
    SafeDeleteFile(BaseMod::MediaFolder + name);
}

void deleteMediaFileKeeping(const QString& fileName, const QSet<QString>& keep) {
    if (BaseMod::MediaFolder.isEmpty() || !platform::Paths::IsPlainFileName(fileName))
        return;
    deleteInMediaFolder(fileName, keep);
    if (MediaMod::MediaKindOf(fileName) == QLatin1String("picture"))
        return;
    const QString base = BaseName(fileName);
    if (base.isEmpty())
        return;
    deleteInMediaFolder(base + QStringLiteral(".txt"), keep);
    deleteInMediaFolder(base + QStringLiteral("_2.txt"), keep);
}

// A piece of the name that the back holds as written whatever markup escaped in it: the longest
// run without the characters that an attribute value may carry as entities.
QString searchKeyOf(const QString& name) {
    static const QRegularExpression escapable(QStringLiteral("[&<>\"']"));
    QString key;
    for (const QString& piece : name.split(escapable, Qt::SkipEmptyParts)) {
        if (piece.size() > key.size())
            key = piece;
    }
    return key.isEmpty() ? name : key;
}

// The names among candidates and their subtitle tracks that some card still names: in Card_Files,
// or in its back (CardFilesFromHtml, names decoded). A track also stays while a card names a video
// of its base name. False when the card database could not be asked.
bool namesStillListed(const QStringList& candidates, QSet<QString>& listed) {
    QSet<QString> wanted;
    QSet<QString> bases;
    QStringList keys;
    for (const QString& name : candidates) {
        wanted.insert(name);
        const QString base = BaseName(name);
        if (!base.isEmpty()) {
            wanted << base + QStringLiteral(".txt") << base + QStringLiteral("_2.txt");
            bases.insert(base);
        }
        // Every wanted name of this candidate holds its base name (or is the name).
        keys << searchKeyOf(base.isEmpty() ? name : base);
    }
    platform::Database& db = NewDBFunctionsMod::CardDb();
    if (!db.isOpen())
        return false;
    keys.removeDuplicates();
    auto keep = [&](const QString& name) {
        if (wanted.contains(name))
            listed.insert(name);
        const QString base = BaseName(name);
        if (bases.contains(base) && MediaMod::MediaKindOf(name) == QLatin1String("video"))
            listed << base + QStringLiteral(".txt") << base + QStringLiteral("_2.txt");
    };
    // The database narrows the rows to those holding a key; the names are then compared exactly.
    constexpr qsizetype kChunk = 200;
    for (qsizetype from = 0; from < keys.size(); from += kChunk) {
        const QStringList chunk = keys.mid(from, kChunk);
        QStringList tests;
        for (qsizetype i = 0; i < chunk.size(); ++i)
            tests << QStringLiteral("instr(Card_Files, ?) > 0 OR instr(Card_Back, ?) > 0");
        platform::SelectCommand command = db.createSelectCommand(
            QStringLiteral("SELECT Card_Files, Card_Back FROM [Table1] WHERE ") + tests.join(" OR "));
        if (!command.isValid())
            return false;
        for (qsizetype i = 0; i < chunk.size(); ++i) {
            command.bindText(int(2 * i + 1), chunk.at(i));
            command.bindText(int(2 * i + 2), chunk.at(i));
        }
        platform::Recordset rows = command.execute();
        if (!rows.isValid())
            return false;
        for (; !rows.eof(); rows.moveNext()) {
            for (const QString& name : rows.value(0).toString().split(QLatin1Char('|'), Qt::SkipEmptyParts))
                keep(name);
            const QString back = rows.value(1).toString();
            try {
                for (const QString& name : CardFilesFromHtml(back).split(QLatin1Char('|'), Qt::SkipEmptyParts))
                    keep(name);
            } catch (const RunTimeError&) {
                // A back that cannot be read keeps every wanted file whose base it mentions.
                for (const QString& name : std::as_const(wanted)) {
                    if (back.contains(searchKeyOf(BaseName(name).isEmpty() ? name : BaseName(name))))
                        listed.insert(name);
                }
            }
        }
    }
    return true;
}

} // namespace

const QList<BuiltInMediaFile>& BuiltInMediaFiles() {
    static const QList<BuiltInMediaFile> files = {
        {QStringLiteral("audio.png"), 1, QStringLiteral("PNG")},
        {QStringLiteral("alert.png"), 2, QStringLiteral("PNG")},
        {QStringLiteral("record.png"), 3, QStringLiteral("PNG")},
        {QStringLiteral("video.png"), 5, QStringLiteral("PNG")},
        {QStringLiteral("SubArrow.png"), 4, QStringLiteral("PNG")},
        {QStringLiteral("_1sec.mp3"), 6, QStringLiteral("MP3")},
    };
    return files;
}

void CheckNecessaryFilesAtDataPath() {
    if (BaseMod::DataPath.isEmpty())
        return;
    try {
        const QString mediaFolder = BaseMod::DataPath + QStringLiteral("J/");
        if (!QFileInfo::exists(mediaFolder) && !QDir().mkdir(mediaFolder))
            return;
        for (const BuiltInMediaFile& file : BuiltInMediaFiles()) {
            const QString target = mediaFolder + file.name;
            // A dangling link counts as present too: it is not ours to replace.
            if (!FileExists(target) && !QFileInfo(target).isSymLink())
                ExtractResourceToFile(file.resourceId, file.resourceType, target);
        }
        const QString resources = TempFolder() + QStringLiteral("Mnemora/");
        if (QFileInfo(resources).isDir() && !QFileInfo(StripTrailingBackslash(resources)).isSymLink())
            QDir(resources).removeRecursively();
    } catch (const RunTimeError&) {
        // a failing step ends the preparation; nothing is reported
    }
}

void CleanUpSessionMedia() {
    QStringList unkept;
    for (const QString& name : NewMediaFiles.Keys()) {
        if (!SavedMediaFiles.Exists(name) || DiscardedMediaFiles.Exists(name))
            unkept << name;
    }
    QSet<QString> listed;
    if (!unkept.isEmpty() && !BaseMod::MediaFolder.isEmpty() && namesStillListed(unkept, listed)) {
        for (const QString& name : unkept)
            deleteMediaFileKeeping(name, listed);
    }
    SafeDeleteFile(TempFolder() + QStringLiteral("temp.bmp"));
    SafeDeleteFile(TempFolder() + QStringLiteral("a.tmp.mp3"));
}

void DeleteMediaFile(const QString& fileName) {
    deleteMediaFileKeeping(fileName, {});
}

void RestoreDeletedMediaFiles() {
    for (int pass = 0; pass < 2; ++pass) {
        for (const QString& name : filesEndingIn(BaseMod::MediaFolder, kDeletedSuffix)) {
            const QString plain = name.chopped(kDeletedSuffix.size());
            if (!platform::Paths::IsPlainFileName(plain) || QFileInfo::exists(BaseMod::MediaFolder + plain) ||
                QFileInfo(BaseMod::MediaFolder + plain).isSymLink())
                continue; // never replaces a file: the one in place may be newer
            QFile::rename(BaseMod::MediaFolder + name, BaseMod::MediaFolder + plain);
        }
    }
}

void RemoveExportExtension() {
    for (const QString& name : filesEndingIn(BaseMod::MediaFolder, kPackageSuffix)) {
        const QString plain = name.chopped(kPackageSuffix.size());
        if (!platform::Paths::IsPlainFileName(plain))
            continue;
        // One rename over the old file: the name is never missing, even when the program is killed.
        ::rename(QFile::encodeName(BaseMod::MediaFolder + name).constData(),
                 QFile::encodeName(BaseMod::MediaFolder + plain).constData());
    }
}

void DeletePackedFiles() {
    for (const QString& folder : {BaseMod::DataPath, BaseMod::MediaFolder}) {
        for (const QString& name : filesEndingIn(folder, kPackageSuffix))
            SafeDeleteFile(folder + name);
    }
}

} // namespace FileHandlingMod
