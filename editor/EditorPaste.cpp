#include "editor/EditorPaste.h"

#include "editor/GetUnicodeClipboardModule.h"

#include <QMimeData>
#include <QStringList>
#include <QUrl>

namespace EditorPaste {

namespace {

bool HasRichText(const QMimeData& data) {
    for (const char* type : {"text/rtf", "application/rtf", "text/richtext"}) {
        if (data.hasFormat(QLatin1String(type)))
            return true;
    }
    return false;
}

// True when every line of the text names one of the copied files, as a path or as an address.
bool NamesOnlyTheFiles(const QString& text, const QList<QString>& files) {
    bool any = false;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString name = line.trimmed();
        if (name.isEmpty())
            continue;
        const QUrl address(name);
        if (!files.contains(name) && !(address.isLocalFile() && files.contains(address.toLocalFile())))
            return false;
        any = true;
    }
    return any;
}

} // namespace

BackRoute ChooseBackRoute(const QMimeData* data) {
    if (!data)
        return BackRoute::None;
    const QList<QString> files = GetUnicodeClipboardModule::ClipboardFileList(data);
    // Addresses alone are no text here, although Qt offers them as text too.
    const bool text = data->hasFormat(QStringLiteral("text/plain")) && !data->text().isEmpty();
    if (HasRichText(*data) || (text && !(!files.isEmpty() && NamesOnlyTheFiles(data->text(), files))))
        return BackRoute::Text;
    if (data->hasImage())
        return BackRoute::Picture;
    if (!files.isEmpty())
        return BackRoute::Files;
    return BackRoute::None;
}

} // namespace EditorPaste
