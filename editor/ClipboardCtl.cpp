/*
 * Moves the clipboard's content through the hidden page's "back" division. pasteIntoBack runs the
 * engine's paste and reads back the result, selectBack loads and selects content, and copyBack
 * runs the engine's copy and waits for the clipboard to report it. Each public member takes a
 * ClipboardGuard first and then calls its Held variant, which does the work. A caller that already
 * holds the guard calls those variants directly, because a second guard would be refused. Every
 * path needs loadControl to have set ClipDocument, and each path rechecks the widget through a
 * QPointer after letting events run.
 */
#include "editor/ClipboardCtl.h"

#include "controls/PlainTextBox.h"
#include "platform/gui/Browser.h"
#include "platform/gui/PageWait.h"
#include "store/BaseMod.h"
#include "store/StringModHtml.h"

#include <QClipboard>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QThread>

using platform::Browser;

QPointer<ClipboardCtl> ClipboardCtl1;

namespace {

// A plain flag rather than a count, so a nested guard inside the same operation is refused too.
bool ClipboardHeld = false;

// The engine hands a copy to the clipboard on its own schedule; a paste that follows must find it there.
constexpr int CopyWaitMs = 5000;

// Empties "back", puts the caret into it and runs the engine's paste there.
const char* const PasteJs = R"JS((function () {
    var b = document.getElementById('back');
    if (!b) return null;
    b.innerHTML = '';
    b.focus();
    var s = window.getSelection(), r = document.createRange();
    r.selectNodeContents(b);
    r.collapse(true);
    s.removeAllRanges();
    s.addRange(r);
    document.execCommand('paste');
    var pictures = Array.prototype.map.call(b.getElementsByTagName('img'), function (e) { return e.outerHTML; });
    return [b.innerHTML, b.innerText, pictures.join('')];
})())JS";

// Replaces the content of "back" (null: keeps it) and selects all of it.
const char* const SelectJs = R"JS((function (html) {
    var b = document.getElementById('back');
    if (!b) return false;
    if (html !== null) b.innerHTML = html;
    b.focus();
    var s = window.getSelection(), r = document.createRange();
    r.selectNodeContents(b);
    s.removeAllRanges();
    s.addRange(r);
    return true;
})(%1))JS";

} // namespace

const QString ClipboardCtl::FrontHTMLTxt =
    QStringLiteral("<html><head><meta charset=\"utf-8\"><meta http-equiv=\"X-UA-Compatible\" content=\"IE=8\">"
                   "</head><body><div id=\"back\" contentEditable=\"true\"></div></body></html>");

ClipboardGuard::ClipboardGuard() {
    if (!ClipboardHeld) {
        ClipboardHeld = true;
        m_acquired = true;
    }
}

ClipboardGuard::~ClipboardGuard() {
    if (m_acquired)
        ClipboardHeld = false;
}

ClipboardCtl::ClipboardCtl(QWidget* parent) : QWidget(parent) {
    resize(400, 300);
}

void ClipboardCtl::loadControl() {
    QPointer<ClipboardCtl> self(this);
    // Cleared first, so that while the page loads, and after any failure, every member refuses.
    ClipDocument = false;
    if (!wb) {
        wb = new Browser(this);
        wb->setObjectName(QStringLiteral("wb"));
        wb->resize(400, 300);
        wb->show();
    }
    const bool written = wb->loadHtml(FrontHTMLTxt, BaseMod::DataPath);
    // Loading lets events run, which can destroy this widget; the QPointer catches that case.
    if (!self || !written)
        return;
    bool ok = false;
    wb->evaluate(QStringLiteral("(function(){var b=document.getElementById('back');if(b)b.focus();return !!b;})()"),
                 &ok);
    if (!self || !ok)
        return;
    ClipDocument = true;
}

bool ClipboardCtl::pasteIntoBack(QString* html, QString* text, QString* pictures) {
    if (!ClipDocument)
        return false;
    bool ok = false;
    const QVariantList answer = wb->evaluate(QString::fromLatin1(PasteJs), &ok).toList();
    // A missing "back" makes the script return null, which converts to an empty list and so gives
    // false.
    if (!ok || answer.size() != 3)
        return false;
    if (html)
        *html = answer.at(0).toString();
    if (text)
        *text = answer.at(1).toString();
    if (pictures)
        *pictures = answer.at(2).toString();
    return true;
}

