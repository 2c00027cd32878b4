/*
 * Gives the small dialogs a shared look: a fixed client size converted from twips, a white
 * background, and moving by a drag on the body.
 */
#include "controls/FixedDialog.h"

#include "platform/Twips.h"

#include <QMouseEvent>
#include <QPalette>
#include <QWidget>
#include <QWindow>

namespace FixedDialog {

void Frame(QWidget* dialog, double clientWidthTwips, double clientHeightTwips) {
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint |
                           Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    dialog->setFixedSize(platform::Twips::ToPixelsX(clientWidthTwips), platform::Twips::ToPixelsY(clientHeightTwips));
}

void WhiteBackground(QWidget* widget) {
    QPalette p = widget->palette();
    p.setColor(QPalette::Window, Qt::white);
    widget->setPalette(p);
    // Without auto-fill the Window palette colour would not be painted behind the widget's
    // children.
    widget->setAutoFillBackground(true);
}

bool DragByBody(QWidget* dialog, QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return false;
    // The press counts as spent even when the dialog has no native window yet and so cannot move.
    if (QWindow* handle = dialog->windowHandle())
        handle->startSystemMove();
    return true;
}

} // namespace FixedDialog
