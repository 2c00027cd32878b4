#include "media/MediaHooks.h"

namespace MediaHooks {

Handlers& handlers() {
    static Handlers installed;
    return installed;
}

QWidget* MainWindow() {
    return handlers().MainWindow ? handlers().MainWindow() : nullptr;
}

bool IsMainWindow(const QWidget* form) {
    return form && form == MainWindow();
}

QWidget* NotificationLabel(QWidget* form) {
    if (!form)
        return nullptr;
    const QString name = QStringLiteral("notificationLBL");
    if (auto* own = form->findChild<QWidget*>(name, Qt::FindDirectChildrenOnly))
        return own;
    return form->findChild<QWidget*>(name);
}

} // namespace MediaHooks
