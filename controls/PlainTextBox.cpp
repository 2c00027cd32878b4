/*
 * Keeps a multi-line text area in a browser page and drives it only through small scripts. Each
 * script looks the area up by the expression in Area and does nothing when it is missing, so calls
 * made before loadControl or after a failed load change no page content. GetPlainTextInClipboard
 * reads the clipboard in C++, shows the text in the area and writes it back as plain text alone.
 * Keys and the popup menu arrive through the handlers set up in browserMade. m_tools is set only
 * after a successful load, and it decides whether media and card shortcuts act and whether the
 * card items appear in the menu.
 */
#include "controls/PlainTextBox.h"

#include "controls/ControlHooks.h"
#include "controls/MenuIcons.h"
#include "platform/gui/Browser.h"
#include "store/StringMod.h"
#include "store/StringModHtml.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QPointer>

#include <memory>

using platform::Browser;
using platform::BrowserKey;
using platform::BrowserMenuContext;

// The area's id "back" must match the id used in Area; otherwise every script finds nothing and
// silently does nothing.
const QString PlainTextBox::FrontHTMLTxt =
    QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\">"
                   "<meta http-equiv=\"X-UA-Compatible\" content=\"IE=8\"></head>"
                   "<body style=\"overflow: hidden; background-color: rgb(240, 240, 240);\">"
                   "<textarea id=\"back\" rows=\"1000\" style=\"position: absolute; left: 0px; top: 0px; width: 100%; "
                   "height: 100%; margin: 0px; padding: 0px; border: none; outline: none; resize: none; "
                   "background-color: rgb(255, 255, 255); font-family: Tahoma, sans-serif; word-wrap: break-word;\">"
                   "</textarea></body></html>");

namespace {

// Spliced into every script by arg(), so each script re-finds the area at run time instead of
// holding a reference across page loads.
const QString Area = QStringLiteral("document.getElementById('back')");

} // namespace

PlainTextBox::PlainTextBox(QWidget* parent) : BrowserHostedControl(parent, true) {}

void PlainTextBox::browserMade(Browser& browser) {
    // Keys reach onKey before the page acts on them; the handler's return value says whether the
    // key is claimed.
    browser.setKeyHandler([this](const BrowserKey& key) { return onKey(key); });
    connect(&browser, &Browser::contextMenuRequested, this, &PlainTextBox::onContextMenu);
}

QString PlainTextBox::SelText() {
    return browser()->selectedText();
}

void PlainTextBox::Clear() {
    browser()->run(QStringLiteral("var a=%1;if(a)a.value='';").arg(Area));
}

void PlainTextBox::ReadOnly(bool val) {
    // The flag is passed as the literal script words true or false, not as a quoted string.
    browser()->run(QStringLiteral("var a=%1;if(a)a.readOnly=%2;")
                       .arg(Area, val ? QStringLiteral("true") : QStringLiteral("false")));
    // Set whatever the script found, so Locked reports the requested state even when no area
    // existed yet.
    m_readOnly = val;
}

void PlainTextBox::loadControl() {
    const QPointer<PlainTextBox> self(this);
    // A failed load returns before m_tools is set, so the Ctrl shortcuts stay inert and the card
    // items stay out of the menu.
    if (!browser()->loadHtml(FrontHTMLTxt))
        return;
    // The trailing true gives the script a plain result, so evaluate does not have to return the
    // focus call's value.
    browser()->evaluate(QStringLiteral("var a=%1;if(a)a.focus();true").arg(Area));
    // self is checked after evaluate, so m_tools is not written on a control destroyed while the
    // script was waiting.
    if (self)
        m_tools = true;
}

void PlainTextBox::InsertText(const QString& txt) {
    // jsString makes txt a script literal, so quotes and line breaks in it cannot end the script
    // early. For example, an area holding "a" becomes "a\r\nb" for txt "b". The selection is
    // cleared and the area is scrolled to its bottom so the newest line shows.
    browser()->run(
        QStringLiteral("(function(t){var a=%1;if(!a)return;a.value=a.value===''?t:a.value+'\\r\\n'+t;"
                       "var s=window.getSelection();if(s)s.removeAllRanges();a.scrollTop=a.scrollHeight;})(%2);")
            .arg(Area, Browser::jsString(txt)));
}

