/*
 * Drives the main window's intro screen through its menus, card-set list, drop targets and command
 * box, and checks what each command does to the card database, the settings and the hooked
 * dialogs. Each test starts a MainWindowRun, takes the IntroFrm from start() and replaces outside
 * windows with hooks: NameAnswers, PackageCalls, navigation handlers and ModalDriver steps. It
 * then compares list rows, database rows and the recorded calls. popup() reads and answers context
 * menus from a timer that keeps firing while the menu is shown. cleanup() clears every hook after
 * each test, and main() also serves as the sending process for the command-box test.
 */
#include "browse/CardSetsList.h"
#include "browse/ListRecordset.h"
#include "controls/ControlHooks.h"
#include "controls/HelpFrm.h"
#include "controls/ListCMD.h"
#include "controls/SelectDataFolderPathFrm.h"
#include "controls/cmd.h"
#include "controls/wbPreview.h"
#include "platform/Clock.h"
#include "platform/Recordset.h"
#include "platform/WindowEndpoint.h"
#include "shell/NavigationHooks.h"
#include "shell/ProgramVersion.h"
#include "shell/UpdateCheck.h"
#include "shell/UpdaterHandOff.h"
#include "shell/WindowNavigation.h"
#include "store/CardSetStatus.h"
#include "store/FormsModuleState.h"
#include "store/GraphicsModule.h"
#include "tests/controls/ModalDriver.h"
#include "tests/shell/LocalHttpServer.h"
#include "tests/shell/MainWindowFixture.h"
#include "tests/shell/StandInProgramFolder.h"
#include "tests/support/LinkCatcher.h"

#include <QDropEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QUrl>
#include <cstring>

namespace {

// All SQL in these tests runs against this database, whether through scalar(), idOf() or direct
// execute() calls.
platform::Database& db() {
    return NewDBFunctionsMod::CardDb();
}

// The first column of the query's first row; an invalid value when there is none.
QVariant scalar(const QString& sql) {
    // A recordset that failed to open gives the same invalid QVariant as an empty result, so
    // callers test isValid() rather than trusting a zero from toInt().
    platform::Recordset rows = db().openRecordset(sql);
    return rows.isValid() && !rows.eof() ? rows.value(0) : QVariant();
}

// One menu action as popup() saw it. The id is read from the action's data, so an action without
// data reads as 0.
struct MenuRow {
    qint32 id;
    QString caption; // empty for a separator
    bool enabled;
    bool hasIcon;
};

// Opens a popup with open(), notes its rows and chooses the row with that id (0: dismisses it).
QList<MenuRow> popup(const std::function<void()>& open, qint32 choose = 0) {
    QList<MenuRow> rows;
    // The timer is started before open(), so it is already running while the menu is shown; its
    // callback is what reads and answers the menu.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // Once rows holds entries, later ticks do nothing, so one menu is never read or answered
        // twice while the 20 ms timer keeps firing until popup() returns.
        if (!menu || !rows.isEmpty())
            return;
        QAction* chosen = nullptr;
        for (QAction* action : menu->actions()) {
            // A separator is stored with an empty caption, which ids() prints as a trailing '-'.
            rows.append({action->data().toInt(), action->isSeparator() ? QString() : action->text(),
                         action->isEnabled(), !action->icon().isNull()});
            // A choose of 0 never matches because the condition tests it first, so the default
            // dismisses the menu; a separator carrying that id is never chosen either.
            if (choose && action->data().toInt() == choose && !action->isSeparator())
                chosen = action;
        }
        if (chosen) {
            // Making the action active and pressing Return triggers it through the menu itself,
            // the way a keyboard user would, so the command runs from the menu's own trigger.
            menu->setActiveAction(chosen);
            QTest::keyClick(menu, Qt::Key_Return);
        } else {
            // If no row matches, closing the menu lets open() return without running any command.
            menu->close();
        }
    });
    watch.start(20);
    open();
    // When no popup appeared at all, rows is empty; busyListOpensNoMenu relies on this. The watch
    // timer stops when it goes out of scope here.
    return rows;
}

// Builds a compact signature of a menu: each id, followed by '-' for a separator, 'x' for a
// disabled action, or nothing for an enabled one, joined by spaces. Example: an enabled 1, a
// separator 124 and a disabled 6 give "1 124- 6x".
QString ids(const QList<MenuRow>& rows) {
    QStringList out;
    for (const MenuRow& row : rows)
        out << QString::number(row.id) + (row.caption.isEmpty() ? "-" : row.enabled ? "" : "x");
    return out.join(' ');
}

// Walks the rows by index until Row(i) returns null. Only visible rows count, so a name whose row
// is hidden reads as absent (nullptr).
ListCMD* rowOf(IntroFrm* w, const QString& name) {
    for (int i = 0; w->DecksList->Row(i); ++i)
        if (w->DecksList->Row(i)->isVisible() && w->DecksList->Row(i)->Caption() == name)
            return w->DecksList->Row(i);
    return nullptr;
}

void select(IntroFrm* w, const QString& name) {
    ListCMD* row = rowOf(w, name);
    // A failed check here returns from select() only. QtTest records the failure, but the calling
    // test keeps running.
    QVERIFY2(row, qPrintable(name));
    // The click lands near the row's top-left corner. The comparison then proves the click moved
    // the list's selection to that name.
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(8, 8));
    QCOMPARE(w->DecksList->getSelectedCardSetName, name);
}

// Reads names from the list's own recordset in its order, not from the visible rows, and leaves
// that recordset positioned at eof.
QStringList listed(IntroFrm* w) {
    QStringList names;
    w->DecksList->ListRS->moveFirst();
    while (!w->DecksList->ListRS->eof()) {
        names << w->DecksList->ListRS->value("Name").toString();
        w->DecksList->ListRS->moveNext();
    }
    return names;
}

