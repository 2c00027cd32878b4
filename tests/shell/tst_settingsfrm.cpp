/*
 * Tests the card-set settings dialog on a real card database in a temporary data folder: each test
 * builds a Store, writes style columns into its one card-set row, opens the dialog modally through
 * runDialog and acts on it from a zero-delay timer once it is the active modal widget. Checks
 * compare the whole row as text before and after, and the current card set held in FormsModule, to
 * show which paths write and which write nothing. Colour swatches open a colour dialog answered by
 * a ModalDriver step, and the word-selection switch is checked on its own because a click on it is
 * kept even when the dialog is rejected.
 */
#include "controls/FormsModule.h"
#include "controls/NewCMD.h"
#include "platform/Settings.h"
#include "shell/ColorSwatch.h"
#include "shell/SettingsFrm.h"
#include "store/BaseMod.h"
#include "store/CardDatabase.h"
#include "store/CardSets.h"
#include "store/FormsModuleState.h"
#include "tests/controls/ModalDriver.h"
#include "tests/support/TestSupport.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QtTest>

namespace {

// A card database with one set in a temporary data folder, and a window to own the dialog.
struct Store {
    // The data path and the setting are in place before ConnectListsRS, and the destructor undoes
    // them in reverse order: close first, then clear the path.
    Store() {
        BaseMod::SetDataPath(data.dataPath());
        platform::SaveSetting("Settings", "CreateDefaultCardsets", "Yes"); // an empty schema
        NewDBFunctionsMod::ConnectListsRS();
        id = NewDBFunctionsMod::CreateNewCardSet("Words");
        owner.resize(800, 600);
        owner.show();
    }
    // Also resets RightToLeft, which rightToLeftMirrorsTheColumns sets globally.
    ~Store() {
        NewDBFunctionsMod::CloseListsRS();
        BaseMod::SetDataPath(QString());
        BaseMod::RightToLeft = false;
    }
    // Stores the row's style columns and makes it the current card set.
    void setRow(const QString& assignments) {
        // Link and others are set too, so tests can see that Apply clears Link and leaves others
        // as kept; the assignments text goes into the SQL as it is.
        QVERIFY(NewDBFunctionsMod::CardDb().execute(
            QString("UPDATE CardSets SET %1, Link='https://example.org/set', others='kept' WHERE ID=%2")
                .arg(assignments)
                .arg(id)));
        // The dialog reads the current set from FormsModule, so it is reloaded after every update
        // of the row.
        FormsModule::CurrentCardSet = NewDBFunctionsMod::GetCardSetSettings(id);
    }
    // The whole row as text, column by column.
    QStringList row() const {
        // An empty list when the row is gone, which deletedSetIsNotWritten relies on.
        platform::Recordset rs =
            NewDBFunctionsMod::CardDb().openRecordset(QString("SELECT * FROM CardSets WHERE ID=%1").arg(id));
        QStringList values;
        if (rs.eof())
            return values;
        for (int i = 0; i < rs.fieldCount(); ++i)
            values << rs.fieldName(i) + "=" + rs.value(i).toString();
        return values;
    }

