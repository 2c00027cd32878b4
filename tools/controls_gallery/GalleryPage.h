#pragma once

#include <QObject>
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

// Runs action once the whole gallery is shown (while context lives). Looks that a control takes on
// hover, press or blink are set this way: showing a control repaints it in its normal look, and the
// browser sections run event loops of their own while the page is built, so a timer started then
// could fire before the window is shown.
void GalleryAfterShown(QObject* context, std::function<void()> action);
