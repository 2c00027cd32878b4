/*
 * Qt Test cases that drive the card-set browser screen through BrowserFixture: search with
 * shortened retries and ranking, the context menu, selection, opening cards, the tool buttons, and
 * the delete and move commands. Each test builds its own fixture, adds cards, calls open() and
 * then checks the listed fronts, button captions, the selection, the viewer's content and the
 * database. Modal dialogs are answered by ModalDriver steps that are set up before the command
 * runs. The helpers here build steps for the move dialog, answer popup menus by polling, and defer
 * actions with a queued call so that a dialog opened from inside a step still reaches the driver's
 * next step.
 */
#include "browse/CardSetsList.h"
#include "browse/MoveToCopyToFrm.h"
#include "browse/SelectListCtl.h"
#include "controls/LoadedWindows.h"
#include "controls/MyProgressBar.h"
#include "controls/NewCMD.h"
#include "controls/cmd.h"
#include "editor/NewEditor.h"
#include "store/SessionMedia.h"
#include "study/CardWindowOpening.h"
#include "study/DisplayCardFrm.h"
#include "tests/browse/BrowserScreenFixture.h"
#include "tests/controls/ModalDriver.h"
#include "tests/study/CardWindowWait.h"

#include <QLabel>
#include <QMenu>

using namespace browsertest;

namespace {

// One context-menu entry as the tests compare it: the id stored in the action's data, the text,
// and whether it is enabled.
struct MenuItem {
    int id;
    QString text;
    bool enabled;
};

// Builds the screen's context menu without showing it and reads every action in order; the
// unique_ptr deletes the menu on return. Separators get the text "-" so that comparisons also
// check where they sit.
QList<MenuItem> Items(CardSetBrowserCtl* screen) {
    std::unique_ptr<QMenu> menu(screen->buildContextMenu());
    QList<MenuItem> items;
    for (QAction* action : menu->actions())
        items << MenuItem{action->data().toInt(), action->isSeparator() ? QStringLiteral("-") : action->text(),
                          action->isEnabled()};
    return items;
}

// Answers the move dialog once it shows: a step per dialog, given the dialog.
ModalDriver::Step OnMoveDialog(std::function<void(MoveToCopyToFrm*)> act) {
    // The step returns false and does nothing for any widget that is not a MoveToCopyToFrm;
    // otherwise it runs act on the dialog and returns true.
    return [act](QWidget* w) {
        auto* dialog = qobject_cast<MoveToCopyToFrm*>(w);
        if (!dialog)
            return false;
        act(dialog);
        return true;
    };
}

// Answers the next popup menu: chooses the item with that id, or closes the menu for -1.
void AnswerPopup(int id) {
    // The timer has no parent and polls every 50 ms for a visible active popup, so it must be
    // started before the click that opens the menu. Once it finds one it stops and deletes itself,
    // so it answers only a single popup.
    auto* poll = new QTimer;
    poll->setInterval(50);
    QObject::connect(poll, &QTimer::timeout, [poll, id] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        // With id -1 no action is made active and Escape closes the menu; otherwise the action
        // whose data equals id becomes active so that Return triggers it.
        for (QAction* action : menu->actions())
            if (id != -1 && action->data().toInt() == id)
                menu->setActiveAction(action);
        QTest::keyClick(menu, id == -1 ? Qt::Key_Escape : Qt::Key_Return);
    });
    poll->start();
}

// Runs the action after the driver's step has returned, so that the dialogs it opens reach the next steps.
void Later(QObject* context, std::function<void()> action) {
    // The queued call runs only once control gets back to an event loop, which here is the loop of
    // the dialog that the step is answering. If context is deleted before then, Qt drops the call.
    QMetaObject::invokeMethod(context, std::move(action), Qt::QueuedConnection);
}

// Notes the value of the move's progress bar each time it changes, while the move lets events run.
struct ProgressNotes : QObject {
    // Progress values in the order they were seen, each differing from the one before it.
    QList<double> values;
    QPointer<MoveToCopyToFrm> dialog;
    QTimer timer;
    ProgressNotes() {
        // A zero interval fires on every pass of the event loop, including the loop inside the
        // move dialog, so the bar is sampled while the move runs.
        timer.setInterval(0);
        connect(&timer, &QTimer::timeout, this, [this] {
            if (!dialog) {
                // The dialog is taken from the active modal widget the first time one appears; the
                // QPointer clears itself if the dialog is destroyed.
                auto* found = qobject_cast<MoveToCopyToFrm*>(QApplication::activeModalWidget());
                dialog = found;
            }
            // A value is noted only while Moving() is true and only when it differs from the last
            // noted value, so repeated polls between updates add nothing.
            if (dialog && dialog->Moving() && (values.isEmpty() || values.last() != dialog->ProgressBar1->Value()))
                values << dialog->ProgressBar1->Value();
        });
        timer.start();
    }
};

} // namespace

