// The study screen's own controls in the real main window with the real editor: its keys, the stars,
// the card commands, the card-set style, the help page and the tool buttons.

#include "controls/ControlHooks.h"
#include "controls/HelpFrm.h"
#include "controls/NewCMD.h"
#include "controls/Picture.h"
#include "controls/TakeTourFrm.h"
#include "controls/cmd.h"
#include "editor/NewEditor.h"
#include "platform/gui/Browser.h"
#include "shell/CloseForm.h"
#include "shell/ProgramEnd.h"
#include "shell/ProgramWiring.h"
#include "shell/SettingsFrm.h"
#include "store/GraphicsModule.h"
#include "store/card.h"
#include "study/StarsCtl.h"
#include "tests/controls/ModalDriver.h"
#include "tests/study/StudyFixture.h"

#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QtTest>

using namespace studytest;

namespace {

void key(QWidget* target, Qt::Key k, Qt::KeyboardModifiers modifiers = {}) {
    QTest::keyPress(target, k, modifiers);
    QTest::keyRelease(target, k, modifiers);
}

bool samePicture(const Picture& shown, int id) {
    return shown.image().convertToFormat(QImage::Format_RGB32) ==
           Picture::CachedResource(id).image().convertToFormat(QImage::Format_RGB32);
}

void click(cmd* button) {
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

// A study run on set 1 with the given cards, started with kind 2 (new and review).
struct Session {
    Session() {
        w = run.start();
        if (!w)
            return;
        FormsModule::MainWindow = w;
    }
    bool begin() {
        run.startStudy(1, 2);
        w->activateWindow();
        QApplication::setActiveWindow(w);
        return QTest::qWaitForWindowActive(w) && run.study->ThisCard;
    }
    StudyRun run;
    IntroFrm* w = nullptr;
};

} // namespace

class tst_StudyCommands : public QObject {
    Q_OBJECT
private slots:
    void init() { m_hooks = ControlHooks::handlers(); }
    void cleanup();
    void keysOnACard();
    void escInTheCardActsOnce();
    void keysOnTheEndPanel();
    void ratingWithTheStars();
    void suspendAndUnsuspend();
    void refusedSuspensionKeepsTheCard();
    void deleteTheCardShown();
    void editToggle();
    void cardSetStyle();
    void helpByDisplayLanguage();
    void toolButtonsPassTheSelection();

private:
    ControlHooks::Handlers m_hooks;
};

void tst_StudyCommands::cleanup() {
    FormsModule::StudyKind = -1;
    ControlHooks::handlers() = m_hooks;
    HelpFrm::instance()->cancelshow();
    GraphicsModule::DisplayLanguage = QStringLiteral("English");
}

// Keys on the real main window while a card shows.
void tst_StudyCommands::keysOnACard() {
    Session s;
    QVERIFY(s.w);
    const qint32 first = StudyRun::addCard(1, Row());
    Row second;
    second.front = "second";
    StudyRun::addCard(1, second);
    QVERIFY(s.begin());
    StudyCardSetCtl* screen = s.run.study;
    QCOMPARE(screen->ShownCardID(), first);
    QStringList tools;
    ControlHooks::handlers().OpenLanguageToolsFrm = [&](const QString& text) { tools << text; };

    // Space, Enter and Backspace during a card do nothing; an Esc or Enter that went down elsewhere neither.
    key(screen, Qt::Key_Space);
    key(screen, Qt::Key_Return);
    key(screen, Qt::Key_Backspace);
    QTest::keyRelease(screen, Qt::Key_Escape);
    QTest::keyRelease(screen, Qt::Key_Return);
    QCOMPARE(s.w->Mode, 5);
    QCOMPARE(screen->ShownCardID(), first);

    // Ctrl+T opens the language tools once, and the T is not taken as a plain key.
    key(screen, Qt::Key_T, Qt::ControlModifier);
    QCOMPARE(tools, QStringList{QString()});
    QCOMPARE(s.w->Mode, 5);

    // F1: the study help page, once.
    int helps = 0;
    {
        ModalDriver driver({[&](QWidget* w) {
            auto* help = qobject_cast<TakeTourFrm*>(w);
            if (!help)
                return false;
            ++helps;
            QMetaObject::invokeMethod(help, "close", Qt::QueuedConnection);
            return true;
        }});
        key(screen, Qt::Key_F1);
        QVERIFY(driver.done());
    }
    QTest::qWait(200);
    QCOMPARE(helps, 1);
    QCOMPARE(s.w->Mode, 5);

    // Esc: the edited card is saved and the list comes back; no exit question.
    screen->NewEditor1->toggleReadOnly(false);
    screen->NewEditor1->setBackData("<p>edited</p>");
    key(screen, Qt::Key_Escape);
    QTRY_VERIFY(s.w->Mode != 5);
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(StudyRun::column(first, "Card_Back").toString().contains("edited"));
    QVERIFY(s.w->isVisible());
}

// Esc in the card's page acts at its key-down; its release, which reaches the main window after the
// list came back, must not ask whether to exit as well.
void tst_StudyCommands::escInTheCardActsOnce() {
    Session s;
    QVERIFY(s.w);
    StudyRun::addCard(1, Row());
    QVERIFY(s.begin());
    QWidget* page = s.run.study->NewEditor1->BackWB->inputWidget();
    page->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(page->hasFocus());
    QStringList asked;
    ModalDriver driver({[&](QWidget* modal) {
        asked << QString::fromLatin1(modal->metaObject()->className());
        if (auto* question = qobject_cast<CloseForm*>(modal))
            QMetaObject::invokeMethod(
                question, [question] { question->NoCMD_Click(); }, Qt::QueuedConnection);
        else
            QMetaObject::invokeMethod(modal, "close", Qt::QueuedConnection);
        return true;
    }});
    QTest::keyPress(page, Qt::Key_Escape);
    QTRY_COMPARE(s.w->Mode, 1);
    QWidget* focus = QApplication::focusWidget();
    QTest::keyRelease(focus ? focus : s.w, Qt::Key_Escape);
    QTest::qWait(300);
    QCOMPARE(asked, QStringList());
    QCOMPARE(s.w->Mode, 1);
}

void tst_StudyCommands::keysOnTheEndPanel() {
    Session s;
    QVERIFY(s.w);
    // One new card a day, two new cards: after the first, the end panel offers more new cards.
    StudyRun::addCard(1, Row());
    Row second;
    second.front = "second";
    const qint32 other = StudyRun::addCard(1, second);
    StudyRun::setLimits(1, 1, 10);
    QVERIFY(s.begin());
    StudyCardSetCtl* screen = s.run.study;
    QVERIFY(s.run.waitForStars());
    screen->SubmitAnswer(4);
    QTRY_VERIFY(screen->StudyFinishedFrame->isVisible());
    QVERIFY(screen->ContinueStudyCMD->Flash());
    // Enter that went down elsewhere does nothing; Enter here continues.
    QTest::keyRelease(screen, Qt::Key_Return);
    QVERIFY(screen->StudyFinishedFrame->isVisible());
    key(screen, Qt::Key_Return);
    QTRY_COMPARE(screen->ShownCardID(), other);
    QVERIFY(s.run.waitForStars());
    screen->SubmitAnswer(4);
    QTRY_VERIFY(screen->StudyFinishedFrame->isVisible());
    QVERIFY(!screen->ContinueStudyCMD->Flash());
    // Nothing to continue: Space does nothing; Backspace goes back to the list.
    key(screen, Qt::Key_Space);
    QCOMPARE(s.w->Mode, 5);
    key(screen, Qt::Key_Backspace);
    QTRY_VERIFY(s.w->Mode != 5);
}

// Hover a star and click it: the card is rated, saved and the next card shows.
void tst_StudyCommands::ratingWithTheStars() {
    Session s;
    QVERIFY(s.w);
    Row row = StudyRun::due("rated");
    row.attempt = 2;
    const qint32 id = StudyRun::addCard(1, row);
    row.front = "next";
    const qint32 next = StudyRun::addCard(1, row);
    QVERIFY(s.begin());
    StarsCtl* stars = s.run.study->PassBottomsContainer;
    QCOMPARE(s.run.study->ShownCardID(), id);
    QVERIFY(s.run.waitForStars());
    QCOMPARE(stars->CardxAttemptNumber, 2);
    QWidget* star = stars->Star[3];
    QCursor::setPos(star->mapToGlobal(star->rect().center()));
    QTest::mouseMove(star, star->rect().center());
    QCOMPARE(stars->HoveredStar(), qint16(3));
    QTRY_VERIFY(HelpFrm::instance()->isVisible());
    QVERIFY(HelpFrm::instance()->tipText().endsWith("Day"));
    QTest::mouseClick(stars->CMD1, Qt::LeftButton, {}, stars->CMD1->rect().center());
    QCOMPARE(StudyRun::column(id, "Stars").toInt(), 4);
    QCOMPARE(StudyRun::column(id, "Last_Study_Date").toString(), day(0));
    QTRY_COMPARE(s.run.study->ShownCardID(), next);
}

void tst_StudyCommands::suspendAndUnsuspend() {
    Session s;
    QVERIFY(s.w);
    const qint32 id = StudyRun::addCard(1, StudyRun::due("to suspend"));
    const qint32 next = StudyRun::addCard(1, StudyRun::due("next"));
    QVERIFY(s.begin());
    StudyCardSetCtl* screen = s.run.study;
    QCOMPARE(screen->ShownCardID(), id);
    QVERIFY(samePicture(screen->SuspendCardCMD->PictureNormal(), 33));
    // Dismissed: nothing changes.
    answerNextPopup(QString());
    click(screen->SuspendCardCMD);
    QCOMPARE(screen->ShownCardID(), id);
    QCOMPARE(StudyRun::column(id, "SuspendedCard").toInt(), 0);
    // Confirmed: saved as suspended, counted like an answer, the next card shows.
    answerNextPopup("Are you sure?");
    click(screen->SuspendCardCMD);
    QCOMPARE(StudyRun::column(id, "SuspendedCard").toInt() != 0, true);
    QCOMPARE(StudyRun::today(1), qMakePair(0, 1));
    QTRY_COMPARE(screen->ShownCardID(), next);

    // Back to the suspended card: its hand is red; unsuspending it shows the stars at once (it is due) and
    // writes nothing until the learner moves on.
    screen->BackButton_Click();
    QTRY_COMPARE(screen->ShownCardID(), id);
    QVERIFY(samePicture(screen->SuspendCardCMD->PictureNormal(), 34));
    answerNextPopup("Are you sure?");
    click(screen->SuspendCardCMD);
    QVERIFY(samePicture(screen->SuspendCardCMD->PictureNormal(), 33));
    QVERIFY(screen->PassBottomsContainer->isVisible());
    QVERIFY(StudyRun::column(id, "SuspendedCard").toInt() != 0);
    screen->NextButton_Click();
    QTRY_COMPARE(StudyRun::column(id, "SuspendedCard").toInt(), 0);
}

void tst_StudyCommands::refusedSuspensionKeepsTheCard() {
    Session s;
    QVERIFY(s.w);
    const qint32 id = StudyRun::addCard(1, StudyRun::due("kept"));
    QVERIFY(s.begin());
    StudyCardSetCtl* screen = s.run.study;
    NewDBFunctionsMod::CloseListsRS();
    answerNextPopup("Are you sure?");
    click(screen->SuspendCardCMD);
    QCOMPARE(screen->ShownCardID(), id);
    QVERIFY(!screen->ThisCard->SuspendedCard);
    QVERIFY(samePicture(screen->SuspendCardCMD->PictureNormal(), 33));
    // As after the delete's menu: a desktop never leaves the activation with the closed menu.
    s.w->activateWindow();
    QTRY_VERIFY(HelpFrm::instance()->isVisible());
    QVERIFY(HelpFrm::instance()->tipText().contains("could not be saved"));
    QVERIFY(s.w->isEnabled());
    QPointer<IntroFrm> window = s.w;
    GraphicsModule::CloseProgramWindows();
    QTRY_VERIFY(!window || !window->isVisible());
    GraphicsModule::SetProgramIsEnding(false);
}

void tst_StudyCommands::deleteTheCardShown() {
    Session s;
    QVERIFY(s.w);
    const qint32 first = StudyRun::addCard(1, Row());
    Row row;
    row.front = "second";
    const qint32 second = StudyRun::addCard(1, row);
    row.front = "third";
    const qint32 third = StudyRun::addCard(1, row);
    QVERIFY(s.begin());
    StudyCardSetCtl* screen = s.run.study;
    QVERIFY(s.run.waitForStars());
    screen->SubmitAnswer(4);
    QTRY_COMPARE(screen->ShownCardID(), second);
    answerNextPopup("Are you sure?");
    click(screen->DeleteCardCMD);
    QVERIFY(!StudyRun::column(second, "ID").isValid());
    QTRY_COMPARE(screen->ShownCardID(), third);
    // Back skips nothing that is gone: the first card, and Next comes back to the third.
    screen->BackButton_Click();
    QTRY_COMPARE(screen->ShownCardID(), first);
    screen->NextButton_Click();
    QTRY_COMPARE(screen->ShownCardID(), third);

    // A delete the store refuses keeps the card with a notice.
    QVERIFY(db().execute(QString("DELETE FROM Table1 WHERE ID=%1").arg(third)));
    answerNextPopup("Are you sure?");
    click(screen->DeleteCardCMD);
    QCOMPARE(screen->ShownCardID(), third);
    // The offscreen platform makes the menu the active window, and its activation can come after it
    // closed, leaving none active; a desktop never moves the activation to a menu.
    s.w->activateWindow();
    QTRY_VERIFY(HelpFrm::instance()->isVisible());
    QCOMPARE(HelpFrm::instance()->m_ctlHWND.data(), static_cast<QWidget*>(screen->notificationLBL));
}

void tst_StudyCommands::editToggle() {
    Session s;
    QVERIFY(s.w);
    StudyRun::addCard(1, Row());
    QVERIFY(s.begin());
    StudyCardSetCtl* screen = s.run.study;
    NewEditor* editor = screen->NewEditor1;
    QVERIFY(editor->EditorReadOnly);
    QVERIFY(samePicture(screen->EditorReadOnlyCmd->PictureNormal(), 39));
    auto tipOver = [&](cmd* button) {
        HelpFrm::instance()->cancelshow();
        emit button->MouseEnter();
        return HelpFrm::instance()->tipText();
    };
    QCOMPARE(tipOver(screen->EditorReadOnlyCmd), QString("Edit this card"));
    screen->EditorReadOnlyCmd_Click();
    QVERIFY(!editor->EditorReadOnly);
    QVERIFY(samePicture(screen->EditorReadOnlyCmd->PictureNormal(), 40));
    QCOMPARE(tipOver(screen->EditorReadOnlyCmd), QString("Lock edit"));

    // A recording for this screen's editor holds the switch; one of another window does not.
    QWidget other;
    FormsModule::RecordingDialogOpen = true;
    FormsModule::RecordingDialogParent = s.w;
    screen->EditorReadOnlyCmd_Click();
    QVERIFY(!editor->EditorReadOnly);
    QTRY_VERIFY(HelpFrm::instance()->isVisible());
    QCOMPARE(HelpFrm::instance()->tipText(), QString("waiting for recording to be completed."));
    QCOMPARE(HelpFrm::instance()->m_ctlHWND.data(), static_cast<QWidget*>(screen->notificationLBL));
    FormsModule::RecordingDialogParent = &other;
    screen->EditorReadOnlyCmd_Click();
    QVERIFY(editor->EditorReadOnly);
    QVERIFY(samePicture(screen->EditorReadOnlyCmd->PictureNormal(), 39));
    FormsModule::RecordingDialogOpen = false;
    FormsModule::RecordingDialogParent = nullptr;

    // The other tips, shown for the card on screen.
    QCOMPARE(tipOver(screen->SuspendCardCMD), QString("Suspend this card, this will stop reviewing the card."));
    QCOMPARE(tipOver(screen->DeleteCardCMD), QString("Delete this card"));
    QCOMPARE(tipOver(screen->CMD9),
             QString("Language tools: get Translation, Pronunciation and Search dictionary<br> Keyboard Shortcut: "
                     "CTRL + T"));
    QCOMPARE(HelpFrm::instance()->TimeOutTimer.interval(), 2000);
    QVERIFY(!HelpFrm::instance()->isShownAtOnce());
}

// "Card Set Settings" pauses playing media, and the editor takes the new styles.
void tst_StudyCommands::cardSetStyle() {
    Session s;
    QVERIFY(s.w);
    StudyRun::addCard(1, Row());
    QVERIFY(s.begin());
    StudyCardSetCtl* screen = s.run.study;
    bool playing = true;
    QStringList seen;
    ControlHooks::handlers().ActivePlayerKind = [] { return QStringLiteral("audio"); };
    ControlHooks::handlers().IsActivePlayerPlaying = [&] { return playing; };
    ControlHooks::handlers().TogglePlayPause = [&] { playing = !playing; };
    {
        ModalDriver driver({[&](QWidget* w) {
            auto* d = qobject_cast<SettingsFrm*>(w);
            if (!d)
                return false;
            seen << QString("playing %1").arg(playing);
            d->FSCombo[0]->setCurrentIndex(2); // 36
            d->ApplyCMD_click();
            return true;
        }});
        click(screen->SettingsCMD);
        QVERIFY(driver.done());
    }
    QCOMPARE(seen, QStringList{"playing 0"});
    QVERIFY(playing);
    QCOMPARE(FormsModule::CurrentCardSet.CardFrontFS, 36);
    QCOMPARE(NewDBFunctionsMod::GetCardSetSettings(1).CardFrontFS, 36);
    QCOMPARE(screen->NewEditor1->FrontWB->evaluate("window.FrontTextArea.style.fontSize").toString(), QString("48px"));
}

void tst_StudyCommands::helpByDisplayLanguage() {
    Session s;
    QVERIFY(s.w);
    StudyRun::addCard(1, Row());
    QVERIFY(s.begin());
    // Only "Arabic" exactly gives the Arabic page.
    for (auto [language, title] :
         {std::pair{"Arabic", "الدراسة"}, std::pair{"English", "Studying"}, std::pair{"arabic", "Studying"}}) {
        GraphicsModule::DisplayLanguage = QString::fromLatin1(language);
        QString shown;
        ModalDriver driver({[&](QWidget* w) {
            auto* help = qobject_cast<TakeTourFrm*>(w);
            if (!help)
                return false;
            // Read once the driver has let go of the window.
            QTimer::singleShot(0, help, [&shown, help] {
                if (auto* page = help->findChild<platform::Browser*>())
                    shown = page->evaluate("document.title").toString();
                QTest::keyClick(help, Qt::Key_Escape); // as the learner closes it: the window is kept
            });
            return true;
        }});
        s.run.study->HelpCMD_Click();
        QVERIFY(driver.done());
        QCOMPARE(shown, QString::fromUtf8(title));
    }
}

void tst_StudyCommands::toolButtonsPassTheSelection() {
    Session s;
    QVERIFY(s.w);
    StudyRun::addCard(1, Row());
    QVERIFY(s.begin());
    StudyCardSetCtl* screen = s.run.study;
    QStringList calls;
    ControlHooks::handlers().HotKeyCtlF = [&](const QString& word) {
        calls << "search " + word;
        return true;
    };
    ControlHooks::handlers().OpenCreateCardFrm = [&](const QString& front, const QString& back, qint32 set) {
        calls << QString("create %1|%2|%3").arg(front, back).arg(set);
    };
    ControlHooks::handlers().OpenLanguageToolsFrm = [&](const QString& text) { calls << "tools " + text; };
    // Nothing selected.
    click(screen->CMD8);
    // The back's text selected.
    screen->NewEditor1->SelectAllBack();
    QTRY_COMPARE(screen->GetSelectedText(), QString("back"));
    click(screen->CMD7);
    click(screen->CMD8);
    click(screen->CMD9);
    QCOMPARE(calls, (QStringList{"create ||-1", "search back", "create back||-1", "tools back"}));
    QCOMPARE(screen->ControlTypeName(), QString("StudyCardSetCtl"));
}

QTEST_MAIN(tst_StudyCommands)
#include "tst_studycommands.moc"
