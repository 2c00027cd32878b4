/*
 * Tests the main window's close handling and its keys by driving IntroFrm through Escape, the
 * close box, a program close and a termination signal. Each case checks whether the window closes,
 * whether the exit question appears, and what is torn down. A ModalDriver answers whichever modal
 * appears during a request. init and cleanup reset the media-stop counter and the shared
 * FormsModule and GraphicsModule state, so each data row starts from the same running program.
 * FakeCreateCardFrm is a card window whose answer about unsaved input is fixed when it is built.
 */
#include "browse/CardSetsList.h"
#include "controls/ControlHooks.h"
#include "controls/CreateCardWindow.h"
#include "controls/NewCMD.h"
#include "controls/cmd.h"
#include "platform/TerminationSignals.h"
#include "shell/CloseForm.h"
#include "shell/ProgramEnd.h"
#include "shell/ProgramEntry.h"
#include "shell/ProgramWiring.h"
#include "store/SessionMedia.h"
#include "tests/controls/ModalDriver.h"
#include "tests/shell/MainWindowFixture.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QSignalSpy>
#include <QtTest/qtestspontaneevent.h>

#include <csignal>

namespace {

class FakeCreateCardFrm : public QWidget, public CreateCardWindow {
public:
    explicit FakeCreateCardFrm(bool input) : m_input(input) { setObjectName("CreateCardFrm"); }
    // Returns the flag given at construction; closePath passes true only for the "card input"
    // state, where the close must be refused and the open card window kept.
    bool UserInputsExists() override { return m_input; }
    QString PreSearchedCardFront() const override { return {}; }

private:
    bool m_input;
};

// Answers the exit question with Yes or No and notes that it was asked.
ModalDriver::Step answerExitQuestion(bool yes, int* asked) {
    // Returns false for any modal that is not a CloseForm, so keys can try its help-page step
    // next. The click is queued, not called, so it runs from the event loop after this step
    // returns, while the question's own modal loop is running.
    return [=](QWidget* w) {
        auto* question = qobject_cast<CloseForm*>(w);
        if (!question)
            return false;
        ++*asked;
        QMetaObject::invokeMethod(
            question, [question, yes] { yes ? question->YesCMD_Click() : question->NoCMD_Click(); },
            Qt::QueuedConnection);
        return true;
    };
}

// Puts the window into a mode as the window navigation does.
void enterMode(IntroFrm* w, qint32 mode, qint32 previous) {
    // Both fields are set before Adjustmode so it sees the new mode and the one to return to; for
    // example, browser mode 4 with previous 1 is why Esc there leads back to the overview.
    w->PreviousMode = previous;
    w->Mode = mode;
    w->Adjustmode();
}

} // namespace

class tst_IntroFrmClose : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void closePath_data();
    void closePath();
    void aBusyPhaseRefusesUntilItEnds();
    void terminationWhileTheExitQuestionIsOpenCloses();
    void keys_data();
    void keys();

private:
    // Counts calls of the CloseAllMedia hook; closePath expects exactly one per close request,
    // whether or not the request is granted.
    int m_mediaStops = 0;
};

void tst_IntroFrmClose::initTestCase() {
    // As the program wires a termination signal.
    GraphicsModule::WireProgram();
    // Lets a raised SIGTERM close all windows, which terminationWhileTheExitQuestionIsOpenCloses
    // depends on.
    connect(platform::TerminationSignals::instance(), &platform::TerminationSignals::received, this,
            [] { GraphicsModule::CloseAllWindows(); });
}

void tst_IntroFrmClose::init() {
    m_mediaStops = 0;
    ControlHooks::handlers().CloseAllMedia = [this] { ++m_mediaStops; };
}

void tst_IntroFrmClose::cleanup() {
    // closePath points RecordingDialog at a local widget that dies when the row ends, so the
    // pointer and the open flag must be cleared before the next row.
    ControlHooks::handlers().CloseAllMedia = nullptr;
    FormsModule::RecordingDialogOpen = false;
    FormsModule::RecordingDialog = nullptr;
    // Clears the ending flag so the next row starts as a running program.
    GraphicsModule::SetProgramIsEnding(false);
}

