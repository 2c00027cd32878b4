/*
 * Hosts the read-only or editable page that shows a card's back, and connects it to the program's
 * keys, popup menu and media players. loadControls and reset drive loading: loadBack writes the
 * page and sets DocumentReady, ApplyEditorTypeDefaults sets the read-only and visibility flags,
 * and ArrangeDivs lays the page out once loaded is set. Every page operation checks DocumentReady
 * first and does nothing until the page is written. Steps that run page scripts or let events run
 * may destroy the control, so a QPointer is checked after each one. While the back is read-only,
 * Forwarders holds bindings for its pictures; a forwarded mouse-up plays the next one.
 */
#include "study/BrowseCardBackCtl.h"

#include "controls/ControlHooks.h"
#include "controls/MenuIcons.h"
#include "editor/CardBackDocument.h"
#include "editor/EditorData.h"
#include "editor/ForwardBinding.h"
#include "editor/PageStep.h"
#include "platform/Paths.h"
#include "platform/Twips.h"
#include "platform/gui/Browser.h"
#include "platform/gui/PageWait.h"
#include "store/BaseMod.h"
#include "store/HtmlFragment.h"
#include "store/StringMod.h"
#include "store/StringModHtml.h"

#include <QMenu>
#include <QPointer>
#include <QScopeGuard>
#include <QUrl>

using platform::Browser;
using platform::BrowserKey;

