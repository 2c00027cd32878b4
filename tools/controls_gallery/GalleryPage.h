#pragma once

#include <QString>
#include <QWidget>
#include <functional>

// One section of the gallery. Each gallery_*.cpp registers its sections with a static
// GalleryPage object, so controls can be added without touching the others' files.
struct GalleryPage {
    using Factory = std::function<QWidget*(QWidget* parent)>;
    GalleryPage(int order, const QString& title, Factory factory);
};

struct GallerySection {
    int order;
    QString title;
    GalleryPage::Factory factory;
};

QList<GallerySection>& gallerySections();
