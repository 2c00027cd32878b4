/*
 * Tests the card-set picker `SelectListCtl` by driving it with real mouse, key and wheel events
 * inside a host window and checking the set it chooses. Each test builds a `PickerFixture`. The
 * fixture seeds a fresh card database with sets and puts the picker of one kind into a window.
 * That window also holds a button named "SelectListCMD" and a text box, as the card windows have.
 * The picker's kind comes from the "ListType" property: 0 is the drop-down, 1 is the move dialog,
 * and 2 disables creating. A kind fixes the font size, which buttons show and whether a choice
 * needs a release or a double-click. Hosts learn of a choice through the `DblClick` signal and
 * read `ChoosenListID` and `SelectedListName`.
 */
#include "browse/CardSetsList.h"
#include "browse/SelectListCtl.h"
#include "controls/ControlHooks.h"
#include "controls/FormsModule.h"
#include "controls/ListCMD.h"
#include "controls/MyGifCtl.h"
#include "controls/cmd.h"
#include "store/CardSets.h"
#include "tests/store/CardStoreFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest/qtestspontaneevent.h>
#include <QtTest>

using namespace testsupport;

namespace {

// Card sets "Set 1".."Set n" in that rank order; their IDs in list order.
QList<qint32> SeedSets(int count) {
    QList<qint32> ids;
    // Numbering starts at 1, so `ids[i]` holds "Set i+1"; the tests rely on this offset, for
    // example `ids[1]` is "Set 2".
    for (int i = 1; i <= count; ++i)
        ids << NewDBFunctionsMod::CreateNewCardSet(QStringLiteral("Set %1").arg(i));
    return ids;
}

// A host window as the card windows build it: its card-set button "SelectListCMD", a text box, and the
// picker of a kind over a keyed card database.
struct PickerFixture {
    // Declared first so the database exists before the constructor seeds it, and is destroyed only
    // after the destructor body has deleted the window.
    CardDatabaseStore store;
    QList<qint32> ids;
    // Held by `QPointer` because `WA_DeleteOnClose` lets a test's `close()` delete the window; the
    // destructor then deletes a null pointer, which does nothing.
    QPointer<QWidget> window = new QWidget;
    // The button, the text box and the picker are children of the window and are deleted with it.
    cmd* selectButton = new cmd(window);
    QLineEdit* other = new QLineEdit(window);
    SelectListCtl* picker = new SelectListCtl(window);

