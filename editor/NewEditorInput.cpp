// The editor's keys: the rules decide on every key before the page sees it, from what the documents
// last reported of their text and selection; steps that reach outside the control run once the key's
// event has returned.

#include "controls/ControlHooks.h"
#include "controls/FormsModule.h"
#include "controls/KeyDownRecord.h"
#include "editor/NewEditor.h"
#include "editor/PageStep.h"
#include "media/MediaHooks.h"
#include "platform/gui/Browser.h"
#include "store/StringMod.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>

using platform::Browser;
using platform::BrowserKey;
namespace Rules = EditorKeyRules;

namespace {

// Key code that enterAsSpace gives its made-up Space key, both for the key-down it runs through
// keyDown and for the release it passes to keyUp.
constexpr int SpaceKey = 32;

} // namespace

// act and keyUp hand their steps here, with this editor passed to PageStep::Later alongside the
// step; only the two scroll actions in act bypass it and run at once.
void NewEditor::later(std::function<void()> step) {
    PageStep::Later(this, std::move(step));
}

// Key-downs and queries go to the matching document's keydown handler, whose answer says whether
// the page is kept from seeing the key; every key-up returns false, so a release is never
// swallowed.
bool NewEditor::onKey(const BrowserKey& key, bool inBack) {
    if (key.kind == BrowserKey::Up) {
        // A held key repeats its key-down only; its one key-up comes at the end.
        if (!key.autoRepeat) {
            if (inBack)
                EditorDocument_onkeyup(key.keyCode);
            else
                CardFrontDoc_onkeyup(key.keyCode);
        }
        return false;
    }
    return inBack ? EditorDocument_onkeydown(key) : CardFrontDoc_onkeydown(key);
}

// With no front document the key is neither judged nor recorded and simply passes on;
// EditorDocument_onkeydown below does the same for the back.
bool NewEditor::CardFrontDoc_onkeydown(const BrowserKey& key) {
    if (!CardFrontDoc)
        return false;
    return keyDown(key, false);
}

bool NewEditor::EditorDocument_onkeydown(const BrowserKey& key) {
    if (!EditorDocument)
        return false;
    return keyDown(key, true);
}

void NewEditor::CardFrontDoc_onkeyup(int keyCode) {
    if (CardFrontDoc)
        keyUp(keyCode);
}

void NewEditor::EditorDocument_onkeyup(int keyCode) {
    if (EditorDocument)
        keyUp(keyCode);
}

// The rules see only cached state: front length and the selections are what noteFrontState or
// refreshFrontState last stored, so text typed since then is not counted. The selection flag comes
// from the back's mirror for back keys and the front's otherwise, while the front length is passed
// either way.
bool NewEditor::keyDown(const BrowserKey& key, bool inBack) {
    QWidget* form = ParentForm();
    Rules::KeyDown in;
    in.keyCode = key.keyCode;
    in.ctrl = key.ctrl;
    in.shift = key.shift;
    in.inBack = inBack;
    in.frontLength = m_frontLength;
    in.selection = !(inBack ? m_backSelection : m_frontSelection).isEmpty();
    in.readOnly = EditorReadOnly;
    // The form counts as active only when there is a parent form and it is the application's
    // active window.
    in.formActive = form && form == QApplication::activeWindow();
    in.visible = isVisible();
    in.backShown = EditorCardBackVisibility;
    Rules::Decision decision = Rules::Down(in);
    // Without its text area the front has nothing to decide on: the key goes to the page.
    if (!inBack && !FrontTextArea && decision.record)
        decision = {false, true, Rules::Action::None};
    // Space is handled before the query check, so even a query about Enter goes through
    // enterAsSpace, which answers queries itself.
    if (decision.action == Rules::Action::Space)
        return enterAsSpace(key);
    // A query only asks whether the key would be swallowed: nothing is recorded and no action
    // runs.
    if (key.kind == BrowserKey::Query)
        return decision.swallow;
    // Recording comes before act so that keyUp can match the release to this key even when the
    // action runs at once.
    if (decision.record)
        recordKeyDown(key);
    act(decision.action);
    return decision.swallow;
}

// keyUp compares the released code and Ctrl with these fields and resets them to -1 and false.
void NewEditor::recordKeyDown(const BrowserKey& key) {
    KeyDownCode = qint16(key.keyCode);
    KeyDownCtrl = key.ctrl;
    KeyDownShift = key.shift;
}

// The first pass is only a query, and it is always judged as a front key, whatever document the
// Enter came from.
bool NewEditor::enterAsSpace(const BrowserKey& enter) {
    // The space meets the rules as a pressed and released Space key would. Where the Space would reach
    // the page, the Enter goes on to it and our script puts the space in its place, in its turn among
    // the keys that follow.
    BrowserKey space = enter;
    space.keyCode = SpaceKey;
    space.text = QStringLiteral(" ");
    space.kind = BrowserKey::Query;
    const bool swallowed = keyDown(space, false);
    if (enter.kind == BrowserKey::Query)
        return swallowed;
    // The Enter is recorded as the pressed key before the real Space pass, which may record over
    // it.
    recordKeyDown(enter);
    space.kind = BrowserKey::Down;
    keyDown(space, false);
    // The Space release lets the rules reset the record as a real Space release would; the caller
    // still gets the query's answer, not the second pass's.
    keyUp(SpaceKey);
    return swallowed;
}

