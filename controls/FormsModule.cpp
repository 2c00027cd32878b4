#include "controls/FormsModule.h"

namespace FormsModule {

QPointer<QWidget> ToolTipTargetHwnd;
QString DialogResult;
bool RecordingDialogOpen = false;
QPointer<QWidget> RecordingDialog;
QPointer<QWidget> RecordingDialogParent;
bool ExitConfirmed = false;

} // namespace FormsModule
