#pragma once

class QMouseEvent;
class QWidget;

// The look the program's small dialogs share.
namespace FixedDialog {

// A dialog of a fixed client size (twips) with a title and a close button only: customized, so that
// window managers draw no minimise or maximise button.
void Frame(QWidget* dialog, double clientWidthTwips, double clientHeightTwips);

// A plain white background, filled by the widget itself.
void WhiteBackground(QWidget* widget);

// For a dialog moved by its body: a left-button press starts moving the window and is spent (true);
// any other press is the dialog's (false).
bool DragByBody(QWidget* dialog, QMouseEvent* event);

} // namespace FixedDialog
