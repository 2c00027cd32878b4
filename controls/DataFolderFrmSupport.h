#pragma once

#include <QFont>

class HtmlTextBox;
class cmd;
class QDialog;
class QWidget;

// Pieces that the two data-folder windows (SelectDataFolderPathFrm, SelectDefaultDataStorageLocationFrm)
// share. Positions and sizes are in twips.
namespace DataFolderFrmSupport {

// Places a control; a right-to-left layout mirrors it in a window innerWidth wide.
void Place(QWidget* w, int innerWidth, int left, int top, int width, int height);
// A caption wider than its place (other fonts than the one it was laid out for) gets the room it needs.
void FitWidth(QWidget* w);
// The font of the windows' bold captions.
QFont LabelFont();
// The read-only text box that shows the chosen folder; Esc typed in it asks window to close.
HtmlTextBox* NewLocationBox(QDialog* window);
// The "Browse" button: a white underlined link-like button with a frame.
cmd* BrowseButton(QWidget* window);
// The windows' background: white, a shadow bar under the title and the grey band from bandTop down
// that holds the buttons.
void PaintBackground(QWidget* window, int shadowHeight, int bandTop);

} // namespace DataFolderFrmSupport
