/*
 * Answers the media commands' questions about the main window and study screen by calling
 * whichever handlers the program installed; while a handler is unset, the answer is nullptr or
 * false.
 */
#include "media/MediaHooks.h"

#include "controls/MainWindowModeSource.h"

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

bool IsStudyView(const QWidget* form) {
    return IsMainWindow(form) && MainWindowModeSource::Mode() == 5 && PlayerBar();
}

StudyPlayerBar* PlayerBar() {
    return handlers().PlayerBar ? handlers().PlayerBar() : nullptr;
}

QWidget* NotificationLabel(QWidget* form) {
    if (!form)
        return nullptr;
    const QString name = QStringLiteral("notificationLBL");
    // A direct child of the form wins over a deeper label of the same name inside one of its
    // controls.
    if (auto* own = form->findChild<QWidget*>(name, Qt::FindDirectChildrenOnly))
        return own;
    return form->findChild<QWidget*>(name);
}

} // namespace MediaHooks