void NewEditor::keyUp(int keyCode) {
    // Keep leaves the recorded key in place for a later release; any other answer clears it.
    const Rules::UpAction up = Rules::Up(keyCode, isVisible(), KeyDownCode, KeyDownCtrl);
    if (up == Rules::UpAction::Keep)
        return;
    KeyDownCode = -1;
    KeyDownCtrl = false;
    KeyDownShift = false;
    if (up == Rules::UpAction::Search) {
        // The word is taken now, at the release, so later selection changes do not reach the
        // deferred search.
        const QString word = StringMod::TrimBlanks(mirroredSelection());
        later([word] { ControlHooks::HotKeyCtlF(word); });
    }
}

void NewEditor::act(Rules::Action action) {
    using Rules::Action;
    switch (action) {
    case Action::None:
    case Action::Space:
        break;
    case Action::LengthNotice:
        later([this] {
            FormsModule::ShowToolTip(ParentForm(), notificationLabel(),
                                     StringMod::Translate(QStringLiteral(
                                         "The Maximum card front text length is 255 characters, insert the rest at "
                                         "the below card back.")),
                                     2000, true, true);
        });
        break;
    case Action::Escape:
        // The page's Esc acts here, at its key-down; its release must not act again in the window.
        KeyDownRecord::EndAll();
        later([this] { emit escapekey(); });
        break;
    case Action::FocusBack:
        later([this] { FocusBackElement(); });
        break;
    case Action::ScrollDown:
        // The back scrolls by 55 in the page at once, without waiting for the key's event to
        // return; ScrollUp uses -55.
        BackWB->run(QStringLiteral("window.scrollBy(0,55);"));
        break;
    case Action::ScrollUp:
        BackWB->run(QStringLiteral("window.scrollBy(0,-55);"));
        break;
    case Action::TogglePlayPause:
        later([] { ControlHooks::TogglePlayPause(); });
        break;
    case Action::Forward:
        later([] { ControlHooks::ForwardActivePlayer(); });
        break;
    case Action::Rewind:
        later([] { ControlHooks::RewindActivePlayer(); });
        break;
    case Action::PasteFront:
        later([this] { pasteOnFront(); });
        break;
    case Action::PasteBack:
        later([this] { pasteOnBack(); });
        break;
    case Action::SelectAll:
        later([this] { selectAll(); });
        break;
    }
}

// The label is looked up from the current parent form on every call.
QWidget* NewEditor::notificationLabel() const {
    return MediaHooks::NotificationLabel(ParentForm());
}

// ---- what the documents report --------------------------------------------------------------------------

void NewEditor::noteFrontState(const QVariantMap& event) {
    // A textarea report gives the length and the selection by offsets: value "hello" with start 1
    // and end 3 gives "el", and an end before the start gives an empty selection. Without offsets
    // the old selection stays.
    if (event.value(QStringLiteral("targetTag")).toString() == QLatin1String("TEXTAREA") &&
        event.contains(QStringLiteral("value"))) {
        const QString value = event.value(QStringLiteral("value")).toString();
        m_frontLength = int(value.size());
        if (event.contains(QStringLiteral("selectionStart"))) {
            const int start = event.value(QStringLiteral("selectionStart")).toInt();
            const int end = event.value(QStringLiteral("selectionEnd")).toInt();
            m_frontSelection = value.mid(start, qMax(0, end - start));
        }
    }
    // A direct selection report runs after the textarea case and overrides its selection; the
    // length changes only if activeValueLength comes with it.
    if (event.contains(QStringLiteral("selection"))) {
        m_frontSelection = event.value(QStringLiteral("selection")).toString();
        if (event.contains(QStringLiteral("activeValueLength")))
            m_frontLength = event.value(QStringLiteral("activeValueLength")).toInt();
    }
}

// The answer arrives asynchronously, so keyDown keeps seeing the old values until then. The guard
// drops the answer if the editor is gone, and a missing text area reports length 0 with no
// selection.
void NewEditor::refreshFrontState() {
    if (!CardFrontDoc)
        return;
    QPointer<NewEditor> self(this);
    CardFrontDoc->run(QStringLiteral("(function(){var t=window.FrontTextArea;if(!t)return [0,''];"
                                     "return [t.value.length,t.value.substring(t.selectionStart,t.selectionEnd)];})()"),
                      [self](const QVariant& answer) {
                          const QVariantList state = answer.toList();
                          if (!self || state.size() != 2)
                              return;
                          self->m_frontLength = state.at(0).toInt();
                          self->m_frontSelection = state.at(1).toString();
                      });
}

// With no active document, or one that is neither document, the search word is empty.
QString NewEditor::mirroredSelection() const {
    if (ActiveDoc && ActiveDoc == EditorDocument)
        return m_backSelection;
    if (ActiveDoc && ActiveDoc == CardFrontDoc)
        return m_frontSelection;
    return QString();
}
