/*
 * Sets up a read-only rich-text QLabel with a fixed body font, a background filled from a colour
 * value, and right-to-left switching, and hands activated links to its LinkClicked signal.
 */
#include "controls/RichTextLabel.h"

#include "controls/OleColor.h"
#include "controls/mCommon.h"
#include "store/BaseMod.h"

namespace {

// The HTML label's text: 17 pixels. Rich text scales <font size> from a size in points only.
constexpr qreal BodyPixels = 17;

} // namespace

RichTextLabel::RichTextLabel(QWidget* parent) : QLabel(parent), m_BackColor(OleColor::RGB(240, 240, 240)) {
    setTextFormat(Qt::RichText);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setWordWrap(true);
    setTextInteractionFlags(Qt::TextBrowserInteraction);
    setOpenExternalLinks(false);
    setAutoFillBackground(true);
    QFont body(QStringLiteral("Tahoma"));
    // The 17-pixel size becomes points at the widget's dpi. At 96 dpi that is 17 × 72 / 96 = 12.75
    // pt. qMax keeps a reported dpi of 0 from dividing by zero.
    body.setPointSizeF(BodyPixels * 72.0 / qMax(1, logicalDpiY()));
    setFont(body);
    setBackColor(m_BackColor);
    // External links are not opened; each activated link is only forwarded as LinkClicked.
    connect(this, &QLabel::linkActivated, this, &RichTextLabel::LinkClicked);
}

void RichTextLabel::setBackColor(qint32 colour) {
    m_BackColor = colour;
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, OleColor::ToQColor(mCommon::ResolveColour(colour)));
    setPalette(palette);
}

void RichTextLabel::setData(const QString& html) {
    // This only ever switches to right to left and never switches back.
    if (BaseMod::RightToLeft)
        dir(true);
    setText(html);
}

void RichTextLabel::dir(bool val) {
    setLayoutDirection(val ? Qt::RightToLeft : Qt::LeftToRight);
}
