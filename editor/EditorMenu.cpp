/*
 * Builds the card back's popup menu as a list of Items. Each caption is translated, and shortcut
 * text is appended after a tab. Separators are default Items, and their empty text is what marks
 * them.
 */
#include "editor/EditorMenu.h"

#include "store/StringMod.h"

namespace EditorMenu {

namespace {

// flag is passed on as given; an empty icon means none.
Item Command(qint32 id, const char* text, qint16 flag, const char* icon = "") {
    return Item{id, StringMod::Translate(QString::fromLatin1(text)), flag, QString::fromLatin1(icon), {}};
}

// The shortcut after the tab stays untranslated, and the item is always enabled (flag 0).
Item WithKey(qint32 id, const char* text, const char* key, const char* icon) {
    return Item{id,
                StringMod::Translate(QString::fromLatin1(text)) + QLatin1Char('\t') + QString::fromLatin1(key),
                0,
                QString::fromLatin1(icon),
                {}};
}

} // namespace

QList<Item> BackMenu(bool readOnly, const Flags& flags) {
    // 2 disables: read-only greys only Show/Hide Controls and Insert, while the edit commands
    // follow flags.
    const qint16 d = readOnly ? 2 : 0;
    // The Insert parent has id 0; its four commands 131 to 134 carry flag 0 even when Insert is
    // disabled.
    Item insert = Command(0, "Insert", d);
    insert.submenu = {Command(131, "Record", 0, "record"), Command(132, "Picture File", 0, "insertpicture"),
                      Command(133, "Audio File", 0, "insertaudio"), Command(134, "Video File", 0, "insertvideo")};
    const Item separator;
    return {Command(1, "Show/Hide Controls", d),
            separator,
            Command(2, "Undo", flags.undo, "undo"),
            Command(3, "Redo", flags.redo, "redo"),
            separator,
            Command(5, "Cut", flags.cut, "cut"),
            Command(6, "Copy", flags.copy, "copy"),
            Command(7, "Paste", flags.paste, "paste"),
            Command(8, "Delete", flags.del, "delete"),
            separator,
            Command(9, "Select All", flags.selectAll),
            separator,
            insert,
            separator,
            WithKey(200, "Language Tools", "Ctrl+T", "Translation"),
            separator,
            WithKey(121, "Search for card", "Ctrl+F", "search"),
            WithKey(127, "Create new card", "Ctrl+G", "add")};
}

} // namespace EditorMenu
