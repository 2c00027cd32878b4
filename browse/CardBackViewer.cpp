/*
 * Keeps one process-wide viewer factory, which setFactory replaces and make calls, yielding
 * nullptr while none is installed.
 */
#include "browse/CardBackViewer.h"

namespace {

CardBackViewer::Factory& InstalledFactory() {
    static CardBackViewer::Factory factory;
    return factory;
}

} // namespace

void CardBackViewer::setFactory(Factory factory) {
    InstalledFactory() = std::move(factory);
}

CardBackViewer* CardBackViewer::make(QWidget* parent) {
    const Factory& factory = InstalledFactory();
    return factory ? factory(parent) : nullptr;
}