namespace {

// The lower-cased selection type as the program's handlers know it: "text" for selected text, else "none".
const char* const SelectionTypeJs =
    "(function(){var s=window.getSelection();return s&&s.type==='Range'?'text':'none';})()";

// Stored as the data of the menu's separator action, beside the command ids that buildMenu gives
// its other actions.
constexpr int MenuSeparatorId = 13;

// Key codes compared with BrowserKey::keyCode by the key handlers below.
enum Key : int {
    Backspace = 8,
    Tab = 9,
    Enter = 13,
    Esc = 27,
    Space = 32,
    Left = 37,
    Up = 38,
    Right = 39,
    Down = 40,
    KeyA = 65,
    KeyF = 70,
    KeyN = 78,
    KeyO = 79,
    KeyP = 80,
    KeyV = 86,
    F5 = 116
};

// Inline JPEG pictures carry their own data, so RelocateImageSources gives them no replacement
// address.
bool IsInlineJpeg(const QString& address) {
    return address.contains(QLatin1String("data:image/jpeg;base64"), Qt::CaseInsensitive);
}

QString MediaSource(const QString& address, const QString& mediaFolder) {
    const qsizetype cut = qMax(address.lastIndexOf(QLatin1Char('/')), address.lastIndexOf(QLatin1Char('\\')));
    QString name = address.mid(cut + 1);
    if (address.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        name = QUrl::fromPercentEncoding(name.toUtf8());
    if (!platform::Paths::IsPlainFileName(name))
        return QString();
    // Encoded, so that a "#" or "?" in a name stays part of the name.
    return QUrl::fromLocalFile(mediaFolder + name).toString(QUrl::FullyEncoded);
}

} // namespace

// The page may read only the folders that loadBack allows. It reports "mnemoraforward" events,
// keys and context-menu requests to this control.
BrowseCardBackCtl::BrowseCardBackCtl(QWidget* parent) : QWidget(parent) {
    QFont font(QStringLiteral("Arial Unicode MS"));
    font.setPointSizeF(8.25);
    setFont(font);
    BackWB = new Browser(this);
    BackWB->setObjectName(QStringLiteral("BackWB"));
    // The page reads the media folder only, though its base is the data folder.
    BackWB->setBaseFolderReadable(false);
    CardBackDocument::Prepare(*BackWB);
    BackWB->addUserScript(QStringLiteral("mnemora-forward-input"), ForwardBinding::PageScript());
    BackWB->listen({QStringLiteral("mnemoraforward")});
    BackWB->setKeyHandler([this](const BrowserKey& key) { return onKey(key); });
    connect(BackWB, &Browser::contextMenuRequested, this, &BrowseCardBackCtl::EditorDocument_oncontextmenu);
    connect(BackWB, &Browser::domEvent, this, &BrowseCardBackCtl::onPageEvent);
    // Started by the popup menu. When it fires it stops itself, so it acts once, and restores the
    // control's default cursor 100 ms later.
    CursorTimer.setInterval(100);
    connect(&CursorTimer, &QTimer::timeout, this, [this] {
        CursorTimer.stop();
        unsetCursor();
    });
}

// Stops the timer and drops the picture bindings and the ready flag.
BrowseCardBackCtl::~BrowseCardBackCtl() {
    CursorTimer.stop();
    Forwarders.clear();
    DocumentReady = false;
}

void BrowseCardBackCtl::setEditorType(qint32 value) {
    m_EditorType = value;
    PropertyChanged(QStringLiteral("EditorType"));
}

void BrowseCardBackCtl::ReadProperties(const PropertyBag& bag) {
    bag.Read(QStringLiteral("EditorType"), m_EditorType, 0);
}

void BrowseCardBackCtl::WriteProperties(PropertyBag& bag) const {
    bag.WriteProperty(QStringLiteral("EditorType"), m_EditorType, 0);
}

// ---- the document ----------------------------------------------------------------------------------------

void BrowseCardBackCtl::loadControls() {
    // Paints are held back for the whole load. The guard turns them on again only if the control
    // still exists when it runs.
    QPointer<BrowseCardBackCtl> self(this);
    setUpdatesEnabled(false);
    const auto unlock = qScopeGuard([self] {
        if (self)
            self->setUpdatesEnabled(true);
    });
    // While loaded is false, resizeEvent and ArrangeDivs do no layout, so no half-written page is
    // laid out.
    loaded = false;
    loadBack();
    if (!self)
        return;
    ApplyEditorTypeDefaults();
    if (!self)
        return;
    platform::PageWait::letEventsRun(this);
    if (!self)
        return;
    loaded = true;
    ArrangeDivs();
}

// Goes through the same steps as loadControls but without holding paints back and without the
// extra event pass before the layout.
void BrowseCardBackCtl::reset() {
    QPointer<BrowseCardBackCtl> self(this);
    loaded = false;
    loadBack();
    if (!self)
        return;
    ApplyEditorTypeDefaults();
    if (!self)
        return;
    loaded = true;
    ArrangeDivs();
}

void BrowseCardBackCtl::loadBack() {
    QPointer<BrowseCardBackCtl> self(this);
    // Cleared first, so that until the new page is complete every page operation refuses to act
    // and bindings of the old page are gone.
    DocumentReady = false;
    Forwarders.clear();
    // With no media folder set, the page is allowed no folder at all.
    BackWB->setAllowedFolders(BaseMod::MediaFolder.isEmpty() ? QStringList() : QStringList{BaseMod::MediaFolder});
    const bool written = BackWB->loadHtml(CardBackDocument::BackHTMLTxt(), BaseMod::DataPath);
    if (!self || !written)
        return;
    platform::PageWait::letEventsRun(this);
    if (!self)
        return;
    // Run only after the events that finish the page's loading, so that the page is in place
    // before this script runs.
    BackWB->evaluate(CardBackDocument::CompleteScript());
    if (!self)
        return;
    DocumentReady = true;
    QString background;
    // Type 0 gets a light grey background and type 4 a white one, both with 19px black text. Any
    // other type passes an empty colour, so the script sets only the font family.
    if (m_EditorType == 0)
        background = QStringLiteral("RGB(247,247,247)");
    else if (m_EditorType == 4)
        background = QStringLiteral("RGB(255,255,255)");
    BackWB->evaluate(QStringLiteral("(function(bg){var s=document.body.style;s.fontFamily='Arial Unicode MS';"
                                    "if(bg){s.backgroundColor=bg;s.fontSize='19px';s.color='RGB(0,0,0)';}})(%1)")
                         .arg(Browser::jsString(background)));
    if (self)
        BackWB->evaluate(QStringLiteral("imgStyleDimensions();"));
}

// Types 0 and 4 are always shown read-only. Other types keep their current flags. toggleReadOnly
// runs in every case, which also lays the page out and binds the pictures when read-only.
void BrowseCardBackCtl::ApplyEditorTypeDefaults() {
    if (m_EditorType == 0 || m_EditorType == 4) {
        EditorCardBackVisibility = true;
        EditorReadOnly = true;
    }
    toggleReadOnly(EditorReadOnly);
}

void BrowseCardBackCtl::ArrangeDivs() {
    // loadControls and reset call this again once loaded is set.
    if (!loaded)
        return;
    setUpdatesEnabled(false);
    BackWB->setVisible(EditorCardBackVisibility);
    // The page reaches past the top edge, so that its own frame stays out of sight. Our pages draw no
    // frame at their left edge, so the page starts at the viewer's (further left, the first pixels of
    // every line would be cut off); its right edge stays 60 twips less 3 pixels past the viewer's.
    BackWB->setGeometry(0, -platform::Twips::ToPixelsY(25), width() + platform::Twips::ToPixelsX(60) - 3,
                        height() + platform::Twips::ToPixelsY(25));
    setUpdatesEnabled(true);
}

// Lays the page out again at each resize, but only once loading is done.
void BrowseCardBackCtl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (loaded)
        ArrangeDivs();
}