// Answers the card-set name dialog with the next name of the list (an empty name: cancelled).
struct NameAnswers {
    // Queued answers, taken from the front one per dialog. Once the queue is empty, every further
    // dialog gets an empty name, which the commands treat as cancelled.
    QStringList names;
    // The caption and preset text of each dialog, in call order, so a test can check which dialog
    // was asked and what it was prefilled with.
    QStringList captions, presets;
    NameAnswers() {
        // The hook captures this, so the object must outlive any command that may ask for a name;
        // the destructor empties the hook so it never points at a destroyed object.
        ControlHooks::handlers().AskNewDeckName = [this](const QString& caption, const QString& preset) {
            captions << caption;
            presets << preset;
            return names.isEmpty() ? QString() : names.takeFirst();
        };
    }
    ~NameAnswers() { ControlHooks::handlers().AskNewDeckName = {}; }
};

// Notes every call of the package window.
struct PackageCalls {
    // Each call is recorded as "mode path". With an empty path this reads as, for example, "3 ".
    QStringList calls;
    PackageCalls() {
        ControlHooks::handlers().OpenImportExportFrm = [this](const QString& path, qint32 mode) {
            calls << QString("%1 %2").arg(mode).arg(path);
        };
    }
    ~PackageCalls() { ControlHooks::handlers().OpenImportExportFrm = {}; }
};

// A message box answered with Ok. The tests read its text from the list passed in.
ModalDriver::Step noteMessage(QStringList* texts) {
    return answerQuestion(QMessageBox::Ok, texts);
}

// Answers only file dialogs and returns false for any other window, leaving that window to other
// steps.
ModalDriver::Step cancelFileDialog() {
    return [](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        if (!dialog)
            return false;
        // Queued, so reject() runs from the event loop after this step has returned.
        QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
        return true;
    };
}

// Single quotes are doubled so names such as "Tom's words" or the SQL-like row of createCardSets
// form a valid literal. The result -1 means no set has that name, which is how
// renameDeleteAndReset proves a deletion.
qint32 idOf(const QString& name) {
    const QVariant id =
        scalar(QString("SELECT ID FROM CardSets WHERE Name='%1'").arg(QString(name).replace("'", "''")));
    return id.isValid() ? id.toInt() : -1;
}

// Sends one frame to an endpoint from a process of its own.
bool sendFromAnotherProcess(const QString& endpoint, const QString& text) {
    // Runs this same test binary with --send-text, which main() routes to its sending branch
    // instead of the tests.
    QProcess sender;
    sender.start(QCoreApplication::applicationFilePath(), {"--send-text", endpoint, text});
    // True only if the child finished within 20 seconds and exited with 0, that is, when
    // Endpoints::Send reported success in that process.
    return sender.waitForFinished(20000) && sender.exitCode() == 0;
}

} // namespace

// Each private slot is one test that QTest::qExec runs in declaration order. A slot ending in
// _data supplies the rows for the slot of the same name.
class tst_IntroFrmCommands : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void menusInEachState();
    void busyListOpensNoMenu();
    void menuChoicesRunTheirCommands();
    void createCardSets_data();
    void createCardSets();
    void createFailsWithTheDatabaseClosed();
    void createdWhileAnotherFaceShowsIsNotSelected();
    void renameDeleteAndReset();
    void exportTargets_data();
    void exportTargets();
    void exportOverwriteAndCancel();
    void importChosenInTheDialog();
    void checkForUpdates();
    void dataStorageReloadsFromTheNewFolder();
    void drops_data();
    void drops();
    void gettingStartedLinks();
    void updaterCommandBox();
    void websiteBalloonFollowsTheDownloadBalloon();
};

// QtTest calls this after every test function and every data row, so hooks set by one test, and a
// balloon left on screen, never carry into the next.
void tst_IntroFrmCommands::cleanup() {
    ControlHooks::handlers() = {};
    FormsModule::navigationHandlers() = {};
    HelpFrm::instance()->cancelshow();
}

void tst_IntroFrmCommands::menusInEachState() {
    {
        // With run(0) the File menu shows item 6 (Create MP3 Recordings File) disabled; the run(2)
        // window below shows it enabled.
        MainWindowRun run(0);
        IntroFrm* w = run.start();
        QVERIFY(w);
        const QList<MenuRow> file = popup([&] { emit w->FileMnu->Click(); });
        QCOMPARE(ids(file), QString("1 124- 6x 125- 2 123- 3 4 122- 5"));
        QStringList captions;
        // Every row that has a caption must carry an icon; separators are left out of the caption
        // list.
        for (const MenuRow& row : file) {
            if (!row.caption.isEmpty()) {
                captions << row.caption;
                QVERIFY2(row.hasIcon, qPrintable(row.caption));
            }
        }
        QCOMPARE(captions, QStringList({"Create New Card Set", "Create MP3 Recordings File", "Import File",
                                        "Check For Updates", "Check Database Files", "Exit"}));
        const QList<MenuRow> settings = popup([&] { emit w->SettingCMD->Click(); });
        QCOMPARE(ids(settings), QString("1 4"));
        QCOMPARE(settings[0].caption, QString("Language"));
        QCOMPARE(settings[1].caption, QString("Data storage"));
        QVERIFY(settings[0].hasIcon && settings[1].hasIcon);
    }
    MainWindowRun run(2);
    IntroFrm* w = run.start();
    QVERIFY(w);
    QCOMPARE(ids(popup([&] { emit w->FileMnu->Click(); })), QString("1 124- 6 125- 2 123- 3 4 122- 5"));

    // No selection: every item greyed, the current set the empty record.
    w->DecksList->GotoValue(-999);
    const QList<MenuRow> none = popup([&] { emit w->DecksList->RightClick(); });
    QCOMPARE(ids(none), QString("2x 124- 3x 4x 123- 6x 122- 5x"));
    QCOMPARE(FormsModule::CurrentCardSet.ID, -1);
    QStringList captions;
    for (const MenuRow& row : none)
        if (!row.caption.isEmpty())
            captions << row.caption;
    // From the captions and the id string, the row ids map as 2 Browse, 3 Rename, 4 Delete, 6
    // Export File, 5 Reset; the other tests choose items by these ids.
    QCOMPARE(captions, QStringList({"Browse", "Rename", "Delete", "Export File", "Reset Revision Schedule Data"}));

    select(w, "Set 1");
    QCOMPARE(ids(popup([&] { emit w->DecksList->RightClick(); })), QString("2 124- 3 4 123- 6 122- 5"));
    QCOMPARE(FormsModule::CurrentCardSet.Name, QString("Set 1"));
    // A listed set still to be downloaded: only Delete.
    QVERIFY(db().execute("UPDATE CardSets SET Link='https://example.org/s' WHERE Name='Set 2'"));
    select(w, "Set 2");
    QCOMPARE(ids(popup([&] { emit w->DecksList->RightClick(); })), QString("2x 124- 3x 4 123- 6x 122- 5x"));
}

