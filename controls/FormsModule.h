#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

// Program-wide state that the own controls share with the windows.
namespace FormsModule {

// The control the balloon tip points at; empty when no balloon is pending or shown.
// Written only by the balloon window; buttons compare it with themselves before cancelling a tip.
extern QPointer<QWidget> ToolTipTargetHwnd;

// The answer the dialog host leaves: a chosen path or "" for the file dialogs, a colour as decimal
// text or "-1" for the colour dialog.
extern QString DialogResult;

} // namespace FormsModule