bool ClipboardCtl::selectBack(const QString* html) {
    bool ok = false;
    const bool selected =
        wb->evaluate(QString::fromLatin1(SelectJs).arg(html ? Browser::jsString(*html) : QStringLiteral("null")), &ok)
            .toBool();
    return ok && selected;
}

bool ClipboardCtl::copyBack() {
    QPointer<ClipboardCtl> self(this);
    QClipboard* clipboard = QGuiApplication::clipboard();
    bool changed = false;
    // The lambda writes a local by reference, so its connection must be gone before this frame
    // returns. Because the connection's context is this, destroying the widget also removes it.
    const QMetaObject::Connection watch =
        connect(clipboard, &QClipboard::dataChanged, this, [&changed] { changed = true; });
    // Clipboard changes that are already queued are delivered now and then forgotten by the reset
    // below, so only the copy's own change counts.
    platform::PageWait::letEventsRun(this);
    if (!self)
        return false;
    changed = false;
    const bool ran = wb->execCommand(QStringLiteral("copy"));
    const QDeadlineTimer deadline(CopyWaitMs);
    // Polls every 5 ms until the clipboard reports a change or CopyWaitMs (5000 ms) have passed. A
    // copy command that did not run skips the wait entirely.
    while (self && ran && !changed && !deadline.hasExpired()) {
        platform::PageWait::letEventsRun(this);
        QThread::msleep(5);
    }
    if (!self)
        return false;
    disconnect(watch);
    return ran && changed;
}

QString ClipboardCtl::GetClipboardText() {
    const ClipboardGuard guard;
    if (!guard.acquired())
        return QString();
    return clipboardTextHeld();
}

QString ClipboardCtl::clipboardTextHeld() {
    QString html;
    if (!pasteIntoBack(&html, nullptr, nullptr))
        return QString();
    platform::PageWait::letEventsRun(this);
    return html;
}

QString ClipboardCtl::GetPlainTextInClipboard() {
    const ClipboardGuard guard;
    if (!guard.acquired())
        return QString();
    QString text;
    if (!pasteIntoBack(nullptr, &text, nullptr))
        return QString();
    platform::PageWait::letEventsRun(this);
    // The division's text read once more as HTML: references decoded, markup-like text without its tags.
    // The division keeps runs of blanks as no-break spaces; the clipboard's text had plain ones.
    return StringMod::HtmlToPlainText(text).replace(QChar(0xA0), QLatin1Char(' '));
}

bool ClipboardCtl::CopyHtml(const QString& html) {
    const ClipboardGuard guard;
    if (!guard.acquired())
        return false;
    return copyHtmlHeld(html);
}

bool ClipboardCtl::copyHtmlHeld(const QString& html) {
    if (!ClipDocument || !selectBack(&html))
        return false;
    return copyBack();
}

bool ClipboardCtl::CopyHtmlFromClipboard() {
    const ClipboardGuard guard;
    if (!guard.acquired())
        return false;
    return copyHtmlFromClipboardHeld();
}

bool ClipboardCtl::copyHtmlFromClipboardHeld() {
    QString html;
    QString pictures;
    if (!pasteIntoBack(&html, nullptr, &pictures))
        return false;
    // Only the pictures decide whether one is a file here; the rest of the markup has its own test.
    const bool localPicture = !pictures.isEmpty() && StringMod::HtmlHasExistingLocalImage(pictures);
    // For example, HTML with a disallowed tag still takes the HTML path when it shows a picture
    // that is an existing local file.
    if (localPicture || !StringMod::ContainUnAllowedTags(html)) {
        const QString kept = StringMod::RemoveActiveContent(html);
        // Unchanged HTML is left in place (null keeps the division's content), so the engine
        // copies its own nodes. Only a stripped version is written back first.
        if (!selectBack(kept == html ? nullptr : &kept))
            return false;
        return copyBack();
    }
    if (!PlainTextBox1)
        return false;
    // The plain-text box takes over from here. Its outcome is not checked, so true means the work
    // was handed over.
    PlainTextBox1->GetPlainTextInClipboard();
    return true;
}
