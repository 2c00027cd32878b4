#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class card;
class cmd;

// Program-wide state that the own controls share with the windows, and the form helpers every
// window calls.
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

// The program is ending (the session's end or a termination signal): nobody is there to answer, so
// windows close without asking or telling. The shell sets it.
extern bool ProgramEnding;

// The answer of the exit question: true for Yes. The main window sets it false before it asks.
extern bool ExitConfirmed;

// The main window, set when it loads; windows "owned by the main window" take it as owner, and the
// active window while it is empty (OwnerWindow).
extern QPointer<QWidget> MainWindow;
QWidget* OwnerWindow();

// True while the word-selection fly-out bar exists.
extern bool FlyFrmOpen;
// The word-selection bar is switched on (Settings\FlyFrm); written by the card editor's load and the
// card-set settings window.
extern bool WordSelectionBarEnabled;
// The choice of the picture alignment dialog: 0 left, 1 right, -1 none (set when the dialog shows).
extern qint16 SelectedImageStyle;
// True while a create-card window is being opened; a second request meanwhile does nothing.
extern bool OpeningCreateCardFrm;
// True while the language tools look a text up (from their busy look until they are idle again): Enter
// starts no second lookup and Escape cancels instead of closing.
extern bool LangToolsBusy;

// Requests a balloon tip next to target (see HelpFrm): hover tips pass (1, false, false), timed hover tips
// (2000, true, false), notices (1000..5000, true, true), sticky notices (0, true, true). Failures are ignored.
void ShowToolTip(QWidget* owner, QWidget* target, const QString& html, int timeoutMs, bool autoFlag, bool showAtOnce);

// The open (forOpen) or save file dialog with that title, proposed name (save: without extension) and filter
// ("Audio File (*.mp3)|*.mp3"); the chosen path, or "" when cancelled. It opens over the window (the
// active window when none is given), in the folder last used for that kind of file (FileDialogFolders).
QString ShowBrowseDialog(bool forOpen, const QString& title, const QString& fileName, const QString& filter,
                         QWidget* window = nullptr);

// The colour dialog at the bottom left of window, preset to the colour given as decimal text; the answer
// (the colour as decimal text, "-1" when cancelled) is left in DialogResult.
void ShowColorDialogFrm(QWidget* window, const QString& preInput);

// The display-language pass a window runs when it loads. Under "English" (any letter case) nothing
// changes. Otherwise the title (except the main and splash windows', "IntroFrm" and "LoginFrm") and the
// captions of check boxes, option buttons, labels, group boxes and drawn buttons go through the
// translation, and those controls are set right to left under "Arabic" (centred labels stay centred,
// drawn buttons take PictureAlign 2; "SelectListCMD" keeps its caption and placement) and explicitly
// left to right otherwise. Other controls lay themselves out; the pass looks into plain containers
// only, never into the inside of a control.
void TranslateForm(QWidget* form);
// The same rule for one control (screens with a text pass of their own choose which to give it).
void TranslateControl(QWidget* control);

// A popup with the one item "Are you sure?" at the control's bottom left corner; true when the item
// was chosen, false when the popup was dismissed.
bool ConfirmPopup(QWidget* control);

// Opens an absolute http or https address in the default browser; any other text is ignored.
void OpenLinkInDefaultBrowser(QWidget* form, const QString& target);

// True when the widget under the pointer is exactly this one (a child under the pointer is another widget).
bool IsMouseOverWindow(QWidget* window);
// True when the screen point (pixels) lies in the window's rectangle, its right and bottom edges included.
bool IsPointInWindow(const QWidget* window, int x, int y);
// True when a window of the program carries that Tag (its objectName), letter case ignored.
bool IsFormLoaded(const QString& tag);
// Restores the window from the task bar when it is minimised, raises it and activates it.
void BringForward(QWidget* window);
// The program's window that is this handle; nullptr when it is no window of the program (any more).
// The handle is compared, never used.
QWidget* FormByHwnd(const QWidget* hwnd);
// True while the key (a virtual-key code; 1, 2 and 4 are the mouse buttons) is held down.
bool IsKeyDown(int virtualKey);
template <typename T> bool IsNothing(const T* object) {
    return object == nullptr;
}
// Nothing to do here: the language tools' pages are the program's own, not windows of another program.
void CloseHiddenBrowserWindows();
// 8 (a checked menu item) when the texts are equal, else 0.
int MenuCheckFlag(const QString& first, const QString& second);
// The rate button's picture for a RateCode 10, 20, 30 or 40 (bitmaps 80 to 83); other codes change nothing.
void SetRateButtonPicture(cmd* button, qint32 rateCode);
qint32 AccentColor();       // RGB(0, 132, 255)
qint32 SecondAccentColor(); // RGB(166, 149, 199)

// The shortcut keys, at the key-up of a window or screen, from its key-down record (see KeyDownRecord):
// Ctrl+F the card search with no word (unless the active control searches its own selection), Ctrl+T the
// language tools and Ctrl+G a new create-card window, both with the trimmed selected text of the active
// control. Only Ctrl exactly counts. A key that ran a command sets both values to -1.
void ProcessHotKeysAtKeyUp(int& keyCode, int& shift);

// Lets every open card preview window put its stored front back when the edited front is empty.
void ValidateDisplayedCardFronts();
// False when a create-card window holds the learner's input (a visible one is centred and focused);
// true when every create-card window may close.
bool CreateCardFrmsCanClose();

// Focuses the card preview window that shows that card; true when there was one.
bool FocusDisplayCardFrmByCardID(qint32 cardId);
// Copies the front and back of the preview window that shows that card into studyCard and closes the
// window (it saves its own changes as it closes); true when there was one.
bool ApplyDisplayCardFrmToStudyCard(qint32 cardId, card& studyCard);
// True when a card preview window is open.
bool IsDisplayCardFrmOpen();
// Brings the preview window of that card forward (restored when minimised) with the notice "Please close
// this card to continue."; true when there was one.
bool WarnDisplayCardFrmOpen(qint32 cardId);

// Focuses the create-card window opened for that front (its trimmed PreSearchedCardFront equals it,
// letter case counting); true when there was one.
bool FocusCreateCardFrmByFront(const QString& front);
// A create-card window is made and still loads its pages (it is not shown yet).
bool CreateCardFrmOpening();

// The help page in the help window, modal and owned by the main window; playing media pause meanwhile.
void ShowTakeTourFrm(QWidget* parentForm, const QString& pageHtml, bool atStartUp);

// Copies the file into the media folder in the progress window (modal, owned by parentForm) and inserts
// its media marker into the editor, which implements MediaInsertTarget; playing media pause meanwhile.
void ShowWaitingFrm(QWidget* parentForm, const QString& fileName, QWidget* editor);

} // namespace FormsModule

namespace MathModule {

// Moves the window so that its centre is the centre of its screen.
void CenterForm(QWidget* form);

} // namespace MathModule
