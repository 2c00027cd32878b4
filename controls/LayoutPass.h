#pragma once

#include <QHash>
#include <QRectF>
#include <QString>

// The frame of a window's placement rules written as one pure function over twips: a pass reads the
// places as they are so far, so a rule sees what an earlier rule placed, and a placement that cannot
// be made (a control that is missing, or a width or height that would be negative) is skipped while
// the others go on.
namespace LayoutPass {

struct Result {
    QHash<QString, QRectF> places; // the controls the pass moved or sized
    QHash<QString, bool> visible;  // the controls whose visibility the pass decides
};

// Thrown by a read or a placement that cannot be made; `step` ends that rule there.
struct Skip {};

class Pass {
public:
    explicit Pass(const QHash<QString, QRectF>& places) : m_places(places) {}

    QRectF at(const QString& name) const;
    double left(const QString& name) const { return at(name).left(); }
    double top(const QString& name) const { return at(name).top(); }
    double width(const QString& name) const { return at(name).width(); }
    double height(const QString& name) const { return at(name).height(); }
    double right(const QString& name) const { return left(name) + width(name); }
    double bottom(const QString& name) const { return top(name) + height(name); }

    void place(const QString& name, double left, double top, double width, double height);
    void move(const QString& name, double left, double top);
    void setLeft(const QString& name, double left) { move(name, left, top(name)); }
    void setVisible(const QString& name, bool visible);

    // Runs one placement; a placement that cannot be made is skipped.
    template <class F> void step(F&& rule) {
        try {
            rule();
        } catch (const Skip&) {
        }
    }

    Result result;

private:
    QHash<QString, QRectF> m_places;
};

} // namespace LayoutPass
