/*
 * Exercises the tape-date dialog with the clock fixed on a chosen day. Each test builds a Picker,
 * which shows an owner window and opens the dialog without blocking, then drives the buttons and
 * keys through QTest. The tests check the long-format text in txt, the short-format m_date and
 * chosenDate(). The Ok button or a released Enter accepts; Esc or the close box rejects, which
 * empties m_date and Parent. The blocking exec-then-Unload path and a mirrored right-to-left
 * layout are checked separately.
 */
#include "controls/NewCMD.h"
#include "controls/cmd.h"
#include "media/SelectTapeDateFrm.h"
#include "store/BaseMod.h"
#include "store/GraphicsModule.h"
#include "tests/support/TestSupport.h"

#include <QLineEdit>
#include <QLocale>
#include <QTimer>
#include <QtTest>

namespace {

// Gives the date in the system locale's short format, which is the form the tests expect m_date to
// hold after each step.
QString shortText(const QDate& date) {
    return QLocale::system().toString(date, QLocale::ShortFormat);
}

// A dialog shown modal (without blocking) on a fixed day, as the main window shows it.
struct Picker {
    // Members are built in declaration order, so the clock is already fixed when the constructor
    // body creates the dialog.
    testsupport::FixedClock clock;
    QWidget owner;
    SelectTapeDateFrm* dialog;
    explicit Picker(const QDate& today) : clock(QDateTime(today, QTime(9, 30))) {
        owner.resize(400, 300);
        owner.show();
        dialog = new SelectTapeDateFrm(&owner);
        // open() returns at once, unlike exec(), so the test keeps control while the dialog is
        // shown window-modal over the owner.
        dialog->open();
        // Waits until the dialog is on screen, so the mouse and key events sent later reach it.
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
    }
    // Sends the press and the release as two separate events at the button's centre, because the
    // button acts only at the release.
    void click(cmd* button) {
        const QPoint centre = button->rect().center();
        QTest::mousePress(button, Qt::LeftButton, {}, centre);
        QTest::mouseRelease(button, Qt::LeftButton, {}, centre);
    }
    // A key pressed and released in the dialog.
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        // Keys go to txt, the read-only line that shows the date.
        QTest::keyPress(dialog->txt, key, modifiers);
        QTest::keyRelease(dialog->txt, key, modifiers);
    }
    bool open() const { return dialog->isVisible(); }
};

} // namespace

class tst_DatePicker : public QObject {
    Q_OBJECT
private slots:
    void okAtOnceGivesToday();
    void stepsBackAcrossTheMonth_data();
    void stepsBackAcrossTheMonth();
    void cancelGivesNothing_data();
    void cancelGivesNothing();
    void keysThatDoNothing();
    void enterConfirmsAtItsRelease();
    void modalCallAndUnload();
    void rightToLeft();
};

// Pressing Ok without any step accepts today's date; the text shows it in long format, and m_date
// holds it in short format.
void tst_DatePicker::okAtOnceGivesToday() {
    Picker picker(QDate(2024, 7, 15));
    SelectTapeDateFrm& d = *picker.dialog;
    QCOMPARE(d.windowTitle(), QStringLiteral("Select date to generate Mp3 Recordings File"));
    QCOMPARE(d.objectName(), QStringLiteral("SelectTapeDateFrm"));
    QCOMPARE(d.txt->text(), QLocale::system().toString(QDate(2024, 7, 15), QLocale::LongFormat));
    QVERIFY(d.txt->isReadOnly());
    picker.click(d.SubmitCMD);
    QVERIFY(!picker.open());
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(d.m_date, shortText(QDate(2024, 7, 15)));
    QCOMPARE(d.chosenDate(), QDate(2024, 7, 15));
}

void tst_DatePicker::stepsBackAcrossTheMonth_data() {
    QTest::addColumn<QDate>("today");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<QDate>("chosen");
    // A single step back from 1 March gives 29 February in 2024, a leap year.
    QTest::newRow("leap year") << QDate(2024, 3, 1) << 1 << QDate(2024, 2, 29);
    // In the common year 2023, the same step gives 28 February.
    QTest::newRow("common year") << QDate(2023, 3, 1) << 1 << QDate(2023, 2, 28);
    QTest::newRow("three days across February") << QDate(2024, 3, 1) << 3 << QDate(2024, 2, 27);
    // Two steps back from 1 January 2025 cross into the old year and reach 30 December 2024.
    QTest::newRow("across the year") << QDate(2025, 1, 1) << 2 << QDate(2024, 12, 30);
}

void tst_DatePicker::stepsBackAcrossTheMonth() {
    QFETCH(QDate, today);
    QFETCH(int, clicks);
    QFETCH(QDate, chosen);
    Picker picker(today);
    SelectTapeDateFrm& d = *picker.dialog;
    // The button acts at its release.
    QTest::mousePress(d.SubtractCMD, Qt::LeftButton, {}, d.SubtractCMD->rect().center());
    // After the press alone, the date has not moved.
    QCOMPARE(d.chosenDate(), today);
    QTest::mouseRelease(d.SubtractCMD, Qt::LeftButton, {}, d.SubtractCMD->rect().center());
    // Starts at 1 because the split press and release above already made the first click.
    for (int i = 1; i < clicks; ++i)
        picker.click(d.SubtractCMD);
    QCOMPARE(d.txt->text(), QLocale::system().toString(chosen, QLocale::LongFormat));
    QCOMPARE(d.m_date, shortText(chosen));
    picker.click(d.SubmitCMD);
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(d.chosenDate(), chosen);
}

