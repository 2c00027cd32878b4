/*
 * Sorts a media file name into a kind by its extension; the media folder clean-up uses this to
 * keep pictures from taking subtitle tracks with them and to keep tracks of a named video.
 */
#include "store/MediaKind.h"

#include "store/FileHandlingMod.h"

namespace MediaMod {

QString MediaKindOf(const QString& fileName) {
    QString name = fileName;
    // Quotation marks go first, so "clip.MP4" in quotes still gives extension mp4 and kind video.
    name.remove(QLatin1Char('"'));
    const QString extension = FileHandlingMod::ExtensionOf(name).toLower();
    QString kind;
    if (QStringLiteral("avi,mpg,mpeg,mp4,wmv,mkv,asf,flv,rmvb,3gp").contains(extension))
        kind = QStringLiteral("video");
    if (QStringLiteral("mp3,wma,ogg,wav").contains(extension))
        kind = QStringLiteral("audio");
    if (QStringLiteral("bmp,jpg,gif,wmf,emf,dib,png").contains(extension))
        kind = QStringLiteral("picture");
    if (QStringLiteral("txt").contains(extension))
        kind = QStringLiteral("subtitles");
    return kind;
}

} // namespace MediaMod
