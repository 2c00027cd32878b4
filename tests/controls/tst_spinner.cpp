/*
 * Tests SpinCMD, a number box built from a line edit, Text1, and two arrow boxes, Picture1(0)
 * stepping up and Picture1(1) stepping down. The tests cover clamping, the Change, returnkey and
 * escapekey signals, stepping by mouse and by key, the arrow images, persistence and a fixed size.
 * The interaction tests use a Fixture that shows the spinner and gives Text1 the focus, because
 * the key events go there and the Enter test checks focusWidget.
 */
#include "controls/SpinCMD.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

namespace {

struct Fixture {
    QWidget window;
    SpinCMD* spin;
    Fixture() {
        window.resize(200, 100);
        spin = new SpinCMD(&window);
        spin->move(10, 10);
        window.show();
        QVERIFY2(QTest::qWaitForWindowExposed(&window), "window not exposed");
        spin->Text1()->setFocus();
    }
    // Presses and releases the given mouse button at (5, 5) inside the chosen arrow box.
    void click(int arrow, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseClick(spin->Picture1(arrow), button, {}, QPoint(5, 5));
    }
};

} // namespace

class tst_Spinner : public QObject {
    Q_OBJECT
private slots:
    void clamping_data();
    void clamping();
    void defaultsKeepZeroAndStillRaiseChange();
    void arrowsStepOnRelease();
    void otherButtonsDoNothing();
    void smallChange();
    void keysStepAndReport();
    void enterAndEscapeNeedTheirOwnPress();
    void persistence();
    void fixedSize();
};

// Max is set before Min; when Min is above Max, Min wins, so 7 in a range from 10 to 5 shows 10.
void tst_Spinner::clamping_data() {
    QTest::addColumn<int>("min");
    QTest::addColumn<int>("max");
    QTest::addColumn<int>("written");
    QTest::addColumn<int>("shown");
    QTest::newRow("above max") << 0 << 1000 << 2500 << 1000;
    QTest::newRow("below min") << 1 << 1000 << -3 << 1;
    QTest::newRow("min above max") << 10 << 5 << 7 << 10;
    QTest::newRow("negative range") << -20 << -5 << -8 << -8;
    QTest::newRow("inside") << 0 << 10000 << 250 << 250;
}

void tst_Spinner::clamping() {
    QFETCH(int, min);
    QFETCH(int, max);
    QFETCH(int, written);
    QFETCH(int, shown);
    SpinCMD spin;
    spin.setMax(max);
    spin.setMin(min);
    spin.setValue(written);
    QCOMPARE(spin.Value(), shown);
    QCOMPARE(spin.Text1()->text(), QString::number(shown));
}

void tst_Spinner::defaultsKeepZeroAndStillRaiseChange() {
    // With the default limits, 5 is clamped to 0 and stepping up stays at 0, yet setValue, the
    // click and the Up key each raise Change, three signals in all.
    Fixture f;
    QSignalSpy changes(f.spin, &SpinCMD::Change);
    f.spin->setValue(5);
    f.click(0);
    QTest::keyClick(f.spin->Text1(), Qt::Key_Up);
    QCOMPARE(f.spin->Value(), 0);
    QCOMPARE(changes.size(), 3);
}

