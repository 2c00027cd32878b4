/*
 * Remembers, for each kind of file, the folder of the last chosen file, and picks the folder a
 * file dialog starts in. The kind comes from the filter's first extension, matched against a fixed
 * table of kinds. The start folder falls back from the remembered folder, to the platform's
 * standard location for the kind, to the home folder. The first two are used only while they are
 * existing directories.
 */
#include "controls/FileDialogFolders.h"

#include "controls/frmCD.h"
#include "platform/Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

namespace {

// The settings section that holds one remembered folder per kind name.
const QString Section = QStringLiteral("LastFolders");

struct Kind {
    const char* name;
    QStringList extensions;
    QStandardPaths::StandardLocation standard;
};

const QList<Kind>& Kinds() {
    static const QList<Kind> kinds{
        {"Pictures", {"bmp", "jpg", "jpeg", "gif", "wmf", "emf", "dib", "png"}, QStandardPaths::PicturesLocation},
        {"Audio", {"mp3", "wma", "ogg", "wav"}, QStandardPaths::MusicLocation},
        {"Video",
         {"avi", "mpg", "mpeg", "mp4", "wmv", "mkv", "asf", "flv", "rmvb", "3gp"},
         QStandardPaths::MoviesLocation},
        {"Subtitles", {"srt", "vtt"}, QStandardPaths::DocumentsLocation},
        {"Packages", {"mnemora"}, QStandardPaths::DocumentsLocation},
    };
    return kinds;
}

} // namespace

namespace FileDialogFolders {

QString KindOf(const QString& filter) {
    const QString extension = frmCD::FilterExtension(filter).toLower();
    // Kinds are tried in table order, and the first whose list holds the lower-cased extension
    // wins.
    for (const Kind& kind : Kinds()) {
        if (kind.extensions.contains(extension))
            return QLatin1String(kind.name);
    }
    return QString();
}

QString StartFolder(const QString& kind) {
    if (!kind.isEmpty()) {
        const QString last = platform::GetSetting(Section, kind);
        // A remembered folder that no longer exists as a directory is passed over.
        if (!last.isEmpty() && QFileInfo(last).isDir())
            return last;
        for (const Kind& k : Kinds()) {
            if (kind != QLatin1String(k.name))
                continue;
            const QString standard = QStandardPaths::writableLocation(k.standard);
            if (!standard.isEmpty() && QFileInfo(standard).isDir())
                return standard;
        }
    }
    return QDir::homePath();
}

void Remember(const QString& kind, const QString& chosenFile) {
    if (kind.isEmpty() || chosenFile.isEmpty())
        return;
    // Only the folder is stored, never the file name.
    platform::SaveSetting(Section, kind, QFileInfo(chosenFile).absolutePath());
}

} // namespace FileDialogFolders