// Each private slot is one test case that QTEST_MAIN runs in declaration order.
class TestBrowserCommands : public QObject {
    Q_OBJECT
private slots:
    void searchRetries_data();
    void searchRetries();
    void searchRanksAndKeepsTheMode();
    void contextMenu();
    void contextMenuChoices();
    void selectAll();
    void openingAndEditing();
    void toolButtons();
    void openCardsStopDeleteAndMove();
    void deleteCards();
    void failedDeletionChangesNothing();
    void moveDialog();
    void moveProgress();
    void failedMove();
};

void TestBrowserCommands::searchRetries_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("found");
    // Fronts: "abcd", "abcdef", "xyz".
    QTest::newRow("seven characters down to six") << "abcdefz" << QStringList{"abcdef"};
    // Three retries, "abcdxy", "abcdx" and then "abcd", reach a text that both "abcd" and "abcdef"
    // contain.
    QTest::newRow("down to four") << "abcdxyz" << QStringList{"abcd", "abcdef"};
    QTest::newRow("four characters down to three") << "xyzq" << QStringList{"xyz"};
    // A three-character text that matches nothing gives an empty list with no retry.
    QTest::newRow("three never shortened") << "xyq" << QStringList{};
    // "abcdwxyz" would need four retries to reach "abcd"; after three ("abcdw") nothing has
    // matched, so the result is empty.
    QTest::newRow("at most three retries") << "abcdwxyz" << QStringList{};
}

void TestBrowserCommands::searchRetries() {
    QFETCH(QString, text);
    QFETCH(QStringList, found);
    BrowserFixture f;
    for (const char* front : {"abcd", "abcdef", "xyz"})
        f.add(front);
    f.open();
    f.type(text);
    QCOMPARE(f.fronts(), found);
    // A search does not change the mode's count: Browse All still shows the 3 cards of the set.
    QCOMPARE(f.screen->BrowseAllCMD->Caption(), QStringLiteral("Browse All: 3"));
    QCOMPARE(f.list()->getMultiSelectedItems, QString());
    // After the search the list must not be left in its waiting state.
    QVERIFY(!f.list()->WaitingState);
}

