/*
 * Tests the exit confirmation dialog: its question and picture with and without a set name, which
 * keys answer it from either button, how buttons and the close box end the modal Ask, that a
 * minimised owner comes back when the dialog is built, and the mirrored right-to-left layout.
 * Several tests change process-wide state (the right-to-left flag, the display language, the
 * confirmed exit), and cleanup runs after each test function to put it back, so every test starts
 * in English, left to right, with no exit confirmed.
 */
#include "controls/FormsModule.h"
#include "controls/NewCMD.h"
#include "controls/cmd.h"
#include "shell/CloseForm.h"
#include "store/BaseMod.h"
#include "store/GraphicsModule.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QTimer>
#include <QtTest>

class tst_CloseForm : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void questionAndPicture();
    void keysAnswerWhateverHasTheFocus_data();
    void keysAnswerWhateverHasTheFocus();
    void buttonsAndCloseBox();
    void minimisedOwnerIsRestoredFirst();
    void rightToLeftMirrorsTheControls();
};

void tst_CloseForm::cleanup() {
    BaseMod::RightToLeft = false;
    GraphicsModule::DisplayLanguage = QStringLiteral("English");
    FormsModule::ExitConfirmed = false;
}

void tst_CloseForm::questionAndPicture() {
    QWidget owner;
    {
        CloseForm window(&owner, "");
        QCOMPARE(window.InfoLbl->Caption(), QString("Are you sure you want to exit?"));
        QVERIFY(window.InfoLbl->PictureNormal().isNull());
        QCOMPARE(window.objectName(), QString("CloseForm"));
        QCOMPARE(window.windowTitle(), QString("Mnemora"));
        QVERIFY(!window.windowIcon().availableSizes().isEmpty()); // the program's icons
        QCOMPARE(window.YesCMD->Caption(), QString("Yes"));
        QCOMPARE(window.NoCMD->Caption(), QString("No"));
        // Pixels are twips divided by 15: 7110 / 15 = 474 and 2220 / 15 = 148.
        QCOMPARE(window.size(), QSize(474, 148)); // 7110 x 2220 twips
    }
    CloseForm window(&owner, "Phrasal Verbs");
    QCOMPARE(window.InfoLbl->Caption(), QString("You still have cards to study in: \r\nPhrasal Verbs\r\n\r\n"
                                                "Are you sure you want to exit?"));
    // The picture shows only when a set name is given, as the first block checked.
    QCOMPARE(window.InfoLbl->PictureNormal().pixelSize(), QSize(41, 35));
}

void tst_CloseForm::keysAnswerWhateverHasTheFocus_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("onNo"); // the key goes to the No button instead of the Yes button
    QTest::addColumn<QString>("answer");
    QTest::newRow("Enter on No") << int(Qt::Key_Return) << 0 << true << "yes";
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << true << "yes";
    QTest::newRow("Space") << int(Qt::Key_Space) << 0 << true << "yes";
    QTest::newRow("Esc on Yes") << int(Qt::Key_Escape) << 0 << false << "no";
    QTest::newRow("Shift+Enter") << int(Qt::Key_Return) << int(Qt::ShiftModifier) << false << "open";
    QTest::newRow("Ctrl+Esc") << int(Qt::Key_Escape) << int(Qt::ControlModifier) << false << "open";
    QTest::newRow("Alt+Space") << int(Qt::Key_Space) << int(Qt::AltModifier) << true << "open";
    QTest::newRow("other key") << int(Qt::Key_Y) << 0 << false << "open";
}

void tst_CloseForm::keysAnswerWhateverHasTheFocus() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, onNo);
    QFETCH(QString, answer);
    QWidget owner;
    owner.show();
    // Starts at the opposite of the expected answer, so an Ask that never sets it cannot pass by
    // chance.
    bool confirmed = !(answer == "yes");
    bool stillOpen = false;
    // The zero timer fires only once Ask's modal loop is running, so the dialog is already the
    // active modal widget.
    QTimer::singleShot(0, this, [&] {
        auto* window = qobject_cast<CloseForm*>(QApplication::activeModalWidget());
        QVERIFY(window);
        QWidget* target = onNo ? static_cast<QWidget*>(window->NoCMD) : window->YesCMD;
        target->setFocus();
        QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // A key with no effect leaves the dialog shown; rejecting it ends the modal loop so Ask
        // returns. For example, Alt+Space on No leaves it open, so Ask returns false.
        stillOpen = window->isVisible();
        if (stillOpen)
            window->reject(); // the close box
    });
    confirmed = CloseForm::Ask(&owner, "");
    QCOMPARE(stillOpen, answer == "open");
    QCOMPARE(confirmed, answer == "yes");
    QCOMPARE(FormsModule::ExitConfirmed, answer == "yes");
}

void tst_CloseForm::buttonsAndCloseBox() {
    QWidget owner;
    owner.show();
    for (const char* button : {"yes", "no", "close box"}) {
        // The lambda captures button by reference; this is safe because the timer fires inside
        // this iteration's Ask, before button changes.
        QTimer::singleShot(0, this, [&] {
            auto* window = qobject_cast<CloseForm*>(QApplication::activeModalWidget());
            QVERIFY(window);
            if (QByteArray(button) == "yes")
                QTest::mouseClick(window->YesCMD, Qt::LeftButton);
            else if (QByteArray(button) == "no")
                QTest::mouseClick(window->NoCMD, Qt::LeftButton);
            else
                window->close();
        });
        FormsModule::ExitConfirmed = true; // Ask starts from "no" whatever came before
        QCOMPARE(CloseForm::Ask(&owner, "Set"), QByteArray(button) == "yes");
        // No dialog may remain, or the next iteration's timer would find the old one.
        QVERIFY(!QApplication::activeModalWidget());
    }
}

void tst_CloseForm::minimisedOwnerIsRestoredFirst() {
    QWidget owner;
    owner.showMaximized();
    owner.showMinimized();
    QVERIFY(owner.isMinimized());
    // Building the dialog alone, without Ask, brings the owner back to its maximised state.
    CloseForm window(&owner, "");
    QVERIFY(!owner.isMinimized());
    QVERIFY(owner.isMaximized());
}

void tst_CloseForm::rightToLeftMirrorsTheControls() {
    GraphicsModule::DisplayLanguage = QStringLiteral("Arabic");
    BaseMod::RightToLeft = true;
    QWidget owner;
    CloseForm window(&owner, "Set");
    // The translation pass puts the sad face and the answers' pictures on the right.
    for (cmd* control :
         {static_cast<cmd*>(window.InfoLbl), static_cast<cmd*>(window.YesCMD), static_cast<cmd*>(window.NoCMD)})
        QCOMPARE(control->PictureAlign(), qint16(2));
    // Left = width - left - control width: Yes (1500) and No (4170) trade sides in the 7110-wide bar.
    QCOMPARE(window.YesCMD->x(), 474 - 100 - 96);
    QCOMPARE(window.NoCMD->x(), 474 - 278 - 96);
    // With the label's left at 3 and its width at 468, it lands at 474 - 3 - 468 = 3, the same
    // place it has left to right.
    QCOMPARE(window.InfoLbl->x(), 474 - 3 - 468);
}

// QTEST_MAIN gives the test a full QApplication, which the dialogs and key clicks need.
QTEST_MAIN(tst_CloseForm)
#include "tst_closeform.moc"
