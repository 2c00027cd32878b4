#pragma once

// Helpers for tests of browser-hosted controls: pointing at page elements and sending real input
// events to the view, as a user would.

#include "platform/gui/Browser.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QRect>
#include <QtTest>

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
    return QTest::qWaitFor([&] { return browser.inputWidget()->hasFocus(); }, 5000);
}

// Waits for a condition while window events run (shorter than QTRY_ for use inside helpers).
template <typename F> bool waitUntil(F condition, int ms = 5000) {
    return QTest::qWaitFor(condition, ms);
}

} // namespace browsertest
