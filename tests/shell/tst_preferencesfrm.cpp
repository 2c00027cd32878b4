/*
 * Drives the study plan dialog, PreferencesFrm, against card set 1 of the main window's card
 * database. Each test starts a MainWindowRun, writes the stored limits and link with setStored,
 * then runs the dialog modally through runDialog. The checks cover clamping of stored limits into
 * the spinners' ranges, saving by button or Enter, and leaving by Cancel, Esc or the close box
 * without changes. They also cover ignoring stray key releases and Shift+Enter, opening from the
 * main window's settings button, and right-to-left mirroring.
 */
#include "controls/NewCMD.h"
#include "controls/SpinCMD.h"
#include "shell/NavigationHooks.h"
#include "shell/PreferencesFrm.h"
#include "store/FormsModuleState.h"
#include "tests/shell/MainWindowFixture.h"

#include <QLineEdit>

namespace {

// Runs the dialog for set 1 modally and lets drive() act on it once it shows; the dialog's result.
int runDialog(QWidget* owner, const std::function<void(PreferencesFrm*)>& drive) {
    // The zero timer is queued before exec() and fires inside its event loop, where QTRY_VERIFY
    // waits until the dialog is the active modal widget. drive must end the dialog by saving,
    // cancelling or closing, or exec() never returns.
    int result = -1;
    QTimer::singleShot(0, [&] {
        QTRY_VERIFY(qobject_cast<PreferencesFrm*>(QApplication::activeModalWidget()));
        drive(qobject_cast<PreferencesFrm*>(QApplication::activeModalWidget()));
    });
    PreferencesFrm window(owner);
    window.SelectedCardSetID = 1;
    result = window.exec();
    return result;
}

// Writes set 1's limits and link straight into CardSets. It then reloads
// FormsModule::CurrentCardSet so that the shared copy the tests compare matches the table.
void setStored(int fresh, int review, const QString& link) {
    QVERIFY(NewDBFunctionsMod::CardDb().execute(
        QString("UPDATE CardSets SET NumberOfCardsToStudyTxt=%1, NumberOfCardsToRevisionTxt=%2, Link='%3' WHERE ID=1")
            .arg(fresh)
            .arg(review)
            .arg(link)));
    FormsModule::CurrentCardSet = NewDBFunctionsMod::GetCardSetSettings(1);
}

// Sends both halves of a keystroke, because a release alone does nothing in the dialog, as
// keyThatWentDownElsewhereDoesNothing checks.
void pressAndRelease(QWidget* target, Qt::Key key) {
    QTest::keyPress(target, key);
    QTest::keyRelease(target, key);
}

} // namespace

// The study plan dialog on the real main window's card database.
class tst_PreferencesFrm : public QObject {
    Q_OBJECT
private slots:
    void opensWithTheLimitsInRange();
    void okWritesBothLimitsAndClearsTheLink();
    void cancelEscAndCloseBoxChangeNothing();
    void keyThatWentDownElsewhereDoesNothing();
    void learningPlanOpensStudyPlan();
    void rightToLeftIsMirrored();
};

void tst_PreferencesFrm::opensWithTheLimitsInRange() {
    MainWindowRun run(1);
    IntroFrm* w = run.start();
    QVERIFY(w);
    // Stored limits out of range show as the nearest allowed value.
    for (auto [fresh, review, shownFresh, shownReview] :
         {std::tuple{20, 200, 20, 200}, std::tuple{-5, -1, 0, 0}, std::tuple{5000, 99999, 1000, 10000}}) {
        setStored(fresh, review, "");
        // C++17 lambdas cannot capture structured bindings, so the expected values are copied in
        // through init-captures.
        runDialog(w, [&, shownFresh = shownFresh, shownReview = shownReview](PreferencesFrm* d) {
            QCOMPARE(d->windowTitle(), QString("Study Plan"));
            // The spinners allow 0 to 1000 new and 0 to 10000 review cards, so a stored -5 shows
            // as 0 and 99999 as 10000.
            QCOMPARE(d->NumberOfCardsToStudyTxt->Min(), 0);
            QCOMPARE(d->NumberOfCardsToStudyTxt->Max(), 1000);
            QCOMPARE(d->NumberOfCardsToRevisionTxt->Min(), 0);
            QCOMPARE(d->NumberOfCardsToRevisionTxt->Max(), 10000);
            QCOMPARE(d->NumberOfCardsToStudyTxt->Value(), shownFresh);
            QCOMPARE(d->NumberOfCardsToRevisionTxt->Value(), shownReview);
            // The text box is read-only, so values change only through the spinner.
            QVERIFY(d->NumberOfCardsToStudyTxt->Text1()->isReadOnly());
            d->CancelCmd_Click();
        });
    }
}

