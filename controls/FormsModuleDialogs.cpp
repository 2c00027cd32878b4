/*
 * Runs the frmCD host modally either as a file browse dialog or as a colour dialog, filling its
 * public fields before exec. Any exception is logged and swallowed, so callers never see one.
 */
#include "controls/ControlsLog.h"
#include "controls/FormsModule.h"
#include "controls/frmCD.h"
#include "platform/Caught.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>

namespace FormsModule {

// Returns DialogResult as it stands once the modal exec ends, or an empty string if anything
// threw.
QString ShowBrowseDialog(bool forOpen, const QString& title, const QString& fileName, const QString& filter,
                         QWidget* window) {
    try {
        frmCD host;
        host.ForColorDialog = false;
        host.ForOpen = forOpen;
        host.xDialogTitle = title;
        host.xFileName = fileName;
        host.xFilter = filter;
        // The dialog opens centred on its host, which stands at the middle of the window that asked.
        const QWidget* over = window ? window->window() : QApplication::activeWindow();
        // With no visible window to stand over, the host goes near the primary screen's top left.
        // On a 1920 by 1080 screen that is (480, 216).
        if (over && over->isVisible())
            host.move(over->frameGeometry().center());
        else if (const QScreen* screen = QGuiApplication::primaryScreen())
            host.move(screen->geometry().width() / 4, screen->geometry().height() / 5);
        host.exec();
        return DialogResult;
    } catch (...) {
        platform::LogCaught(lcControls(), Q_FUNC_INFO);
        return QString();
    }
}

void ShowColorDialogFrm(QWidget* window, const QString& preInput) {
    try {
        frmCD host;
        host.ForColorDialog = true;
        // Without a window the host keeps its own position; with one, its top-left goes under the
        // window's bottom-left corner in global coordinates.
        if (window) {
            const QPoint bottomLeft = window->mapToGlobal(QPoint(0, window->height()));
            host.move(bottomLeft);
        }
        host.PreInput = preInput;
        host.exec();
    } catch (...) {
        platform::LogCaught(lcControls(), Q_FUNC_INFO);
        // The caller finds what DialogResult held before.
    }
}

} // namespace FormsModule
