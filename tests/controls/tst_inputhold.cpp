/*
 * Checks platform::InputHold, a scoped object that, while it lives, refuses mouse, key and wheel
 * input to the one window it was made for, while other windows keep theirs. The held window's
 * widgets stay enabled during the hold. Each test builds separate shown windows from Window and
 * drives them with QTest and the Wheel helper. The second test deletes the held window while the
 * hold still exists, then checks that input to the other window keeps arriving both during and
 * after the hold.
 */
#include "platform/gui/InputHold.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QVBoxLayout>
#include <QtTest>

namespace {

// A window with a button, a line edit and a spin box, shown.
struct Window {
    // Owns the three child widgets through Qt parenting, so the raw pointers stay valid as long as
    // this struct lives.
    QWidget window;
    QPushButton* button;
    QLineEdit* edit;
    QSpinBox* spin;
    Window() {
        auto* layout = new QVBoxLayout(&window);
        button = new QPushButton(QStringLiteral("OK"), &window);
        edit = new QLineEdit(&window);
        spin = new QSpinBox(&window);
        layout->addWidget(button);
        layout->addWidget(edit);
        layout->addWidget(spin);
        window.show();
    }
};

void Wheel(QWidget* widget) {
    const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    QWheelEvent wheel(at, widget->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &wheel);
}

} // namespace

class tst_InputHold : public QObject {
    Q_OBJECT
private slots:
    void refusesTheHeldWindowsInputOnly();
    void heldWindowMayGoAway();
};

void tst_InputHold::refusesTheHeldWindowsInputOnly() {
    Window held, other;
    QVERIFY(QTest::qWaitForWindowExposed(&held.window));
    QVERIFY(QTest::qWaitForWindowExposed(&other.window));
    QSignalSpy heldClicks(held.button, &QPushButton::clicked);
    QSignalSpy otherClicks(other.button, &QPushButton::clicked);
    {
        // The hold lasts until the closing brace. Everything sent inside that block is refused for
        // held only.
        const platform::InputHold hold(&held.window);
        QTest::mouseClick(held.button, Qt::LeftButton);
        QTest::keyClicks(held.edit, QStringLiteral("abc"));
        Wheel(held.spin);
        QTest::mouseClick(other.button, Qt::LeftButton);
        QTest::keyClicks(other.edit, QStringLiteral("xyz"));
        // The window itself looks as before: nothing disabled, so nothing greyed or repainted.
        QVERIFY(held.window.isEnabled() && held.button->isEnabled());
    }
    QCOMPARE(heldClicks.size(), 0);
    QCOMPARE(held.edit->text(), QString());
    // A value still at 0 shows the wheel event was refused along with the clicks and keys.
    QCOMPARE(held.spin->value(), 0);
    QCOMPARE(otherClicks.size(), 1);
    QCOMPARE(other.edit->text(), QStringLiteral("xyz"));
    // The hold ends with its scope.
    QTest::mouseClick(held.button, Qt::LeftButton);
    QTest::keyClicks(held.edit, QStringLiteral("abc"));
    Wheel(held.spin);
    QCOMPARE(heldClicks.size(), 1);
    QCOMPARE(held.spin->value(), 1);
    QCOMPARE(held.edit->text(), QStringLiteral("abc"));
}

// The hold outlives the window it holds. Clicks on another window still count both inside the
// hold's scope and after its destructor runs.
void tst_InputHold::heldWindowMayGoAway() {
    auto* window = new Window;
    Window other;
    QSignalSpy clicks(other.button, &QPushButton::clicked);
    {
        const platform::InputHold hold(&window->window);
        delete window;
        QTest::mouseClick(other.button, Qt::LeftButton);
    }
    QCOMPARE(clicks.size(), 1);
    QTest::mouseClick(other.button, Qt::LeftButton);
    QCOMPARE(clicks.size(), 2);
}

QTEST_MAIN(tst_InputHold)
#include "tst_inputhold.moc"