void tst_PreferencesFrm::okWritesBothLimitsAndClearsTheLink() {
    MainWindowRun run(1);
    IntroFrm* w = run.start();
    QVERIFY(w);
    setStored(20, 200, "https://example.org/set");
    const int result = runDialog(w, [](PreferencesFrm* d) {
        d->NumberOfCardsToStudyTxt->setValue(7);
        d->NumberOfCardsToRevisionTxt->setValue(70);
        // A real mouse click, so the button's own signal path saves and accepts the dialog.
        QTest::mouseClick(d->SaveChangesCmd, Qt::LeftButton, {}, d->SaveChangesCmd->rect().center());
    });
    QCOMPARE(result, int(QDialog::Accepted));
    const auto stored = NewDBFunctionsMod::GetCardSetSettings(1);
    QCOMPARE(stored.NumberOfCardsToStudyTxt, 7);
    QCOMPARE(stored.NumberOfCardsToRevisionTxt, 70);
    // Saving clears the link even though only the limits were edited.
    QVERIFY(stored.Link.isEmpty());
    // The shared current set is updated along with the table.
    QCOMPARE(FormsModule::CurrentCardSet.NumberOfCardsToStudyTxt, 7);
    QCOMPARE(FormsModule::CurrentCardSet.NumberOfCardsToRevisionTxt, 70);

    // Enter in a spinner saves too.
    runDialog(w, [](PreferencesFrm* d) {
        d->NumberOfCardsToRevisionTxt->setValue(9);
        d->NumberOfCardsToRevisionTxt->Text1()->setFocus();
        // Return on the focused spinner text saves, just as the save button does.
        pressAndRelease(d->NumberOfCardsToRevisionTxt->Text1(), Qt::Key_Return);
    });
    QCOMPARE(NewDBFunctionsMod::GetCardSetSettings(1).NumberOfCardsToRevisionTxt, 9);
}

void tst_PreferencesFrm::cancelEscAndCloseBoxChangeNothing() {
    MainWindowRun run(1);
    IntroFrm* w = run.start();
    QVERIFY(w);
    setStored(20, 200, "https://example.org/set");
    const QList<std::function<void(PreferencesFrm*)>> ways = {
        [](PreferencesFrm* d) { QTest::mouseClick(d->CancelCmd, Qt::LeftButton, {}, d->CancelCmd->rect().center()); },
        [](PreferencesFrm* d) {
            d->NumberOfCardsToStudyTxt->Text1()->setFocus();
            pressAndRelease(d->NumberOfCardsToStudyTxt->Text1(), Qt::Key_Escape);
        },
        [](PreferencesFrm* d) { d->close(); },
    };
    // Each way starts from the same stored 20, since none of them may write it back.
    for (const auto& way : ways) {
        runDialog(w, [&](PreferencesFrm* d) {
            d->NumberOfCardsToStudyTxt->setValue(1);
            way(d);
        });
        const auto stored = NewDBFunctionsMod::GetCardSetSettings(1);
        QCOMPARE(stored.NumberOfCardsToStudyTxt, 20);
        QCOMPARE(stored.Link, QString("https://example.org/set"));
        QCOMPARE(FormsModule::CurrentCardSet.NumberOfCardsToStudyTxt, 20);
    }
}

