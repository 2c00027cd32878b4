// The balloon tip in its four placements, with a close picture, formatting and an Arabic text.
#include "controls/HelpFrm.h"
#include "platform/Twips.h"
#include "tools/controls_gallery/GalleryPage.h"

#include <QGridLayout>
#include <QLabel>

namespace {

// Renders a HelpFrm off screen and returns only a QLabel showing a snapshot of it, so the tip's
// own window never appears on screen. The HelpFrm lives on the stack and is destroyed when the
// function returns, leaving the pixmap behind.
QLabel* balloonPicture(const QString& html, int mode, bool withClosePicture, QWidget* parent) {
    HelpFrm tip;
    tip.setTipTextForDrawing(html, withClosePicture);
    tip.DrawingMode = static_cast<qint16>(mode);
    tip.drawit();
    // The size is read from the tip's own twips measures after drawit and converted to pixels
    // separately for each axis, so grab() captures the whole drawn balloon.
    tip.resize(platform::Twips::ToPixelsX(tip.windowWidthTwips()), platform::Twips::ToPixelsY(tip.windowHeightTwips()));
    auto* label = new QLabel(parent);
    label->setPixmap(tip.grab());
    return label;
}

// Shows DrawingMode values 1 to 4 in a two-by-two grid. Modes 1 and 2 have no close picture and
// modes 3 and 4 have one. The texts cover a plain line, bold with a newline and coloured font, a
// link, and right-to-left Arabic.
const GalleryPage page(130, QStringLiteral("Balloon tip (HelpFrm)"), [](QWidget* parent) -> QWidget* {
    auto* box = new QWidget(parent);
    auto* grid = new QGridLayout(box);
    grid->addWidget(balloonPicture(QStringLiteral("Move card set down"), 1, false, box), 0, 0);
    grid->addWidget(
        balloonPicture(
            QStringLiteral("<b>Sorry, The process failed!!!</b>\nTry again <font color=\"red\">later</font>."), 2,
            false, box),
        0, 1);
    grid->addWidget(
        balloonPicture(QStringLiteral("Watch how to use program video from <a href=\"#\">here</a>."), 3, true, box), 1,
        0);
    grid->addWidget(balloonPicture(QStringLiteral("<div dir=\"rtl\">انقر هنا لتنزيل مجموعات البطاقات التعليمية "
                                                  "التي تتضمن <b>المفردات الأساسية</b> في اللغة الإنجليزية.</div>"),
                                   4, true, box),
                    1, 1);
    return box;
});

} // namespace