// ---- the back in and out -----------------------------------------------------------------------------------

QString BrowseCardBackCtl::RelocateImageSources(const QString& html, const QString& mediaFolder) {
    // Every image address except inline JPEG data is pointed into the given media folder, using
    // only the file name at its end.
    return EditorData::MapImageSources(html, [&](const QString& address) -> std::optional<QString> {
        if (IsInlineJpeg(address))
            return std::nullopt;
        return MediaSource(address, mediaFolder);
    });
}

// The body's current HTML; empty while no page is ready.
QString BrowseCardBackCtl::getBackData() {
    if (!DocumentReady)
        return QString();
    return CardBackDocument::BodyHtml(*BackWB);
}

// Refused (false) while no page is ready. Otherwise true as soon as the script is sent, not when
// the page has applied it.
bool BrowseCardBackCtl::setBackData(const QString& htmlText) {
    if (!DocumentReady)
        return false;
    // One script, no wait: no selection, the card's HTML, the top in view and, while read-only, its
    // pictures bound (their records come with the answer).
    const int binding = EditorReadOnly ? Forwarders.nextGeneration() : -1;
    // The answer may come while this control is being destroyed (the page answers as it goes).
    std::function<void(const QVariantList&)> adopt;
    if (binding >= 0)
        adopt = Forwarders.adopter(binding);
    BackWB->run(QStringLiteral("(function(h,g){var s=window.getSelection();if(s)s.removeAllRanges();"
                               "var b=document.body;if(!b)return null;b.innerHTML=h;window.scrollTo(0,0);"
                               "return g<0?null:%1;})(%2,%3)")
                    .arg(ForwardBinding::MarkScript(),
                         Browser::jsString(RelocateImageSources(htmlText, BaseMod::MediaFolder)),
                         QString::number(binding)),
                [adopt](const QVariant& marked) {
                    if (adopt)
                        adopt(marked.toList());
                });
    // Taken once it is on its way: the page runs the scripts it gets in order.
    return true;
}

// Only for a read-only back. Drops the old bindings and binds the pictures now on the page, or
// none while no page is ready.
void BrowseCardBackCtl::AttachImagesEventsWhentoggle2ReadOnly() {
    if (!EditorReadOnly)
        return;
    Forwarders.clear();
    if (DocumentReady)
        Forwarders.bind(*BackWB);
}

// Only the "mnemoraforward" events that the constructor listens for are acted on; the event's
// other fields are ignored.
void BrowseCardBackCtl::onPageEvent(const QVariantMap& event) {
    if (event.value(QStringLiteral("type")).toString() == QLatin1String("mnemoraforward"))
        onForwardedMouseUp();
}

void BrowseCardBackCtl::onForwardedMouseUp() {
    if (DocumentReady)
        Forwarders.playNext(*BackWB, this);
}

// ---- selection and state ---------------------------------------------------------------------------------------

