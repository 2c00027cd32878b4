#pragma once

#include <QList>
#include <QString>

class QMimeData;

// How a paste into the card back reads the clipboard, decided before anything is pasted.
namespace EditorPaste {

enum class BackRoute {
    None,    // nothing the back takes
    Text,    // formatted or plain text: filtered, then pasted as HTML or as plain text
    Picture, // a picture: a new JPEG file of the media folder
    Files,   // files copied in a file manager: the first one, by its kind
};

// The route for the clipboard's data, tested in this order: text (plain text or rich text; HTML alone
// does not count), a picture, local files. A file manager's copy also offers the files' paths as
// plain text; text that is nothing but the copied files' paths or addresses is the files, not text.
BackRoute ChooseBackRoute(const QMimeData* data);

} // namespace EditorPaste
