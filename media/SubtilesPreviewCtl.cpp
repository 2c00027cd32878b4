/*
 * Shows the cues of one subtitle track as lines of a hosted browser page and keeps it tied to the
 * playing video. loadControls writes the template and installs ClickScript, and only after both
 * steps does marking work (m_DocReady). setData builds all lines in C++ and writes them with one
 * script. Each click event takes the oldest queued SubTime and seeks the loaded video. Right
 * clicks and keys go to MediaMod for playback and to ControlHooks for search, language tools and
 * new cards. m_MarkedStartTime remembers the marked line so it can be unmarked and scrolled back
 * to on resize.
 */
#include "media/SubtilesPreviewCtl.h"

#include "controls/ControlHooks.h"
#include "controls/MenuIcons.h"
#include "media/MediaLog.h"
#include "media/MediaMod.h"
#include "media/SubtitleListLines.h"
#include "media/SubtitlesPreviewForm.h"
#include "media/VideoFrm.h"
#include "platform/Caught.h"
#include "platform/DoEvents.h"
#include "platform/gui/Browser.h"
#include "store/BaseMod.h"
#include "store/LanguageDatabase.h"
#include "store/StringMod.h"

#include <QAction>
#include <QElapsedTimer>
#include <QMenu>
#include <QPointer>
#include <QStringList>
#include <memory>

using platform::Browser;
using platform::BrowserKey;

namespace {

// Remembers the SubTime of every clicked element, in click order, for the click events that follow.
const char* const ClickScript = R"JS(
(function () {
    if (window.__subClicks) return true;
    window.__subClicks = [];
    document.addEventListener('click', function (e) {
        var t = e.target;
        window.__subClicks.push(t && t.getAttribute ? t.getAttribute('SubTime') : null);
    }, true);
    return true;
})();
)JS";

// These ids sit in each menu action's data, and runMenuCommand switches on them. A dismissed menu
// gives 0, which reaches default and runs nothing, as does the separators' id.
enum Command {
    Play = 100,
    Forward = 101,
    Backward = 102,
    Copy = 103,
    Separator = 107,
    Search = 121,
    Tools = 122,
    NewCard = 127
};

// Gives null when the top-level window is not a SubtitlesPreviewForm, and every write to the host
// is then skipped.
SubtitlesPreviewForm* Host(QWidget* control) {
    return qobject_cast<SubtitlesPreviewForm*>(control->window());
}

} // namespace

SubtilesPreviewCtl::SubtilesPreviewCtl(QWidget* parent) : BrowserHostedControl(parent) {
    setObjectName(QStringLiteral("SubtilesPreviewCtl1"));
    // It is a one-shot timer that puts the arrow cursor back 100 ms after a context menu is
    // started.
    CursorTimer.setInterval(100);
    CursorTimer.setSingleShot(true);
    connect(&CursorTimer, &QTimer::timeout, this, [this] { setCursor(Qt::ArrowCursor); });
    // The handler's result tells whether this control claims the key.
    m_wb->setKeyHandler([this](const BrowserKey& key) { return pageKey(key); });
    m_wb->listen({QStringLiteral("click")});
    // Only click events matter, and the clicked element is not read from the event but from the
    // script's queue in Doc_onclick.
    connect(m_wb, &Browser::domEvent, this, [this](const platform::BrowserEvent& event) {
        if (event.value(QStringLiteral("type")).toString() == QLatin1String("click"))
            Doc_onclick();
    });
    connect(m_wb, &Browser::contextMenuRequested, this,
            [this](const platform::BrowserMenuContext& context) { Doc_oncontextmenu(context); });
}

void SubtilesPreviewCtl::loadControls() {
    // Cleared first, so marking requests during the load or after a failed load return false.
    m_DocReady = false;
    if (!m_wb->loadHtml(SubtitleListLines::PageTemplate(), BaseMod::DataPath))
        return;
    // The script returns at once if its queue already exists, so its listener is added once per
    // page.
    m_wb->run(QString::fromLatin1(ClickScript));
    m_DocReady = true;
}

void SubtilesPreviewCtl::focusit() {
    m_wb->focusPage();
}