QString BrowseCardBackCtl::GetSelectedText() {
    if (!DocumentReady)
        return QString();
    bool ok = false;
    // The script answers a pair: "text" with the selected text, or "none" with an empty string. A
    // failed evaluation, any other shape or no range selected gives an empty result.
    const QVariantList selection =
        BackWB
            ->evaluate(QStringLiteral("(function(){var s=window.getSelection();"
                                      "return s&&s.type==='Range'?['text',s.toString()]:['none',''];})()"),
                       &ok)
            .toList();
    if (!ok || selection.size() != 2 || selection.at(0).toString() != QLatin1String("text"))
        return QString();
    return StringMod::HtmlToPlainText(selection.at(1).toString());
}

QString BrowseCardBackCtl::getSelectionHtml() {
    if (!DocumentReady)
        return QString();
    bool ok = false;
    // Copies the first range of the selection into a detached div and returns its markup. Empty
    // when nothing is selected or the script fails.
    const QString html =
        BackWB
            ->evaluate(
                QStringLiteral("(function(){var s=window.getSelection();"
                               "if(!s||s.type!=='Range'||!s.rangeCount)return '';"
                               "var d=document.createElement('div');d.appendChild(s.getRangeAt(0).cloneContents());"
                               "return d.innerHTML;})()"),
                &ok)
            .toString();
    return ok ? html : QString();
}

bool BrowseCardBackCtl::isthereSelection() {
    return DocumentReady && BackWB->evaluate(QString::fromLatin1(SelectionTypeJs)).toString() != QLatin1String("none");
}

// The flag is always stored. The layout is redone now only while the control is visible.
void BrowseCardBackCtl::CardBackVisibility(bool val) {
    EditorCardBackVisibility = val;
    if (isVisible())
        ArrangeDivs();
}

// The page's editable state is always the opposite of val. Turning read-only on also binds the
// pictures again; turning it off leaves the bindings as they are.
void BrowseCardBackCtl::toggleReadOnly(bool val) {
    QPointer<BrowseCardBackCtl> self(this);
    EditorReadOnly = val;
    if (DocumentReady)
        CardBackDocument::SetBodyEditable(*BackWB, !val);
    if (!self)
        return;
    ArrangeDivs();
    if (val)
        AttachImagesEventsWhentoggle2ReadOnly();
}

void BrowseCardBackCtl::SelectAllBack() {
    if (DocumentReady)
        BackWB->execCommand(QStringLiteral("selectAll"));
}

void BrowseCardBackCtl::ClearSelection() {
    if (DocumentReady)
        BackWB->run(QStringLiteral("(function(){var s=window.getSelection();if(s)s.removeAllRanges();})()"));
}

void BrowseCardBackCtl::FocusBackElement() {
    if (!DocumentReady)
        return;
    // Focuses the page widget only when its input widget does not already have focus. Then it
    // focuses the body and sets the first range again so the caret stays where it was.
    if (!BackWB->inputWidget() || !BackWB->inputWidget()->hasFocus())
        BackWB->focusPage();
    BackWB->evaluate(
        QStringLiteral("(function(){var b=document.body;if(!b)return;b.focus();var s=window.getSelection();"
                       "if(s&&s.rangeCount){var r=s.getRangeAt(0);s.removeAllRanges();s.addRange(r);}})()"));
}

void BrowseCardBackCtl::scrolltop0() {
    if (DocumentReady)
        BackWB->run(QStringLiteral("window.scrollTo(0,0);"));
}

// Returns false with no change for empty HTML, a read-only back or no page.
bool BrowseCardBackCtl::InsertEditorData(const QString& htmlText, bool insertdownloaddata) {
    if (htmlText.isEmpty() || EditorReadOnly || !DocumentReady)
        return false;
    QPointer<BrowseCardBackCtl> self(this);
    FocusBackElement();
    if (!self)
        return false;
    // Inserted by the editing command itself, so that the learner's clipboard is never touched.
    bool ok = false;
    // With insertdownloaddata set, the caret moves to the end of the body and the HTML is added
    // there. Otherwise a non-empty selection is collapsed to its end, so the HTML goes after it
    // and does not replace it. True only when insertHTML reports success and the control still
    // exists.
    const QVariant done = BackWB->evaluate(
        QStringLiteral("(function(h,end){var s=window.getSelection(),b=document.body;if(!s||!b)return false;"
                       "if(end){s.selectAllChildren(b);s.collapseToEnd();}"
                       "else if(s.rangeCount&&!s.isCollapsed)s.collapseToEnd();"
                       "return document.execCommand('insertHTML',false,h);})(%1,%2)")
            .arg(Browser::jsString(htmlText), insertdownloaddata ? QStringLiteral("true") : QStringLiteral("false")),
        &ok);
    return self && ok && done.toBool();
}