void tst_IntroFrmClose::closePath_data() {
    QTest::addColumn<qint32>("mode");
    QTest::addColumn<QString>("how");   // "esc", "box" (the close box) or "program"
    QTest::addColumn<QString>("state"); // "", "busy", "waiting", "recording", "card input", "card window"
    QTest::addColumn<bool>("yes");      // the answer to the exit question, if asked
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<int>("saves"); // of the study card
    QTest::addColumn<qint32>("modeAfter");

    // Columns in order: mode, how, state, answer, closed, asked, card saves, mode after. For
    // example, "list, Esc, No" asks once, stays open in mode 0 and saves nothing.
    QTest::newRow("list, Esc, Yes") << 0 << "esc"
                                    << "" << true << true << true << 0 << 0;
    QTest::newRow("list, Esc, No") << 0 << "esc"
                                   << "" << false << false << true << 0 << 0;
    QTest::newRow("list, close box, Yes") << 0 << "box"
                                          << "" << true << true << true << 0 << 0;
    QTest::newRow("list, program") << 0 << "program"
                                   << "" << false << true << false << 0 << 0;
    QTest::newRow("overview, Esc, Yes") << 1 << "esc"
                                        << "" << true << true << true << 0 << 1;
    QTest::newRow("list busy, close box") << 0 << "box"
                                          << "busy" << true << false << false << 0 << 0;
    QTest::newRow("list loading, program") << 0 << "program"
                                           << "waiting" << true << false << false << 0 << 0;
    // In study mode, Esc and the close box leave for the list without asking and save the card
    // once; a program close closes and saves with the mode left at 5.
    QTest::newRow("study, Esc: back to the list") << 5 << "esc"
                                                  << "" << true << false << false << 1 << 0;
    QTest::newRow("study, close box: back to the list") << 5 << "box"
                                                        << "" << true << false << false << 1 << 0;
    QTest::newRow("study, program: closes, card saved") << 5 << "program"
                                                        << "" << true << true << false << 1 << 5;
    // Busy, recording and unsaved card input each refuse the close: no question, no save, mode
    // unchanged.
    QTest::newRow("study busy, program") << 5 << "program"
                                         << "busy" << true << false << false << 0 << 5;
    QTest::newRow("study, Esc, recording") << 5 << "esc"
                                           << "recording" << true << false << false << 0 << 5;
    QTest::newRow("study, Esc, card input") << 5 << "esc"
                                            << "card input" << true << false << false << 0 << 5;
    // The browser's previous mode is 1, so Esc returns to the overview; the open card window must
    // close with the browser.
    QTest::newRow("browser, Esc: back to the overview") << 4 << "esc"
                                                        << "card window" << true << false << false << 0 << 1;
    QTest::newRow("browser, program") << 4 << "program"
                                      << "" << true << true << false << 0 << 4;
}

