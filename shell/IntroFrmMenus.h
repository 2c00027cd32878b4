#pragma once

#include <QList>
#include <QPoint>
#include <QString>

class QWidget;

// The main window's popup menus: the File and Settings buttons' and the card-set list's. Each is built
// anew for a click from its rows and gone once a choice is made.
namespace IntroFrmMenus {

struct Item {
    qint32 id = 0;
    QString caption; // untranslated; empty for a separator
    QString icon;    // MenuIcons key
    bool enabled = true;
    bool separator() const { return caption.isEmpty(); }
};

// listCount: the rows of the card-set list ("Create MP3 Recordings File" needs one).
QList<Item> FileMenu(qint32 listCount);
QList<Item> SettingsMenu();
// selectedId: the list's selected card set (-1: none); link: that set's download address.
QList<Item> CardSetContextMenu(qint32 selectedId, const QString& link);

// Shows the rows as a popup menu at the screen point, owned by owner; the chosen row's id, 0 when the
// menu is dismissed. Every action carries its row's id in data(), separators too.
qint32 Track(const QList<Item>& items, QWidget* owner, const QPoint& at);

} // namespace IntroFrmMenus