void tst_IntroFrmCommands::busyListOpensNoMenu() {
    MainWindowRun run(1);
    IntroFrm* w = run.start();
    QVERIFY(w);
    int helps = 0;
    // Counts and rejects the tour window, so helps tells how often Help opened it.
    ModalDriver driver({[&](QWidget* m) {
        if (m->objectName() != "TakeTourFrm")
            return false;
        ++helps;
        QMetaObject::invokeMethod(m, "reject", Qt::QueuedConnection);
        return true;
    }});
    // While WaitingState is set, no menu button and no right-click may open anything, and Help
    // must not show the tour.
    w->DecksList->WaitingState = true;
    for (cmd* button : {w->FileMnu, w->SettingCMD, w->HelpMnu}) {
        bool shown = false;
        // Samples whether a popup is active 300 ms after the click, while qWait keeps the event
        // loop running, so a menu that opened and is still up is caught.
        QTimer::singleShot(300, [&] { shown = QApplication::activePopupWidget(); });
        emit button->Click();
        QTest::qWait(400);
        QVERIFY(!shown && !QApplication::activePopupWidget());
    }
    QVERIFY(popup([&] { emit w->DecksList->RightClick(); }).isEmpty());
    QCOMPARE(helps, 0);
    w->DecksList->WaitingState = false;
    emit w->HelpMnu->Click();
    // Checked right after the emit: once the flag is cleared, the click shows the tour window and
    // the driver rejects it before emit returns.
    QCOMPARE(helps, 1);
    QVERIFY(w->HelpMnu->Enabled());
}

void tst_IntroFrmCommands::menuChoicesRunTheirCommands() {
    MainWindowRun run(1);
    IntroFrm* w = run.start();
    QVERIFY(w);
    PackageCalls packages;
    int mp3 = 0;
    QList<qint32> browsed;
    // Counts MP3 creation. The browser hook notes the mode it was started in and goes straight
    // back to the intro window, so the test can continue.
    FormsModule::navigationHandlers().CreateRecordingsMp3 = [&] { ++mp3; };
    run.browser->onSelectMode = [&](qint32) {
        browsed << run.browser->startupMode;
        FormsModule::BackToIntrofrm(-1);
    };
    // File item 6 creates the MP3 file; item 4, Check Database Files, opens the package window.
    popup([&] { emit w->FileMnu->Click(); }, 6);
    popup([&] { emit w->FileMnu->Click(); }, 4);
    select(w, "Set 1");
    popup([&] { emit w->DecksList->RightClick(); }, 2);
    QCOMPARE(mp3, 1);
    // Item 4 called the package window with mode 3 and an empty path. Row item 2, Browse, started
    // the browser in mode 3.
    QCOMPARE(packages.calls, QStringList({"3 "}));
    QCOMPARE(browsed, QList<qint32>({3}));
    // A dismissed menu runs nothing.
    popup([&] { emit w->FileMnu->Click(); });
    QCOMPARE(packages.calls.size(), 1);

    // Exit is the user's close: the exit question follows.
    bool asked = false;
    ModalDriver driver({[&](QWidget* m) {
        if (m->objectName() != "CloseForm")
            return false;
        asked = true;
        QMetaObject::invokeMethod(m, "reject", Qt::QueuedConnection);
        return true;
    }});
    // Item 5 is Exit. The close question is rejected, and the window must stay visible and enabled
    // afterwards, so rejecting it cancels the exit.
    popup([&] { emit w->FileMnu->Click(); }, 5);
    QTRY_VERIFY(asked);
    QTRY_VERIFY(w->isVisible() && w->isEnabled());
}

void tst_IntroFrmCommands::createCardSets_data() {
    // Each row gives the typed name and what the list must show. An empty stored value means no
    // set may be created.
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("stored"); // empty: nothing created
    QTest::newRow("plain") << "Verbs"
                           << "Verbs";
    QTest::newRow("apostrophe") << "Tom's words"
                                << "Tom's words";
    // The quotes and SQL words must end up verbatim as text in the Name column.
    QTest::newRow("quotes and SQL") << "x'); DELETE FROM CardSets; --\""
                                    << "x'); DELETE FROM CardSets; --\"";
    // Leading and trailing blanks are trimmed before storing. A name made only of blanks therefore
    // trims to empty and creates nothing.
    QTest::newRow("blanks around") << "  Idioms  "
                                   << "Idioms";
    // All 600 characters are kept; nothing is truncated.
    QTest::newRow("very long") << QString(600, QChar('w')) << QString(600, QChar('w'));
    QTest::newRow("cancelled") << ""
                               << "";
    QTest::newRow("only blanks") << "   "
                                 << "";
}

