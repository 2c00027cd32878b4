/*
 * Icons come from the :/MENU/ resource folder. Icon looks a key up in a cache filled on first use
 * and adds the plain PNG at 16 pixels and the @2x PNG at 32.
 */
#include "controls/MenuIcons.h"

#include <QFile>
#include <QHash>

namespace MenuIcons {

const QStringList& Keys() {
    static const QStringList keys = {
        "ltr",         "browse2",       "browse3",     "cardstyling", "language", "user",        "info",
        "pastetext",   "browse",        "export",      "import",      "edit",     "rename",      "SelectAll",
        "delete",      "createcard",    "rtl",         "copy",        "close",    "cut",         "dictionary",
        "insertaudio", "insertpicture", "insertvideo", "paste",       "record",   "redo",        "search",
        "speak",       "translate",     "undo",        "add",         "move",     "resettiming", "suspend",
        "sub",         "style3",        "clean",       "update3",     "style4",   "Translation", "lt",
        "8memory-card"};
    return keys;
}

QIcon Icon(const QString& key) {
    // Empty icons are cached too, so an unknown key tests the resources only once.
    static QHash<QString, QIcon> cache;
    if (auto found = cache.constFind(key); found != cache.constEnd())
        return *found;
    const QString base = QStringLiteral(":/MENU/") + key;
    QIcon icon;
    // Keys are file names: nothing that could leave the folder.
    if (!key.isEmpty() && !key.contains(QLatin1Char('/')) && QFile::exists(base + QStringLiteral(".png"))) {
        icon.addFile(base + QStringLiteral(".png"), QSize(16, 16));
        icon.addFile(base + QStringLiteral("@2x.png"), QSize(32, 32));
    }
    cache.insert(key, icon);
    return icon;
}

} // namespace MenuIcons