    explicit PickerFixture(int kind, int sets = 3) {
        ids = SeedSets(sets);
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->resize(400, 420);
        selectButton->setObjectName(QStringLiteral("SelectListCMD"));
        selectButton->setCaption(QStringLiteral("Before"));
        other->move(250, 0);
        picker->move(0, 40);
        // The kind takes effect only through `ReadProperties`; calling `setListType` alone changes
        // no layout, as `listTypeAtRunTimeIsOnlyStored` checks.
        picker->ReadProperties(PropertyBag(QVariantMap{{QStringLiteral("ListType"), kind}}));
        window->show();
        window->activateWindow();
        // Focus and `LoseFocus` checks need an active window; a failure only warns, so later
        // checks report the real symptom.
        if (!QTest::qWaitForWindowActive(window))
            qWarning("window not active");
        // The list is filled after the window is shown and the kind is set, so rows get the kind's
        // font size.
        picker->loadit();
    }
    ~PickerFixture() {
        // Clears the create hook, so a lambda that captured a finished test's locals is never
        // called later.
        ControlHooks::handlers().AddNewDeck = nullptr;
        delete window.data();
    }
    // `Row(i)` indexes the pool of row widgets; the pool can hold more rows than there are sets,
    // which is why `captions` skips hidden rows.
    ListCMD* row(int i) const { return picker->CardSetList->Row(i); }
    QStringList captions() const {
        QStringList out;
        for (int i = 0; i < picker->CardSetList->PoolSize(); ++i)
            if (!row(i)->isHidden())
                out << row(i)->Caption();
        return out;
    }
    void press(int i) {
        // Press and release at the same point inside the row, so the row sees a complete click.
        QTest::mousePress(row(i), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseRelease(row(i), Qt::LeftButton, {}, QPoint(5, 5));
    }
    // A real double-click: the first click selects the row.
    void doubleClick(int i) {
        press(i);
        QTest::mouseDClick(row(i), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseRelease(row(i), Qt::LeftButton, {}, QPoint(5, 5));
    }
};

// A wheel turn as the window system delivers it: to the widget under the pointer, on to its parents.
void Turn(QWidget* target, int delta) {
    // Angle delta ±120 is one wheel notch: -120 scrolls down one row, +120 scrolls up one; the
    // pixel delta is left empty.
    QWheelEvent wheel(QPointF(3, 3), target->mapToGlobal(QPointF(3, 3)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // Without the spontaneous flag, `QApplication` would not hand an ignored wheel event from the
    // row on to the list that scrolls.
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    qApp->notify(target, &wheel); // sendEvent would make it a synthetic event, which is not passed on
}

} // namespace

// QtTest runs each slot in turn; each builds its own fixture and so its own database.
class tst_Picker : public QObject {
    Q_OBJECT
private slots:
    void kinds_data();
    void kinds();
    void listTypeAtRunTimeIsOnlyStored();
    void loaditAvoidsAndSelectsById();
    void dropDownChoosesOnRelease();
    void moveDialogChoosesOnDoubleClickOrEnter();
    void shownDropDownTakesTheWheelAndEnd();
    void secondChoiceDuringHandlerIgnored();
    void hostClosingItsWindowInHandler();
    void createNewCardSet();
    void loseFocusOnlyWithinTheWindow();
    void closedDatabase();
};

// Columns: the kind, the row font size it gives, whether "Create new card set" is enabled, and
// whether the close button shows; kind 7 matches kind 2 except that creating stays enabled.
void tst_Picker::kinds_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("fontSize");
    QTest::addColumn<bool>("createEnabled");
    QTest::addColumn<bool>("closeShown");
    QTest::newRow("drop-down") << 0 << 14 << true << true;
    QTest::newRow("move dialog") << 1 << 11 << true << false;
    QTest::newRow("create disabled") << 2 << 12 << false << false;
    QTest::newRow("other") << 7 << 12 << true << false;
}

void tst_Picker::kinds() {
    QFETCH(int, kind);
    QFETCH(int, fontSize);
    QFETCH(bool, createEnabled);
    QFETCH(bool, closeShown);
    // Twelve sets, so the font check covers many pooled rows.
    PickerFixture f(kind, 12);
    SelectListCtl* p = f.picker;
    QCOMPARE(p->CardSetList->FontSize(), qint16(fontSize));
    for (int i = 0; i < p->CardSetList->PoolSize(); ++i)
        QCOMPARE(f.row(i)->FontSize(), qint16(fontSize));
    QCOMPARE(p->AddNewDeck->Enabled(), createEnabled);
    QVERIFY(p->AddNewDeck->isVisible());
    QCOMPARE(p->CloseCmd->isVisible(), closeShown);
    QCOMPARE(p->AddNewDeck->Caption(), QStringLiteral("Create new card set"));
    // The inner list's own type is 3 whatever the picker's kind.
    QCOMPARE(p->CardSetList->ListType(), 3);
    QCOMPARE(p->CardSetList->CheckedColor(), FormsModule::AccentColor());
    // Every set in rank order; the list sits below the button, the close button at the right.
    QCOMPARE(f.captions().first(), QStringLiteral("Set 1"));
    QVERIFY(p->CardSetList->geometry().top() >= p->AddNewDeck->geometry().bottom());
    if (closeShown)
        QVERIFY(p->CloseCmd->x() >= p->AddNewDeck->geometry().right());
    // The close button hides the picker and changes nothing else.
    p->SelectListByID(f.ids[1]);
    QTest::mouseClick(p->CloseCmd, Qt::LeftButton, {}, QPoint(5, 5));
    // Where the close button is hidden the click does nothing, so the picker is only required to
    // hide when the button shows.
    QVERIFY(!p->isVisible() || !closeShown);
    QCOMPARE(p->ChoosenListID, f.ids[1]);

    PropertyBag saved;
    // The kind is written back as it was read, so a saved form reloads as the same kind.
    p->WriteProperties(saved);
    QCOMPARE(saved.ReadProperty(QStringLiteral("ListType")).toInt(), kind);
    p->hideAddNewDeckButton();
    QVERIFY(p->AddNewDeck->isHidden());
}

void tst_Picker::listTypeAtRunTimeIsOnlyStored() {
    PickerFixture f(0);
    // Stores the new kind and marks it changed, yet the font stays 14 and the close button stays
    // until the properties are read again.
    f.picker->setListType(1);
    QCOMPARE(f.picker->ListType(), 1);
    QVERIFY(f.picker->IsPropertyChanged(QStringLiteral("ListType")));
    QCOMPARE(f.picker->CardSetList->FontSize(), qint16(14));
    QVERIFY(f.picker->CloseCmd->isVisible());
    f.picker->ReadProperties(PropertyBag(QVariantMap{{QStringLiteral("ListType"), 1}}));
    QVERIFY(!f.picker->CloseCmd->isVisible());
    QCOMPARE(f.picker->CardSetList->FontSize(), qint16(11));
}

void tst_Picker::loaditAvoidsAndSelectsById() {
    {
        // Leaving out the only set: the empty label; the move dialog's kind then has no choice.
        PickerFixture f(1, 1);
        // 99 is a marker value, proving that `loadit` does not reset the chosen ID.
        f.picker->ChoosenListID = 99;
        // `AvoidID` leaves that set out of the list; here it is the only set, so the list is
        // empty.
        f.picker->AvoidID = f.ids[0];
        f.picker->loadit();
        QCOMPARE(f.picker->CardSetList->ListCount(), 0);
        QVERIFY(f.picker->CardSetList->NoDatatoPreviewLbl()->isVisible());
        QCOMPARE(f.picker->ChoosenListID, 99); // loadit alone keeps the last value
        // On an empty list, going to the first item clears the choice to -1 and the name to empty.
        f.picker->GotoFirstItem();
        QCOMPARE(f.picker->ChoosenListID, -1);
        QCOMPARE(f.picker->SelectedListName, QString());
        // The card database still has it.
        QCOMPARE(NewDBFunctionsMod::GetCardSetNameById(f.ids[0]), QStringLiteral("Set 1"));
    }
    {
        PickerFixture f(1, 4);
        f.picker->AvoidID = f.ids[1];
        f.picker->loadit();
        QCOMPARE(f.captions(), (QStringList{"Set 1", "Set 3", "Set 4"}));
        f.picker->GotoFirstItem();
        QCOMPARE(f.picker->ChoosenListID, f.ids[0]);
        QCOMPARE(f.picker->SelectedListName, QStringLiteral("Set 1"));
        f.picker->GotoLastItem();
        QCOMPARE(f.picker->ChoosenListID, f.ids[3]);
        f.picker->SelectListByID(f.ids[2]);
        QCOMPARE(f.picker->ChoosenListID, f.ids[2]);
        QCOMPARE(f.picker->SelectedListName, QStringLiteral("Set 3"));
        // A set that is not listed (left out, or deleted meanwhile) leaves nothing chosen.
        for (qint32 missing : {f.ids[1], 9999}) {
            // Reloading first, so a selection left by the previous pass cannot mask the result.
            f.picker->loadit();
            f.picker->SelectListByID(missing);
            QCOMPARE(f.picker->ChoosenListID, -1);
            QCOMPARE(f.picker->CardSetList->getSelectedICardSetID, -1);
        }
    }
}

void tst_Picker::dropDownChoosesOnRelease() {
    PickerFixture f(0);
    QSignalSpy dbl(f.picker, &SelectListCtl::DblClick);
    qint32 seen = -2;
    bool busyInHandler = false;
    bool waitingInHandler = false;
    // The handler records the picker's state during the emission: it must be busy and waiting
    // then, and neither afterwards.
    QObject::connect(f.picker, &SelectListCtl::DblClick, f.picker, [&] {
        seen = f.picker->ChoosenListID;
        busyInHandler = f.picker->Busy();
        waitingInHandler = f.picker->CardSetList->WaitingState;
    });
    // In the drop-down a press only selects; the release is what emits `DblClick`.
    QTest::mousePress(f.row(1), Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(dbl.size(), 0);
    QCOMPARE(f.picker->ChoosenListID, f.ids[1]); // the press selects
    QTest::mouseRelease(f.row(1), Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(dbl.size(), 1);
    QCOMPARE(seen, f.ids[1]);
    QCOMPARE(f.picker->SelectedListName, QStringLiteral("Set 2"));
    QVERIFY(busyInHandler && waitingInHandler);
    QVERIFY(!f.picker->Busy());
    QVERIFY(!f.picker->CardSetList->WaitingState);
    QVERIFY(!f.picker->CardSetList->WaitingGIF()->isVisible());
    // The right button chooses too.
    QTest::mousePress(f.row(2), Qt::RightButton, {}, QPoint(5, 5));
    QTest::mouseRelease(f.row(2), Qt::RightButton, {}, QPoint(5, 5));
    QCOMPARE(dbl.size(), 2);
    QCOMPARE(seen, f.ids[2]);

    // A host that hides the picker on the choice: the double-click's second half finds nothing.
    QObject::connect(f.picker, &SelectListCtl::DblClick, f.picker, [&] { f.picker->hide(); });
    dbl.clear();
    f.doubleClick(0);
    QCOMPARE(dbl.size(), 1);
}

void tst_Picker::moveDialogChoosesOnDoubleClickOrEnter() {
    PickerFixture f(1);
    QSignalSpy dbl(f.picker, &SelectListCtl::DblClick);
    // In the move dialog a single click only selects; choosing needs a double-click or Enter.
    f.press(1);
    QCOMPARE(dbl.size(), 0);
    QCOMPARE(f.picker->ChoosenListID, f.ids[1]);
    f.doubleClick(2);
    QCOMPARE(dbl.size(), 1);
    QCOMPARE(f.picker->ChoosenListID, f.ids[2]);
    // Up from row 2 moves to row 1, and Enter then chooses `ids[1]`.
    QTest::keyClick(f.picker->CardSetList, Qt::Key_Up);
    QTest::keyClick(f.picker->CardSetList, Qt::Key_Return);
    QCOMPARE(dbl.size(), 2);
    QCOMPARE(f.picker->ChoosenListID, f.ids[1]);
}

void tst_Picker::shownDropDownTakesTheWheelAndEnd() {
    // 25 sets, so the list is taller than the picker and scrolls.
    PickerFixture f(0, 25);
    QSignalSpy dbl(f.picker, &SelectListCtl::DblClick);
    f.picker->GotoFirstItem();
    // Focus given to the picker passes on to its inner list, which is what receives the keys.
    f.picker->setFocus(); // as a host opens its drop-down
    QTRY_VERIFY(f.picker->CardSetList->hasFocus());
    Turn(f.row(1), -120);
    // The scroll value starts at 1 after going to the first item, so one notch down gives 2 and
    // one notch up gives 1 again.
    QCOMPARE(f.picker->CardSetList->ScrollValue(), 2);
    Turn(f.row(1), 120);
    QCOMPARE(f.picker->CardSetList->ScrollValue(), 1);
    QTest::keyClick(f.picker->CardSetList, Qt::Key_End);
    QCOMPARE(f.picker->ChoosenListID, f.ids.last());
    QVERIFY(f.captions().contains(QStringLiteral("Set 25")));
    QCOMPARE(dbl.size(), 0); // End only selects; Enter chooses
    QTest::keyClick(f.picker->CardSetList, Qt::Key_Return);
    QCOMPARE(dbl.size(), 1);
    QCOMPARE(f.picker->SelectedListName, QStringLiteral("Set 25"));
    QTest::keyClick(f.picker->CardSetList, Qt::Key_Home);
    QCOMPARE(f.picker->ChoosenListID, f.ids.first());
    QCOMPARE(f.picker->CardSetList->ScrollValue(), 1);
}

void tst_Picker::secondChoiceDuringHandlerIgnored() {
    PickerFixture f(1);
    QSignalSpy dbl(f.picker, &SelectListCtl::DblClick);
    // While the first choice's handler runs, four more routes to a choice are tried: a direct
    // signal, a double-click, Enter and `MoveDown`.
    QObject::connect(f.picker, &SelectListCtl::DblClick, f.picker, [&] {
        // The move dialog pumps events in its handler; a second choice then must not re-enter.
        emit f.picker->CardSetList->DblClick();
        f.doubleClick(0);
        QTest::keyClick(f.picker->CardSetList, Qt::Key_Return);
        f.picker->MoveDown();
    });
    f.doubleClick(1);
    // Only the first choice is counted, and the selection stays on `ids[1]` despite the
    // double-click on row 0 and `MoveDown`.
    QCOMPARE(dbl.size(), 1);
    QCOMPARE(f.picker->ChoosenListID, f.ids[1]);
    QCOMPARE(f.picker->CardSetList->getSelectedICardSetID, f.ids[1]);
    // Afterwards a choice goes through again.
    f.doubleClick(2);
    QCOMPARE(dbl.size(), 2);
}

void tst_Picker::hostClosingItsWindowInHandler() {
    // Kind 0 chooses on a single click, and kind 1 needs a double-click.
    for (int kind : {0, 1}) {
        auto* f = new PickerFixture(kind);
        QPointer<QWidget> window = f->window;
        QPointer<SelectListCtl> picker = f->picker;
        // Closing deletes the window, and the picker with it, while the picker is still inside its
        // own event handling.
        QObject::connect(picker, &SelectListCtl::DblClick, window, [&] { window->close(); });
        if (kind == 0)
            f->press(1);
        else
            f->doubleClick(1);
        // Deletion is deferred, so the test waits for the `QPointer` to clear.
        QTRY_VERIFY(!window);
        QVERIFY(!picker);
        // The fixture's window pointer is now null, so its destructor only tears down the store.
        delete f;
    }
}

void tst_Picker::createNewCardSet() {
    PickerFixture f(0);
    QSignalSpy dbl(f.picker, &SelectListCtl::DblClick);
    ControlHooks::Handlers& hooks = ControlHooks::handlers();
    f.picker->SelectListByID(f.ids[0]);
    const QStringList before = f.captions();

    // Cancelled, and a name the store refused: nothing changes.
    for (int i = 0; i < 2; ++i) {
        int asked = 0;
        hooks.AddNewDeck = [&] {
            ++asked;
            return qint32(0);
        };
        QTest::mouseClick(f.picker->AddNewDeck, Qt::LeftButton, {}, QPoint(5, 5));
        QCOMPARE(asked, 1);
        QCOMPARE(f.captions(), before);
        QCOMPARE(f.picker->ChoosenListID, f.ids[0]);
        QCOMPARE(f.picker->CardSetList->getSelectedICardSetID, f.ids[0]);
        QCOMPARE(f.selectButton->Caption(), QStringLiteral("Before"));
    }

    // Accepted: the new set is chosen by its ID even when another set was created after it.
    qint32 created = 0;
    // A second set is made after the new one, so choosing the last row would pick the wrong set;
    // only choosing by the returned ID passes.
    hooks.AddNewDeck = [&] {
        created = NewDBFunctionsMod::CreateNewCardSet(QStringLiteral("O'Neil \u0643\u0644\u0645\u0629"));
        NewDBFunctionsMod::CreateNewCardSet(QStringLiteral("Made elsewhere"));
        return created;
    };
    QTest::mouseClick(f.picker->AddNewDeck, Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(created > 0);
    QCOMPARE(f.picker->ChoosenListID, created);
    QCOMPARE(f.picker->SelectedListName, QStringLiteral("O'Neil \u0643\u0644\u0645\u0629"));
    QCOMPARE(f.picker->CardSetList->getSelectedICardSetID, created);
    // The first three captions are the seeded sets; both new sets follow in creation order.
    QCOMPARE(f.captions().mid(3), (QStringList{"O'Neil \u0643\u0644\u0645\u0629", "Made elsewhere"}));
    // In kind 0 the chosen name is also written onto the host's "SelectListCMD" button.
    QCOMPARE(f.selectButton->Caption(), f.picker->SelectedListName);
    // Creating a set selects it but is not a choice, so no `DblClick` is emitted.
    QCOMPARE(dbl.size(), 0);

    // The move dialog's kind has no button to caption; the new set is still chosen and last.
    PickerFixture move(1);
    move.selectButton->setCaption(QStringLiteral("Untouched"));
    hooks.AddNewDeck = [&] { return created = NewDBFunctionsMod::CreateNewCardSet(QStringLiteral("Newest")); };
    QTest::mouseClick(move.picker->AddNewDeck, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(move.picker->ChoosenListID, created);
    QCOMPARE(move.captions().last(), QStringLiteral("Newest"));
    QCOMPARE(move.selectButton->Caption(), QStringLiteral("Untouched"));
}

void tst_Picker::loseFocusOnlyWithinTheWindow() {
    PickerFixture f(0);
    QSignalSpy lose(f.picker, &SelectListCtl::LoseFocus);
    f.press(0);
    QVERIFY(f.picker->CardSetList->hasFocus());
    // Another window becoming active (a dialog the picker opened) is no loss.
    QWidget dialog;
    auto* box = new QLineEdit(&dialog);
    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    box->setFocus();
    QTRY_VERIFY(box->hasFocus());
    QCOMPARE(lose.size(), 0);
    dialog.close();
    f.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(f.window));
    f.picker->CardSetList->setFocus();
    QTRY_VERIFY(f.picker->CardSetList->hasFocus());
    QCOMPARE(lose.size(), 0);
    // Another control of the host's window takes the focus.
    f.other->setFocus();
    // Only focus moving to another control in the same window emits `LoseFocus`.
    QTRY_COMPARE(lose.size(), 1);
}

void tst_Picker::closedDatabase() {
    PickerFixture f(1);
    // After the card database is closed, loading yields an empty list, and going to the first item
    // gives -1 rather than failing.
    NewDBFunctionsMod::CloseListsRS();
    f.picker->loadit();
    QCOMPARE(f.picker->CardSetList->ListCount(), 0);
    f.picker->GotoFirstItem();
    QCOMPARE(f.picker->ChoosenListID, -1);
}

QTEST_MAIN(tst_Picker)
#include "tst_picker.moc"