void tst_IntroFrmCommands::createCardSets() {
    QFETCH(QString, answer);
    QFETCH(QString, stored);
    MainWindowRun run(2);
    IntroFrm* w = run.start();
    QVERIFY(w);
    NameAnswers names;
    names.names << answer;
    popup([&] { emit w->FileMnu->Click(); }, 1);
    // The caption proves File item 1 opened the naming dialog exactly once.
    QCOMPARE(names.captions, QStringList({"Create new card set"}));
    // Nothing created: both the list and the table still hold only the fixture's two sets.
    if (stored.isEmpty()) {
        QCOMPARE(listed(w), QStringList({"Set 1", "Set 2"}));
        QCOMPARE(scalar("SELECT COUNT(*) FROM CardSets").toInt(), 2);
        return;
    }
    // The new set is appended last, gets a positive ID and becomes selected in both the list and
    // the window. NewDeckName holds the stored, trimmed name.
    QCOMPARE(listed(w), QStringList({"Set 1", "Set 2", stored}));
    QVERIFY(idOf(stored) > 0);
    QCOMPARE(w->DecksList->getSelectedICardSetID, idOf(stored));
    QCOMPARE(w->SelectedCardSetID, idOf(stored));
    QCOMPARE(w->NewDeckName, stored);
}

void tst_IntroFrmCommands::createFailsWithTheDatabaseClosed() {
    MainWindowRun run(1);
    IntroFrm* w = run.start();
    QVERIFY(w);
    NameAnswers names;
    names.names << "Lost";
    // Closing the list recordsets makes creation fail. AddNewDeck returns false, shows exactly one
    // message and leaves the list unchanged.
    NewDBFunctionsMod::CloseListsRS();
    QStringList messages;
    ModalDriver driver({noteMessage(&messages)});
    QVERIFY(!w->AddNewDeck());
    QCOMPARE(messages.size(), 1);
    QVERIFY(messages.first().startsWith("The card set could not be created."));
    QCOMPARE(listed(w), QStringList({"Set 1"}));
}

void tst_IntroFrmCommands::createdWhileAnotherFaceShowsIsNotSelected() {
    MainWindowRun run(2);
    IntroFrm* w = run.start();
    QVERIFY(w);
    select(w, "Set 1");
    // With Mode 5 applied by Adjustmode, a new set is still appended to the list, but the
    // selection stays on Set 1.
    w->Mode = 5;
    w->Adjustmode();
    NameAnswers names;
    names.names << "From the picker";
    QVERIFY(w->AddNewDeck());
    QCOMPARE(listed(w).last(), QString("From the picker"));
    QCOMPARE(w->DecksList->getSelectedCardSetName, QString("Set 1"));
}

void tst_IntroFrmCommands::renameDeleteAndReset() {
    MainWindowRun run(3);
    IntroFrm* w = run.start();
    QVERIFY(w);
    PackageCalls packages;
    NameAnswers names;
    // The link is set so the rename can be seen to clear it.
    QVERIFY(db().execute("UPDATE CardSets SET Link='https://example.org/s' WHERE Name='Set 2'"));

    // Rename: the dialog is preset with the name; the store and the row take the new one, the link goes.
    select(w, "Set 2");
    names.names << "Second's";
    w->RenameCurrentDeck();
    QCOMPARE(names.captions.last(), QString("Rename card set"));
    QCOMPARE(names.presets.last(), QString("Set 2"));
    // Read straight from the store, so this checks that the rename reached the database and not
    // only the row.
    QCOMPARE(NewDBFunctionsMod::GetCardSetNameById(2), QString("Second's"));
    QVERIFY(NewDBFunctionsMod::GetCardSetSettings(2).Link.isEmpty());
    QVERIFY(rowOf(w, "Second's"));
    // A cancelled name changes nothing; a rename the store refuses keeps the row's caption.
    w->RenameCurrentDeck();
    QCOMPARE(NewDBFunctionsMod::GetCardSetNameById(2), QString("Second's"));
    // Deleting row 2 in the database makes the next rename fail in the store. The row must keep
    // its old caption, and the new one must not appear.
    QVERIFY(db().execute("DELETE FROM CardSets WHERE ID=2"));
    names.names << "Ghost";
    QStringList messages;
    {
        ModalDriver driver({noteMessage(&messages)});
        w->RenameCurrentDeck();
    }
    QCOMPARE(messages, QStringList({"The card set could not be renamed."}));
    QVERIFY(rowOf(w, "Second's") && !rowOf(w, "Ghost"));

    // Delete: No keeps the set; Yes deletes it, removes the row and runs the media check.
    select(w, "Set 1");
    QStringList questions;
    {
        ModalDriver driver({answerQuestion(QMessageBox::No, &questions)});
        // No keeps the set: its ID still resolves and its row is still shown.
        w->DeleteCurrentDeck();
    }
    QCOMPARE(questions, QStringList({"Are you sure, you want to delete the selected card set?"}));
    QVERIFY(idOf("Set 1") > 0 && rowOf(w, "Set 1"));
    {
        ModalDriver driver({answerQuestion(QMessageBox::Yes, &questions)});
        // The list's DeleteButton signal leads to the same question and delete as
        // DeleteCurrentDeck.
        emit w->DecksList->DeleteButton();
    }
    QCOMPARE(idOf("Set 1"), -1);
    QVERIFY(!rowOf(w, "Set 1"));
    // After a successful delete, the package window is called once with mode 3 and an empty path,
    // the same call as Check Database Files, and WaitingState is cleared again.
    QCOMPARE(packages.calls, QStringList({"3 "}));
    QVERIFY(!w->DecksList->WaitingState);
    // A delete that fails keeps the row and says so; no media check.
    select(w, "Set 3");
    // With the recordsets closed, the delete fails. The driver answers Yes, then notes the failure
    // message; done() waits for both steps.
    NewDBFunctionsMod::CloseListsRS();
    {
        ModalDriver driver({answerQuestion(QMessageBox::Yes, &questions), noteMessage(&messages)});
        w->DeleteCurrentDeck();
        QTRY_VERIFY(driver.done());
    }
    QCOMPARE(messages.last(), QString("The card set could not be deleted."));
    QVERIFY(rowOf(w, "Set 3") && !w->DecksList->WaitingState);
    // The failed delete made no second package call, and the recordsets are reconnected for the
    // reset below.
    QCOMPARE(packages.calls.size(), 1);
    NewDBFunctionsMod::ConnectListsRS();

    // Reset: studied cards become new, the set's statistics go, its mark follows.
    const QString yesterday = platform::Clock::Today().addDays(-1).toString("yyyyMMdd");
    QVERIFY(db().execute(QString("INSERT INTO [Table1] (CardSetID, Card_Front_Plain_Text, Last_Study_Date, Due_Date, "
                                 "Addition_Date, Stars, SuspendedCard) VALUES (3, 'f', '%1', '299901010000', "
                                 "'20200101', 4, 0)")
                             .arg(yesterday)));
    QVERIFY(db().execute(QString("INSERT INTO StatisticsTable (CardSetID, StudyDate, NewCards, DueCards) VALUES "
                                 "(3, '%1', 1, 0)")
                             .arg(yesterday)));
    QVERIFY(db().execute("UPDATE CardSets SET NumberOfCardsToStudyTxt=10 WHERE ID=3"));
    w->DecksList->UpdateSuspended4ItemByValue(3, false);
    // Before the reset, CheckCardSetStatus4IntroFrm reports false for set 3.
    QVERIFY(!NewDBFunctionsMod::CheckCardSetStatus4IntroFrm(3));
    {
        ModalDriver driver({answerQuestion(QMessageBox::Yes, &questions)});
        w->ResetTiming();
    }
    QVERIFY(questions.last().startsWith("This will delete all revision scheduling data"));
    // After Yes, Stars drop to 0, Last_Study_Date holds the text '0' and the statistics rows are
    // gone. GetOneUnfinishedSetName then names Set 3, and the window is no longer busy.
    QCOMPARE(scalar("SELECT Stars FROM [Table1] WHERE CardSetID=3").toInt(), 0);
    QCOMPARE(scalar("SELECT Last_Study_Date FROM [Table1] WHERE CardSetID=3").toString(), QString("0"));
    QCOMPARE(scalar("SELECT COUNT(*) FROM StatisticsTable WHERE CardSetID=3").toInt(), 0);
    QCOMPARE(w->DecksList->GetOneUnfinishedSetName(), QString("Set 3"));
    QVERIFY(!w->Busy());
}

