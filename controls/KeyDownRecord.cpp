#include "controls/KeyDownRecord.h"

#include "controls/FormsModule.h"
#include "platform/gui/Keys.h"

#include <QApplication>
#include <QKeyEvent>

namespace {

QList<KeyDownRecord*>& Records() {
    static QList<KeyDownRecord*> records;
    return records;
}

} // namespace

KeyDownRecord::KeyDownRecord(QWidget* scope) : QObject(scope), m_scope(scope) {
    qApp->installEventFilter(this);
    Records().append(this);
}

KeyDownRecord::~KeyDownRecord() {
    Records().removeAll(this);
    qApp->removeEventFilter(this);
}

bool KeyDownRecord::releasedAlone(int keyCode, int shift) const {
    return LastKeyCode == keyCode && LastShift == 0 && shift == 0;
}

bool KeyDownRecord::enterOrEscape(int keyCode, int shift, const std::function<void()>& onEnter,
                                  const std::function<void()>& onEscape) const {
    using namespace platform::Keys;
    const std::function<void()>* action =
        keyCode == VK_RETURN ? &onEnter : (keyCode == VK_ESCAPE ? &onEscape : nullptr);
    if (!action || !*action || !releasedAlone(keyCode, shift))
        return false;
    (*action)();
    return true;
}

std::optional<bool> KeyDownRecord::settledBeforeOwnKeys(int keyCode) {
    using namespace platform::Keys;
    if ((keyCode == VK_RETURN && LastKeyCode != VK_RETURN) || (keyCode == VK_ESCAPE && LastKeyCode != VK_ESCAPE))
        return false;
    FormsModule::ProcessHotKeysAtKeyUp(LastKeyCode, LastShift);
    if (LastKeyCode == -1 && LastShift == -1)
        return true;
    if (LastShift != 0)
        return false;
    return std::nullopt;
}

bool KeyDownRecord::HoldEnterEscapePress(QKeyEvent* event) {
    if (event->key() != Qt::Key_Escape && event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    event->accept();
    return true;
}

void KeyDownRecord::EndAll() {
    for (KeyDownRecord* record : Records()) {
        record->LastKeyCode = -1;
        record->LastShift = -1;
    }
}

bool KeyDownRecord::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    auto* key = static_cast<QKeyEvent*>(event);
    // Only keys from the window system count: a browser page hands a key it did not use back to its
    // parents later, and that copy, seen once already, would start or end a key a second time.
    if (!widget || !m_scope || key->isAutoRepeat() || !key->spontaneous() ||
        (widget != m_scope && !m_scope->isAncestorOf(widget)))
        return false;
    const int code = platform::Keys::ToVirtualKey(key);
    const int shift = platform::Keys::ShiftState(key->modifiers());
    if (event->type() == QEvent::KeyPress) {
        LastKeyCode = code;
        LastShift = shift;
        return false;
    }
    // A release seen again while it travels up to the parents finds the record already reset.
    if (LastKeyCode == -1 && LastShift == -1)
        return false;
    QPointer<KeyDownRecord> self(this);
    const bool consumed = KeyUp ? KeyUp(code, shift) : false;
    if (self) {
        LastKeyCode = -1;
        LastShift = -1;
    }
    // The release that acted here never reaches the records around this scope: their key ends too, so
    // that a later release of the same key from elsewhere finds nothing there.
    if (consumed)
        EndAll();
    return consumed;
}