void tst_Spinner::arrowsStepOnRelease() {
    Fixture f;
    SpinCMD& spin = *f.spin;
    spin.setMax(1000);
    spin.setValue(10);
    const QImage normalUp = spin.arrowImage(0);
    QSignalSpy changes(&spin, &SpinCMD::Change);
    QImage arrowAtChange;
    connect(&spin, &SpinCMD::Change, &spin, [&] { arrowAtChange = spin.arrowImage(0); });

    // A press alone changes no value and only swaps in the pressed arrow image.
    QTest::mousePress(spin.Picture1(0), Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(spin.Value(), 10); // not yet
    const QImage pressedUp = spin.arrowImage(0);
    QVERIFY(pressedUp != normalUp);
    // Released off the arrow: still one step, Change before the arrows are redrawn.
    QTest::mouseRelease(spin.Picture1(0), Qt::LeftButton, {}, QPoint(80, 60));
    QCOMPARE(spin.Value(), 11);
    QCOMPARE(changes.size(), 1);
    QCOMPARE(arrowAtChange, pressedUp);
    QCOMPARE(spin.arrowImage(0), normalUp);

    // Two down clicks take 11 to 9, and the edit shows the new number.
    f.click(1);
    f.click(1);
    QCOMPARE(spin.Value(), 9);
    QCOMPARE(spin.Text1()->text(), QString("9"));

    // At Max the up arrow changes nothing but still raises Change.
    spin.setValue(1000);
    changes.clear();
    f.click(0);
    QCOMPARE(spin.Value(), 1000);
    QCOMPARE(changes.size(), 1);
}

void tst_Spinner::otherButtonsDoNothing() {
    Fixture f;
    f.spin->setMax(10);
    const QImage normalUp = f.spin->arrowImage(0);
    QSignalSpy changes(f.spin, &SpinCMD::Change);
    // A right button shows no pressed arrow, does not step and raises no Change.
    QTest::mousePress(f.spin->Picture1(0), Qt::RightButton, {}, QPoint(5, 5));
    QCOMPARE(f.spin->arrowImage(0), normalUp);
    QTest::mouseRelease(f.spin->Picture1(0), Qt::RightButton, {}, QPoint(5, 5));
    QCOMPARE(changes.size(), 0);
    QCOMPARE(f.spin->Value(), 0);
}

void tst_Spinner::smallChange() {
    Fixture f;
    f.spin->setMax(100);
    QSignalSpy changes(f.spin, &SpinCMD::Change);
    // Setting SmallChange raises no Change; a step of 0 leaves the value as it is, but the click
    // still raises Change.
    f.spin->setSmallChange(0);
    QCOMPARE(changes.size(), 0);
    f.click(0);
    QCOMPARE(f.spin->Value(), 0);
    QCOMPARE(changes.size(), 1);
    f.spin->setSmallChange(25);
    f.click(0);
    f.click(0);
    QCOMPARE(f.spin->Value(), 50);

    // A step past the 32-bit range stops at its end.
    f.spin->setMax(std::numeric_limits<qint32>::max());
    f.spin->setValue(std::numeric_limits<qint32>::max() - 1);
    // Worked: max - 1 + 25 would pass the 32-bit limit, and the value is expected to stop at max
    // rather than wrap to a negative number.
    f.click(0);
    QCOMPARE(f.spin->Value(), std::numeric_limits<qint32>::max());
}

void tst_Spinner::keysStepAndReport() {
    Fixture f;
    SpinCMD& spin = *f.spin;
    spin.setMax(10);
    const QImage normalDown = spin.arrowImage(1);
    // Each key press steps once even without a release in between, as auto-repeat sends; the Down
    // press shows the pressed down arrow until its release.
    QTest::keyPress(spin.Text1(), Qt::Key_Up);
    QTest::keyPress(spin.Text1(), Qt::Key_Up); // a held key steps on every repeat
    QCOMPARE(spin.Value(), 2);
    QTest::keyRelease(spin.Text1(), Qt::Key_Up);
    QTest::keyPress(spin.Text1(), Qt::Key_Down);
    QVERIFY(spin.arrowImage(1) != normalDown);
    QTest::keyRelease(spin.Text1(), Qt::Key_Down);
    QCOMPARE(spin.arrowImage(1), normalDown);
    QCOMPARE(spin.Value(), 1);
}

void tst_Spinner::enterAndEscapeNeedTheirOwnPress() {
    Fixture f;
    SpinCMD& spin = *f.spin;
    QSignalSpy returns(&spin, &SpinCMD::returnkey);
    QSignalSpy escapes(&spin, &SpinCMD::escapekey);
    QCOMPARE(spin.focusWidget(), static_cast<QWidget*>(spin.Text1()));

    // keyClick sends both press and release; returnkey and escapekey follow only a release whose
    // matching press reached Text1 without Shift.
    QTest::keyClick(spin.Text1(), Qt::Key_Return);
    QCOMPARE(returns.size(), 1);
    QTest::keyClick(spin.Text1(), Qt::Key_Escape);
    QCOMPARE(escapes.size(), 1);

    // Shift held as Enter went down: nothing.
    QTest::keyPress(spin.Text1(), Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyRelease(spin.Text1(), Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(returns.size(), 1);

    // A release whose press went elsewhere: nothing.
    QTest::keyRelease(spin.Text1(), Qt::Key_Escape);
    QCOMPARE(escapes.size(), 1);
    QTest::keyPress(spin.Text1(), Qt::Key_A);
    QTest::keyRelease(spin.Text1(), Qt::Key_Return);
    QCOMPARE(returns.size(), 1);

    // Enter while an arrow box has the focus: nothing.
    spin.Picture1(0)->setFocus();
    QTest::keyClick(spin.Picture1(0), Qt::Key_Return);
    QCOMPARE(returns.size(), 1);
}

void tst_Spinner::persistence() {
    SpinCMD spin;
    QSignalSpy changes(&spin, &SpinCMD::Change);
    // Loading takes the value 50 despite Max 10, matches names regardless of case and raises no
    // Change.
    spin.ReadProperties(PropertyBag(QVariantMap{{"value", 50}, {"MAX", 10}, {"smallchange", 5}}));
    QCOMPARE(spin.Value(), 50); // loading neither clamps nor raises Change
    QCOMPARE(spin.Text1()->text(), QString("50"));
    QCOMPARE(changes.size(), 0);
    QCOMPARE(spin.SmallChange(), 5);
    QVERIFY(spin.Enabled());

    PropertyBag bag;
    spin.WriteProperties(bag);
    // Only value, max and smallchange are written, in that order.
    QCOMPARE(bag.Names(), (QStringList{"value", "max", "smallchange"}));

    // Disabling the spinner also disables its edit and marks Enabled as changed.
    spin.setEnabled(false);
    QVERIFY(!spin.Text1()->isEnabled());
    QVERIFY(spin.IsPropertyChanged("Enabled"));
}

void tst_Spinner::fixedSize() {
    Fixture f;
    f.spin->resize(300, 300);
    // The resize request is ignored: the size stays at 1245 / 15 = 83 by 480 / 15 = 32 pixels.
    QCOMPARE(f.spin->size(), QSize(83, 32)); // 1245 x 480 twips
}

QTEST_MAIN(tst_Spinner)
#include "tst_spinner.moc"