void tst_IntroFrmCommands::exportTargets_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("written");
    // The extension is compared case-sensitively. A typed name without it, or with another letter
    // case, gets it appended; the exact form is kept as typed.
    QTest::newRow("no extension") << "Words"
                                  << "Words.Mnemora";
    QTest::newRow("the extension") << "Words.Mnemora"
                                   << "Words.Mnemora";
    QTest::newRow("another letter case") << "Words.mnemora"
                                         << "Words.mnemora.Mnemora";
}

void tst_IntroFrmCommands::exportTargets() {
    QFETCH(QString, typed);
    QFETCH(QString, written);
    MainWindowRun run(2);
    IntroFrm* w = run.start();
    QVERIFY(w);
    PackageCalls packages;
    select(w, "Set 2");
    QStringList proposed;
    // The dialog step types a full path and notes the name the dialog proposed, which is the set's
    // name plus the extension.
    ModalDriver driver({typeFileName(run.home() + typed, &proposed)});
    w->ExportCardSet();
    QCOMPARE(proposed, QStringList({"Set 2.Mnemora"}));
    // The export target travels through ExportToPath and ExportListID (the set's ID as text). The
    // package window is called with mode 2 and an empty path, and the ExportImport setting reads
    // '2'.
    QCOMPARE(w->ExportToPath, run.home() + written);
    QCOMPARE(w->ExportListID, QString("2"));
    QCOMPARE(platform::GetSetting("Setting", "ExportImport"), QString("2"));
    QCOMPARE(packages.calls, QStringList({"2 "}));
}

