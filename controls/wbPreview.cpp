#include "controls/wbPreview.h"

#include "controls/BrowserControlSupport.h"
#include "platform/gui/Browser.h"
#include "store/FileHandlingMod.h"

#include <QVBoxLayout>

using platform::Browser;
using platform::BrowserKey;

const QString wbPreview::BackHTMLTxt =
    QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
                   "<meta http-equiv=\"X-UA-Compatible\" content=\"IE=8\">"
                   "<style>p { margin: 0; padding: 0; } img { margin: 1px; padding: 0; }</style></head>"
                   "<body style=\"font-family: Tahoma, sans-serif; margin: 0; padding: 0;\"></body></html>");

wbPreview::wbPreview(QWidget* parent) : QWidget(parent) {
    m_wb = new Browser(this);
    m_wb->setOverhang(25, 50, 50);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_wb);
    m_wb->setKeyHandler([this](const BrowserKey& key) { return onKey(key); });
    connect(m_wb, &Browser::contextMenuRequested, this, [this](const platform::BrowserMenuContext& context) {
        // The engine's view of the selection at the right click (see BrowserMenuContext).
        BrowserControlSupport::CopyOnlyMenu(*m_wb, context.globalPos, context.canCopy ? 0 : 2);
    });
    connect(m_wb, &Browser::navigationBlocked, this,
            [this](const QUrl& url) { onNavigation(BrowserControlSupport::UrlText(url)); });
    connect(m_wb, &Browser::urlsDropped, this, [this](const QList<QUrl>& urls) {
        if (!urls.isEmpty())
            onNavigation(BrowserControlSupport::DropText(urls.first()));
    });
}

void wbPreview::setForIntroFrm(bool value) {
    m_ForIntroFrm = value;
    PropertyChanged(QStringLiteral("ForIntroFrm"));
}

void wbPreview::loadHtml(const QString& html) {
    loaded = false;
    if (!m_wb->loadHtml(html))
        return;
    m_wb->run(QStringLiteral("if(document.body)document.body.contentEditable='false';"));
    loaded = true;
}

void wbPreview::loadControls() {
    loaded = false;
    if (m_wb->loadHtml(BackHTMLTxt))
        loaded = true;
}

qint16 wbPreview::copyFlag() {
    return m_wb->queryCommandEnabled(QStringLiteral("copy")) ? 0 : 2;
}

void wbPreview::setData(const QString& html) {
    m_wb->run(QStringLiteral("if(document.body){document.body.innerHTML=%1;window.scrollTo(0,0);}")
                  .arg(Browser::jsString(html)));
}

void wbPreview::ReadProperties(const PropertyBag& bag) {
    bag.Read(QStringLiteral("ForIntroFrm"), m_ForIntroFrm, false);
    m_wb->setFileDropsEnabled(m_ForIntroFrm);
}

void wbPreview::WriteProperties(PropertyBag& bag) const {
    bag.WriteProperty(QStringLiteral("ForIntroFrm"), m_ForIntroFrm);
}

void wbPreview::onNavigation(const QString& target) {
    if (target == QLatin1String("about:blank"))
        return;
    emit LinkClicked(target);
    if (m_wb->fileDropsEnabled() && FileHandlingMod::ExtensionOf(target).toLower() == QLatin1String("mnemora"))
        emit ImportDropedFile(target);
}

bool wbPreview::onKey(const BrowserKey& key) {
    if (key.kind == BrowserKey::Up)
        return false;
    const bool act = key.kind == BrowserKey::Down; // a Query only asks whether the key is ours
    switch (key.keyCode) {
    case 116: // F5
    case 8:   // Backspace
    case 9:   // Tab
    case 32:  // Space
        return true;
    case 40: // Down
        if (act)
            m_wb->run(QStringLiteral("window.scrollBy(0,100);"));
        return true;
    case 38: // Up
        if (act)
            m_wb->run(QStringLiteral("window.scrollBy(0,-100);"));
        return true;
    default:
        break;
    }
    if (!key.ctrl)
        return false;
    switch (key.keyCode) {
    case 39: // Right
    case 37: // Left
    case 70: // F
    case 78: // N
    case 79: // O
    case 80: // P
        return true;
    default:
        return false;
    }
}