void tst_IntroFrmClose::closePath() {
    QFETCH(qint32, mode);
    QFETCH(QString, how);
    QFETCH(QString, state);
    QFETCH(bool, yes);
    QFETCH(bool, closed);
    QFETCH(bool, asked);
    QFETCH(int, saves);
    QFETCH(qint32, modeAfter);

    MainWindowRun run(2);
    IntroFrm* w = run.start();
    QVERIFY(w);
    // This run's media: one made and dropped, one kept by a saved card.
    for (const char* name : {"n_new.jpg", "n_kept.jpg"}) {
        QVERIFY(testsupport::writeFile(run.mediaFolder() + name, "jpg"));
        NewMediaFiles.Add(name, name);
    }
    FileHandlingMod::Add2FilesDBSavedIfNotFound("n_kept.jpg");

    if (mode != 0)
        enterMode(w, mode, mode == 4 ? 1 : 0);
    // Declared outside the branches so both widgets outlive the close attempt and the checks after
    // it.
    QWidget recording;
    FakeCreateCardFrm cardWindow(state == "card input");
    if (state == "busy")
        w->WaitingGIFVisibility(true);
    if (state == "waiting")
        w->DecksList->ShowWaitingGIF();
    if (state == "recording") {
        recording.show();
        FormsModule::RecordingDialog = &recording;
        FormsModule::RecordingDialogOpen = true;
    }
    if (state == "card input" || state == "card window")
        cardWindow.show();
    w->activateWindow();

    int questions = 0;
    bool accepted = false;
    {
        // The driver exists only while the close is requested, so the checks below run without it.
        ModalDriver driver({answerExitQuestion(yes, &questions)});
        if (how == "esc") {
            QTest::keyClick(w->focusWidget() ? w->focusWidget() : w, Qt::Key_Escape);
            // A key press returns no result, so acceptance is read from whether the window is
            // still shown.
            accepted = !w->isVisible();
        } else if (how == "box") {
            // As the window system sends it: a spontaneous close event to the window.
            QCloseEvent event;
            // Marked spontaneous and sent to the QWindow, the way the window system delivers a
            // close-box click, unlike the program's own close().
            QSpontaneKeyEvent::setSpontaneous(&event);
            qApp->notify(w->windowHandle(), &event);
            accepted = !w->isVisible();
        } else {
            // close() returns whether the close event was accepted.
            accepted = w->close();
        }
    }
    QCOMPARE(accepted, closed);
    QCOMPARE(questions, asked ? 1 : 0);
    QCOMPARE(m_mediaStops, 1); // media stop on every request
    QCOMPARE(run.study->saves, saves);
    QCOMPARE(w->Mode, modeAfter);
    // A granted close must close the card and language databases and delete the unsaved new media;
    // a refused one leaves them all in place.
    QCOMPARE(NewDBFunctionsMod::CardDatabaseStatus() == NewDBFunctionsMod::CardDatabaseState::Open, !closed);
    QCOMPARE(StringMod::LanguageDb().isOpen(), !closed);
    QCOMPARE(QFileInfo::exists(run.mediaFolder() + "n_new.jpg"), !closed);
    QVERIFY(QFileInfo::exists(run.mediaFolder() + "n_kept.jpg"));
    if (!closed) {
        QVERIFY(w->isEnabled());
        // What the window shows is the mode's face.
        QCOMPARE(run.study->isVisible(), modeAfter == 5);
        QCOMPARE(run.browser->isVisible(), modeAfter == 4);
        QCOMPARE(w->DecksList->isVisible(), modeAfter == 0);
    }
    if (state == "recording")
        QTRY_COMPARE(QApplication::activeWindow(), &recording);
    if (state == "card input") {
        QVERIFY(cardWindow.isVisible());
        QTRY_COMPARE(HelpFrm::instance()->tipText(), QString("Close all opened cards"));
    }
    if (state == "card window")
        QVERIFY(!cardWindow.isVisible()); // the card windows go with the browser
    // Busy and waiting states are ended here so that the final close below is not refused.
    if (state == "busy")
        w->WaitingGIFVisibility(false);
    if (state == "waiting")
        w->DecksList->HideWaitingGIF();
    if (!closed)
        w->close(); // by the program
}

void tst_IntroFrmClose::aBusyPhaseRefusesUntilItEnds() {
    MainWindowRun run(1);
    IntroFrm* w = run.start();
    QVERIFY(w);
    int questions = 0;
    ModalDriver driver({answerExitQuestion(true, &questions)});
    // While busy, CloseByUser refuses without asking and keeps the window enabled. Once the busy
    // phase ends, the same call asks once, and the Yes answer closes the window.
    w->WaitingGIFVisibility(true);
    w->CloseByUser();
    QVERIFY(w->isVisible());
    QVERIFY(w->isEnabled());
    QCOMPARE(questions, 0);
    w->WaitingGIFVisibility(false);
    w->CloseByUser();
    QVERIFY(!w->isVisible());
    QCOMPARE(questions, 1);
}

