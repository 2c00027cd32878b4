#include "controls/FormsModule.h"

#include <QRect>

namespace FormsModule {

QPointer<QWidget> ToolTipTargetHwnd;
QString DialogResult;
bool RecordingDialogOpen = false;
QString RecordFileName;
QPointer<QWidget> RecordingDialog;
QPointer<QWidget> RecordingDialogParent;
bool ExitConfirmed = false;

bool IsPointInWindow(const QWidget* window, int x, int y) {
    if (!window)
        return false;
    const QRect r(window->mapToGlobal(QPoint(0, 0)), window->size());
    const int right = r.x() + r.width();
    const int bottom = r.y() + r.height();
    return x >= r.x() && x <= right && y >= r.y() && y <= bottom;
}

} // namespace FormsModule