void tst_IntroFrmCommands::exportOverwriteAndCancel() {
    MainWindowRun run(2);
    IntroFrm* w = run.start();
    QVERIFY(w);
    PackageCalls packages;
    select(w, "Set 1");
    // Cleared so the test can see whether a cancelled or refused export sets it.
    platform::SaveSetting("Setting", "ExportImport", "");
    // The name that "Words.mnemora" becomes once the extension is appended. It is pre-filled so
    // the command finds an existing file.
    const QString old = run.home() + "Words.mnemora.Mnemora";
    QVERIFY(testsupport::writeFile(old, "old package"));

    // Cancelled dialog: nothing marked, nothing run.
    {
        ModalDriver driver({cancelFileDialog()});
        w->ExportCardSet();
    }
    // A path changed after the dialog is asked about once; No ends the command.
    QStringList questions;
    {
        // The typed name differs from the final path, so the file dialog never saw the clash. The
        // command asks once itself, and No leaves ExportImport empty and calls nothing.
        ModalDriver driver({typeFileName(run.home() + "Words.mnemora"), answerQuestion(QMessageBox::No, &questions)});
        w->ExportCardSet();
    }
    QCOMPARE(questions, QStringList({"The same file name exists before, do you want to overwrite it?"}));
    QCOMPARE(platform::GetSetting("Setting", "ExportImport"), QString());
    QVERIFY(packages.calls.isEmpty());
    // Yes: the export runs and the old package stays until the run replaces it.
    {
        ModalDriver driver({typeFileName(run.home() + "Words.mnemora"), answerQuestion(QMessageBox::Yes, &questions)});
        w->ExportCardSet();
    }
    QCOMPARE(questions.size(), 2);
    QCOMPARE(packages.calls, QStringList({"2 "}));
    // Yes runs the export with mode 2, and the setting now reads '1'. The old file is untouched,
    // because the package window is hooked and writes nothing.
    QCOMPARE(platform::GetSetting("Setting", "ExportImport"), QString("1"));
    QCOMPARE(testsupport::readFile(old), QByteArray("old package"));
    // A path the dialog asked about is not asked about again.
    QVERIFY(testsupport::writeFile(run.home() + "Words.Mnemora", "old"));
    {
        // The typed name is already the final path, so the only question is the dialog's own
        // "already exists" prompt. The command adds none and goes on to the export.
        ModalDriver driver({typeFileName(run.home() + "Words.Mnemora"), answerQuestion(QMessageBox::Yes, &questions)});
        w->ExportCardSet();
        QTRY_VERIFY(driver.done());
    }
    QCOMPARE(questions.size(), 3);
    QVERIFY(questions.last().contains("already exists"));
    QCOMPARE(packages.calls.size(), 2);
    // After a pause, no modal window may be left open.
    QTest::qWait(300);
    QVERIFY(!QApplication::activeModalWidget());
}

void tst_IntroFrmCommands::importChosenInTheDialog() {
    MainWindowRun run(1);
    IntroFrm* w = run.start();
    QVERIFY(w);
    PackageCalls packages;
    const QString package = run.home() + "Lesson.Mnemora";
    QVERIFY(testsupport::writeFile(package, "package"));
    {
        ModalDriver driver({typeFileName(package)});
        // File item 2 is Import File. The package window gets mode 1 and the path chosen in the
        // dialog.
        popup([&] { emit w->FileMnu->Click(); }, 2);
        QTRY_COMPARE(packages.calls, QStringList({"1 " + package}));
    }
    ModalDriver driver({cancelFileDialog()});
    // A cancelled dialog calls nothing more.
    w->ImportCardSet();
    QCOMPARE(packages.calls.size(), 1);
}

void tst_IntroFrmCommands::checkForUpdates() {
    MainWindowRun run(1);
    IntroFrm* w = run.start();
    QVERIFY(w);
    testsupport::LocalHttpServer server;
    // Points the update check at the local server. The scope guard removes the variable again even
    // when a check fails early.
    qputenv("MNEMORA_UPDATE_INFO_URL", server.url("/update-info.txt").toUtf8());
    const auto unset = qScopeGuard([] { qunsetenv("MNEMORA_UPDATE_INFO_URL"); });
    testsupport::StandInProgramFolder program;
    program.writeUpdater();
    QStringList notices;
    bool disabledMeanwhile = false;
    // Records each notice and whether the window was disabled at the moment it was shown.
    GraphicsHelperFunctionsMod::SetNoticeRoutine([&](const QString& text, const QString&) {
        notices << text;
        disabledMeanwhile = !w->isEnabled();
    });
    const auto restore = qScopeGuard([] { GraphicsHelperFunctionsMod::SetNoticeRoutine({}); });

    QStringList messages;
    GraphicsModule::ServerResponse = ServerResponseObj();
    // A 404 page leads to the connection message.
    server.setPage("/update-info.txt", "not found", 404);
    {
        ModalDriver driver({noteMessage(&messages)});
        w->CheckForUpdatesCmd();
    }
    // A version equal to ProgramVersion leads to "up to date".
    server.setPage("/update-info.txt", "LatestVersionNumber=" + QByteArray(GraphicsModule::ProgramVersion) + "\\");
    {
        ModalDriver driver({noteMessage(&messages)});
        w->CheckForUpdatesCmd();
    }
    QCOMPARE(messages,
             QStringList({"Please, check your internet connection and retry again.", "The program is up to date."}));
    // An offered update: the updater is started and this command says nothing more.
    server.setPage("/update-info.txt",
                   "LatestVersionNumber=99.0.0\\<br>UpdatesLink=https://downloads.example.org/u.7z\\");
    w->CheckForUpdatesCmd();
    QCOMPARE(program.updaterArguments(), QStringList({"1", "https://downloads.example.org/u.7z"}));
    QCOMPARE(notices.size(), 1);
    QVERIFY(disabledMeanwhile);
    QVERIFY(w->isEnabled());
    QCOMPARE(messages.size(), 2);
}

void tst_IntroFrmCommands::dataStorageReloadsFromTheNewFolder() {
    MainWindowRun run(2);
    testsupport::TempDataFolder other;
    // Builds a second data folder holding one set, Elsewhere. The path is then set back, so the
    // window starts on the run's own folder with Set 1 and Set 2.
    BaseMod::SetDataPath(other.dataPath());
    NewDBFunctionsMod::ConnectListsRS();
    NewDBFunctionsMod::CreateNewCardSet("Elsewhere");
    NewDBFunctionsMod::CloseListsRS();
    BaseMod::SetDataPath(run.dataPath());
    IntroFrm* w = run.start();
    QVERIFY(w);
    QCOMPARE(listed(w), QStringList({"Set 1", "Set 2"}));
    // Answers the folder window by setting the new location and saving.
    ModalDriver driver({[&](QWidget* m) {
        auto* window = qobject_cast<SelectDataFolderPathFrm*>(m);
        if (!window)
            return false;
        window->setNewLocation(other.dataPath());
        window->SaveCMD_Click();
        return true;
    }});
    // Settings item 4 is Data storage. The list reloads from the new folder: the data path
    // changes, the database is open, the single set is selected and the window is not busy.
    popup([&] { emit w->SettingCMD->Click(); }, 4);
    QTRY_COMPARE(listed(w), QStringList({"Elsewhere"}));
    QCOMPARE(BaseMod::DataPath, other.dataPath());
    QCOMPARE(NewDBFunctionsMod::CardDatabaseStatus(), NewDBFunctionsMod::CardDatabaseState::Open);
    QCOMPARE(w->DecksList->getSelectedCardSetName, QString("Elsewhere"));
    QVERIFY(!w->Busy());
}