void tst_IntroFrmClose::terminationWhileTheExitQuestionIsOpenCloses() {
    MainWindowRun run(1);
    IntroFrm* w = run.start();
    QVERIFY(w);
    QVERIFY(testsupport::writeFile(run.mediaFolder() + "n_new.jpg", "jpg"));
    NewMediaFiles.Add("n_new.jpg", "n_new.jpg");
    bool asked = false;
    {
        // Raises SIGTERM while the exit question is open and returns without answering it, so only
        // the termination handler wired in initTestCase can close the window.
        ModalDriver driver({[&](QWidget* modal) {
            if (!qobject_cast<CloseForm*>(modal))
                return false;
            asked = true;
            ::raise(SIGTERM);
            return true;
        }});
        w->CloseByUser();
        QVERIFY(driver.done());
    }
    QVERIFY(asked);
    // The close caused by the signal can finish after CloseByUser returns, so the result is
    // polled.
    QTRY_VERIFY(!w->isVisible());
    QCOMPARE(NewDBFunctionsMod::CardDatabaseStatus(), NewDBFunctionsMod::CardDatabaseState::Closed);
    QVERIFY(!QFileInfo::exists(run.mediaFolder() + "n_new.jpg"));
    // After this close, the setting Settings/MainHwnd must read "-1".
    QCOMPARE(platform::GetSetting("Settings", "MainHwnd"), QString("-1"));
}

void tst_IntroFrmClose::keys_data() {
    QTest::addColumn<qint32>("mode");
    // Steps are separated by spaces; "start" and "continue" show and enable the overview's study
    // buttons before a key is pressed.
    QTest::addColumn<QString>("keys"); // press/release steps: "+Key" down, "-Key" up, "busy"/"free" switches
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("expect"); // "question", "help", "study help", "back", "start", "continue" or "nothing"

    QTest::newRow("Esc in the list asks") << 0 << "+Esc -Esc" << 0 << "question";
    QTest::newRow("F1 in the list: help page") << 0 << "+F1 -F1" << 0 << "help";
    QTest::newRow("F1 while studying: the screen's help") << 5 << "+F1 -F1" << 0 << "study help";
    QTest::newRow("Backspace in the overview") << 1 << "+Back -Back" << 0 << "back";
    QTest::newRow("Backspace in the statistics") << 3 << "+Back -Back" << 0 << "back";
    QTest::newRow("Backspace in the list") << 0 << "+Back -Back" << 0 << "nothing";
    // With Shift held, Backspace in the overview must not go back.
    QTest::newRow("Shift+Backspace") << 1 << "+Back -Back" << int(Qt::ShiftModifier) << "nothing";
    QTest::newRow("Ctrl+Esc") << 0 << "+Esc -Esc" << int(Qt::ControlModifier) << "nothing";
    QTest::newRow("Space in the overview without study buttons") << 1 << "+Space -Space" << 0 << "nothing";
    QTest::newRow("Space in the overview: Start Now") << 1 << "start +Space -Space" << 0 << "start";
    QTest::newRow("Enter in the overview: Continue Learning") << 1 << "continue +Enter -Enter" << 0 << "continue";
    QTest::newRow("Enter in the list") << 0 << "start +Enter -Enter" << 0 << "nothing";
    QTest::newRow("Esc released without its key-down") << 0 << "-Esc" << 0 << "nothing";
    // A key acts only when its own key-down preceded the release; a release without its key-down,
    // or one that follows a different key's press, is ignored.
    QTest::newRow("Enter down elsewhere, Esc released") << 0 << "+Enter -Esc" << 0 << "nothing";
    // Being busy at either the press or the release cancels the Esc.
    QTest::newRow("Esc down while busy, released when free") << 0 << "busy +Esc free -Esc" << 0 << "nothing";
    QTest::newRow("Esc released while busy") << 0 << "+Esc busy -Esc free" << 0 << "nothing";
}

