#include "controls/ControlsLog.h"
#include "controls/FormsModule.h"
#include "controls/HelpFrm.h"
#include "platform/Caught.h"

#include <QApplication>
#include <QCursor>

namespace FormsModule {

bool MainWindowLoaded = false;

void ShowToolTip(QWidget* owner, QWidget* target, const QString& html, int timeoutMs, bool autoFlag, bool showAtOnce) {
    try {
        HelpFrm::instance()->setToolTip(owner, target, html, timeoutMs, autoFlag, showAtOnce);
    } catch (...) {
        platform::LogCaught(lcControls(), Q_FUNC_INFO);
        // A tip that cannot be shown is not worth disturbing the user.
    }
}

bool IsMouseOverWindow(QWidget* window) {
    return window && QApplication::widgetAt(QCursor::pos()) == window;
}

} // namespace FormsModule
