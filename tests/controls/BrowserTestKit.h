#pragma once

// Helpers for tests of browser-hosted controls: pointing at page elements and sending real input
// events to the view, as a user would.

#include "platform/gui/Browser.h"

#include <QApplication>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QRect>
#include <QTimer>
#include <QWindow>
#include <QtTest>
#include <functional>

namespace browsertest {

// The element's centre in the input widget's coordinates; (-1, -1) when there is no such element.
inline QPoint elementCentre(platform::Browser& browser, const QString& selector) {
    const QVariantList r =
        browser
            .evaluate(QStringLiteral("(function(){var e=document.querySelector(%1);if(!e)return null;"
                                     "var r=e.getBoundingClientRect();return [r.left+r.width/2,r.top+r.height/2];})()")
                          .arg(platform::Browser::jsString(selector)))
            .toList();
    if (r.size() != 2)
        return QPoint(-1, -1);
    return QPoint(qRound(r[0].toDouble()), qRound(r[1].toDouble()));
}

inline void click(platform::Browser& browser, const QString& selector, Qt::MouseButton button = Qt::LeftButton) {
    const QPoint at = elementCentre(browser, selector);
    QVERIFY2(at.x() >= 0, qPrintable(selector));
    QWidget* input = browser.inputWidget();
    QTest::mouseMove(input, at);
    QTest::mousePress(input, button, Qt::NoModifier, at);
    QTest::mouseRelease(input, button, Qt::NoModifier, at, 20);
}

// Drops files (or URLs) on the view the way a drag from the file manager ends.
inline bool dropUrls(platform::Browser& browser, const QList<QUrl>& urls) {
    QWidget* input = browser.inputWidget();
    QMimeData data;
    data.setUrls(urls);
    const QPoint at(input->width() / 2, input->height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(input, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(input, &drop);
    return drop.isAccepted();
}

// Shows a widget on screen and waits until the page can take input.
inline bool showAndFocus(QWidget& window, platform::Browser& browser) {
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return false;
    window.activateWindow();
    browser.focusPage();
    return QTest::qWaitFor([&] { return browser.inputWidget()->hasFocus(); }, 60000);
}

// Waits for a condition while window events run (for use inside helpers); a ceiling that a loaded
// machine does not reach.
template <typename F> bool waitUntil(F condition, int ms = 60000) {
    return QTest::qWaitFor(condition, ms);
}

// Presses key with modifiers, then a plain Z as a marker; true when the page saw a keydown of the
// key's virtual-key code before the marker (false: the control swallowed it).
inline bool keyReachesPage(platform::Browser& browser, Qt::Key key, Qt::KeyboardModifiers modifiers, int keyCode) {
    QList<int> codes;
    bool marker = false;
    browser.listen({QStringLiteral("keydown")});
    // The page runs our scripts in order: once it answers, the listener is in place. Keys sent before it,
    // or before the page has the focus, would be lost with the marker.
    if (!waitUntil([&] { return browser.evaluate(QStringLiteral("document.hasFocus()")).toBool(); }))
        qWarning("the page never had the focus");
    auto connection = QObject::connect(&browser, &platform::Browser::domEvent, [&](const platform::BrowserEvent& e) {
        if (e.value(QStringLiteral("type")).toString() != QLatin1String("keydown"))
            return;
        const int code = e.value(QStringLiteral("keyCode")).toInt();
        if (code == 'Z' && !e.value(QStringLiteral("ctrlKey")).toBool())
            marker = true;
        else if (!marker)
            codes.append(code);
    });
    QTest::keyClick(browser.inputWidget(), key, modifiers);
    QTest::keyClick(browser.inputWidget(), Qt::Key_Z);
    const bool arrived = waitUntil([&] { return marker; });
    QObject::disconnect(connection);
    if (!arrived)
        qWarning("the marker key never reached the page");
    return codes.contains(keyCode);
}

// Runs open, which should show a popup menu, and hands the menu to inspect, which may trigger an item;
// the menu is closed afterwards. False when no menu showed.
inline bool catchPopupMenu(const std::function<void()>& open, const std::function<void(QMenu*)>& inspect) {
    bool seen = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // Only a menu on screen, as the user sees it: a timer can run before the window system's news of
        // the new menu, and its activation, handled after a choice closed the menu, would take the focus
        // (and the selection) from the control that the chosen command works on.
        if (!menu || seen || !menu->windowHandle() || !menu->windowHandle()->isExposed())
            return;
        seen = true;
        poll.stop();
        inspect(menu);
        if (menu->isVisible())
            menu->close();
    });
    poll.start();
    open();
    return waitUntil([&] { return seen; });
}

// Opens the control's popup menu with a right click on selector and hands it to inspect, which may
// trigger an item; the menu is closed afterwards. False when no menu showed. A chosen command may finish
// later (in the page): the caller waits for its effect.
inline bool withPopupMenu(platform::Browser& browser, const QString& selector,
                          const std::function<void(QMenu*)>& inspect) {
    return catchPopupMenu([&] { click(browser, selector, Qt::RightButton); }, inspect);
}

// The texts of a menu's items ("-" for a separator) and their enabled states.
inline QStringList menuEntries(QMenu* menu) {
    QStringList entries;
    for (QAction* action : menu->actions())
        entries.append(action->isSeparator()
                           ? QStringLiteral("-")
                           : action->text() + (action->isEnabled() ? QString() : QStringLiteral(" [off]")));
    return entries;
}

inline QAction* menuAction(QMenu* menu, int id) {
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator() && action->data().toInt() == id)
            return action;
    }
    return nullptr;
}

// Chooses the item as the user does (the menu then answers with it).
inline void choose(QMenu* menu, QAction* action) {
    menu->setActiveAction(action);
    QTest::keyClick(menu, Qt::Key_Return);
}

// Chooses the item with this id as the user does.
inline void choose(QMenu* menu, int id) {
    QAction* action = menuAction(menu, id);
    QVERIFY2(action, "no such item");
    choose(menu, action);
}

} // namespace browsertest
