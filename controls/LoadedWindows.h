#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

namespace FormsModule {

// The program's windows that carry this Tag (objectName, exact), in creation order as far as it is known:
// the windows owned by the main window in the order they were made, then the others. Pointers, so that
// a caller that lets events run skips a window closed meanwhile.
QList<QPointer<QWidget>> LoadedWindows(const QString& tag);

} // namespace FormsModule