void PlainTextBox::GetPlainTextInClipboard() {
    // Pasting into a text area and copying it back leaves the clipboard's plain-text form alone on the
    // clipboard; the clipboard gives that form directly. Formatted text offered without a plain form
    // is reduced to the text a reader sees, a line break for each block and <br> as a paste into the
    // area gives; it is parsed without a browser, so nothing of it loads or runs.
    QClipboard* clipboard = QApplication::clipboard();
    const QMimeData* data = clipboard->mimeData();
    if (!data)
        return;
    QString text;
    // A plain form on the clipboard wins even when a formatted form is also offered.
    if (data->hasText()) {
        text = data->text();
    } else if (data->hasHtml()) {
        text = StringMod::HtmlToPlainText(data->html());
    }
    if (text.isEmpty())
        return; // nothing would be pasted, so nothing would be copied back
    // The area shows and selects exactly the text that is put back on the clipboard.
    browser()->run(QStringLiteral("var a=%1;if(a){a.value=%2;a.select();}").arg(Area, Browser::jsString(text)));
    // setText leaves only the plain-text form on the clipboard, so any other form held there
    // before is gone.
    clipboard->setText(text);
}

void PlainTextBox::copy() {
    browser()->execCommand(QStringLiteral("copy"));
}

bool PlainTextBox::onKey(const BrowserKey& key) {
    // Key releases are never claimed.
    if (key.kind == BrowserKey::Up)
        return false;
    const bool act = key.kind == BrowserKey::Down; // a Query only asks whether the key is ours
    switch (key.keyCode) {
    // Up, Down and F5 are claimed with or without Ctrl, so the page never scrolls or reloads
    // through them.
    case 38:  // Up
    case 40:  // Down
    case 116: // F5
        return true;
    default:
        break;
    }
    if (!key.ctrl)
        return false;
    switch (key.keyCode) {
    case 39: // Right
        // The key is claimed even when m_tools is false, so the page does not see it either way.
        if (act && m_tools)
            ControlHooks::ForwardActivePlayer();
        return true;
    case 37: // Left
        if (act && m_tools)
            ControlHooks::RewindActivePlayer();
        return true;
    case 32: // Space
        if (act && m_tools)
            ControlHooks::TogglePlayPause();
        return true;
    case 70: // F
        if (act && m_tools)
            ControlHooks::HotKeyCtlF(StringMod::TrimBlanks(SelText()));
        return true;
    case 67: // C
        if (act)
            copy();
        return true;
    // These Ctrl keys are claimed and nothing is done, so the page never acts on them (Ctrl+V does
    // not paste here).
    case 88: // X
    case 86: // V
    case 80: // P
    case 79: // O
    case 78: // N
        return true;
    default:
        return false;
    }
}

QMenu* PlainTextBox::buildMenu(bool canCopy) const {
    auto* menu = new QMenu;
    auto add = [menu](int id, const QString& text, bool enabled, const QString& icon) {
        QAction* action = menu->addAction(MenuIcons::Icon(icon), StringMod::Translate(text));
        action->setData(id);
        action->setEnabled(enabled);
        return action;
    };
    // A play state of 2 is read as paused, which makes item 100 show Play; any other state shows
    // Pause.
    const bool paused = ControlHooks::VideoPlayState() == 2;
    add(100, paused ? QStringLiteral("Play") : QStringLiteral("Pause"), true,
        paused ? QStringLiteral("play") : QStringLiteral("pause"));
    add(101, QStringLiteral("Forward"), true, QStringLiteral("forward"));
    add(102, QStringLiteral("Backward"), true, QStringLiteral("backward"));
    add(103, QStringLiteral("Copy"), canCopy, QStringLiteral("copy"));
    if (m_tools) {
        // The separator also carries an id, so a caller reading the actions' data finds 107 on it.
        menu->addSeparator()->setData(107);
        QAction* search = add(121, QStringLiteral("Search for card"), true, QStringLiteral("search"));
        // The tab-separated text shows the shortcut at the menu's right edge.
        search->setText(search->text() + QStringLiteral("\tCtrl+F"));
        QAction* create = add(127, QStringLiteral("Create new card"), true, QStringLiteral("add"));
        create->setText(create->text() + QStringLiteral("\tCtrl+G"));
    }
    return menu;
}

void PlainTextBox::onContextMenu(const BrowserMenuContext& context) {
    // The menu is deleted when this method returns, on every path.
    std::unique_ptr<QMenu> owned(buildMenu(context.canCopy));
    QMenu& menu = *owned;
    QPointer<PlainTextBox> self(this);
    // The control may be gone by the time the menu closes, so self is checked before anything
    // touches members. A dismissed menu gives a null action and does nothing.
    QAction* chosen = browser()->popupMenu(menu, context.globalPos);
    if (!self || !chosen)
        return;
    switch (chosen->data().toInt()) {
    case 100:
        ControlHooks::TogglePlayPause();
        break;
    case 101:
        ControlHooks::ForwardActivePlayer();
        break;
    case 102:
        ControlHooks::RewindActivePlayer();
        break;
    case 103:
        copy();
        break;
    case 121:
        ControlHooks::HotKeyCtlF(SelText());
        break;
    case 127:
        ControlHooks::OpenCreateCardFrm(SelText(), QString(), -1);
        break;
    default:
        break;
    }
}
