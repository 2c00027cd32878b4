#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>

// The pictures of the popup menus, by key: the main window's image list (the keys of Keys()) and the
// text controls' "play", "pause", "forward", "backward". Drawn by tools/make_bitmaps into resources/MENU/.
// An unknown key gives an empty icon (the item shows none).
namespace MenuIcons {

QIcon Icon(const QString& key);

// The image list's keys, in its order.
const QStringList& Keys();

} // namespace MenuIcons