void tst_IntroFrmClose::keys() {
    QFETCH(qint32, mode);
    QFETCH(QString, keys);
    QFETCH(int, modifiers);
    QFETCH(QString, expect);
    MainWindowRun run(1);
    IntroFrm* w = run.start();
    QVERIFY(w);
    if (mode != 0)
        enterMode(w, mode, 0);
    if (mode == 1)
        w->CalculateAllVariables(); // the overview of a card set without cards: nothing to study
    w->activateWindow();
    // Each spy counts Click signals of one button, so a single press that clicked twice would show
    // as 2.
    QSignalSpy back(w->BackCMD, &cmd::Click);
    QSignalSpy start(w->NormalStudyCMD, &cmd::Click);
    QSignalSpy resume(w->ContinueStudyCMD, &cmd::Click);
    int questions = 0, helpPages = 0;
    {
        ModalDriver driver({[&](QWidget* modal) {
            // The exit question is answered No, so the window stays open; any other modal is
            // passed to the help-page step.
            return answerExitQuestion(false, &questions)(modal) || closeHelpPage(&helpPages)(modal);
        }});
        const QHash<QString, Qt::Key> names = {{"Esc", Qt::Key_Escape},
                                               {"F1", Qt::Key_F1},
                                               {"Back", Qt::Key_Backspace},
                                               {"Space", Qt::Key_Space},
                                               {"Enter", Qt::Key_Return}};
        for (const QString& step : keys.split(' ')) {
            // The target is looked up again for each step because focus can move between steps.
            QWidget* target = w->focusWidget() ? w->focusWidget() : w;
            if (step == "start") {
                w->NormalStudyCMD->show();
                w->NormalStudyCMD->setEnabled(true);
            } else if (step == "continue") {
                w->NormalStudyCMD->setEnabled(false);
                w->ContinueFrame->show();
                w->ContinueStudyCMD->setEnabled(true);
            } else if (step == "busy") {
                w->WaitingGIFVisibility(true);
            } else if (step == "free") {
                w->WaitingGIFVisibility(false);
            } else if (step.startsWith('+')) {
                QTest::keyPress(target, names.value(step.mid(1)), Qt::KeyboardModifiers(modifiers));
            } else {
                QTest::keyRelease(target, names.value(step.mid(1)), Qt::KeyboardModifiers(modifiers));
            }
        }
        // Maps an expectation name to the counter that should reach one; "nothing" maps to 0.
        const auto times = [&](const QString& what) {
            return what == "question"     ? questions
                   : what == "help"       ? helpPages
                   : what == "study help" ? run.study->helps
                   : what == "back"       ? int(back.count())
                   : what == "start"      ? int(start.count())
                   : what == "continue"   ? int(resume.count())
                                          : 0;
        };
        // The expected action may arrive late, so it is awaited for up to 60 seconds. The short
        // wait after it lets a duplicate or stray action show up before the exact counts below.
        if (expect != "nothing")
            QTRY_COMPARE_WITH_TIMEOUT(times(expect), 1, 60000);
        // Nothing else, and nothing twice.
        QTest::qWait(200);
    }
    QCOMPARE(questions, expect == "question" ? 1 : 0);
    QCOMPARE(helpPages, expect == "help" ? 1 : 0);
    QCOMPARE(run.study->helps, expect == "study help" ? 1 : 0);
    QCOMPARE(back.count(), expect == "back" ? 1 : 0);
    QCOMPARE(start.count(), expect == "start" ? 1 : 0);
    QCOMPARE(resume.count(), expect == "continue" ? 1 : 0);
    // None of these keys may close the window; it is closed here so the next row starts with a
    // fresh window.
    QVERIFY(w->isVisible());
    w->close();
}

// Builds the application object and runs each private slot as a test, with each data row run
// separately.
QTEST_MAIN(tst_IntroFrmClose)
#include "tst_introfrmclose.moc"