// The flag methods give 0 for enabled and 2 for disabled. Copy and select-all ignore the read-only
// state; the other commands are disabled while it is set.
qint16 BrowseCardBackCtl::UndoFlag() {
    return !EditorReadOnly && BackWB->queryCommandEnabled(QStringLiteral("undo")) ? 0 : 2;
}

qint16 BrowseCardBackCtl::RedoFlag() {
    return !EditorReadOnly && BackWB->queryCommandEnabled(QStringLiteral("redo")) ? 0 : 2;
}

qint16 BrowseCardBackCtl::cutFlag() {
    return !EditorReadOnly && BackWB->queryCommandEnabled(QStringLiteral("cut")) ? 0 : 2;
}

qint16 BrowseCardBackCtl::copyFlag() {
    return BackWB->queryCommandEnabled(QStringLiteral("copy")) ? 0 : 2;
}

qint16 BrowseCardBackCtl::deleteFlag() {
    return !EditorReadOnly && isthereSelection() ? 0 : 2;
}

qint16 BrowseCardBackCtl::selectAllFlag() {
    return BackWB->queryCommandEnabled(QStringLiteral("selectAll")) ? 0 : 2;
}

qint16 BrowseCardBackCtl::pasteFlag() {
    return !EditorReadOnly && BackWB->queryCommandEnabled(QStringLiteral("paste")) ? 0 : 2;
}

// ---- keys --------------------------------------------------------------------------------------------------------

void BrowseCardBackCtl::later(std::function<void()> step) {
    // Runs the step later through PageStep::Later, not inside the key handler, for each menu and
    // key action that goes through here.
    PageStep::Later(this, std::move(step));
}

bool BrowseCardBackCtl::onKey(const BrowserKey& key) {
    // Key-ups always answer false. Every other kind goes to the key-down handler, which acts only
    // on Down.
    if (key.kind == BrowserKey::Up) {
        // A held key repeats its key-down only; its one key-up comes at the end.
        if (!key.autoRepeat)
            EditorDocument_onkeyup(key.keyCode);
        return false;
    }
    return EditorDocument_onkeydown(key);
}

// Answers true for every key while no page is ready or the control is hidden, and for the keys
// handled here. Ctrl+V answers true only while editable. Other keys without Ctrl answer false.
bool BrowseCardBackCtl::EditorDocument_onkeydown(const BrowserKey& key) {
    const bool act = key.kind == BrowserKey::Down;
    if (!DocumentReady || !isVisible())
        return true;
    const int k = key.keyCode;
    if (act) {
        // Remembered for the key-up, which runs the Ctrl+F search.
        LastKeyCode = qint16(k);
        LastCtrl = key.ctrl;
    }
    if ((k == Space && !key.ctrl && EditorReadOnly) || k == F5 || k == Tab || (k == Backspace && EditorReadOnly))
        return true;
    const bool scrolls = EditorReadOnly && EditorCardBackVisibility;
    if (k == Esc) {
        if (act)
            later([this] { emit escapekey(); });
        return true;
    }
    // Down and Up scroll a visible read-only back by 55 pixels per key-down.
    if ((k == Down || k == Up) && scrolls) {
        if (act)
            BackWB->run(QStringLiteral("window.scrollBy(0,%1);").arg(k == Down ? 55 : -55));
        return true;
    }
    if (!key.ctrl)
        return false;
    switch (k) {
    case Space:
        if (act)
            later([] { ControlHooks::TogglePlayPause(); });
        return true;
    case Right:
        if (act)
            later([] { ControlHooks::ForwardActivePlayer(); });
        return true;
    case Left:
        if (act)
            later([] { ControlHooks::RewindActivePlayer(); });
        return true;
    case KeyF: // the search runs at the key-up
    case KeyN:
    case KeyO:
    case KeyP:
        return true;
    case KeyV:
        return !EditorReadOnly;
    case KeyA:
        if (act)
            later([this] { SelectAllBack(); });
        return true;
    default:
        return false;
    }
}

