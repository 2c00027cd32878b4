/*
 * Builds, places and paints the parts that the data-folder windows share, turning twip positions
 * and sizes into pixels. Placement mirrors a control's left edge when BaseMod::RightToLeft is set.
 * A caption that grows wider keeps its reading-side edge fixed, so it grows toward the side the
 * layout reads from. The background painter draws in layers: white first, then the title shadow,
 * then the grey button band.
 */
#include "controls/DataFolderFrmSupport.h"

#include "controls/HtmlTextBox.h"
#include "controls/cmd.h"
#include "platform/Twips.h"
#include "store/BaseMod.h"

#include <QDialog>
#include <QLinearGradient>
#include <QPainter>
#include <algorithm>

using platform::Twips::ToPixelsX;
using platform::Twips::ToPixelsY;

namespace DataFolderFrmSupport {

void Place(QWidget* w, int innerWidth, int left, int top, int width, int height) {
    // Mirroring keeps the width and flips the left edge: in a window 6000 twips wide, left 500
    // with width 1000 becomes left 6000 - 1500 = 4500.
    if (BaseMod::RightToLeft)
        left = innerWidth - (left + width);
    w->setGeometry(ToPixelsX(left), ToPixelsY(top), ToPixelsX(width), ToPixelsY(height));
}

void FitWidth(QWidget* w) {
    const int needed = w->sizeHint().width();
    if (needed <= w->width())
        return;
    // In right-to-left layouts the room runs from the parent's left edge up to the control's right
    // edge, which stays put. Otherwise the room runs from the control's left edge to the parent's
    // right edge.
    const int room = BaseMod::RightToLeft ? w->x() + w->width() : w->parentWidget()->width() - w->x();
    // Growth is capped by the room: a caption needing 200 pixels, 120 wide, with 150 of room grows
    // by 150 - 120 = 30.
    const int grow = std::min(needed, room) - w->width();
    w->setGeometry(BaseMod::RightToLeft ? w->x() - grow : w->x(), w->y(), w->width() + grow, w->height());
}

QFont LabelFont() {
    QFont font;
    font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans")});
    font.setPointSizeF(11.25);
    font.setBold(true);
    return font;
}

HtmlTextBox* NewLocationBox(QDialog* window) {
    auto* box = new HtmlTextBox(window);
    box->setBackColor(0xFFFFFF);
    box->setLocked(true);
    box->loadControls();
    // Key code 27 is Esc; it closes the dialog the box belongs to.
    QObject::connect(box, &HtmlTextBox::KeyPress, window, [window](qint16 key) {
        if (key == 27)
            window->close();
    });
    return box;
}

cmd* BrowseButton(QWidget* window) {
    auto* button = new cmd(window);
    button->setCaption(QStringLiteral("Browse"));
    button->setFontSize(10);
    button->setCentered(false);
    button->setUnderlineOnHover(true);
    button->setBorder(true);
    button->setFontColor(0);
    button->setFontHoverColor(0xFF0000);
    button->setBackColor(0xFFFFFF);
    button->setBackBorderColor(0xFFFFFF);
    return button;
}

void PaintBackground(QWidget* window, int shadowHeight, int bandTop) {
    QPainter p(window);
    p.fillRect(window->rect(), Qt::white);
    // The shadow fades from grey at the top to white at shadowHeight twips down.
    QLinearGradient shadow(0, 0, 0, ToPixelsY(shadowHeight));
    shadow.setColorAt(0, QColor(200, 200, 200));
    shadow.setColorAt(1, Qt::white);
    p.fillRect(QRect(0, 0, window->width(), ToPixelsY(shadowHeight)), shadow);
    // The band runs from bandTop to the bottom edge, and a darker line marks its top.
    const QRect band(0, ToPixelsY(bandTop), window->width(), window->height() - ToPixelsY(bandTop));
    p.fillRect(band, QColor(240, 240, 240));
    p.setPen(QColor(218, 218, 218));
    p.drawLine(band.topLeft(), band.topRight());
}

} // namespace DataFolderFrmSupport
