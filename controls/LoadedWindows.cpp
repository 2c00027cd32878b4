/*
 * Builds the tag's window list in two passes: the top-level children of MainWindow in child order,
 * then any other top-level widget not yet taken. The tag filter comes last, so the order survives
 * it.
 */
#include "controls/LoadedWindows.h"

#include "controls/FormsModule.h"

#include <QApplication>

namespace FormsModule {

QList<QPointer<QWidget>> LoadedWindows(const QString& tag) {
    // The application's own list has no order; the main window's children keep theirs.
    QList<QWidget*> ordered;
    if (MainWindow) {
        for (QObject* child : MainWindow->children()) {
            auto* window = qobject_cast<QWidget*>(child);
            // isWindow drops child widgets that are not top-level.
            if (window && window->isWindow())
                ordered.append(window);
        }
    }
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!ordered.contains(window))
            ordered.append(window);
    }
    QList<QPointer<QWidget>> tagged;
    for (QWidget* window : ordered) {
        if (window->objectName() == tag)
            tagged.append(window);
    }
    return tagged;
}

} // namespace FormsModule
