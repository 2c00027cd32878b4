// The video window's keys and mouse: the key preview, the click-or-drag on the video, the drag by the
// control bar and the right-button menu.
#include "controls/ControlHooks.h"
#include "controls/FormsModule.h"
#include "controls/MenuIcons.h"
#include "media/MediaLog.h"
#include "media/MediaMod.h"
#include "media/MySliderCtl.h"
#include "media/SubtiltlesCtl.h"
#include "media/SubtitlesMod.h"
#include "media/VideoFrm.h"
#include "platform/Caught.h"
#include "platform/gui/Keys.h"
#include "store/FileHandlingMod.h"
#include "store/GraphicsModule.h"
#include "store/StringMod.h"

#include <QGraphicsScene>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QWindow>

using namespace MediaMod;
namespace Keys = platform::Keys;

namespace {

// The stepping keys: each key-down moves only the slider, and their release seeks once to the
// slider's value.
bool IsSeekKey(int key) {
    return key == Keys::VK_RIGHT || key == Keys::VK_LEFT || key == Keys::VK_BACK;
}

} // namespace

// Filters the view's keys, its viewport's mouse and the control bar's mouse. The Hold covers the
// whole handler: Esc may close the window and the menu runs a nested loop, and the window's
// deletion waits until this hold goes. A key returns its accepted flag, so a key that is taken
// never reaches an overlay.
bool VideoFrm::eventFilter(QObject* watched, QEvent* event) {
    Hold hold(this);
    if (watched == Picture1) {
        if (event->type() == QEvent::KeyPress) {
            Form_KeyDown(static_cast<QKeyEvent*>(event));
            // Form_KeyDown ignores the event first and accepts only the keys it handles.
            return event->isAccepted();
        }
        if (event->type() == QEvent::KeyRelease) {
            Form_KeyUp(static_cast<QKeyEvent*>(event));
            return event->isAccepted();
        }
        return false;
    }
    // Mouse events go to the viewport, not to the view itself.
    if (watched == Picture1->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            return VideoMouse(static_cast<QMouseEvent*>(event));
        default:
            return false;
        }
    }
    // A press on the bar's background drags the window; its buttons get their own events.
    if (watched == container)
        return BarMouse(event);
    return false;
}

// A left press arms the drag and keeps the offset from the pointer to the window's corner. For
// example, a window at (100,100) pressed at (150,120) gives (-50,-20), and a move to (160,130)
// places it at (110,110). A release, or a move without the left button, clears both states.
bool VideoFrm::BarMouse(QEvent* event) {
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseMove &&
        event->type() != QEvent::MouseButtonRelease)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    const QPoint cursor = mouse->globalPosition().toPoint();
    if (event->type() == QEvent::MouseButtonPress) {
        if (mouse->button() != Qt::LeftButton)
            return false;
        m_barPressed = true;
        m_dragging = false;
        m_dragStart = pos();
        m_dragOffset = pos() - cursor;
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        // The release is taken only when this bar armed or ran a drag.
        const bool taken = m_barPressed || m_dragging;
        m_barPressed = m_dragging = false;
        return taken;
    }
    // The button went up without a release reaching here, so the armed states are dropped.
    if (!(mouse->buttons() & Qt::LeftButton)) {
        m_barPressed = m_dragging = false;
        return false;
    }
    if (m_dragging) {
        move(cursor + m_dragOffset);
        return true;
    }
    if (!m_barPressed)
        return false;
    // Cleared first, so the later moves of the system move start nothing here.
    m_barPressed = false;
    // The window system moves it from here while the button stays down; where it cannot, by hand.
    if (windowHandle() && windowHandle()->startSystemMove())
        return true;
    // By hand: every later move with the button down moves the window by the kept offset.
    m_dragging = true;
    move(cursor + m_dragOffset);
    return true;
}

// An accepted key never reaches an overlay.
void VideoFrm::Form_KeyDown(QKeyEvent* event) {
    // The record is kept for the key-up, where the hot keys run. Esc closes the window even while
    // an overlay has the keys. Otherwise, an overlay with the keys gets every key.
    const int key = Keys::ToVirtualKey(event);
    KeyCodeDown = key;
    ShiftDown = Keys::ShiftState(event->modifiers());
    event->ignore();
    if (key == Keys::VK_ESCAPE) {
        event->accept();
        close();
        return;
    }
    if (Picture1->ActiveOverlay())
        return;
    if (key == Keys::VK_RIGHT) {
        // With the position timer stopped, the stepped slider value stays until the key-up seeks.
        Timer1.stop();
        increaseSlider();
        event->accept();
    } else if (key == Keys::VK_LEFT || key == Keys::VK_BACK) {
        Timer1.stop();
        decreaseSlider();
        event->accept();
    } else if (key == 'F' && ShiftDown == 2) {
        event->accept();
        // The search window takes the key-up: searching again there would open a second one.
        KeyCodeDown = ShiftDown = -1;
        ControlHooks::HotKeyCtlF(QString());
    } else if (key == Keys::VK_SPACE) {
        event->accept();
        TogglePlayPause();
    }
}