void SubtilesPreviewCtl::setData(qint16 index) {
    // The host's index is written even for an index that lists nothing.
    if (SubtitlesPreviewForm* host = Host(this))
        host->currentSubIndex = index;
    // The page is emptied and scrolled to the top before the index check, so an unknown index or
    // an empty track leaves an empty list.
    m_wb->run(QStringLiteral("if(document.body){document.body.innerHTML='';window.scrollTo(0,0);}"));
    if (index != 0 && index != 1)
        return;
    try {
        platform::Recordset& rs = SubtitlesMod::SubtitleTableRs[index];
        const qint32 count = rs.recordCount();
        if (count <= 0)
            return;
        const QString arrow = SubtitleListLines::ArrowSource(BaseMod::MediaFolder);
        QStringList lines;
        lines.reserve(count);
        QPointer<SubtilesPreviewCtl> self(this);
        QElapsedTimer sinceEvents;
        sinceEvents.start();
        // Collected apart from the recordset's own position, which other code may move while events run.
        platform::Recordset rows = rs;
        rows.moveFirst();
        // The loop ends at count lines or at the end of the rows, whichever comes first.
        for (qint32 i = 0; i < count && !rows.eof(); ++i) {
            lines.append(SubtitleListLines::Line(StringMod::NullToZero(rows.value(QStringLiteral("StartTime"))),
                                                 StringMod::NullToEmpty(rows.value(QStringLiteral("CaptionText"))),
                                                 arrow));
            rows.moveNext();
            // A long track keeps the windows responsive without paying for events once per line.
            if (sinceEvents.elapsed() >= 16) {
                platform::DoEvents();
                // Running events can destroy this control, for example when its window closes. The
                // guard then leaves before any member is touched.
                if (!self)
                    return;
                sinceEvents.restart();
            }
        }
        // All lines, joined by spaces, go in with one innerHTML assignment. An exception before
        // this point leaves the page empty.
        m_wb->run(QStringLiteral("if(document.body)document.body.innerHTML=%1;")
                      .arg(Browser::jsString(lines.join(QLatin1Char(' ')))));
    } catch (...) {
        platform::LogCaught(lcMedia(), Q_FUNC_INFO);
    }
}

QString SubtilesPreviewCtl::SelText() {
    return m_wb->selectedText();
}

bool SubtilesPreviewCtl::Scroll2CurrentSubtitle(qint32 xSubStartTime) {
    // A page still loading has no lines to mark, and no answer to wait for.
    if (!m_DocReady)
        return false;
    try {
        // Line ids are start times as text. The script returns false before touching the old line
        // when no line has the new id. Otherwise it unmarks the old line and marks the new one. It
        // scrolls only when the line's top lies above the view or its bottom below it.
        const QString script =
            QStringLiteral("(function(id,old){var e=document.getElementById(id);if(!e)return false;"
                           "var o=document.getElementById(old);if(o)o.className='unmark';"
                           "var s=document.scrollingElement||document.documentElement;"
                           "var top=s.scrollTop,h=s.clientHeight;e.className='mark';"
                           "if(e.offsetTop<top||e.offsetTop+e.offsetHeight>top+h)e.scrollIntoView(true);"
                           "return true;})(%1,%2)")
                .arg(Browser::jsString(QString::number(xSubStartTime)),
                     Browser::jsString(QString::number(m_MarkedStartTime)));
        QPointer<SubtilesPreviewCtl> self(this);
        bool ok = false;
        // ok is false when evaluation failed. A vanished control, a failure or a missing line all
        // return false and leave m_MarkedStartTime unchanged.
        const bool found = m_wb->evaluate(script, &ok).toBool();
        if (!self || !ok || !found)
            return false;
        // The old line was unmarked by the script; what remains of the reset is the host's.
        if (SubtitlesPreviewForm* host = Host(this))
            host->currentSubtitleStartTime = -1;
        // Remembered so the next call can unmark it and a resize can scroll back to it.
        m_MarkedStartTime = xSubStartTime;
        return true;
    } catch (...) {
        platform::LogCaught(lcMedia(), Q_FUNC_INFO);
    }
    return false;
}

