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

// True once the main window has loaded.
extern bool MainWindowLoaded;

// The recording window is open (only one recording runs at a time). The card editor that opens it sets
// all three and the window clears them when it closes; closing windows give RecordingDialog the focus.
extern bool RecordingDialogOpen;
extern QPointer<QWidget> RecordingDialog;
extern QPointer<QWidget> RecordingDialogParent; // the window whose editor asked for the recording
// The media file the open recording window records into (a name in the media folder); kept by that window.
extern QString RecordFileName;

// The answer of the exit question: true for Yes. The main window sets it false before it asks.
extern bool ExitConfirmed;

// Requests a balloon tip next to target (see HelpFrm): hover tips pass (1, false, false), timed hover tips
// (2000, true, false), notices (1000..5000, true, true), sticky notices (0, true, true). Failures are ignored.
void ShowToolTip(QWidget* owner, QWidget* target, const QString& html, int timeoutMs, bool autoFlag, bool showAtOnce);

// The open (forOpen) or save file dialog with that title, proposed name (save: without extension) and filter
// ("Audio File (*.mp3)|*.mp3"); the chosen path, or "" when cancelled. The window argument is not used.
QString ShowBrowseDialog(bool forOpen, const QString& title, const QString& fileName, const QString& filter,
                         QWidget* window = nullptr);

// The colour dialog at the bottom left of window, preset to the colour given as decimal text; the answer
// (the colour as decimal text, "-1" when cancelled) is left in DialogResult.
void ShowColorDialogFrm(QWidget* window, const QString& preInput);

// True when the widget under the pointer is exactly this one (a child under the pointer is another widget).
bool IsMouseOverWindow(QWidget* window);
// True when the screen point (pixels) lies in the window's rectangle, its right and bottom edges included.
bool IsPointInWindow(const QWidget* window, int x, int y);

} // namespace FormsModule