    // Members are built in declaration order, so the temporary settings and data folder exist
    // before the constructor body uses them.
    testsupport::TempSettings settings;
    testsupport::TempDataFolder data;
    QWidget owner;
    qint32 id = 0;
};

// Runs the dialog modally and lets drive() act on it once it shows; the dialog's result.
int runDialog(QWidget* owner, const std::function<void(SettingsFrm*)>& drive) {
    // The timer fires inside exec's loop, and QTRY_VERIFY keeps processing events until the dialog
    // is the active modal widget; capturing drive by reference holds because runDialog returns
    // only after exec does.
    QTimer::singleShot(0, [&] {
        QTRY_VERIFY(qobject_cast<SettingsFrm*>(QApplication::activeModalWidget()));
        drive(qobject_cast<SettingsFrm*>(QApplication::activeModalWidget()));
    });
    // Built after the timer is queued but before exec starts the loop in which the timer fires;
    // the dialog is destroyed on return.
    SettingsFrm window(owner);
    return window.exec();
}

void pressAndRelease(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    QTest::keyPress(target, key, modifiers);
    QTest::keyRelease(target, key, modifiers);
}

void click(QWidget* w) {
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

// Answers the colour dialog with a colour, or cancels it with an invalid one.
ModalDriver::Step answerColour(const QColor& colour) {
    // An invalid colour, such as a default QColor, cancels the dialog instead of choosing.
    return [=](QWidget* w) {
        auto* dialog = qobject_cast<QColorDialog*>(w);
        if (!dialog)
            return false;
        if (colour.isValid()) {
            dialog->setCurrentColor(colour);
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        } else {
            QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
        }
        return true;
    };
}

} // namespace

// The card-set settings dialog on a real card database.
class tst_SettingsFrm : public QObject {
    Q_OBJECT
private slots:
    void showsStoredValuesAndSavesThemBackUnchanged_data();
    void showsStoredValuesAndSavesThemBackUnchanged();
    void applyWritesTheChosenValues();
    void cancelEscAndCloseBoxWriteNothing();
    void keysThatWentDownElsewhereOrWithShiftDoNothing();
    void deletedSetIsNotWritten();
    void rightToLeftMirrorsTheColumns();
};

void tst_SettingsFrm::showsStoredValuesAndSavesThemBackUnchanged_data() {
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("frontSize");
    QTest::addColumn<QString>("backSize");
    QTest::addColumn<bool>("inFrontList");
    QTest::addColumn<bool>("inBackList");
    // 18 is in the front list and 14 in the back list, so both combos have a current index.
    QTest::newRow("a new set's defaults") << "CardFrontFS=18, CardBackFS=14"
                                          << "18"
                                          << "14" << true << true;
    // 14 is not in the front list and 999 is not in the back one, so both combos show the text
    // with no current index.
    QTest::newRow("sizes outside the lists") << "CardFrontFS=14, CardBackFS=999, CheckAnswes=1, AutoPlay1stMediaFile=1"
                                             << "14"
                                             << "999" << false << false;
    // Colour values at both ends of a 32-bit int and one past 24 bits must come back unchanged
    // after Apply; 36 is a front size, 0 is no back size.
    QTest::newRow("colours out of range")
        << "CardFrontFS=36, CardBackFS=0, CardFrontFC=-1, CardFrontBC=2147483647, CardBackFC=-2147483648, "
           "CardBackBC=16777216"
        << "36"
        << "0" << true << false;
}

// Shown as stored, and Apply without a change writes the same eight values back, clears Link and
// touches no other column.
void tst_SettingsFrm::showsStoredValuesAndSavesThemBackUnchanged() {
    QFETCH(QString, row);
    QFETCH(QString, frontSize);
    QFETCH(QString, backSize);
    QFETCH(bool, inFrontList);
    QFETCH(bool, inBackList);
    Store store;
    store.setRow(row);
    // Copied before the dialog opens, so the checks inside the lambda compare with what was
    // stored, not with what Apply writes.
    const NewDBFunctionsMod::CardSetSettings stored = FormsModule::CurrentCardSet;
    QStringList before = store.row();
    runDialog(&store.owner, [&](SettingsFrm* d) {
        QCOMPARE(d->windowTitle(), QString("Card Set Settings"));
        QCOMPARE(SettingsFrm::SizeText(d->FSCombo[0]), frontSize);
        QCOMPARE(SettingsFrm::SizeText(d->FSCombo[1]), backSize);
        QCOMPARE(d->FSCombo[0]->currentIndex() >= 0, inFrontList);
        QCOMPARE(d->FSCombo[1]->currentIndex() >= 0, inBackList);
        // Three front sizes and five back sizes; the front combo is not editable, so a size
        // outside the list shows only through SizeText.
        QCOMPARE(d->FSCombo[0]->count(), 3);
        QCOMPARE(d->FSCombo[1]->count(), 5);
        QVERIFY(!d->FSCombo[0]->isEditable());
        QCOMPARE(d->FColor[0]->Color(), stored.CardFrontFC);
        QCOMPARE(d->BColor[0]->Color(), stored.CardFrontBC);
        QCOMPARE(d->FColor[1]->Color(), stored.CardBackFC);
        QCOMPARE(d->BColor[1]->Color(), stored.CardBackBC);
        QCOMPARE(d->CheckAnswesCheck->isChecked(), stored.CheckAnswes);
        QCOMPARE(d->AutoPlay1stMediaFileCheck->isChecked(), stored.AutoPlay1stMediaFile);
        click(d->ApplyCMD);
    });
    const NewDBFunctionsMod::CardSetSettings after = NewDBFunctionsMod::GetCardSetSettings(store.id);
    QVERIFY(after.Link.isEmpty());
    // The expected row is the old one with only Link emptied.
    QStringList expected = before;
    for (QString& column : expected)
        if (column.startsWith("Link="))
            column = "Link=";
    QCOMPARE(store.row(), expected);
}

void tst_SettingsFrm::applyWritesTheChosenValues() {
    Store store;
    // CardBackBC is set so a cancelled colour dialog can be seen keeping it;
    // NumberOfCardsToStudyTxt is not in the dialog and must survive Apply.
    store.setRow("CardFrontFS=18, CardBackFS=14, CardFrontFC=0, CardBackBC=16250871, NumberOfCardsToStudyTxt=7");
    int result = runDialog(&store.owner, [&](SettingsFrm* d) {
        // Index 2 of the front list is 36 and index 0 of the back list is 12, as the checks after
        // the dialog read back.
        d->FSCombo[0]->setCurrentIndex(2);
        d->FSCombo[1]->setCurrentIndex(0);
        {
            ModalDriver driver({answerColour(QColor(0x11, 0x22, 0x33))});
            click(d->FColor[0]);
            QVERIFY(driver.done());
        }
        {
            ModalDriver driver({answerColour(QColor())}); // cancelled: the swatch stays
            click(d->BColor[1]);
            QVERIFY(driver.done());
        }
        // The dialog was given red 0x11, green 0x22, blue 0x33, and the swatch holds red in the
        // low byte, giving 0x332211.
        QCOMPARE(d->FColor[0]->Color(), 0x332211);
        QCOMPARE(d->BColor[1]->Color(), 16250871);
        QCOMPARE(d->FColor[0]->cursor().shape(), Qt::PointingHandCursor);
        click(d->CheckAnswesCheck);
        click(d->AutoPlay1stMediaFileCheck);
        QVERIFY(!d->CheckAnswesCheck->hasFocus());
        // Enter applies.
        d->FSCombo[1]->setFocus();
        // A full press and release of Return applies;
        // keysThatWentDownElsewhereOrWithShiftDoNothing shows a release alone does not.
        pressAndRelease(d->FSCombo[1], Qt::Key_Return);
    });
    QCOMPARE(result, int(QDialog::Accepted));
    const NewDBFunctionsMod::CardSetSettings after = NewDBFunctionsMod::GetCardSetSettings(store.id);
    QCOMPARE(after.CardFrontFS, 36);
    QCOMPARE(after.CardBackFS, 12);
    QCOMPARE(after.CardFrontFC, 0x332211);
    QCOMPARE(after.CardBackBC, 16250871);
    QVERIFY(after.CheckAnswes);
    QVERIFY(after.AutoPlay1stMediaFile);
    QCOMPARE(after.NumberOfCardsToStudyTxt, 7);
    QCOMPARE(after.others, QString("kept"));
    QVERIFY(after.Link.isEmpty());
    // The current card set in memory takes the same values as the row.
    const NewDBFunctionsMod::CardSetSettings& current = FormsModule::CurrentCardSet;
    QCOMPARE(current.CardFrontFS, 36);
    QCOMPARE(current.CardBackFS, 12);
    QCOMPARE(current.CardFrontFC, 0x332211);
    QVERIFY(current.CheckAnswes && current.AutoPlay1stMediaFile);
}

// Cancel, Esc and the close box write nothing; the word-selection switch is written when it is clicked and
// stays as set.
void tst_SettingsFrm::cancelEscAndCloseBoxWriteNothing() {
    Store store;
    store.setRow("CardFrontFS=24, CardBackFS=18");
    const QStringList before = store.row();
    // Three ways to reject: the Cancel button, Escape on a focused size box, and closing the
    // window.
    const QList<std::function<void(SettingsFrm*)>> ways = {
        [](SettingsFrm* d) { click(d->CancelCMD); },
        [](SettingsFrm* d) {
            d->FSCombo[0]->setFocus();
            pressAndRelease(d->FSCombo[0], Qt::Key_Escape);
        },
        [](SettingsFrm* d) { d->close(); },
    };
    // Each way is tried with the switch starting on and then off; the size and checkbox changes
    // made in the dialog must not reach the row or the current set.
    for (bool enabled : {true, false}) {
        for (const auto& way : ways) {
            FormsModule::WordSelectionBarEnabled = enabled;
            platform::SaveSetting("Settings", "FlyFrm", enabled ? "True" : "False");
            int result = runDialog(&store.owner, [&](SettingsFrm* d) {
                QCOMPARE(d->Check1->isChecked(), enabled);
                d->FSCombo[0]->setCurrentIndex(0);
                d->CheckAnswesCheck->setChecked(true);
                click(d->Check1);
                way(d);
            });
            QCOMPARE(result, int(QDialog::Rejected));
            QCOMPARE(store.row(), before);
            QCOMPARE(FormsModule::CurrentCardSet.CardFrontFS, 24);
            // Clicking Check1 flips the switch at once, in FormsModule and in the saved setting,
            // and rejecting does not undo it.
            QCOMPARE(FormsModule::WordSelectionBarEnabled, !enabled);
            QCOMPARE(platform::GetSetting("Settings", "FlyFrm"), enabled ? QString("False") : QString("True"));
        }
    }
}

void tst_SettingsFrm::keysThatWentDownElsewhereOrWithShiftDoNothing() {
    Store store;
    store.setRow("CardFrontFS=24, CardBackFS=18");
    const QStringList before = store.row();
    bool stillOpen = false;
    QString typed;
    runDialog(&store.owner, [&](SettingsFrm* d) {
        d->FSCombo[0]->setFocus();
        // Only the releases reach the dialog: their key-downs went to another window.
        QTest::keyRelease(d->FSCombo[0], Qt::Key_Return);
        QTest::keyRelease(d->FSCombo[0], Qt::Key_Escape);
        // With Shift neither key acts.
        pressAndRelease(d->FSCombo[0], Qt::Key_Return, Qt::ShiftModifier);
        pressAndRelease(d->FSCombo[0], Qt::Key_Escape, Qt::ShiftModifier);
        // Typing into a size box changes nothing.
        QTest::keyClicks(d->FSCombo[0], "36");
        QTest::keyClicks(d->FSCombo[1], "1");
        typed = SettingsFrm::SizeText(d->FSCombo[0]) + "/" + SettingsFrm::SizeText(d->FSCombo[1]);
        QTest::qWait(100);
        // After the wait the dialog must still be open, so neither a lone release nor a Shift key
        // closed it.
        stillOpen = d->isVisible();
        d->CancelCMD_Click();
    });
    QVERIFY(stillOpen);
    // 24 and 18 are the sizes setRow stored, so the typed keys changed neither box.
    QCOMPARE(typed, QString("24/18"));
    QCOMPARE(store.row(), before);
}

void tst_SettingsFrm::deletedSetIsNotWritten() {
    Store store;
    store.setRow("CardFrontFS=24, CardBackFS=18");
    int result = runDialog(&store.owner, [&](SettingsFrm* d) {
        // The row is deleted while the dialog is open; Apply still accepts, writes no row back,
        // and the current set takes the chosen 18 in place of the stored 24.
        QVERIFY(NewDBFunctionsMod::DeleteCardSetFromDatabase(store.id));
        d->FSCombo[0]->setCurrentIndex(0);
        click(d->ApplyCMD);
    });
    QCOMPARE(result, int(QDialog::Accepted));
    QVERIFY(store.row().isEmpty());
    // Counting every row shows Apply inserted no new one.
    QCOMPARE(NewDBFunctionsMod::CardDb().openRecordset("SELECT COUNT(*) FROM CardSets").value(0).toInt(), 0);
    QCOMPARE(FormsModule::CurrentCardSet.CardFrontFS, 18);
}

void tst_SettingsFrm::rightToLeftMirrorsTheColumns() {
    Store store;
    store.setRow("CardFrontFS=18, CardBackFS=14");
    QRect front, back, apply;
    runDialog(&store.owner, [&](SettingsFrm* d) {
        front = d->FSCombo[0]->geometry();
        back = d->FSCombo[1]->geometry();
        apply = d->ApplyCMD->geometry();
        QVERIFY(front.left() < back.left());
        // The notice anchor sits just below the bottom-left corner.
        QCOMPARE(d->notificationLBL->geometry().topLeft(), QPoint(0, d->height()));
        d->CancelCMD_Click();
    });
    // Set globally for the second dialog; the Store destructor clears it.
    BaseMod::RightToLeft = true;
    runDialog(&store.owner, [&](SettingsFrm* d) {
        // Mirroring turns a left-to-right right edge into a left edge of width minus right minus
        // 1; a combo ending at 119 in a 400-wide dialog starts at 280.
        QCOMPARE(d->FSCombo[0]->geometry().left(), d->width() - front.right() - 1);
        QCOMPARE(d->FSCombo[1]->geometry().left(), d->width() - back.right() - 1);
        QVERIFY(d->FSCombo[0]->x() > d->FSCombo[1]->x());
        QCOMPARE(d->ApplyCMD->geometry().left(), d->width() - apply.right() - 1);
        // The anchor moves to just below the bottom-right corner.
        QCOMPARE(d->notificationLBL->geometry().topRight(), QPoint(d->width() - 1, d->height()));
        d->CancelCMD_Click();
    });
}

QTEST_MAIN(tst_SettingsFrm)
#include "tst_settingsfrm.moc"
