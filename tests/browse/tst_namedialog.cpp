/*
 * Drives NewDeckNameFrm, the dialog that asks for a card-set name, through real key and mouse
 * input. AskWith opens it modally over a shown owner through NewDeckNameFrm::Ask. A ModalDriver
 * handler waits until the dialog is the active window, records its caption, preset text and focus,
 * and then runs the test's action. Ask's return value is the name under test. Other tests build
 * the dialog directly to check OK's enabled state, the length limit, the ways to cancel, key press
 * and release pairing, the ControlHooks entry point and the mirrored right-to-left layout.
 */
#include "browse/NewDeckNameFrm.h"
#include "controls/ControlHooks.h"
#include "controls/HtmlTextBox.h"
#include "controls/NewCMD.h"
#include "store/BaseMod.h"
#include "store/GraphicsModule.h"
#include "tests/controls/ModalDriver.h"
#include "tests/support/TestSupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QtTest>

using namespace testsupport;

namespace {

using Act = std::function<void(NewDeckNameFrm*)>;

// Asks for a name as the main window does (modal over its owner) and, once the dialog is up, acts on it.
QString AskWith(const QString& caption, const QString& preset, const Act& act, QStringList* seen = nullptr) {
    QWidget owner;
    owner.resize(600, 400);
    owner.show();
    // The handler returns false for any widget that is not an active NewDeckNameFrm, and true once
    // it has acted on the dialog.
    ModalDriver driver({[&](QWidget* w) {
        auto* dialog = qobject_cast<NewDeckNameFrm*>(w);
        if (!dialog || !dialog->isActiveWindow())
            return false;
        if (seen)
            *seen << dialog->windowTitle() << dialog->Text1->Text()
                  << (dialog->Text1->input()->hasFocus() ? QStringLiteral("focus") : QStringLiteral("no focus"));
        act(dialog);
        return true;
    }});
    // Ask blocks until the dialog closes, so every check on the open dialog happens inside act.
    return NewDeckNameFrm::Ask(&owner, caption, preset);
}

// Types text key by key, letters outside ASCII too.
void TypeKeys(QWidget* input, const QString& text) {
    // ASCII characters go as key codes. Other characters go as Key_unknown carrying the character
    // as text, so letters such as Arabic ones arrive as typed input.
    for (const QChar c : text) {
        if (c.unicode() < 128)
            QTest::keyClick(input, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, input, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

void Type(NewDeckNameFrm* d, const QString& text) {
    // Selecting all and pressing Delete empties the box first, so an empty text leaves it blank.
    d->Text1->input()->selectAll();
    QTest::keyClick(d->Text1->input(), Qt::Key_Delete);
    TypeKeys(d->Text1->input(), text);
}

void Enter(NewDeckNameFrm* d) {
    QTest::keyClick(d->Text1->input(), Qt::Key_Return);
}

} // namespace

class tst_NameDialog : public QObject {
    Q_OBJECT
private slots:
    void acceptedNames_data();
    void acceptedNames();
    void blanksKeepOkDisabled();
    void lengthLimit();
    void everyOtherWayOutGivesNothing_data();
    void everyOtherWayOutGivesNothing();
    void keysPairWithTheirPress();
    void hookAndRightToLeft();

private:
    TempSettings m_settings;
};

void tst_NameDialog::acceptedNames_data() {
    QTest::addColumn<QString>("preset");
    // An empty value means the preset is kept unchanged.
    QTest::addColumn<QString>("typed"); // empty: keep the preset
    QTest::addColumn<bool>("byEnter");
    QTest::addColumn<QString>("expected");
    QTest::newRow("trimmed, inner spaces kept") << ""
                                                << "   Irregular  verbs  " << true << "Irregular  verbs";
    QTest::newRow("quotes and Arabic as typed")
        << ""
        << "O'Neil \"x\" \u0643\u0644\u0645\u0627\u062A" << false << "O'Neil \"x\" \u0643\u0644\u0645\u0627\u062A";
    QTest::newRow("rename unchanged") << "Old name"
                                      << "" << true << "Old name";
    QTest::newRow("rename to a new name") << "Old name"
                                          << " New " << false << "New";
}

void tst_NameDialog::acceptedNames() {
    QFETCH(QString, preset);
    QFETCH(QString, typed);
    QFETCH(bool, byEnter);
    QFETCH(QString, expected);
    QStringList seen;
    const QString name = AskWith(
        QStringLiteral("Rename card set"), preset,
        [&](NewDeckNameFrm* d) {
            if (!typed.isEmpty())
                Type(d, typed);
            QVERIFY(d->OkCmd->Enabled());
            if (byEnter)
                Enter(d);
            else
                QTest::mouseClick(d->OkCmd, Qt::LeftButton, {}, QPoint(10, 10));
        },
        &seen);
    QCOMPARE(name, expected);
    // The dialog shows the caption as its title, the preset in the box, and the focus in the box.
    QCOMPARE(seen, (QStringList{QStringLiteral("Rename card set"), preset, QStringLiteral("focus")}));
}

void tst_NameDialog::blanksKeepOkDisabled() {
    NewDeckNameFrm dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QVERIFY(!dialog.OkCmd->Enabled());
    // Spaces alone count as blank, the same as an empty box.
    for (const QString& text : {QStringLiteral("    "), QString()}) {
        Type(&dialog, QStringLiteral("x"));
        QVERIFY(dialog.OkCmd->Enabled());
        Type(&dialog, text);
        QVERIFY(!dialog.OkCmd->Enabled());
        Enter(&dialog);
        QTest::mouseClick(dialog.OkCmd, Qt::LeftButton, {}, QPoint(10, 10));
        // Calling the handler directly shows that OkCmd_Click itself refuses a blank name, not
        // only the disabled button.
        dialog.OkCmd_Click();
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.NewDeckName, QString());
    }
}

void tst_NameDialog::lengthLimit() {
    NewDeckNameFrm dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    Type(&dialog, QString(300, QLatin1Char('n')));
    // Of the 300 typed characters, the box keeps 255, and Enter accepts exactly those.
    QCOMPARE(dialog.Text1->Text().size(), 255);
    Enter(&dialog);
    QCOMPARE(dialog.NewDeckName, QString(255, QLatin1Char('n')));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

void tst_NameDialog::everyOtherWayOutGivesNothing_data() {
    QTest::addColumn<QString>("preset");
    QTest::addColumn<int>("way");
    const QStringList ways{"close box", "Cancel", "Escape in the box", "Escape in the window"};
    // Each of the four ways is run once with no preset and once with a preset, giving eight rows.
    for (int way = 0; way < ways.size(); ++way) {
        QTest::addRow("new, %s", qPrintable(ways[way])) << QString() << way;
        QTest::addRow("rename, %s", qPrintable(ways[way])) << QStringLiteral("Old name") << way;
    }
}

void tst_NameDialog::everyOtherWayOutGivesNothing() {
    QFETCH(QString, preset);
    QFETCH(int, way);
    const QString name = AskWith(QStringLiteral("Create new card set"), preset, [&](NewDeckNameFrm* d) {
        // A name is typed first, so an empty result shows that cancelling discards it.
        Type(d, QStringLiteral("Typed name"));
        switch (way) {
        case 0:
            d->close();
            break;
        case 1:
            QTest::mouseClick(d->CancelCmd, Qt::LeftButton, {}, QPoint(10, 10));
            break;
        case 2:
            QTest::keyClick(d->Text1->input(), Qt::Key_Escape);
            break;
        default:
            QTest::keyClick(d, Qt::Key_Escape);
            break;
        }
    });
    QCOMPARE(name, QString());
}

void tst_NameDialog::keysPairWithTheirPress() {
    QWidget other;
    other.show();
    NewDeckNameFrm dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    Type(&dialog, QStringLiteral("Verbs"));
    // Enter or Escape that went down in another window, with Shift, with Ctrl, or after another key.
    QTest::keyPress(&other, Qt::Key_Return);
    QTest::keyRelease(dialog.Text1->input(), Qt::Key_Return);
    QTest::keyPress(&other, Qt::Key_Escape);
    QTest::keyRelease(&dialog, Qt::Key_Escape);
    QTest::keyClick(dialog.Text1->input(), Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClick(dialog.Text1->input(), Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClick(&dialog, Qt::Key_Escape, Qt::ShiftModifier);
    QTest::keyPress(dialog.Text1->input(), Qt::Key_Return);
    QTest::keyPress(dialog.Text1->input(), Qt::Key_Home);
    QTest::keyRelease(dialog.Text1->input(), Qt::Key_Return);
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.NewDeckName, QString());
    // The dialog's own default-button and Escape keys do nothing at the press.
    QTest::keyPress(&dialog, Qt::Key_Return);
    QTest::keyPress(&dialog, Qt::Key_Escape);
    QVERIFY(dialog.isVisible());
    QTest::keyRelease(&dialog, Qt::Key_Escape);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
}

void tst_NameDialog::hookAndRightToLeft() {
    // The main window asks through the hook the program installs.
    ControlHooks::handlers().AskNewDeckName = [](const QString& caption, const QString& preset) {
        return NewDeckNameFrm::Ask(nullptr, caption, preset);
    };
    ModalDriver driver({[](QWidget* w) {
        auto* dialog = qobject_cast<NewDeckNameFrm*>(w);
        if (!dialog || !dialog->isActiveWindow())
            return false;
        Type(dialog, QStringLiteral(" Nouns "));
        Enter(dialog);
        return true;
    }});
    QCOMPARE(ControlHooks::AskNewDeckName(QStringLiteral("Create new card set"), QString()), QStringLiteral("Nouns"));
    // Clearing the hook keeps it from reaching later tests.
    ControlHooks::handlers().AskNewDeckName = nullptr;

    const QString language = GraphicsModule::DisplayLanguage;
    // The language and the flag are read when the dialog is built, so they are restored before
    // plain is created.
    GraphicsModule::DisplayLanguage = QStringLiteral("Arabic");
    BaseMod::RightToLeft = true;
    NewDeckNameFrm mirrored;
    GraphicsModule::DisplayLanguage = language;
    BaseMod::RightToLeft = false;
    NewDeckNameFrm plain;
    const int w = plain.width();
    for (QWidget* control : QList<QWidget*>{plain.Label1, plain.Text1, plain.OkCmd, plain.CancelCmd}) {
        QWidget* twin = mirrored.findChild<QWidget*>(control->objectName());
        // Every control in the mirrored dialog sits at width minus its plain x minus its width,
        // within one pixel.
        QVERIFY(qAbs(twin->x() - (w - control->x() - control->width())) <= 1);
    }
    // The buttons trade sides; the label reads from the right.
    QVERIFY(mirrored.OkCmd->x() > mirrored.CancelCmd->x());
    QVERIFY(mirrored.Label1->alignment() & Qt::AlignRight);
    QCOMPARE(mirrored.OkCmd->PictureAlign(), qint16(2));
}

QTEST_MAIN(tst_NameDialog)
#include "tst_namedialog.moc"
