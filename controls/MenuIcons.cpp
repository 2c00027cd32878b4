#include "controls/MenuIcons.h"

#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace MenuIcons {

namespace {

// 16 x 16 line pictures, drawn in the menu's text colour family.
const QHash<QString, const char*>& sources() {
    static const QHash<QString, const char*> svg = {
        {QStringLiteral("undo"),
         R"(<path d="M6 3 L2 7 L6 11 M2 7 H10 A4 4 0 0 1 10 15 H7" fill="none" stroke="#2a5caa" stroke-width="1.6"/>)"},
        {QStringLiteral("redo"),
         R"(<path d="M10 3 L14 7 L10 11 M14 7 H6 A4 4 0 0 0 6 15 H9" fill="none" stroke="#2a5caa" stroke-width="1.6"/>)"},
        {QStringLiteral("cut"),
         R"(<circle cx="4.5" cy="12" r="2.5" fill="none" stroke="#444" stroke-width="1.4"/><circle cx="11.5" cy="12" r="2.5" fill="none" stroke="#444" stroke-width="1.4"/><path d="M6 10 L12 1 M10 10 L4 1" stroke="#444" stroke-width="1.4"/>)"},
        {QStringLiteral("copy"),
         R"(<rect x="2" y="1.5" width="8" height="10" fill="#fff" stroke="#555"/><rect x="6" y="4.5" width="8" height="10" fill="#fff" stroke="#555"/>)"},
        {QStringLiteral("paste"),
         R"(<rect x="2" y="2.5" width="10" height="12" fill="#d9b26f" stroke="#7a5a22"/><rect x="5" y="1" width="4" height="3" fill="#999"/><rect x="7" y="6.5" width="7" height="8" fill="#fff" stroke="#555"/>)"},
        {QStringLiteral("delete"), R"(<path d="M3 3 L13 13 M13 3 L3 13" stroke="#c62828" stroke-width="2.2"/>)"},
        {QStringLiteral("search"),
         R"(<circle cx="6.5" cy="6.5" r="4.5" fill="none" stroke="#444" stroke-width="1.8"/><path d="M10 10 L15 15" stroke="#444" stroke-width="2.4"/>)"},
        {QStringLiteral("add"), R"(<path d="M8 2 V14 M2 8 H14" stroke="#2e7d32" stroke-width="2.6"/>)"},
        {QStringLiteral("play"), R"(<path d="M4 2 L14 8 L4 14 Z" fill="#2e7d32"/>)"},
        {QStringLiteral("pause"),
         R"(<rect x="3" y="2" width="3.5" height="12" fill="#444"/><rect x="9.5" y="2" width="3.5" height="12" fill="#444"/>)"},
        {QStringLiteral("forward"), R"(<path d="M1 3 L8 8 L1 13 Z M8 3 L15 8 L8 13 Z" fill="#444"/>)"},
        {QStringLiteral("backward"), R"(<path d="M15 3 L8 8 L15 13 Z M8 3 L1 8 L8 13 Z" fill="#444"/>)"},
    };
    return svg;
}

} // namespace

QIcon Icon(const QString& key) {
    static QHash<QString, QIcon> cache;
    if (auto found = cache.constFind(key); found != cache.constEnd())
        return *found;
    const char* body = sources().value(key, nullptr);
    if (!body)
        return QIcon();
    const QByteArray svg = QByteArrayLiteral("<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16' "
                                             "viewBox='0 0 16 16'>") +
                           QByteArray(body) + QByteArrayLiteral("</svg>");
    QSvgRenderer renderer(svg);
    QIcon icon;
    for (int size : {16, 32}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    cache.insert(key, icon);
    return icon;
}

} // namespace MenuIcons
