#pragma once

#include <QLabel>

// The grey title the gallery puts beside or above each shown control.
inline QLabel* GalleryLabel(const QString& text) {
    auto* label = new QLabel(text);
    label->setStyleSheet("color: #666;");
    return label;
}
