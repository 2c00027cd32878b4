#pragma once

#include <QList>
#include <QString>

class QMimeData;

// The files that the clipboard holds after files were copied in a file manager.
namespace GetUnicodeClipboardModule {

// The local paths of the data in their order: its uri-list, or where it gives none a file manager's
// own copied-files type; other addresses are left out.
QList<QString> ClipboardFileList(const QMimeData* data);

// files becomes the clipboard's local files in their order; true when there is at least one.
bool GetClipboardFileList(QList<QString>& files);

} // namespace GetUnicodeClipboardModule
