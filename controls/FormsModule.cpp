/*
 * Holds the program-wide form state with its starting values, and finds the owner window for new
 * windows.
 */
#include "controls/FormsModule.h"

#include <QApplication>

namespace FormsModule {

QPointer<QWidget> ToolTipTargetHwnd;
QString DialogResult;
bool RecordingDialogOpen = false;
QString RecordFileName;
QPointer<QWidget> RecordingDialog;
QPointer<QWidget> RecordingDialogParent;
bool ExitConfirmed = false;
bool ProgramEnding = false;
QPointer<QWidget> MainWindow;
bool FlyFrmOpen = false;
qint16 SelectedImageStyle = -1;
bool WordSelectionBarEnabled = false;
bool OpeningCreateCardFrm = false;
bool LangToolsBusy = false;

QWidget* OwnerWindow() {
    // While the main window is unset or already destroyed, this falls back to the active window,
    // which may itself be null.
    if (MainWindow)
        return MainWindow.data();
    return QApplication::activeWindow();
}

} // namespace FormsModule