// The search runs when the previous key-down was Ctrl+F and this key-up is neither Enter nor Esc.
// The remembered key is cleared at every key-up, so a later key-up cannot trigger it again.
void BrowseCardBackCtl::EditorDocument_onkeyup(int keyCode) {
    if (!DocumentReady)
        return;
    const bool search = isVisible() && keyCode != Enter && keyCode != Esc && LastKeyCode == KeyF && LastCtrl;
    LastKeyCode = -1;
    LastCtrl = false;
    if (search)
        later([this] { ControlHooks::HotKeyCtlF(StringMod::TrimBlanks(GetSelectedText())); });
}

// ---- the popup menu ----------------------------------------------------------------------------------------------

QMenu* BrowseCardBackCtl::buildMenu() {
    // Only editor types 0 and 4 have a menu. The caller owns the menu returned, which has no
    // parent.
    if (m_EditorType != 0 && m_EditorType != 4)
        return nullptr;
    QPointer<BrowseCardBackCtl> self(this);
    // Reading the command states runs page queries, so the control may be gone afterwards and is
    // checked before the menu is built.
    const bool copyOn = copyFlag() == 0;
    const bool selectAllOn = m_EditorType == 4 && self && selectAllFlag() == 0;
    if (!self)
        return nullptr;
    auto* menu = new QMenu;
    // The translated caption gets its shortcut after a tab. Each action carries its command id,
    // which RunViewerMenuCommand matches.
    auto add = [menu](int id, const char* caption, const char* shortcut, const char* icon, bool enabled) {
        QString text = StringMod::Translate(QString::fromLatin1(caption));
        if (shortcut)
            text += QLatin1Char('\t') + QString::fromLatin1(shortcut);
        QAction* action = menu->addAction(icon ? MenuIcons::Icon(QString::fromLatin1(icon)) : QIcon(), text);
        action->setData(id);
        action->setEnabled(enabled);
    };
    add(6, "Copy", nullptr, "copy", copyOn);
    if (m_EditorType == 4)
        add(9, "Select All", nullptr, nullptr, selectAllOn);
    menu->addSeparator()->setData(MenuSeparatorId);
    add(121, "Search for card", "Ctrl+F", "search", true);
    add(200, "Language Tools", "Ctrl+T", "Translation", true);
    add(127, "Create new card", "Ctrl+G", "add", true);
    return menu;
}

void BrowseCardBackCtl::EditorDocument_oncontextmenu(const platform::BrowserMenuContext& context) {
    if (!DocumentReady)
        return;
    // Starts the 100 ms timer that then restores the default cursor.
    CursorTimer.start();
    QPointer<BrowseCardBackCtl> self(this);
    // No parent: the control may go away while the menu is open.
    std::unique_ptr<QMenu> menu(buildMenu());
    if (!self || !menu)
        return;
    // Checked again after the popup, since the control may be destroyed while the menu is open.
    QAction* chosen = BackWB->popupMenu(*menu, context.globalPos);
    if (self && chosen)
        RunViewerMenuCommand(chosen->data().toInt());
}

// Copy and Select All act on the page. Search, language tools and new card each get the selected
// text with its blanks trimmed.
void BrowseCardBackCtl::RunViewerMenuCommand(int id) {
    switch (id) {
    case 6:
        BackWB->execCommand(QStringLiteral("copy"));
        break;
    case 9:
        BackWB->execCommand(QStringLiteral("selectAll"));
        break;
    case 121:
        ControlHooks::HotKeyCtlF(StringMod::TrimBlanks(GetSelectedText()));
        break;
    case 200:
        ControlHooks::OpenLanguageToolsFrm(StringMod::TrimBlanks(GetSelectedText()));
        break;
    case 127:
        ControlHooks::OpenCreateCardFrm(StringMod::TrimBlanks(GetSelectedText()), QString(), -1);
        break;
    default:
        break;
    }
}