void tst_DatePicker::cancelGivesNothing_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("Esc") << "esc";
    QTest::newRow("close box") << "close";
}

// A step back is made first, so the test also shows that the moved date is dropped on cancel.
// m_date ends empty, chosenDate() is invalid and Parent is cleared.
void tst_DatePicker::cancelGivesNothing() {
    QFETCH(QString, how);
    Picker picker(QDate(2024, 3, 1));
    SelectTapeDateFrm& d = *picker.dialog;
    picker.click(d.SubtractCMD);
    if (how == QLatin1String("esc"))
        picker.key(Qt::Key_Escape);
    else
        d.close();
    QVERIFY(!picker.open());
    QCOMPARE(d.result(), int(QDialog::Rejected));
    QCOMPARE(d.m_date, QString());
    QVERIFY(!d.chosenDate().isValid());
    QVERIFY(!d.Parent);
}

void tst_DatePicker::keysThatDoNothing() {
    Picker picker(QDate(2024, 7, 15));
    SelectTapeDateFrm& d = *picker.dialog;
    // Enter or Esc with Shift held neither confirms nor cancels.
    picker.key(Qt::Key_Return, Qt::ShiftModifier);
    picker.key(Qt::Key_Escape, Qt::ShiftModifier);
    QVERIFY(picker.open());
    // The release of an Enter pressed before the dialog opened (the one that chose the menu item).
    QTest::keyRelease(d.txt, Qt::Key_Return);
    QVERIFY(picker.open());
    // Nor does an Esc released after an Enter went down here.
    QTest::keyPress(d.txt, Qt::Key_Return);
    QTest::keyRelease(d.txt, Qt::Key_Escape);
    QVERIFY(picker.open());
    // m_date still holds today, so none of these keys moved or cleared the date.
    QCOMPARE(d.m_date, shortText(QDate(2024, 7, 15)));
}

void tst_DatePicker::enterConfirmsAtItsRelease() {
    Picker picker(QDate(2024, 7, 15));
    SelectTapeDateFrm& d = *picker.dialog;
    picker.click(d.SubtractCMD);
    // The press alone leaves the dialog open; only the matching release accepts it.
    QTest::keyPress(d.txt, Qt::Key_Return);
    QVERIFY(picker.open());
    QTest::keyRelease(d.txt, Qt::Key_Return);
    QVERIFY(!picker.open());
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(d.chosenDate(), QDate(2024, 7, 14));
}

void tst_DatePicker::modalCallAndUnload() {
    // The caller's contract: a modal call, the date read, then the dialog unloaded.
    testsupport::FixedClock clock(QDateTime(QDate(2024, 7, 15), QTime(23, 59)));
    QWidget owner;
    owner.show();
    SelectTapeDateFrm d(&owner);
    // exec() blocks, so the clicks are queued to run inside its own event loop. They call the
    // click handlers directly instead of sending mouse events.
    QTimer::singleShot(0, &d, [&] {
        d.SubtractCMD_Click();
        d.SubmitCMD_Click();
    });
    QCOMPARE(d.exec(), int(QDialog::Accepted));
    QCOMPARE(d.chosenDate(), QDate(2024, 7, 14));
    // Parent holds the owner while the dialog is loaded; Unload empties it together with the date.
    QCOMPARE(d.Parent.data(), &owner);
    d.Unload();
    QCOMPARE(d.m_date, QString());
    QVERIFY(!d.chosenDate().isValid());
    QVERIFY(!d.Parent);
}

void tst_DatePicker::rightToLeft() {
    // Saves both globals and sets them just before the dialog is built. They are restored right
    // after, so only the layout made at construction is mirrored and later tests see the old
    // values.
    const bool rightToLeft = BaseMod::RightToLeft;
    const QString language = GraphicsModule::DisplayLanguage;
    BaseMod::RightToLeft = true;
    GraphicsModule::DisplayLanguage = QStringLiteral("Arabic");
    Picker picker(QDate(2024, 7, 15));
    BaseMod::RightToLeft = rightToLeft;
    GraphicsModule::DisplayLanguage = language;
    SelectTapeDateFrm& d = *picker.dialog;
    // Mirrored: Ok on the left, the step-back button on the right, its picture after the caption.
    QVERIFY(d.SubmitCMD->geometry().right() < d.txt->geometry().left());
    QVERIFY(d.txt->geometry().right() < d.SubtractCMD->geometry().left());
    QCOMPARE(d.SubtractCMD->PictureAlign(), qint16(2));
    QCOMPARE(d.layoutDirection(), Qt::RightToLeft);
    // Mirroring changes only the layout; the step-back button still moves the date one day
    // earlier.
    picker.click(d.SubtractCMD);
    QCOMPARE(d.chosenDate(), QDate(2024, 7, 14));
}

QTEST_MAIN(tst_DatePicker)
#include "tst_datepicker.moc"
