/*
 * A browser-hosted, read-only HTML preview. Its ForIntroFrm property is stored in the property bag
 * and decides whether files can be dropped onto the page. Every navigation except about:blank is
 * reported as LinkClicked, and when drops are enabled a ".mnemora" target is also reported as
 * ImportDropedFile.
 */
#include "controls/wbPreview.h"

#include "controls/BrowserControlSupport.h"
#include "platform/gui/Browser.h"
#include "store/FileHandlingMod.h"

using platform::Browser;

// The empty page loaded by loadControls; setData replaces its body.
const QString wbPreview::BackHTMLTxt =
    QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
                   "<meta http-equiv=\"X-UA-Compatible\" content=\"IE=8\">"
                   "<style>p { margin: 0; padding: 0; } img { margin: 1px; padding: 0; }</style></head>"
                   "<body style=\"font-family: Tahoma, sans-serif; margin: 0; padding: 0;\"></body></html>");

wbPreview::wbPreview(QWidget* parent) : BrowserHostedControl(parent, true) {}

void wbPreview::browserMade(Browser& browser) {
    BrowserControlSupport::SetUpReadOnlyPage(browser, this, true,
                                             [this](const QString& target) { onNavigation(target); });
    // Applies the property to each new browser, including a value read before the browser existed.
    browser.setFileDropsEnabled(m_ForIntroFrm);
}

void wbPreview::setForIntroFrm(bool value) {
    m_ForIntroFrm = value;
    PropertyChanged(QStringLiteral("ForIntroFrm"));
}

void wbPreview::loadHtml(const QString& html) {
    // loaded stays false if the page fails to load.
    loaded = false;
    if (!browser()->loadHtml(html))
        return;
    browser()->run(QStringLiteral("if(document.body)document.body.contentEditable='false';"));
    loaded = true;
}

void wbPreview::loadControls() {
    loaded = false;
    if (browser()->loadHtml(BackHTMLTxt))
        loaded = true;
}

void wbPreview::setData(const QString& html) {
    BrowserControlSupport::ReplaceBody(*browser(), html);
}

void wbPreview::ReadProperties(const PropertyBag& bag) {
    bag.Read(QStringLiteral("ForIntroFrm"), m_ForIntroFrm, false);
    // Without a browser yet, browserMade applies the value later.
    if (m_wb)
        m_wb->setFileDropsEnabled(m_ForIntroFrm);
}

void wbPreview::WriteProperties(PropertyBag& bag) const {
    bag.WriteProperty(QStringLiteral("ForIntroFrm"), m_ForIntroFrm);
}

void wbPreview::onNavigation(const QString& target) {
    if (target == QLatin1String("about:blank"))
        return;
    emit LinkClicked(target);
    // The extension check ignores letter case, so "Deck.MNEMORA" also counts.
    if (browser()->fileDropsEnabled() && FileHandlingMod::ExtensionOf(target).toLower() == QLatin1String("mnemora"))
        emit ImportDropedFile(target);
}