void tst_PreferencesFrm::keyThatWentDownElsewhereDoesNothing() {
    MainWindowRun run(1);
    IntroFrm* w = run.start();
    QVERIFY(w);
    setStored(20, 200, "");
    bool stillOpen = false;
    runDialog(w, [&](PreferencesFrm* d) {
        d->NumberOfCardsToStudyTxt->setValue(3);
        // Only the releases reach the dialog: their key-downs went to another window.
        QTest::keyRelease(d->NumberOfCardsToStudyTxt->Text1(), Qt::Key_Return);
        QTest::keyRelease(d, Qt::Key_Escape);
        // Gives any queued close a chance to run before visibility is read.
        QTest::qWait(100);
        stillOpen = d->isVisible();
        // Shift held: Enter does nothing either.
        QTest::keyPress(d, Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyRelease(d, Qt::Key_Return, Qt::ShiftModifier);
        stillOpen = stillOpen && d->isVisible();
        // Ends the modal loop so that runDialog returns.
        d->CancelCmd_Click();
    });
    QVERIFY(stillOpen);
    QCOMPARE(NewDBFunctionsMod::GetCardSetSettings(1).NumberOfCardsToStudyTxt, 20);
}

void tst_PreferencesFrm::learningPlanOpensStudyPlan() {
    MainWindowRun run(1);
    IntroFrm* w = run.start();
    QVERIFY(w);
    // Routes the main window's request to PreferencesFrm::ShowFor. The guard below empties the
    // handlers again when the test returns, even on a failed check.
    FormsModule::navigationHandlers().ShowPreferencesFrm = PreferencesFrm::ShowFor; // as the program wires it
    const auto unwire = qScopeGuard([] { FormsModule::navigationHandlers() = {}; });
    // With limits of 0 and one new, unsuspended card in set 1, CalculateAllVariables leaves normal
    // study disabled.
    setStored(0, 0, "");
    QVERIFY(NewDBFunctionsMod::CardDb().execute(
        "INSERT INTO [Table1] (CardSetID, Card_Front_Plain_Text, Last_Study_Date, Due_Date, Addition_Date, Stars, "
        "SuspendedCard) VALUES (1, 'f', '0', '0', '20200101', 0, 0)"));
    w->SelectedCardSetID = 1;
    w->CalculateAllVariables();
    QVERIFY(!w->NormalStudyCMD->Enabled());
    QString title;
    // The timer is armed before the click because the click opens the dialog modally and blocks
    // until it closes.
    QTimer::singleShot(0, [&] {
        QTRY_VERIFY(qobject_cast<PreferencesFrm*>(QApplication::activeModalWidget()));
        auto* d = qobject_cast<PreferencesFrm*>(QApplication::activeModalWidget());
        title = d->windowTitle();
        d->NumberOfCardsToStudyTxt->setValue(5);
        d->SaveChangesCmd_Click();
    });
    QTest::mouseClick(w->ChangeCardSetSettings, Qt::LeftButton, {}, w->ChangeCardSetSettings->rect().center());
    QCOMPARE(title, QString("Study Plan"));
    // After a new-card limit of 5 is saved, the main window shows the one new card and enables
    // study again.
    QCOMPARE(w->NewCardsLBL->Caption(), QString("New Cards: 1"));
    QVERIFY(w->NormalStudyCMD->Enabled());
}

void tst_PreferencesFrm::rightToLeftIsMirrored() {
    MainWindowRun run(1);
    IntroFrm* w = run.start();
    QVERIFY(w);
    setStored(1, 1, "");
    QRect leftToRight, rightToLeft;
    QPoint anchorLtr, anchorRtl;
    runDialog(w, [&](PreferencesFrm* d) {
        leftToRight = d->NumberOfCardsToStudyTxt->geometry();
        anchorLtr = d->notificationLBL->geometry().bottomRight();
        QCOMPARE(anchorLtr, d->rect().bottomRight());
        d->CancelCmd_Click();
    });
    // The second dialog is built with this global set. It is reset afterwards so that later tests
    // run left to right.
    BaseMod::RightToLeft = true;
    runDialog(w, [&](PreferencesFrm* d) {
        rightToLeft = d->NumberOfCardsToStudyTxt->geometry();
        anchorRtl = d->notificationLBL->geometry().bottomLeft();
        QCOMPARE(anchorRtl, d->rect().bottomLeft());
        // The spinner mirrors its left-to-right rectangle: with a width of 400 and a right edge at
        // 99, its left edge moves to 300.
        QCOMPARE(rightToLeft.left(), d->width() - leftToRight.right() - 1);
        d->CancelCmd_Click();
    });
    BaseMod::RightToLeft = false;
    QCOMPARE(rightToLeft.top(), leftToRight.top());
}

// QTEST_MAIN creates a full QApplication, which the dialogs and the main window need.
QTEST_MAIN(tst_PreferencesFrm)
#include "tst_preferencesfrm.moc"
