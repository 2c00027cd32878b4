#include "controls/FormsModule.h"

namespace FormsModule {

QPointer<QWidget> ToolTipTargetHwnd;
QString DialogResult;

} // namespace FormsModule