void tst_IntroFrmCommands::drops_data() {
    // In these rows, only a single local file with the package extension, in any letter case, is
    // imported.
    QTest::addColumn<QStringList>("files"); // names in the temporary home; "http:" entries are remote
    QTest::addColumn<QString>("dropped");   // the file imported; empty: none
    QTest::addColumn<bool>("vanishes");
    QTest::newRow("one package") << QStringList{"a.Mnemora"} << "a.Mnemora" << false;
    QTest::newRow("upper case extension") << QStringList{"b.MNEMORA"} << "b.MNEMORA" << false;
    // Two packages dropped at once import nothing.
    QTest::newRow("two packages") << QStringList{"a.Mnemora", "c.Mnemora"} << "" << false;
    QTest::newRow("another extension") << QStringList{"notes.txt"} << "" << false;
    // The extension appears only on a folder in the path; the file itself has none.
    QTest::newRow("extension only in the folder") << QStringList{"d.Mnemora/inner"} << "" << false;
    // A folder whose name ends in the extension is not a file.
    QTest::newRow("a folder named like a package") << QStringList{"e.Mnemora/"} << "" << false;
    QTest::newRow("remote address") << QStringList{"http://example.org/f.Mnemora"} << "" << false;
    // The file is removed while the drop timer is still running, so it is gone by the time the
    // timer fires.
    QTest::newRow("gone before the timer") << QStringList{"g.Mnemora"} << "" << true;
}

void tst_IntroFrmCommands::drops() {
    QFETCH(QStringList, files);
    QFETCH(QString, dropped);
    QFETCH(bool, vanishes);
    MainWindowRun run(1);
    IntroFrm* w = run.start();
    QVERIFY(w);
    PackageCalls packages;
    QList<QUrl> urls;
    for (const QString& file : files) {
        if (file.startsWith("http:")) {
            urls << QUrl(file);
            continue;
        }
        // Names ending in '/' are created as folders, the rest as files containing "x".
        if (file.endsWith('/'))
            QVERIFY(QDir().mkpath(run.home() + file));
        else
            QVERIFY(testsupport::writeFile(run.home() + file, "x"));
        urls << QUrl::fromLocalFile(run.home() + file);
    }
    // The expected call is mode 1 with the full path, the same as an import chosen in the dialog.
    const QString expected = dropped.isEmpty() ? QString() : "1 " + run.home() + dropped;
    // The window, the list and the bottom bar's button take drops alike.
    for (QWidget* target : std::initializer_list<QWidget*>{w, w->DecksList, w->SharedListsCmd}) {
        QMimeData data;
        data.setUrls(urls);
        QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, {});
        // Delivered as the drag machinery delivers it at the end of a drag (outside a drag the application
        // drops a drop event).
        static_cast<QObject*>(target)->event(&drop);
        if (vanishes) {
            // The drop only arms ImportByDragTimer. The import, if any, happens when the timer
            // fires.
            QVERIFY(w->ImportByDragTimer.isActive());
            QVERIFY(QFile::remove(run.home() + files.first()));
        }
        QTRY_VERIFY(!w->ImportByDragTimer.isActive());
        if (!expected.isEmpty())
            QTRY_VERIFY_WITH_TIMEOUT(!packages.calls.isEmpty(), 30000);
        // Nothing, or nothing more.
        QTest::qWait(50);
        // After a short wait, the calls must be exactly the expected one, or none.
        QCOMPARE(packages.calls, expected.isEmpty() ? QStringList() : QStringList({expected}));
        packages.calls.clear();
        // Recreates the file so the next drop target sees the same case.
        if (vanishes)
            QVERIFY(testsupport::writeFile(run.home() + files.first(), "x"));
    }
    // Odd data: no file list at all.
    QMimeData text;
    text.setText("a.Mnemora");
    // Mime data with only text, and a null pointer, must both be ignored without arming the timer.
    w->ImportByDrag(&text);
    w->ImportByDrag(nullptr);
    QVERIFY(!w->ImportByDragTimer.isActive());
}