void TestBrowserCommands::searchRanksAndKeepsTheMode() {
    BrowserFixture f;
    const qint32 dont = f.add(f.set, "don't", "<p>d</p>", day(0));
    f.add(f.set, "a cat", "x", day(-2), day(0));
    f.add(f.set, "CAT", "x", day(-2), day(-1));
    f.add(f.set, "cats", "x", day(0), day(0));
    f.add(f.set, "50% off", "x", day(-2));
    f.add(f.set, "a_b", "x", day(-2));
    f.add(f.set, "axb", "x", day(-2));
    f.add(f.set, QString(255, QChar(0x0643)), "x", day(-2));
    // The "cat" card is in the other set and must never appear while f.set is browsed.
    f.add(f.other, "cat", "x", day(0), day(0));
    f.open();

    // Equal (any ASCII case) first, then beginning with the text, then containing it.
    f.type("cat");
    // "CAT" equals the text apart from case, "cats" begins with it and "a cat" only contains it.
    // "50% off" and the rest do not contain "cat".
    QCOMPARE(f.fronts(), QStringList({"CAT", "cats", "a cat"}));
    // The count covers the 8 cards in f.set, not the search hits and not the card in f.other.
    QCOMPARE(f.screen->BrowseAllCMD->Caption(), QStringLiteral("Browse All: 8"));
    QCOMPARE(f.list()->getMultiSelectedItems, QString());
    // After a search no card is selected, so there is no current card and the viewer shows the
    // blank "&nbsp;".
    QVERIFY(!f.screen->xCard());
    QCOMPARE(f.viewer->shown(), QStringLiteral("&nbsp;"));
    QVERIFY(f.box()->hasFocus());
    // Apostrophes are quoted, also in the shortened retries; "%" and "_" are wildcards.
    f.type("don't");
    QCOMPARE(f.fronts(), QStringList({"don't"}));
    // "don'tzz" finds nothing until two retries shorten it to "don't", which shows that the
    // quoting also holds for the shortened text.
    f.type("don'tzz");
    QCOMPARE(f.fronts(), QStringList({"don't"}));
    f.type("a_b");
    // "_" matches any single character, so "axb" is found as well as "a_b".
    QCOMPARE(f.fronts(), QStringList({"a_b", "axb"}));
    f.type("50%");
    QCOMPARE(f.fronts(), QStringList({"50% off"}));
    // Arabic letters and the longest front.
    f.screen->searchDBtxt->setText(QString(255, QChar(0x0643)));
    QCOMPARE(f.fronts().size(), 1);

    // A search never leaves the mode.
    QTest::mouseClick(f.screen->CardsStudiedTodayCMD, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(f.box()->text(), QString());
    f.type("cat");
    // In the rated-today mode only cards of f.set whose second date is day(0) are searched: "cats"
    // begins with the text and "a cat" contains it. "CAT" was rated on day(-1).
    QCOMPARE(f.fronts(), QStringList({"cats", "a cat"}));
    QCOMPARE(f.screen->CardsStudiedTodayCMD->Caption(), QStringLiteral("Cards Rated Today: 2"));
    QTest::mouseClick(f.screen->CardsAddedTodayCMD, Qt::LeftButton, {}, QPoint(5, 5));
    f.type("'");
    // The added-today mode holds "don't" and "cats"; only "don't" contains an apostrophe.
    QCOMPARE(f.fronts(), QStringList({"don't"}));
    // RefreshDisplay runs the search again.
    f.add(f.set, "it's", "x", day(0));
    f.screen->RefreshDisplay();
    // The card added on day(0) is picked up by the repeated search because it also contains "'".
    QCOMPARE(f.fronts(), QStringList({"don't", "it's"}));

    // An emptied box lists the mode again, first card selected, the focus kept in the box.
    f.type("");
    // The added-today cards in ID order, "don't", "cats" and "it's", with the first of them
    // selected and its back shown.
    QCOMPARE(f.fronts(), QStringList({"don't", "cats", "it's"}));
    QCOMPARE(f.list()->getMultiSelectedItems, QString::number(dont));
    QCOMPARE(f.viewer->shown(), QStringLiteral("<p>d</p>"));
    QTRY_VERIFY(f.box()->hasFocus());
    // Enter searches; the mode buttons empty the box.
    f.type("cat");
    // The card is added after the text was typed, so only the Return key's fresh search can find
    // it. "cat" equals the text and ranks first; "a cat" is not listed because it was not added
    // today.
    f.add(f.set, "cat", "x", day(0));
    QTest::keyClick(f.box(), Qt::Key_Return);
    QCOMPARE(f.fronts(), QStringList({"cat", "cats"}));
    QTest::mouseClick(f.screen->BrowseAllCMD, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(f.box()->text(), QString());
    // Browse All lists all 10 cards of f.set: the 8 from the start, "it's" and "cat".
    QCOMPARE(f.list()->ListCount(), 10);
}

void TestBrowserCommands::contextMenu() {
    BrowserFixture f;
    f.open();
    // An empty list offers only the create and search commands.
    QList<MenuItem> items = Items(f.screen);
    QStringList texts;
    QList<int> idsInOrder;
    QList<bool> enabled;
    for (const MenuItem& item : items) {
        texts << item.text;
        idsInOrder << item.id;
        enabled << item.enabled;
    }
    // The separator carries the id 122 in its data; the ids are those that RunMenuCommand takes.
    QCOMPARE(idsInOrder, QList<int>({1, 122, 2, 3, 6, 4, 5}));
    QCOMPARE(texts, QStringList({"Select All", "-", "Edit Card", "Create new card\tCtrl+G", "Search for card\tCtrl+F",
                                 "Delete", "Move to another card set"}));
    // With no cards, Select All, Edit Card, Delete and Move are disabled; create and search stay
    // enabled.
    QCOMPARE(enabled, QList<bool>({false, true, false, true, true, false, false}));

    const qint32 a = f.add("a");
    const qint32 b = f.add("b");
    f.open();
    auto states = [&] {
        QList<bool> out;
        for (const MenuItem& item : Items(f.screen))
            if (item.id != 122)
                out << item.enabled;
        return out;
    };
    // One card selected: every item; two: no "Edit Card".
    QCOMPARE(f.list()->getMultiSelectedItems, QString::number(a));
    // open() selected the first card, so every command is enabled.
    QCOMPARE(states(), QList<bool>({true, true, true, true, true, true}));
    f.click(b, Qt::ControlModifier);
    // With two cards selected only Edit Card is disabled.
    QCOMPARE(states(), QList<bool>({true, false, true, true, true, true}));

    // The real popup runs the chosen item; closing it runs nothing.
    AnswerPopup(-1);
    f.click(a, {}, Qt::RightButton);
    QVERIFY(f.searched.isEmpty());
    // Id 6 is "Search for card"; choosing it records a search with empty text.
    AnswerPopup(6);
    f.click(a, {}, Qt::RightButton);
    QTRY_COMPARE(f.searched, QStringList({""}));
}

void TestBrowserCommands::contextMenuChoices() {
    BrowserFixture f;
    const qint32 a = f.add("a");
    const qint32 b = f.add("b");
    f.open();
    f.screen->RunMenuCommand(2);
    // Entries in f.opened are "<card id> <flag>"; command 2 (Edit Card) opens the selected card
    // with flag 1.
    QCOMPARE(f.opened, QStringList({QStringLiteral("%1 1").arg(a)}));
    f.screen->RunMenuCommand(3);
    // Command 3 creates a card in the browsed set.
    QCOMPARE(f.created, QStringList({QStringLiteral("||%1").arg(f.set)}));
    f.screen->RunMenuCommand(6);
    QCOMPARE(f.searched, QStringList({""}));
    f.screen->RunMenuCommand(1);
    // Command 1 selects both cards.
    QCOMPARE(f.list()->getMultiSelectedItems, ids({a, b}));
    // Delete and move ask first: No, and the dialog closed, change nothing.
    QStringList questions;
    // The steps are used in order: the delete question is answered No and its text recorded, then
    // the move dialog is cancelled.
    ModalDriver driver({answerQuestion(QMessageBox::No, &questions),
                        OnMoveDialog([](MoveToCopyToFrm* dialog) { dialog->CancelCmd_Click(); })});
    f.screen->RunMenuCommand(4);
    QCOMPARE(questions, QStringList({"Are you sure you want to delete selected cards?"}));
    f.screen->RunMenuCommand(5);
    // done() confirms that both steps were used.
    QVERIFY(driver.done());
    QVERIFY(f.exists(a) && f.exists(b));
    QCOMPARE(f.setOf(a), f.set);
}

void TestBrowserCommands::selectAll() {
    BrowserFixture f;
    const qint32 a = f.add("a");
    f.open();
    // One row: nothing.
    f.list()->setFocus();
    // Ctrl+A with a single row leaves that row selected and its back shown.
    QTest::keyClick(f.list(), Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(f.list()->getMultiSelectedItems, QString::number(a));
    QCOMPARE(f.viewer->shown(), QStringLiteral("<p>back</p>"));
    const qint32 b = f.add("b");
    const qint32 c = f.add("c");
    f.screen->RefreshDisplay();
    f.list()->setFocus();
    QTest::keyClick(f.list(), Qt::Key_A, Qt::ControlModifier);
    // QTRY is used because the selection is checked again until it holds.
    QTRY_COMPARE(f.list()->getMultiSelectedItems, ids({a, b, c}));
    QCOMPARE(f.viewer->shown(), QStringLiteral("&nbsp;"));
    QVERIFY(!f.screen->xCard());
    QVERIFY(f.screen->isEnabled());
}

void TestBrowserCommands::openingAndEditing() {
    BrowserFixture f;
    const qint32 a = f.add("a");
    const qint32 b = f.add("b");
    f.open();
    // A double-click and Enter open the shown card read-only.
    QTest::mouseDClick(f.list()->Row(f.rowOf(a)), Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(f.opened, QStringList({QStringLiteral("%1 0").arg(a)}));
    f.list()->setFocus();
    QTest::keyClick(f.list(), Qt::Key_Down);
    QCOMPARE(f.list()->getMultiSelectedItems, QString::number(b));
    QTest::keyClick(f.list(), Qt::Key_Return);
    QCOMPARE(f.opened.last(), QStringLiteral("%1 0").arg(b));
    QVERIFY(!f.list()->WaitingState);
    // Opening must not leave the list waiting or an override cursor set.
    QVERIFY(!QApplication::overrideCursor());
    // "Edit Card" opens it editable.
    f.screen->EditCardMnu();
    QCOMPARE(f.opened.last(), QStringLiteral("%1 1").arg(b));
    // Several selected, or a card deleted meanwhile: nothing opens.
    f.click(a, Qt::ControlModifier);
    // From here on nothing may open, so the recorded list starts empty.
    f.opened.clear();
    f.screen->List2_DblClick();
    f.screen->EditCardMnu();
    f.click(b);
    // The row is deleted in the database behind the screen, so the list still shows b but the
    // double-click must not open it.
    db().execute(QStringLiteral("DELETE FROM [Table1] WHERE ID=%1").arg(b));
    f.screen->List2_DblClick();
    QCOMPARE(f.opened, QStringList());
}

void TestBrowserCommands::toolButtons() {
    BrowserFixture f;
    f.open();
    // Each tool button runs its handler once: create in the browsed set, search with empty text,
    // and language tools with empty text.
    QTest::mouseClick(f.screen->CreateCardCMD, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(f.screen->SearchCmd, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(f.screen->LangToolsCMD, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(f.created, QStringList({QStringLiteral("||%1").arg(f.set)}));
    QCOMPARE(f.searched, QStringList({""}));
    QCOMPARE(f.looked, QStringList({""}));
    QCOMPARE(CardSetBrowserCtl::ToolTipText("CreateCardCMD"),
             QStringLiteral("Create new cards to study and review later.<br> Keyboard Shortcut: CTRL + G"));
    QCOMPARE(CardSetBrowserCtl::ToolTipText("SearchCmd"),
             QStringLiteral("Search for card<br> Keyboard Shortcut: CTRL + F"));
    QCOMPARE(CardSetBrowserCtl::ToolTipText("LangToolsCMD"),
             QStringLiteral("Language tools: get Translation, Pronunciation and Search dictionary<br> Keyboard "
                            "Shortcut: CTRL + T"));
    // Hovering asks for the tip over the button.
    QTest::mouseMove(f.screen->SearchCmd, QPoint(10, 10));
    // QTRY waits until hovering has set the tool-tip target to the button under the mouse.
    QTRY_COMPARE(FormsModule::ToolTipTargetHwnd.data(), static_cast<QWidget*>(f.screen->SearchCmd));
}

void TestBrowserCommands::openCardsStopDeleteAndMove() {
    BrowserFixture f;
    const qint32 a = f.add("a");
    const qint32 b = f.add("b");
    const qint32 c = f.add("c");
    f.open();
    // The real card window: a double-click opens the shown card read-only, "Edit Card" for editing.
    ControlHooks::handlers().OpenDisplayCardFrm = MathModule::OpenDisplayCardFrm;
    QTest::mouseDClick(f.list()->Row(f.rowOf(a)), Qt::LeftButton, {}, QPoint(5, 5));
    QPointer<DisplayCardFrm> first = shownCardWindow(a);
    QVERIFY(first);
    QVERIFY(first->NewEditor1->EditorReadOnly);
    f.click(c);
    f.screen->EditCardMnu();
    QPointer<DisplayCardFrm> third = shownCardWindow(c);
    QVERIFY(third);
    QVERIFY(!third->NewEditor1->EditorReadOnly);
    // Opening card windows leaves the host window enabled.
    QVERIFY(f.host->isEnabled());

    f.click(a);
    f.click(b, Qt::ControlModifier);
    f.click(c, Qt::ControlModifier);
    // Every open card of the selection is visited; nothing is asked and nothing deleted or moved.
    QVERIFY(!f.screen->SelectedCardsAreClosed());
    QStringList questions;
    ModalDriver driver({answerQuestion(QMessageBox::Yes, &questions)});
    f.screen->DeleteCardSub();
    f.screen->MoveCardsMnu();
    // The wait gives any question or dialog time to appear; none may, and no card is deleted or
    // moved.
    QTest::qWait(200);
    QVERIFY(questions.isEmpty());
    QVERIFY(f.exists(a) && f.exists(b) && f.exists(c));
    QVERIFY(!QApplication::activeModalWidget());
    // Closed windows stop nothing.
    delete first.data();
    delete third.data();
    QVERIFY(f.screen->SelectedCardsAreClosed());
}

void TestBrowserCommands::deleteCards() {
    BrowserFixture f;
    // The last argument lists the card's media files, separated by "|".
    const qint32 a = f.add(f.set, "a", "x", day(-5), "0", "a.jpg|a.mp3");
    const qint32 b = f.add(f.set, "b", "x", day(-5), "0", "b.jpg");
    const qint32 c = f.add(f.set, "c", "<p>c</p>", day(-5), "0", "c.jpg");
    f.open();
    // The discarded-media record starts empty, so the counts below cover only this test.
    FileHandlingMod::ResetSessionMediaFiles();
    // The Ctrl-click adds b to a, which open() selected.
    f.click(b, Qt::ControlModifier);
    QStringList questions;
    {
        ModalDriver driver({answerQuestion(QMessageBox::No, &questions)});
        f.list()->setFocus();
        QTest::keyClick(f.list(), Qt::Key_Delete);
        QVERIFY(driver.done());
    }
    QVERIFY(f.exists(a) && f.exists(b));
    // Answering No deletes no card and discards no media file.
    QCOMPARE(DiscardedMediaFiles.Count(), 0);

    // A card deleted meanwhile is skipped.
    db().execute(QStringLiteral("DELETE FROM [Table1] WHERE ID=%1").arg(b));
    {
        ModalDriver driver({answerQuestion(QMessageBox::Yes, &questions)});
        f.screen->DeleteCardSub();
        QVERIFY(driver.done());
    }
    // One question for each of the two delete attempts.
    QCOMPARE(questions.size(), 2);
    QVERIFY(!f.exists(a) && f.exists(c));
    QCOMPARE(f.fronts(), QStringList({"c"}));
    // Both media files of the deleted card a are discarded; c was not selected and keeps its file.
    QVERIFY(DiscardedMediaFiles.Exists("a.jpg") && DiscardedMediaFiles.Exists("a.mp3"));
    QVERIFY(!DiscardedMediaFiles.Exists("c.jpg"));
    QCOMPARE(f.viewer->shown(), QStringLiteral("&nbsp;"));
    QVERIFY(f.screen->isEnabled());
    QVERIFY(!f.list()->WaitingState);
}

void TestBrowserCommands::failedDeletionChangesNothing() {
    BrowserFixture f;
    const qint32 a = f.add(f.set, "a", "<p>a</p>", day(-5), "0", "a.jpg");
    const qint32 b = f.add(f.set, "b", "x", day(-5), "0", "b.jpg");
    f.open();
    f.click(b, Qt::ControlModifier);
    // The second deletion fails: the first is rolled back and its files stay.
    QVERIFY(db().execute(QStringLiteral("CREATE TRIGGER KeepB BEFORE DELETE ON [Table1] WHEN OLD.ID=%1 BEGIN "
                                        "SELECT RAISE(ABORT, 'kept'); END")
                             .arg(b)));
    FileHandlingMod::ResetSessionMediaFiles();
    // The viewer's number of loaded backs is noted to show that the failed deletion reloads
    // nothing.
    const int backs = f.viewer->backs.size();
    QStringList questions;
    ModalDriver driver({answerQuestion(QMessageBox::Yes, &questions)});
    f.screen->DeleteCardSub();
    QVERIFY(driver.done());
    QVERIFY(f.exists(a) && f.exists(b));
    QCOMPARE(DiscardedMediaFiles.Count(), 0);
    QCOMPARE(f.fronts(), QStringList({"a", "b"}));
    QCOMPARE(f.list()->getMultiSelectedItems, ids({a, b}));
    QCOMPARE(f.viewer->backs.size(), backs);
    QVERIFY(f.screen->isEnabled());
    QVERIFY(!f.list()->WaitingState);
    // The failed deletion leaves no transaction open.
    QVERIFY(!db().inTransaction());
}

void TestBrowserCommands::moveDialog() {
    BrowserFixture f;
    // A third set, so the picker offers two sets other than the browsed one.
    const qint32 third = NewDBFunctionsMod::CreateNewCardSet(QStringLiteral("Adjectives"));
    const qint32 a = f.add("a");
    const qint32 b = f.add("b");
    const qint32 c = f.add("c");
    f.open();
    // The selection is a, chosen by open(), plus c.
    f.click(c, Qt::ControlModifier);

    // The browsed set is never offered; the first other set is chosen. Closing with Escape moves nothing.
    QStringList offered;
    {
        ModalDriver driver({OnMoveDialog([&](MoveToCopyToFrm* dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("Move to another card set"));
            QCOMPARE(dialog->TipLBL->text(), QStringLiteral("Move the selected cards to:"));
            CardSetsList* sets = dialog->SelectListCtl1->CardSetList;
            for (int i = 0; i < sets->ListCount(); ++i)
                offered << sets->Row(i)->Caption();
            // The first offered set, "Nouns", is f.other and is preselected.
            QCOMPARE(dialog->SelectListCtl1->ChoosenListID, f.other);
            QVERIFY(!dialog->ProgressBar1->isVisible());
            QTest::keyClick(dialog, Qt::Key_Escape);
        })});
        f.screen->MoveCardsMnu();
        QVERIFY(driver.done());
    }
    QCOMPARE(offered, QStringList({"Nouns", "Adjectives"}));
    QCOMPARE(f.setOf(a), f.set);

    // A double-click in the picker moves at once; closing is refused meanwhile.
    bool refused = false;
    {
        ModalDriver driver({OnMoveDialog([&](MoveToCopyToFrm* dialog) {
            // The timer is parented to the dialog so it dies with it. On each loop pass it waits
            // until the move has started, then tries close() and Escape, and notes whether the
            // dialog stayed open, still moving, with OK disabled.
            QTimer* closer = new QTimer(dialog);
            closer->setInterval(0);
            QObject::connect(closer, &QTimer::timeout, dialog, [dialog, &refused, closer] {
                if (!dialog->Moving())
                    return;
                dialog->close();
                QTest::keyClick(dialog, Qt::Key_Escape);
                refused = dialog->isVisible() && dialog->Moving() && !dialog->OkCmd->Enabled();
                closer->stop();
            });
            closer->start();
            dialog->SelectListCtl1->SelectListByID(third);
            // Both the visible selection and the chosen ID are set, as in the chooser test.
            dialog->SelectListCtl1->ChoosenListID = third;
            // The double-click signal is deferred so that it starts the move inside the dialog's
            // own event loop, where the closer timer can run.
            Later(dialog, [dialog] { emit dialog->SelectListCtl1->DblClick(); });
        })});
        f.screen->MoveCardsMnu();
        QVERIFY(driver.done());
    }
    QVERIFY(refused);
    QCOMPARE(f.setOf(a), third);
    QCOMPARE(f.setOf(c), third);
    // Only the selected cards a and c moved; b stays and is the only card left in the list.
    QCOMPARE(f.setOf(b), f.set);
    QCOMPARE(f.fronts(), QStringList({"b"}));
    // The card shown last has gone: nothing is selected.
    QCOMPARE(f.list()->getMultiSelectedItems, QString());
    QCOMPARE(f.viewer->shown(), QStringLiteral("&nbsp;"));
    QVERIFY(!QApplication::activeModalWidget());

    // With no other set the picker is empty and OK asks for one.
    db().execute(QStringLiteral("DELETE FROM CardSets WHERE ID<>%1").arg(f.set));
    f.click(b);
    QStringList messages;
    {
        // Three steps: the empty dialog presses OK, the message it raises is answered Ok, and then
        // the dialog, still showing with OK enabled, is cancelled.
        ModalDriver driver({OnMoveDialog([](MoveToCopyToFrm* dialog) {
                                QCOMPARE(dialog->SelectListCtl1->CardSetList->ListCount(), 0);
                                QCOMPARE(dialog->SelectListCtl1->ChoosenListID, -1);
                                Later(dialog, [dialog] { dialog->OkCmd_Click(); });
                            }),
                            answerQuestion(QMessageBox::Ok, &messages), OnMoveDialog([](MoveToCopyToFrm* dialog) {
                                QVERIFY(dialog->OkCmd->Enabled());
                                dialog->CancelCmd_Click();
                            })});
        f.screen->MoveCardsMnu();
        QVERIFY(driver.done());
    }
    QCOMPARE(messages, QStringList({"Please, select card set or create one."}));
    QCOMPARE(f.setOf(b), f.set);
}

void TestBrowserCommands::moveProgress() {
    BrowserFixture f;
    QList<qint32> cards;
    // A single transaction around the 201 inserts.
    db().execute(QStringLiteral("BEGIN"));
    for (int i = 0; i < 201; ++i)
        cards << f.add(QStringLiteral("card %1").arg(i));
    db().execute(QStringLiteral("COMMIT"));
    f.open();
    // The progress bar's value read after the move returns, or -1 if no move dialog was ever seen.
    double last = -1;
    auto moveAll = [&] {
        ProgressNotes notes;
        ModalDriver driver(
            {OnMoveDialog([](MoveToCopyToFrm* dialog) { Later(dialog, [dialog] { dialog->OkCmd_Click(); }); })});
        f.screen->MoveCardsMnu();
        // The dialog is still reachable here through the QPointer if it has not been destroyed.
        last = notes.dialog ? notes.dialog->ProgressBar1->Value() : -1;
        // The commit's 100 may be noted too while the browser refreshes; it is checked as the last value.
        if (!notes.values.isEmpty() && notes.values.last() == 100.0)
            notes.values.removeLast();
        return notes.values;
    };
    // One card: 0 after its update, 100 after the commit.
    QList<double> values = moveAll();
    QCOMPARE(values, QList<double>({0.0}));
    QCOMPARE(last, 100.0);
    QCOMPARE(f.setOf(cards[0]), f.other);
    // One of the 201 cards has moved, leaving 200 in the list.
    QCOMPARE(f.list()->ListCount(), 200);

    // 200 cards: steps of 0.5 after each update, 100 after the commit.
    f.screen->SelectAllCardsMnu();
    // The selected IDs are joined with commas, so 199 commas mean 200 cards.
    QTRY_COMPARE(f.list()->getMultiSelectedItems.count(',') + 1, 200);
    values = moveAll();
    // The 0-ms polling can miss some changes, so at least 100 distinct values are required rather
    // than one for every card.
    QVERIFY(values.size() >= 100);
    for (int i = 0; i < values.size(); ++i)
        QCOMPARE(values[i] * 2, double(qRound(values[i] * 2)));
    QVERIFY(values.contains(0.5));
    QVERIFY(values.contains(99.0));
    QCOMPARE(last, 100.0);
    QCOMPARE(f.list()->ListCount(), 0);
    // All 201 cards are now in f.other.
    QCOMPARE(
        db().openRecordset(QStringLiteral("SELECT ID FROM [Table1] WHERE CardSetID=%1").arg(f.other)).recordCount(),
        201);
}

void TestBrowserCommands::failedMove() {
    BrowserFixture f;
    const qint32 a = f.add("a");
    const qint32 b = f.add("b");
    f.open();
    f.click(b, Qt::ControlModifier);
    // The trigger aborts any update of b, so the move fails after the dialog's OK.
    QVERIFY(db().execute(QStringLiteral("CREATE TRIGGER KeepB BEFORE UPDATE ON [Table1] WHEN OLD.ID=%1 BEGIN "
                                        "SELECT RAISE(ABORT, 'kept'); END")
                             .arg(b)));
    QStringList messages;
    bool usable = false;
    // Steps in order: OK is pressed inside the dialog's loop, the failure message is answered Ok,
    // and then the dialog, shown again, is checked and closed.
    ModalDriver driver(
        {OnMoveDialog([](MoveToCopyToFrm* dialog) { Later(dialog, [dialog] { dialog->OkCmd_Click(); }); }),
         answerQuestion(QMessageBox::Ok, &messages), OnMoveDialog([&](MoveToCopyToFrm* dialog) {
             // After the failure the dialog must be back to its idle state: not moving, with its
             // buttons and picker enabled and the progress bar hidden.
             usable = !dialog->Moving() && dialog->OkCmd->Enabled() && dialog->CancelCmd->Enabled() &&
                      dialog->SelectListCtl1->isEnabled() && !dialog->ProgressBar1->isVisible();
             dialog->close();
         })});
    f.screen->MoveCardsMnu();
    QVERIFY(driver.done());
    QCOMPARE(messages.size(), 1);
    QVERIFY(messages.first().startsWith("The cards were not moved"));
    QVERIFY(usable);
    QCOMPARE(f.setOf(a), f.set);
    QCOMPARE(f.setOf(b), f.set);
    QCOMPARE(f.fronts(), QStringList({"a", "b"}));
    // The failed move leaves no transaction open and neither card has changed set.
    QVERIFY(!db().inTransaction());
}

// QTEST_MAIN builds the application object and runs every private slot of TestBrowserCommands.
QTEST_MAIN(TestBrowserCommands)
#include "tst_browsercommands.moc"
