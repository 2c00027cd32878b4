/*
 * Pass reads and writes its own copy of the places, so a later rule sees what an earlier one
 * placed; every read and write goes through at, which throws Skip for an unknown name.
 */
#include "controls/LayoutPass.h"

namespace LayoutPass {

QRectF Pass::at(const QString& name) const {
    const auto it = m_places.constFind(name);
    if (it == m_places.cend())
        throw Skip{};
    return *it;
}

void Pass::place(const QString& name, double left, double top, double width, double height) {
    // Called only for its throw: an unknown name is skipped before anything is written.
    at(name);
    if (width < 0 || height < 0)
        throw Skip{};
    m_places[name] = QRectF(left, top, width, height);
    result.places[name] = m_places[name];
}

void Pass::move(const QString& name, double left, double top) {
    const QRectF r = at(name);
    place(name, left, top, r.width(), r.height());
}

void Pass::setVisible(const QString& name, bool visible) {
    at(name);
    result.visible[name] = visible;
}

} // namespace LayoutPass
