#include "controls/ControlHooks.h"
#include "controls/FormsModule.h"
#include "controls/SelectedTextSource.h"
#include "platform/gui/Keys.h"
#include "store/StringMod.h"

#include <QApplication>
#include <QKeyEvent>
#include <QSet>

namespace {

// Qt has no query of a key's state at this moment, so the keys that went down and not up yet are
// kept from the events, application-wide, from the program's start.
class KeyStateTracker : public QObject {
public:
    QSet<int> down;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            auto* key = static_cast<QKeyEvent*>(event);
            const int code = platform::Keys::ToVirtualKey(key);
            if (code == 0)
                break;
            if (event->type() == QEvent::KeyPress)
                down.insert(code);
            else if (!key->isAutoRepeat())
                down.remove(code);
            break;
        }
        case QEvent::ApplicationStateChange:
            // Keys released while another program had the keyboard were never seen going up.
            if (QGuiApplication::applicationState() != Qt::ApplicationActive)
                down.clear();
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }
};

KeyStateTracker* Tracker() {
    static KeyStateTracker* tracker = nullptr;
    // The core application object: a program without windows (a tool, a test) has no QApplication.
    QCoreApplication* app = QCoreApplication::instance();
    if (!tracker && app) {
        tracker = new KeyStateTracker;
        tracker->setParent(app);
        app->installEventFilter(tracker);
    }
    return tracker;
}

void InstallTracker() {
    Tracker();
}

Q_COREAPP_STARTUP_FUNCTION(InstallTracker)

// The controls that search their own selection at Ctrl+F.
bool HandlesCtrlF(const QString& typeName) {
    static const QStringList kinds = {QStringLiteral("NewEditor"),     QStringLiteral("HtmlTextBox"),
                                      QStringLiteral("PlainTextBox"),  QStringLiteral("SubtilesPreviewCtl"),
                                      QStringLiteral("SubtiltlesCtl"), QStringLiteral("BrowseCardBackCtl")};
    return kinds.contains(typeName);
}

// The control that has the focus, or the nearest control around it that has a selection to offer.
SelectedTextSource* ActiveControl() {
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget()) {
        if (auto* source = dynamic_cast<SelectedTextSource*>(w))
            return source;
        if (w->isWindow())
            break;
    }
    return nullptr;
}

QString SelectedTextOf(SelectedTextSource* control) {
    return control ? StringMod::TrimBlanks(control->SelectedText()) : QString();
}

} // namespace

namespace FormsModule {

bool IsKeyDown(int virtualKey) {
    switch (virtualKey) {
    case 1:
        return QGuiApplication::mouseButtons() & Qt::LeftButton;
    case 2:
        return QGuiApplication::mouseButtons() & Qt::RightButton;
    case 4:
        return QGuiApplication::mouseButtons() & Qt::MiddleButton;
    default:
        break;
    }
    const KeyStateTracker* tracker = Tracker();
    return tracker && tracker->down.contains(virtualKey);
}

void ProcessHotKeysAtKeyUp(int& keyCode, int& shift) {
    if (keyCode == -1 || shift == -1)
        return;
    if (shift != 2)
        return;
    SelectedTextSource* control = ActiveControl();
    const QString typeName = control ? control->ControlTypeName() : QString();
    switch (keyCode) {
    case 70: // F
        if (HandlesCtrlF(typeName))
            return;
        keyCode = -1;
        shift = -1;
        ControlHooks::HotKeyCtlF(QString());
        return;
    case 84: { // T
        keyCode = -1;
        shift = -1;
        ControlHooks::OpenLanguageToolsFrm(SelectedTextOf(control));
        return;
    }
    case 71: { // G
        keyCode = -1;
        shift = -1;
        ControlHooks::OpenCreateCardFrm(SelectedTextOf(control), QString(), -1);
        return;
    }
    default:
        return;
    }
}

} // namespace FormsModule
