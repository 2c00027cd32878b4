/*
 * Checks dropped data against the subtitle-file rule and hands back the local path, or an empty
 * string on any mismatch, so callers only need to test isEmpty.
 */
#include "media/SubtitleDrop.h"

#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

namespace SubtitleDrop {

QString AcceptedFile(const QMimeData* data) {
    if (!data || !data->hasUrls())
        return QString();
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls.first().isLocalFile())
        return QString();
    const QString path = urls.first().toLocalFile().trimmed();
    const QString extension = QFileInfo(path).suffix().toLower();
    return extension == QLatin1String("srt") || extension == QLatin1String("vtt") ? path : QString();
}

} // namespace SubtitleDrop
