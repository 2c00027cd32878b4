/*
 * Helpers for window handling. They test whether a point falls inside a window, find top-level
 * windows by object name or by pointer, and bring a window forward. They also show a one-item
 * confirmation menu, open http and https links, set rate button pictures, return accent colours
 * and centre a form on its screen. Geometry is read in screen pixels through ScreenRect, which
 * counts a top-level window's frame.
 */
#include "controls/FormsModule.h"
#include "controls/OleColor.h"
#include "controls/Picture.h"
#include "controls/WebAddressOpener.h"
#include "controls/cmd.h"
#include "store/StringMod.h"

#include <QApplication>
#include <QMenu>
#include <QScreen>
#include <QUrl>

namespace {

// The window's rectangle in screen pixels, its frame included for a top-level window; right and
// bottom are one past the last pixel.
QRect ScreenRect(const QWidget* window) {
    if (window->isWindow())
        return window->frameGeometry();
    return QRect(window->mapToGlobal(QPoint(0, 0)), window->size());
}

} // namespace

namespace FormsModule {

// Both edges are inclusive of the one-past position. For a window at x 100 with width 50, any x
// from 100 to 150 counts as inside.
bool IsPointInWindow(const QWidget* window, int x, int y) {
    if (!window)
        return false;
    const QRect r = ScreenRect(window);
    const int right = r.x() + r.width();
    const int bottom = r.y() + r.height();
    return x >= r.x() && x <= right && y >= r.y() && y <= bottom;
}

// Hidden windows count too, since every top-level widget is checked, and the name compare ignores
// case.
bool IsFormLoaded(const QString& tag) {
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (const QWidget* window : windows) {
        if (window->objectName().compare(tag, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Only the minimized flag is cleared, so a window that was maximized before minimizing comes back
// maximized.
void BringForward(QWidget* window) {
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->raise();
    window->activateWindow();
}

// Returns the same widget only when it is a current top-level window; a child widget or a deleted
// one gives null.
QWidget* FormByHwnd(const QWidget* hwnd) {
    if (!hwnd)
        return nullptr;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (window == hwnd)
            return window;
    }
    return nullptr;
}

// The menu opens just under the control's bottom-left corner. It returns true only when its single
// item is chosen, and dismissing it gives false.
bool ConfirmPopup(QWidget* control) {
    QMenu menu(QApplication::activeWindow());
    QAction* sure = menu.addAction(StringMod::Translate(QStringLiteral("Are you sure?")));
    const QRect r = ScreenRect(control);
    return menu.exec(QPoint(r.x(), r.y() + r.height())) == sure;
}

void OpenLinkInDefaultBrowser(QWidget* form, const QString& target) {
    // Only web addresses: a stored link may come from a card-set package, and anything else (a local
    // file, a script address) would be run by whatever program the desktop has for it.
    const QUrl url(target.trimmed());
    const QString scheme = url.scheme().toLower();
    // A URL without a host, such as "http:" alone, is dropped along with every other scheme.
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
        return;
    WebAddressOpener::Open(form, url);
}

void CloseHiddenBrowserWindows() {}

int MenuCheckFlag(const QString& first, const QString& second) {
    return first == second ? 8 : 0;
}

// Rate codes other than 10, 20, 30 and 40 leave the button's picture as it was.
void SetRateButtonPicture(cmd* button, qint32 rateCode) {
    int id = 0;
    switch (rateCode) {
    case 10:
        id = 80;
        break;
    case 20:
        id = 81;
        break;
    case 30:
        id = 82;
        break;
    case 40:
        id = 83;
        break;
    default:
        return;
    }
    button->setPictureNormal(Picture::CachedResource(id));
}

qint32 AccentColor() {
    return OleColor::RGB(0, 132, 255);
}

qint32 SecondAccentColor() {
    return OleColor::RGB(166, 149, 199);
}

} // namespace FormsModule

namespace MathModule {

// Centres on the full screen geometry, taskbar included, of the form's own screen or else the
// primary one. A form of 800 by 600 on a 1920 by 1080 screen at the origin goes to (560, 240).
// Nothing moves when no screen is known.
void CenterForm(QWidget* form) {
    if (!form)
        return;
    const QScreen* screen = form->screen() ? form->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    const QSize size = form->frameGeometry().size();
    form->move(area.x() + area.width() / 2 - size.width() / 2, area.y() + area.height() / 2 - size.height() / 2);
}

} // namespace MathModule