// Runs the hot keys of the recorded key-down at the real release, then clears the record. Enter or
// Esc released without a matching key-down here, such as the Enter that closed a dialog, runs
// nothing.
void VideoFrm::Form_KeyUp(QKeyEvent* event) {
    event->ignore();
    // A held key repeats its step at every key-down; only the real release counts.
    if (event->isAutoRepeat()) {
        event->setAccepted(!Picture1->ActiveOverlay());
        return;
    }
    const int key = Keys::ToVirtualKey(event);
    const bool overlay = Picture1->ActiveOverlay() != nullptr;
    if (!((key == Keys::VK_RETURN || key == Keys::VK_ESCAPE) && KeyCodeDown != key)) {
        FormsModule::ProcessHotKeysAtKeyUp(KeyCodeDown, ShiftDown);
        // F1 with shift state 0. The page is a text resource chosen by the display language.
        if (ShiftDown == 0 && KeyCodeDown == Keys::VK_F1) {
            KeyCodeDown = ShiftDown = -1;
            try {
                const QString page = FileHandlingMod::ReadResourceText(
                    GraphicsModule::DisplayLanguage == QStringLiteral("Arabic") ? 20 : 21, QStringLiteral("TEXT"));
                if (ShowHelp)
                    ShowHelp(page);
                else
                    FormsModule::ShowTakeTourFrm(this, page, false);
            } catch (...) {
                // A page that cannot be read or shown is logged, and the key-up still finishes.
                platform::LogCaught(lcMedia(), Q_FUNC_INFO);
            }
        }
        if (!overlay && IsSeekKey(key)) {
            Timer1.stop();
            // The slider counts hundredths: 1234 seeks to 12.34 seconds.
            seek2pos(Slider1->Value() / 100.0);
            event->accept();
        }
    }
    KeyCodeDown = ShiftDown = -1;
    // With an overlay holding the keys, the release stays unaccepted and reaches it.
    if (!overlay)
        event->accept();
}

// A left press and release that does not move the window toggles playback, a left drag moves the
// window, and the right button opens the menu. Moves are not checked against the overlays, so a
// drag started beside one continues over it.
bool VideoFrm::VideoMouse(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    // The overlays take their own presses (selection, their menu, the click that pauses).
    if (event->type() != QEvent::MouseMove && dynamic_cast<SubtiltlesCtl*>(Picture1->itemAt(at)))
        return false;
    const QPoint cursor = event->globalPosition().toPoint();
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // Clearing the scene's focus item takes the keys from an overlay, so the arrows and space
        // act on the video again.
        if (Picture1->scene()->focusItem())
            Picture1->scene()->setFocusItem(nullptr);
        Picture1->setFocus(Qt::MouseFocusReason);
        if (event->button() == Qt::LeftButton) {
            // The release compares against this position to tell a click from a drag.
            m_dragStart = pos();
            m_dragOffset = pos() - cursor;
            m_dragging = true;
        } else if (event->button() == Qt::RightButton) {
            // The video may end, and the window close, while the menu is up: it then closes the menu.
            QPointer<QMenu> menu = buildVideoMenu(this);
            QAction* chosen = menu->exec(cursor);
            // The id is read only while the menu still exists, and 0 runs nothing.
            const int id = chosen && menu ? chosen->data().toInt() : 0;
            delete menu.data();
            if (!closing())
                runVideoMenuItem(id);
        }
        return true;
    case QEvent::MouseMove:
        if (m_dragging && (event->buttons() & Qt::LeftButton)) {
            const QPoint to = cursor + m_dragOffset;
            if (to != m_dragStart)
                move(to);
            return true;
        }
        return false;
    case QEvent::MouseButtonRelease:
        // A release with the window where the press found it counts as a click.
        if (m_dragging && pos() == m_dragStart)
            PlayPauseCmd_Click();
        m_dragging = false;
        return true;
    default:
        return false;
    }
}

// The caller owns the menu. Each action carries its id in its data, and the shortcut after the tab
// is shown only as text, not bound.
QMenu* VideoFrm::buildVideoMenu(QWidget* parent) const {
    auto* menu = new QMenu(parent);
    auto add = [menu](int id, const char* text, const char* shortcut, const char* picture) {
        QString caption = StringMod::Translate(QString::fromLatin1(text));
        if (shortcut)
            caption += QLatin1Char('\t') + QString::fromLatin1(shortcut);
        QAction* action = menu->addAction(MenuIcons::Icon(QString::fromLatin1(picture)), caption);
        action->setData(id);
        return action;
    };
    add(4, "Show subtitles window", nullptr, "sub")
        ->setEnabled(SubtitlesMod::SubtitleTrackLoaded[0] || SubtitlesMod::SubtitleTrackLoaded[1]);
    menu->addSeparator();
    add(2, "Search for card", "Ctrl+F", "search");
    add(5, "Language Tools", "Ctrl+T", "Translation");
    add(3, "Create new card", "Ctrl+G", "add");
    return menu;
}

// Search pauses a playing video first; an unknown id or 0 does nothing.
void VideoFrm::runVideoMenuItem(int id) {
    switch (id) {
    case 2:
        if (playState() == Playing)
            TogglePlayPause();
        ControlHooks::HotKeyCtlF(QString());
        break;
    case 5:
        ControlHooks::OpenLanguageToolsFrm(QString());
        break;
    case 3:
        ControlHooks::OpenCreateCardFrm(QString(), QString(), -1);
        break;
    case 4:
        SubtitlesPreviewCMD_Click();
        break;
    default:
        break;
    }
}
