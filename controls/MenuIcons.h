#pragma once

#include <QIcon>
#include <QString>

// The pictures of the text controls' popup menus, by the keys the controls use: "undo", "redo",
// "cut", "copy", "paste", "delete", "search", "add", "play", "pause", "forward", "backward".
// An unknown key gives an empty icon (the item shows none).
namespace MenuIcons {

QIcon Icon(const QString& key);

} // namespace MenuIcons
