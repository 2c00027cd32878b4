/*
 * Reads local file paths from clipboard data. It prefers the data's URL list; otherwise it parses
 * the copied-files format and skips that format's first line.
 */
#include "editor/GetUnicodeClipboardModule.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

namespace GetUnicodeClipboardModule {

namespace {

// "copy" or "cut" on the first line, one address a line after it.
const QString CopiedFilesType = QStringLiteral("x-special/gnome-copied-files");

} // namespace

QList<QString> ClipboardFileList(const QMimeData* data) {
    QList<QString> paths;
    if (!data)
        return paths;
    QList<QUrl> urls;
    if (data->hasUrls()) {
        urls = data->urls();
    } else if (data->hasFormat(CopiedFilesType)) {
        const QStringList lines = QString::fromUtf8(data->data(CopiedFilesType)).split(QLatin1Char('\n'));
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QString line = lines.at(i).trimmed();
            if (!line.isEmpty())
                urls.append(QUrl(line));
        }
    }
    // Non-file addresses, and file addresses with an empty local path, are dropped, so paths may
    // be shorter than urls.
    for (const QUrl& url : urls) {
        if (url.isLocalFile() && !url.toLocalFile().isEmpty())
            paths.append(url.toLocalFile());
    }
    return paths;
}

bool GetClipboardFileList(QList<QString>& files) {
    // files is overwritten every time, with an empty list when nothing is copied.
    files = ClipboardFileList(QGuiApplication::clipboard()->mimeData());
    return !files.isEmpty();
}

} // namespace GetUnicodeClipboardModule
