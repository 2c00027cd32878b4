/*
 * Builds the main window's popup menus as plain lists of Item rows and shows them. FileMenu,
 * SettingsMenu and CardSetContextMenu only describe rows (id, untranslated caption, icon key,
 * enabled), deciding which rows are enabled from the list's state. Track turns such a list into a
 * QMenu, translating each caption, runs it at a screen point and returns the chosen row's id.
 */
#include "shell/IntroFrmMenus.h"

#include "controls/MenuIcons.h"
#include "store/StringMod.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

namespace IntroFrmMenus {

namespace {

// An empty caption is what makes Item::separator() true, so a separator needs only its own id; the
// trailing true is its enabled flag.
Item separator(qint32 id) {
    return {id, QString(), QString(), true};
}

} // namespace

// "Create MP3 Recordings File" is enabled only when the list has at least one row: listCount 0
// gives a disabled row, 3 an enabled one.
QList<Item> FileMenu(qint32 listCount) {
    return {
        {1, QStringLiteral("Create New Card Set"), QStringLiteral("add")},
        separator(124),
        {6, QStringLiteral("Create MP3 Recordings File"), QStringLiteral("insertaudio"), listCount > 0},
        separator(125),
        {2, QStringLiteral("Import File"), QStringLiteral("import")},
        separator(123),
        {3, QStringLiteral("Check For Updates"), QStringLiteral("update3")},
        {4, QStringLiteral("Check Database Files"), QStringLiteral("clean")},
        separator(122),
        {5, QStringLiteral("Exit"), QStringLiteral("close")},
    };
}

QList<Item> SettingsMenu() {
    return {
        {1, QStringLiteral("Language"), QStringLiteral("language")},
        {4, QStringLiteral("Data storage"), QStringLiteral("browse3")},
    };
}

// For example, selectedId 7 with an empty link enables every row, 7 with a link enables only
// Delete, and -1 enables none.
QList<Item> CardSetContextMenu(qint32 selectedId, const QString& link) {
    const bool selected = selectedId != -1;
    // A listed set that is not downloaded yet has no cards to browse, rename, export or reset.
    const bool own = selected && link.isEmpty();
    return {
        {2, QStringLiteral("Browse"), QStringLiteral("browse"), own},
        separator(124),
        {3, QStringLiteral("Rename"), QStringLiteral("rename"), own},
        {4, QStringLiteral("Delete"), QStringLiteral("delete"), selected},
        separator(123),
        {6, QStringLiteral("Export File"), QStringLiteral("export"), own},
        separator(122),
        {5, QStringLiteral("Reset Revision Schedule Data"), QStringLiteral("resettiming"), own},
    };
}

// exec runs a nested event loop in which the owner, and with it the menu, may be deleted; the
// QPointer then reads null and the delete does nothing. A dismissed menu returns 0, so no
// choosable row may use id 0, and none of the three menus here does.
qint32 Track(const QList<Item>& items, QWidget* owner, const QPoint& at) {
    QPointer<QMenu> menu = new QMenu(owner);
    menu->setObjectName(QStringLiteral("PopupMenu"));
    for (const Item& item : items) {
        QAction* action = item.separator()
                              ? menu->addSeparator()
                              : menu->addAction(MenuIcons::Icon(item.icon), StringMod::Translate(item.caption));
        action->setData(item.id);
        action->setEnabled(item.enabled);
    }
    const QAction* chosen = menu->exec(at);
    const qint32 id = chosen ? chosen->data().toInt() : 0;
    delete menu; // the owner may have gone meanwhile
    return id;
}

} // namespace IntroFrmMenus
