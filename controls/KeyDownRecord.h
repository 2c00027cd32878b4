#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QKeyEvent;

// The key-down record of a window or screen (its scope): the virtual-key code and the Shift, Ctrl,
// Alt state (1, 2, 4) of the last key that went down in it, seen before its controls; both -1 after
// every key-up. Keys act at their release from this record, so a key that went down in another window
// (the Enter that closed a dialog) does nothing here. Auto-repeat is ignored.
class KeyDownRecord : public QObject {
    Q_OBJECT
public:
    // Watches the keys of scope and of the widgets inside it (not of other windows).
    explicit KeyDownRecord(QWidget* scope);
    ~KeyDownRecord() override;

    int LastKeyCode = -1;
    int LastShift = -1;

    // Runs at the release of a key in the scope while a key-down is recorded, with the released key
    // and the modifiers held now; it may act on the record (and set it to -1, as
    // FormsModule::ProcessHotKeysAtKeyUp does). The record is then reset. True keeps the release
    // from the control that has the focus and from every other record, whose keys end with it.
    std::function<bool(int keyCode, int shift)> KeyUp;

    // True when the released key also went down here and no modifier was held at either time:
    // how Enter and Esc act.
    bool releasedAlone(int keyCode, int shift) const;

    // A dialog's Enter and Esc: when the release is one of them released alone, runs onEnter or
    // onEscape and returns true; any other release returns false. An empty action leaves its key to
    // the control with the focus.
    bool enterOrEscape(int keyCode, int shift, const std::function<void()>& onEnter,
                       const std::function<void()>& onEscape) const;

    // The first rules of a screen's key release, before its own keys: an Enter or Esc that went down
    // elsewhere does nothing (false); the program's hot keys act on the record (true once one did); a
    // release whose key-down had a modifier does nothing (false). Empty when the screen's own keys decide.
    std::optional<bool> settledBeforeOwnKeys(int keyCode);

    // For a dialog whose Enter and Esc act at their release: keeps their press from the dialog's own
    // keys (accept, reject, the default button). True when the press was one of them and is spent.
    static bool HoldEnterEscapePress(QKeyEvent* event);

    // Ends the key that is down in every record: a control that acted on a key at its key-down (the
    // editor's Esc) spends it, so that its release acts nowhere else.
    static void EndAll();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> m_scope;
};