void SubtilesPreviewCtl::resetStyleClasses() {
    // m_MarkedStartTime is kept, so a later resize marks and scrolls to this line again.
    m_wb->run(QStringLiteral("(function(id){var e=document.getElementById(id);if(e)e.className='unmark';})(%1)")
                  .arg(Browser::jsString(QString::number(m_MarkedStartTime))));
    if (SubtitlesPreviewForm* host = Host(this))
        host->currentSubtitleStartTime = -1;
}

void SubtilesPreviewCtl::copy() {
    m_wb->execCommand(QStringLiteral("copy"));
}

void SubtilesPreviewCtl::resizeEvent(QResizeEvent* event) {
    BrowserHostedControl::resizeEvent(event);
    // A value of -1 means no line has been marked since the control was made.
    if (m_MarkedStartTime >= 0)
        Scroll2CurrentSubtitle(m_MarkedStartTime);
}

void SubtilesPreviewCtl::Doc_onclick() {
    QPointer<SubtilesPreviewCtl> self(this);
    // shift takes the oldest recorded click, so each click event pairs with its own element in
    // click order.
    const QString subTime =
        m_wb->evaluate(QStringLiteral("window.__subClicks?window.__subClicks.shift():null")).toString();
    if (!self)
        return;
    const std::optional<qint32> seconds = SubtitleListLines::ArrowSeconds(subTime);
    // A null SubTime or a value ArrowSeconds rejects makes the click do nothing.
    if (!seconds)
        return;
    // The seek happens only when the loaded video window is a VideoFrm.
    if (auto* video = dynamic_cast<VideoFrm*>(MediaMod::LoadedVideoWindow()))
        video->seek2pos(*seconds);
}

QMenu* SubtilesPreviewCtl::buildMenu(bool canCopy) const {
    // The menu has no parent. Doc_oncontextmenu owns it through a unique_ptr.
    auto* menu = new QMenu;
    auto add = [menu](int id, const QString& text, const QString& shortcut, const QString& icon) {
        QString caption = StringMod::Translate(text);
        if (!shortcut.isEmpty())
            caption += QLatin1Char('\t') + shortcut;
        QAction* action = menu->addAction(MenuIcons::Icon(icon), caption);
        action->setData(id);
        return action;
    };
    add(Copy, QStringLiteral("Copy"), QString(), QStringLiteral("copy"))->setEnabled(canCopy);
    menu->addSeparator()->setData(Separator);
    // While paused the item reads Play, otherwise Pause. Either way it runs TogglePlayPause.
    const bool paused = MediaMod::VideoPlayState() == MediaMod::Paused;
    add(Play, paused ? QStringLiteral("Play") : QStringLiteral("Pause"), QString(),
        paused ? QStringLiteral("play") : QStringLiteral("pause"));
    add(Forward, QStringLiteral("Forward"), QString(), QStringLiteral("forward"));
    add(Backward, QStringLiteral("Backward"), QString(), QStringLiteral("backward"));
    menu->addSeparator()->setData(Separator);
    // The shortcut text is only shown after a tab. The keys themselves are handled in
    // Doc_onkeydown and Doc_onkeyup.
    add(Search, QStringLiteral("Search for card"), QStringLiteral("Ctrl+F"), QStringLiteral("search"));
    add(Tools, QStringLiteral("Language Tools"), QStringLiteral("Ctrl+T"), QStringLiteral("Translation"));
    add(NewCard, QStringLiteral("Create new card"), QStringLiteral("Ctrl+G"), QStringLiteral("add"));
    return menu;
}

void SubtilesPreviewCtl::runMenuCommand(int id, const QString& selectedText) {
    switch (id) {
    case Play:
        MediaMod::TogglePlayPause();
        break;
    case Forward:
        MediaMod::ForwardActivePlayer();
        break;
    case Backward:
        MediaMod::RewindActivePlayer();
        break;
    case Copy:
        copy();
        break;
    case Search:
        ControlHooks::HotKeyCtlF(selectedText);
        break;
    case Tools:
        ControlHooks::OpenLanguageToolsFrm(selectedText);
        break;
    case NewCard:
        ControlHooks::OpenCreateCardFrm(selectedText, QString(), -1);
        break;
    default:
        break;
    }
}

