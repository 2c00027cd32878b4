/*
 * Hosts a browser page as a label. loadControls writes the fixed template and colours its body,
 * setData swaps in the content, and dir sets or clears the body's direction by script. The colour
 * is kept in m_BackColor, which ReadProperties and WriteProperties persist, and it reaches the
 * page only through loadControls.
 */
#include "controls/MyHtmlLabel.h"

#include "controls/BrowserControlSupport.h"
#include "controls/OleColor.h"
#include "controls/mCommon.h"
#include "platform/gui/Browser.h"
#include "store/BaseMod.h"

using platform::Browser;

const QString MyHtmlLabel::BackHTMLTxt = QStringLiteral(
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
    "<meta http-equiv=\"X-UA-Compatible\" content=\"IE=8\">"
    "<style>img { margin: 1px 1px; }</style></head>"
    "<body style=\"font-family: Tahoma, sans-serif; font-size: 17px; text-align: center; overflow: hidden; "
    "margin: 0px; padding: 0px; background-color: rgb(240, 240, 240);\"></body></html>");

MyHtmlLabel::MyHtmlLabel(QWidget* parent) : BrowserHostedControl(parent), m_BackColor(OleColor::RGB(240, 240, 240)) {
    m_wb->setFileDropsEnabled(true);
    // Link activations reach the host as LinkClicked through this callback.
    BrowserControlSupport::SetUpReadOnlyPage(*m_wb, this, false,
                                             [this](const QString& link) { emit LinkClicked(link); });
}

void MyHtmlLabel::setBackColor(qint32 colour) {
    m_BackColor = colour;
    // Only the field changes here; the page already shown keeps its colour until loadControls runs
    // again.
    PropertyChanged(QStringLiteral("BackColor"));
}

void MyHtmlLabel::loadControls(int timeoutMs) {
    // Cleared first, so a load that fails or times out leaves loaded false.
    loaded = false;
    if (!m_wb->loadHtml(BackHTMLTxt, QString(), timeoutMs))
        return;
    m_wb->setPageBackground(OleColor::ToQColor(mCommon::ResolveColour(m_BackColor)));
    // This script needs the loaded template's body, so it runs after the load; the colour goes in
    // as a script string literal.
    m_wb->run(QStringLiteral("document.body.style.backgroundColor=%1;")
                  .arg(Browser::jsString(mCommon::FindRGB(m_BackColor))));
    loaded = true;
}

void MyHtmlLabel::setData(const QString& html) {
    // When RightToLeft is false, an rtl direction set earlier is left in place.
    if (BaseMod::RightToLeft)
        dir(true);
    BrowserControlSupport::ReplaceBody(*m_wb, html);
}

void MyHtmlLabel::dir(bool val) {
    m_wb->run(val ? QStringLiteral("if(document.body)document.body.setAttribute('dir','rtl');")
                  : QStringLiteral("if(document.body)document.body.removeAttribute('dir');"));
}

void MyHtmlLabel::ReadProperties(const PropertyBag& bag) {
    bag.Read(QStringLiteral("BackColor"), m_BackColor, OleColor::RGB(240, 240, 240));
}

void MyHtmlLabel::WriteProperties(PropertyBag& bag) const {
    bag.WriteProperty(QStringLiteral("BackColor"), m_BackColor);
}