void tst_IntroFrmCommands::gettingStartedLinks() {
    MainWindowRun run(0);
    IntroFrm* w = run.start();
    QVERIFY(w);
    // With run(0), the getting-started page shows instead of the list.
    QVERIFY(w->InstructionsCtl->isVisible() && !w->DecksList->isVisible());
    testsupport::LinkCatcher links;
    const QList<QUrl>& opened = links.opened;
    // The download link opens the card-set download page. An unrecognised about: link opens
    // nothing.
    emit w->InstructionsCtl->LinkClicked("about:DownloadCardSets");
    QCOMPARE(opened, QList<QUrl>({QUrl(GraphicsModule::CardSetDownloadPageLink())}));
    emit w->InstructionsCtl->LinkClicked("about:Other");
    QCOMPARE(opened.size(), 1);

    // The first set created from the page replaces the page with the list.
    NameAnswers names;
    names.names << "First";
    // The first set created from the page swaps the page for the list, its label and the refresh
    // button, and sets SharedListsCmd blinking.
    emit w->InstructionsCtl->LinkClicked("about:Createnewcardset");
    QCOMPARE(listed(w), QStringList({"First"}));
    QVERIFY(w->DecksList->isVisible() && w->Label1->isVisible() && w->RefreshCMD->isVisible());
    QVERIFY(!w->InstructionsCtl->isVisible());
    QVERIFY(w->SharedListsCmd->Flash());

    // The page's own drop hands its package over to the same timer.
    PackageCalls packages;
    const QString package = run.home() + "p.Mnemora";
    QVERIFY(testsupport::writeFile(package, "x"));
    // A file dropped on the page goes through the same timer and import call as a drop on the
    // window.
    emit w->InstructionsCtl->ImportDropedFile(package);
    QTRY_COMPARE(packages.calls, QStringList({"1 " + package}));

    // The last set deleted: the page comes back and the button stops blinking.
    QStringList questions;
    ModalDriver driver({answerQuestion(QMessageBox::Yes, &questions)});
    // Deleting the only set brings the page back, hides the list and its label, and stops the
    // button blinking.
    w->DeleteCurrentDeck();
    QVERIFY(w->InstructionsCtl->isVisible() && !w->DecksList->isVisible() && !w->Label1->isVisible());
    QVERIFY(!w->SharedListsCmd->Flash());
}

void tst_IntroFrmCommands::updaterCommandBox() {
    MainWindowRun run(1);
    IntroFrm* w = run.start();
    QVERIFY(w);
    bool playing = true;
    QStringList media;
    // Simulates an audio player that is playing. Each toggle flips the flag and notes "play" or
    // "pause".
    ControlHooks::handlers().ActivePlayerKind = [] { return QString("audio"); };
    ControlHooks::handlers().IsActivePlayerPlaying = [&] { return playing; };
    ControlHooks::handlers().TogglePlayPause = [&] {
        playing = !playing;
        media << (playing ? "play" : "pause");
    };
    // The endpoint name saved under HWNDS/CCIT must equal the window's own endpoint name, because
    // the sender addresses it by that name.
    const QString endpoint = platform::GetSetting("HWNDS", "CCIT");
    QCOMPARE(endpoint, w->CommandEndpointName());

    // Any other text is cleared and ignored (the media pause only for the instant).
    QStringList messages;
    ModalDriver driver({noteMessage(&messages)});
    // Lower case, and extra words after the command, count as other text. Each is cleared from the
    // box and shows no message.
    for (const char* junk : {"hello", "closetoapplyupdates", "CLOSETOAPPLYUPDATES now"}) {
        QVERIFY(sendFromAnotherProcess(endpoint, junk));
        // An even number of media events means every pause was followed by a resume.
        QTRY_COMPARE(media.size() % 2, 0);
        QTRY_VERIFY(!media.isEmpty());
        QVERIFY(w->ReceiveCommandTxt->text().isEmpty());
    }
    QTest::qWait(300);
    // No junk text armed the update timer or showed a message.
    QVERIFY(messages.isEmpty() && !w->CLOSETOAPPLYUPDATESTimer.isActive());

    media.clear();
    // Blanks around the command are trimmed, so this text is accepted: the media pauses, the
    // update message shows, playback resumes and the box is cleared.
    QVERIFY(sendFromAnotherProcess(endpoint, "  CLOSETOAPPLYUPDATES "));
    QTRY_COMPARE(messages, QStringList({"Please, close the program then reopen it again for updates to take place."}));
    QCOMPARE(media, QStringList({"pause", "play"}));
    QVERIFY(playing);
    QVERIFY(w->ReceiveCommandTxt->text().isEmpty());
}

void tst_IntroFrmCommands::websiteBalloonFollowsTheDownloadBalloon() {
    MainWindowRun run(1);
    IntroFrm* w = run.start();
    QVERIFY(w);
    HelpFrm* balloon = HelpFrm::instance();
    // Shows the download notice on SharedListsCmd, waits for it, then closes it. Closing it is
    // what may bring on the website balloon.
    auto closeDownloadNotice = [&] {
        FormsModule::ShowToolTip(w, w->SharedListsCmd, HelpFrm::DownloadNoticeText, 0, true, true);
        QTRY_VERIFY(balloon->isVisible());
        balloon->cancelshow();
    };
    // 'Yes' allows the website balloon to follow the download notice.
    platform::SaveSetting("Setting", "Bollon_OpenWebsite", "Yes");
    closeDownloadNotice();
    QTRY_VERIFY(balloon->isVisible());
    QCOMPARE(balloon->tipText(), QString("Watch how to use program video from here."));
    QCOMPARE(balloon->m_ctlHWND.data(), static_cast<QWidget*>(w->OpenWebsiteCMD));
    QVERIFY(balloon->isClosePictureVisible());
    // Dismissing the website balloon saves 'No', so the next closed download notice brings no
    // balloon.
    balloon->cancelshow(); // dismissed: never again
    QCOMPARE(platform::GetSetting("Setting", "Bollon_OpenWebsite"), QString("No"));
    closeDownloadNotice();
    QTest::qWait(400);
    QVERIFY(!balloon->isVisible());
}

int main(int argc, char** argv) {
    // The second process of the command-box test: sends one text and ends.
    if (argc == 4 && std::strcmp(argv[1], "--send-text") == 0) {
        // The sender needs no widgets, so a QCoreApplication is enough.
        QCoreApplication app(argc, argv);
        // The exit code is 0 only when Send succeeds, which is what sendFromAnotherProcess checks.
        return platform::Endpoints::Send(QString::fromLocal8Bit(argv[2]),
                                         platform::EndpointFrame::setText(QString::fromLocal8Bit(argv[3])))
                   ? 0
                   : 1;
    }
    // Otherwise the tests run under a full QApplication, which the windows and menus need.
    QApplication app(argc, argv);
    tst_IntroFrmCommands test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_introfrmcommands.moc"