void SubtilesPreviewCtl::Doc_oncontextmenu(const platform::BrowserMenuContext& context) {
    try {
        QPointer<SubtilesPreviewCtl> self(this);
        // The selection is read before the menu so the chosen command gets what was selected at
        // the right click. The guard covers the read letting the control go.
        const QString selected = SelText();
        if (!self)
            return;
        // The engine's view of the selection at the right click (a script asked now may not know yet).
        std::unique_ptr<QMenu> menu(buildMenu(context.canCopy));
        // The timer runs while the menu is up, putting the arrow cursor back after 100 ms.
        CursorTimer.start();
        QAction* chosen = m_wb->popupMenu(*menu, context.globalPos);
        const int id = chosen ? chosen->data().toInt() : 0;
        // The control may be destroyed while the menu is open. No command runs then.
        if (!self)
            return;
        runMenuCommand(id, selected);
    } catch (...) {
        platform::LogCaught(lcMedia(), Q_FUNC_INFO);
    }
}

bool SubtilesPreviewCtl::pageKey(const BrowserKey& key) {
    try {
        // Key-ups are never claimed. They only finish the action begun at key-down, such as
        // Ctrl+F.
        if (key.kind == BrowserKey::Up) {
            Doc_onkeyup(key);
            return false;
        }
        return Doc_onkeydown(key);
    } catch (...) {
        platform::LogCaught(lcMedia(), Q_FUNC_INFO);
        return false;
    }
}

bool SubtilesPreviewCtl::Doc_onkeydown(const BrowserKey& key) {
    // A Query only asks whether the key is ours; the key-down itself acts.
    const bool act = key.kind == BrowserKey::Down;
    // Only a real key-down stores the key state that Doc_onkeyup reads.
    if (act) {
        m_KeyCode = qint16(key.keyCode);
        m_CtrlKey = key.ctrl;
        m_ShiftKey = key.shift;
    }
    switch (key.keyCode) {
    // F5 is claimed and does nothing.
    case 116: // F5
        return true;
    case 40: // Down
        if (act)
            m_wb->run(QStringLiteral("window.scrollBy(0,55);"));
        return true;
    case 38: // Up
        if (act)
            m_wb->run(QStringLiteral("window.scrollBy(0,-55);"));
        return true;
    case 32: // Space
        if (act)
            MediaMod::TogglePlayPause();
        return true;
    case 39: // Right
        if (act)
            MediaMod::ForwardActivePlayer();
        // Without Ctrl the player still steps, and the key is also left to the page.
        return key.ctrl;
    case 37: // Left
        if (act)
            MediaMod::RewindActivePlayer();
        return key.ctrl;
    default:
        break;
    }
    // From here on, only Ctrl combinations are claimed.
    if (!key.ctrl)
        return false;
    switch (key.keyCode) {
    case 70: // F: searched at the key-up
        return true;
    case 67: // C
        if (act)
            copy();
        return true;
    case 65: // A
    case 88: // X
    case 86: // V
    case 78: // N
    case 79: // O
    case 80: // P
        // These Ctrl keys are claimed but do nothing, so the page never acts on them.
        return true;
    default:
        return false;
    }
}

void SubtilesPreviewCtl::Doc_onkeyup(const BrowserKey& key) {
    // Repeats are skipped so the key state lasts until the real release.
    if (key.autoRepeat)
        return;
    // Enter or Esc that went down in another window.
    if ((key.keyCode == 13 && m_KeyCode != 13) || (key.keyCode == 27 && m_KeyCode != 27))
        return;
    // The search decision is taken before the stored key state is cleared. The stored state then
    // resets, so a stray key-up cannot repeat the search.
    const bool search = m_KeyCode == 70 && m_CtrlKey;
    m_KeyCode = -1;
    m_CtrlKey = false;
    m_ShiftKey = false;
    if (search) {
        QPointer<SubtilesPreviewCtl> self(this);
        // The selection is trimmed of blanks, and the search runs only if reading it left the
        // control alive.
        const QString text = StringMod::TrimBlanks(SelText());
        if (self)
            ControlHooks::HotKeyCtlF(text);
    }
}
