#include "controls/MyHtmlLabel.h"

#include "controls/BrowserControlSupport.h"
#include "controls/OleColor.h"
#include "controls/mCommon.h"
#include "platform/gui/Browser.h"
#include "store/BaseMod.h"

#include <QMenu>
#include <QVBoxLayout>

using platform::Browser;
using platform::BrowserKey;

const QString MyHtmlLabel::BackHTMLTxt = QStringLiteral(
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
    "<meta http-equiv=\"X-UA-Compatible\" content=\"IE=8\">"
    "<style>img { margin: 1px 1px; }</style></head>"
    "<body style=\"font-family: Tahoma, sans-serif; font-size: 17px; text-align: center; overflow: hidden; "
    "margin: 0px; padding: 0px; background-color: rgb(240, 240, 240);\"></body></html>");

MyHtmlLabel::MyHtmlLabel(QWidget* parent) : QWidget(parent), m_BackColor(OleColor::RGB(240, 240, 240)) {
    m_wb = new Browser(this);
    m_wb->setOverhang(25, 50, 50);
    m_wb->setFileDropsEnabled(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_wb);
    m_wb->setKeyHandler([this](const BrowserKey& key) { return onKey(key); });
    connect(m_wb, &Browser::contextMenuRequested, this, &MyHtmlLabel::onContextMenu);
    connect(m_wb, &Browser::navigationBlocked, this, [this](const QUrl& url) {
        const QString text = BrowserControlSupport::UrlText(url);
        if (text != QLatin1String("about:blank"))
            emit LinkClicked(text);
    });
    connect(m_wb, &Browser::urlsDropped, this, [this](const QList<QUrl>& urls) {
        if (!urls.isEmpty())
            emit LinkClicked(BrowserControlSupport::DropText(urls.first()));
    });
}

void MyHtmlLabel::setBackColor(qint32 colour) {
    m_BackColor = colour;
    PropertyChanged(QStringLiteral("BackColor"));
}

void MyHtmlLabel::loadControls() {
    loaded = false;
    if (!m_wb->loadHtml(BackHTMLTxt))
        return;
    m_wb->setPageBackground(OleColor::ToQColor(mCommon::ResolveColour(m_BackColor)));
    m_wb->run(QStringLiteral("document.body.style.backgroundColor=%1;")
                  .arg(Browser::jsString(mCommon::FindRGB(m_BackColor))));
    loaded = true;
}

void MyHtmlLabel::setData(const QString& html) {
    if (BaseMod::RightToLeft)
        dir(true);
    m_wb->run(QStringLiteral("if(document.body){document.body.innerHTML=%1;window.scrollTo(0,0);}")
                  .arg(Browser::jsString(html)));
}

qint16 MyHtmlLabel::copyFlag() {
    return m_wb->queryCommandEnabled(QStringLiteral("copy")) ? 0 : 2;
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

bool MyHtmlLabel::onKey(const BrowserKey& key) {
    if (key.kind == BrowserKey::Up)
        return false;
    const bool act = key.kind == BrowserKey::Down; // a Query only asks whether the key is ours
    switch (key.keyCode) {
    case 116: // F5
    case 8:   // Backspace
    case 9:   // Tab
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
    case 80: // P
    case 39: // Right
    case 37: // Left
    case 70: // F
    case 78: // N
    case 79: // O
        return true;
    default:
        return false; // Ctrl+C copies and Ctrl+A selects all in the page
    }
}

void MyHtmlLabel::onContextMenu(const platform::BrowserMenuContext& context) {
    BrowserControlSupport::CopyOnlyMenu(*m_wb, context.globalPos, context.canCopy ? 0 : 2);
}
