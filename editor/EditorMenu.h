#pragma once

#include <QList>
#include <QString>

// The card back's popup menu as data, for the editor to show and for tests to read.
namespace EditorMenu {

struct Item {
    qint32 id = 0;   // the command; 0 for a separator and for the submenu
    QString text;    // translated; empty for a separator
    qint16 flag = 0; // 0 enabled, 2 disabled
    QString icon;    // a MenuIcons key; empty for none
    QList<Item> submenu;
    bool isSeparator() const { return text.isEmpty(); }
};

// The command states of the document that last had the focus (0 enabled, 2 disabled).
struct Flags {
    qint16 undo = 2, redo = 2, cut = 2, copy = 2, paste = 2, del = 2, selectAll = 2;
};

// The back's menu: "Show/Hide Controls", the edit commands by their flags, the Insert submenu, and the
// language tools, card search and new card; read-only disables the first and the submenu.
QList<Item> BackMenu(bool readOnly, const Flags& flags);

} // namespace EditorMenu
