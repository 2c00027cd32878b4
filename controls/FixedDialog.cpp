#include "controls/FixedDialog.h"

#include "platform/Twips.h"

#include <QPalette>
#include <QWidget>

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
    widget->setAutoFillBackground(true);
}

} // namespace FixedDialog
