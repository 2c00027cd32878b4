#include "browse/CardSetsList.h"
#include "browse/HookedList.h"
#include "browse/ListRecordset.h"
#include "browse/RowImage.h"
#include "browse/modHook.h"
#include "controls/ListCMD.h"
#include "controls/MyGifCtl.h"
#include "controls/Picture.h"
#include "platform/Twips.h"
#include "store/CardSets.h"
#include "store/LanguageDatabase.h"
#include "tests/store/CardStoreFixture.h"

#include <QLabel>
#include <QMimeData>
#include <QSignalSpy>
#include <QtTest/qtestspontaneevent.h>
#include <QtTest>

using namespace testsupport;

namespace {

// Pixel heights that give exactly 8 rows: 20 + 8 x 420 (or 600) twips and a little.
int EightRowsHeight(int kind) {
    return kind == 2 ? 322 : 226;
}

// Adds card sets ranked in the reverse of their IDs, named by their place in the list ("Set 1" first).
// others and Link stay null unless given.
QList<qint32> SeedSets(int count) {
    platform::Database& db = NewDBFunctionsMod::CardDb();
    platform::Command insert = db.createCommand(QStringLiteral("INSERT INTO [CardSets] (Name, Rank) VALUES (?, ?)"));
    QList<qint32> idsInListOrder(count);
    for (int i = 1; i <= count; ++i) {
        const int place = count + 1 - i;
        insert.bindText(1, QStringLiteral("Set %1").arg(place));
        insert.bindInt32(2, place * 10);
        if (!insert.execute())
            qFatal("seeding failed: %s", qPrintable(db.lastError()));
        idsInListOrder[place - 1] = qint32(db.lastInsertId());
    }
    return idsInListOrder;
}

qint64 RankOf(qint32 id) {
    platform::Recordset rs =
        NewDBFunctionsMod::CardDb().openRecordset(QStringLiteral("SELECT Rank FROM [CardSets] WHERE ID=%1").arg(id));
    return rs.value(QStringLiteral("Rank")).toLongLong();
}

struct Spies {
    QSignalSpy click, dbl, right, changed, setting, del;
    explicit Spies(CardSetsList* list)
        : click(list, &CardSetsList::Click), dbl(list, &CardSetsList::DblClick), right(list, &CardSetsList::RightClick),
          changed(list, &CardSetsList::ListChanged), setting(list, &CardSetsList::SettingClick),
          del(list, &CardSetsList::DeleteButton) {}
    void clear() {
        click.clear();
        dbl.clear();
        right.clear();
        changed.clear();
        setting.clear();
        del.clear();
    }
};

// A keyed card database with card sets and one list of a kind on a shown, active window.
struct ListFixture {
    CardDatabaseStore store;
    QList<qint32> ids;
    QWidget window;
    CardSetsList* list;

    explicit ListFixture(int kind, int sets = 0, bool load = true) {
        ids = SeedSets(sets);
        window.resize(420, 400);
        list = new CardSetsList(&window);
        list->setGeometry(0, 0, 300, EightRowsHeight(kind));
        list->ReadProperties(PropertyBag(QVariantMap{{QStringLiteral("ListType"), kind}}));
        window.show();
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window))
            qWarning("window not active");
        if (load)
            list->ReloadSets();
    }
    ListCMD* row(int i) const { return list->Row(i); }
    // The captions of the shown rows, top first.
    QStringList captions() const {
        QStringList out;
        for (int i = 0; i < list->PoolSize(); ++i)
            if (!list->Row(i)->isHidden())
                out << list->Row(i)->Caption();
        return out;
    }
    QString selectedCaption() const { return list->getSelectedCardSetName; }
    void key(Qt::Key k, Qt::KeyboardModifiers mods = {}) { QTest::keyClick(list, k, mods); }
};

// A wheel turn as the window system delivers it: to the widget under the pointer, on to its parents.
void Turn(QWidget* target, int delta) {
    QWheelEvent wheel(QPointF(3, 3), target->mapToGlobal(QPointF(3, 3)), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    qApp->notify(target, &wheel); // sendEvent would make it a synthetic event, which is not passed on
}

} // namespace

class tst_CardSetsList : public QObject {
    Q_OBJECT
private slots:
    void rowsScrollBarAndLayout();
    void keysWithinAndAcrossTheWindow();
    void keyUpEvents();
    void gotoValue();
    void mouseOnRowsAndImages_data();
    void mouseOnRowsAndImages();
    void hoverEndsWhenThePointerLeaves();
    void waitingStateIsInert();
    void wheelHookMovesWithTheFocus();
    void dropsGoToTheHost();
    void statusIconsAndCopyMembers();
    void reloadAddNewAndRemovals();
    void pickerEmptyNotice();
    void languageList();
    void rankMoves();
    void refusedRankMoveChangesNothing();
    void badInput();
    void hostLayoutPassLeavesTheListPainting();
};

void tst_CardSetsList::rowsScrollBarAndLayout() {
    // Exactly as many records as rows: no bar, full-width rows.
    ListFixture fit(3, 8);
    QCOMPARE(fit.list->VisibleRows(), qint16(8));
    QVERIFY(!fit.list->ScrollBarShown());
    QCOMPARE(fit.captions().size(), 8);
    const int fullWidth = fit.row(0)->width();

    // One more: the bar, rows narrowed by its 255 twips, Max 2.
    ListFixture more(3, 9);
    QVERIFY(more.list->ScrollBarShown());
    QVERIFY(more.list->VScroll1()->isVisible());
    QCOMPARE(more.list->ScrollMax(), 2);
    QCOMPARE(more.row(0)->width(), fullWidth - platform::Twips::ToPixelsX(255));
    // The image column: marks on the left, the row beside them.
    QCOMPARE(more.list->RowImageOf(0)->x(), 0);
    QVERIFY(more.row(0)->x() > more.list->RowImageOf(0)->width());

    // A long list scrolls by refilling the same rows.
    ListFixture f(3, 50);
    QCOMPARE(f.list->ScrollMax(), 43);
    QCOMPARE(f.captions().first(), QStringLiteral("Set 1"));
    f.list->VScroll1()->setValue(10);
    QCOMPARE(f.captions(),
             (QStringList{"Set 10", "Set 11", "Set 12", "Set 13", "Set 14", "Set 15", "Set 16", "Set 17"}));
    QCOMPARE(f.list->PoolSize(), 8);

    // The pool grows with the height and never shrinks; a shorter list hides the surplus.
    f.list->resize(300, EightRowsHeight(3) + 3 * 28);
    QCOMPARE(f.list->VisibleRows(), qint16(11));
    QCOMPARE(f.captions().size(), 11);
    f.list->resize(300, EightRowsHeight(3));
    QCOMPARE(f.list->PoolSize(), 11);
    QCOMPARE(f.captions().size(), 8);
    QCOMPARE(f.captions().first(), QStringLiteral("Set 10"));
    // Too low for one row: none shown, nothing breaks.
    f.list->resize(300, 20);
    QCOMPARE(f.list->VisibleRows(), qint16(0));

    // Empty slots below the last record keep their separator lines (besides the top line).
    ListFixture few(3, 3);
    QCOMPARE(few.list->Separators().size(), 1 + few.list->PoolSize() - 3);
    ListFixture none(3, 0);
    QCOMPARE(none.captions().size(), 0);
    QVERIFY(!none.list->ScrollBarShown());
}

void tst_CardSetsList::keysWithinAndAcrossTheWindow() {
    ListFixture f(3, 50);
    Spies spies(f.list);
    // Selection on the bottom row at scroll value 10: Down scrolls by one and selects the new bottom row.
    f.list->VScroll1()->setValue(10);
    QTest::mouseClick(f.row(7), Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(f.selectedCaption(), QStringLiteral("Set 17"));
    spies.clear();
    f.key(Qt::Key_Down);
    QCOMPARE(f.list->ScrollValue(), 11);
    QCOMPARE(f.selectedCaption(), QStringLiteral("Set 18"));
    QCOMPARE(f.list->SelectedRowIndex(), qint16(7));
    QVERIFY(f.row(7)->Checked);
    QCOMPARE(spies.click.size(), 1);

    // Inside the window Up and Down move the selection only.
    f.key(Qt::Key_Up);
    QCOMPARE(f.list->ScrollValue(), 11);
    QCOMPARE(f.selectedCaption(), QStringLiteral("Set 17"));
    // PgDn goes to the bottom row, then pages.
    f.key(Qt::Key_PageDown);
    QCOMPARE(f.selectedCaption(), QStringLiteral("Set 18"));
    f.key(Qt::Key_PageDown);
    QCOMPARE(f.list->ScrollValue(), 19);
    QCOMPARE(f.selectedCaption(), QStringLiteral("Set 26"));

    // Ctrl+Down scrolls without moving the selection and raises no Click.
    spies.clear();
    f.key(Qt::Key_Down, Qt::ControlModifier);
    QCOMPARE(f.list->ScrollValue(), 20);
    QCOMPARE(f.list->getSelectedICardSetID, f.ids[25]);
    QCOMPARE(spies.click.size(), 0);

    // Selection scrolled out of view: Up first brings it back as the bottom row (Click), then moves up.
    f.list->VScroll1()->setValue(40);
    QVERIFY(!f.row(0)->Checked);
    spies.clear();
    f.key(Qt::Key_Up);
    QCOMPARE(f.list->ScrollValue(), 19);
    QCOMPARE(f.selectedCaption(), QStringLiteral("Set 25"));
    QCOMPARE(f.list->SelectedRowIndex(), qint16(6));
    QCOMPARE(spies.click.size(), 2); // GotoValue's and the key-up's

    // Up on row 0 at the top keeps the value and reselects row 0.
    f.list->GotoFirst();
    f.key(Qt::Key_Up);
    QCOMPARE(f.list->ScrollValue(), 1);
    QCOMPARE(f.selectedCaption(), QStringLiteral("Set 1"));
    QVERIFY(f.row(0)->Checked);

    // Down on the last record at the end of the list stays there.
    f.list->GotoLast();
    QCOMPARE(f.list->ScrollValue(), 43);
    f.key(Qt::Key_Down);
    QCOMPARE(f.selectedCaption(), QStringLiteral("Set 50"));

    // A held key repeats its key-down and gives one key-up: one Click for three steps.
    f.list->GotoFirst();
    spies.clear();
    QTest::sendKeyEvent(QTest::KeyAction::Press, f.list, Qt::Key_Down, QString(), Qt::NoModifier);
    for (int i = 0; i < 2; ++i) {
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Down, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(f.list, &release);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier, QString(), true);
        QApplication::sendEvent(f.list, &press);
    }
    QTest::sendKeyEvent(QTest::KeyAction::Release, f.list, Qt::Key_Down, QString(), Qt::NoModifier);
    QCOMPARE(f.selectedCaption(), QStringLiteral("Set 4"));
    QCOMPARE(spies.click.size(), 1);

    // Without a bar the keys stay within the shown rows.
    ListFixture small(3, 5);
    small.list->GotoFirst();
    small.key(Qt::Key_PageDown);
    QCOMPARE(small.selectedCaption(), QStringLiteral("Set 5"));
    small.key(Qt::Key_Down);
    QCOMPARE(small.selectedCaption(), QStringLiteral("Set 5"));
    small.key(Qt::Key_PageUp);
    QCOMPARE(small.selectedCaption(), QStringLiteral("Set 1"));
}

void tst_CardSetsList::keyUpEvents() {
    ListFixture f(3, 10);
    Spies spies(f.list);
    // Without a selection Enter, Delete and the menu key raise nothing.
    f.key(Qt::Key_Return);
    f.key(Qt::Key_Delete);
    f.key(Qt::Key_Menu);
    QCOMPARE(spies.dbl.size() + spies.del.size() + spies.right.size(), 0);

    f.list->GotoValue(f.ids[2]);
    spies.clear();
    f.key(Qt::Key_Return);
    QCOMPARE(spies.dbl.size(), 1);
    f.key(Qt::Key_Delete);
    QCOMPARE(spies.del.size(), 1);
    f.key(Qt::Key_Menu);
    QCOMPARE(spies.right.size(), 1);

    // An Enter or Escape that went down elsewhere raises nothing at its key-up here.
    QTest::keyRelease(f.list, Qt::Key_Return);
    QTest::keyRelease(f.list, Qt::Key_Escape);
    // Nor one that went down with a modifier, nor after another key went down.
    f.key(Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyPress(f.list, Qt::Key_Down);
    QTest::keyRelease(f.list, Qt::Key_Return);
    QCOMPARE(spies.dbl.size(), 1);
    QCOMPARE(spies.del.size(), 1);
    QCOMPARE(spies.right.size(), 1);

    // Keys that reach a row go to the list first.
    QTest::keyClick(f.row(0), Qt::Key_Return);
    QCOMPARE(spies.dbl.size(), 2);
}

void tst_CardSetsList::gotoValue() {
    ListFixture f(3, 50);
    Spies spies(f.list);
    // The 30th record while 1 to 8 are shown becomes the bottom row (value 23).
    QVERIFY(f.list->GotoValue(f.ids[29]));
    QCOMPARE(f.list->ScrollValue(), 23);
    QCOMPARE(f.list->SelectedRowIndex(), qint16(7));
    QCOMPARE(spies.click.size(), 1);
    // The 3rd while 20 to 27 are shown: the top of the list.
    f.list->VScroll1()->setValue(20);
    QVERIFY(f.list->GotoValue(f.ids[2]));
    QCOMPARE(f.list->ScrollValue(), 1);
    QCOMPARE(f.selectedCaption(), QStringLiteral("Set 3"));
    // A shown record is selected where it is.
    QVERIFY(f.list->GotoValue(f.ids[5]));
    QCOMPARE(f.list->ScrollValue(), 1);
    QCOMPARE(f.list->SelectedRowIndex(), qint16(5));

    // An ID that is not in the list: False, nothing selected, no Click.
    spies.clear();
    QVERIFY(!f.list->GotoValue(999999));
    QCOMPARE(f.list->getSelectedICardSetID, -1);
    QVERIFY(f.selectedCaption().isEmpty());
    QCOMPARE(spies.click.size(), 0);

    // GotoFirst / GotoLast raise Click twice.
    f.list->GotoLast();
    QCOMPARE(spies.click.size(), 2);
    QCOMPARE(f.selectedCaption(), QStringLiteral("Set 50"));

    // After the list shrank, rows hidden below keep old IDs; a record they showed is still scrolled to.
    f.list->resize(300, EightRowsHeight(3) + 4 * 28);
    f.list->VScroll1()->setValue(1);
    f.list->resize(300, EightRowsHeight(3));
    QVERIFY(f.list->GotoValue(f.ids[10]));
    QCOMPARE(f.list->ScrollValue(), 4);
    QCOMPARE(f.list->SelectedRowIndex(), qint16(7));
}

void tst_CardSetsList::mouseOnRowsAndImages_data() {
    QTest::addColumn<int>("kind");
    QTest::newRow("main list") << 2;
    QTest::newRow("picker") << 3;
    QTest::newRow("languages") << 0;
}

void tst_CardSetsList::mouseOnRowsAndImages() {
    QFETCH(int, kind);
    ListFixture f(kind, kind == 0 ? 0 : 5, kind != 0);
    if (kind == 0) {
        // The language list loads from a recordset of LangNamesT rows.
        platform::Database mem;
        QVERIFY(mem.createInMemory());
        QVERIFY(mem.execute("CREATE TABLE [LangNamesT] (ID INTEGER PRIMARY KEY, langEn TEXT, CC TEXT, langName TEXT);"
                            "INSERT INTO [LangNamesT] VALUES (1,'English','en','English'),(2,'Arabic','ar','عربي'),"
                            "(3,'German','de','Deutsch'),(4,'French','fr','Français'),(5,'Dutch','nl','Nederlands')"));
        f.list->SetRSOnlyForSelectLangType(mem.openRecordset("SELECT * FROM [LangNamesT]"));
    }
    Spies spies(f.list);
    ListCMD* row = f.row(1);
    RowImage* image = f.list->RowImageOf(1);
    QVERIFY(image->isVisible());

    QTest::mousePress(row, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(f.list->SelectedRowIndex(), qint16(1));
    QVERIFY(row->Checked);
    QVERIFY(f.list->hasFocus());
    QCOMPARE(spies.click.size(), 1);
    QCOMPARE(spies.right.size(), 0);
    QTest::mouseRelease(row, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(spies.setting.size(), 1);

    // The right button on a row: Click, and RightClick except on the main list (its menu is the gear's).
    spies.clear();
    QTest::mousePress(f.row(2), Qt::RightButton, {}, QPoint(5, 5));
    QTest::mouseRelease(f.row(2), Qt::RightButton, {}, QPoint(5, 5));
    QCOMPARE(f.list->SelectedRowIndex(), qint16(2));
    QCOMPARE(spies.click.size(), 1);
    QCOMPARE(spies.right.size(), kind == 2 ? 0 : 1);
    QCOMPARE(spies.setting.size(), 1);

    // Any button on the image: the row is selected (left or right), then Click and RightClick; its release
    // SettingClick.
    spies.clear();
    QTest::mousePress(image, Qt::RightButton, {}, QPoint(3, 3));
    QTest::mouseRelease(image, Qt::RightButton, {}, QPoint(3, 3));
    QCOMPARE(f.list->SelectedRowIndex(), qint16(1));
    QCOMPARE(spies.click.size(), 1);
    QCOMPARE(spies.right.size(), 1);
    QCOMPARE(spies.setting.size(), 1);
    QTest::mouseClick(f.list->RowImageOf(3), Qt::MiddleButton, {}, QPoint(3, 3));
    QCOMPARE(f.list->SelectedRowIndex(), qint16(1));
    QCOMPARE(spies.click.size(), 2);

    // Marks: the filled one on the selected row only; the main list shows its gear on the right.
    if (kind == 2) {
        QCOMPARE(image->picture(), Picture::CachedResource(CardSetsList::kGear));
        QVERIFY(image->x() > row->x() + row->width() - 1);
    } else {
        QCOMPARE(image->picture(), Picture::CachedResource(CardSetsList::kFilledMark));
        QCOMPARE(f.list->RowImageOf(0)->picture(), Picture::CachedResource(CardSetsList::kEmptyMark));
    }

    // Double-click opens.
    spies.clear();
    QTest::mouseDClick(f.row(3), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(f.row(3), Qt::LeftButton, {}, QPoint(5, 5)); // the double-click leaves the button down
    QCOMPARE(spies.dbl.size(), 1);
    QCOMPARE(f.selectedCaption(), f.row(3)->Caption());

    // The right button on the empty area below the rows.
    spies.clear();
    QTest::mouseClick(f.list, Qt::RightButton, {}, QPoint(100, f.list->height() - 3));
    QCOMPARE(spies.right.size(), 1);
    QCOMPARE(spies.click.size(), 0);
}

void tst_CardSetsList::hoverEndsWhenThePointerLeaves() {
    ListFixture f(3, 5);
    ListCMD* row = f.row(2);
    QTest::mouseMove(&f.window, QPoint(f.window.width() - 5, f.window.height() - 5));
    QTest::mouseMove(row, QPoint(20, 10));
    QCOMPARE(row->ButtonState(), 1);
    QCOMPARE(f.list->HoveredRowIndex(), qint16(2));
    QVERIFY(f.list->DetectMouseLeaveTimer().isActive());
    // On the row's edge the pointer still counts as inside.
    QCursor::setPos(row->mapToGlobal(QPoint(row->width(), row->height())));
    QTest::qWait(450);
    QCOMPARE(row->ButtonState(), 1);
    // Moving to another row moves the hover look.
    QTest::mouseMove(f.row(3), QPoint(20, 10));
    QCOMPARE(row->ButtonState(), 0);
    QCOMPARE(f.row(3)->ButtonState(), 1);
    // Leaving the rows ends it within a few timer ticks.
    QCursor::setPos(f.window.mapToGlobal(QPoint(f.window.width() - 5, f.window.height() - 5)));
    QTRY_COMPARE_WITH_TIMEOUT(f.row(3)->ButtonState(), 0, 5000);
    QVERIFY(!f.list->DetectMouseLeaveTimer().isActive());

    // The main list's rows have no hover look.
    ListFixture main(2, 5);
    QTest::mouseMove(main.row(1), QPoint(20, 10));
    QVERIFY(main.row(1)->ButtonState() != 1);
    QVERIFY(!main.list->DetectMouseLeaveTimer().isActive());
}

void tst_CardSetsList::waitingStateIsInert() {
    ListFixture f(3, 50);
    f.list->GotoValue(f.ids[3]);
    const QStringList shown = f.captions();
    Spies spies(f.list);
    f.list->ShowWaitingGIF();
    QVERIFY(f.list->WaitingState);
    QVERIFY(f.list->WaitingGIF()->isVisible());

    f.key(Qt::Key_Down);
    f.key(Qt::Key_Return);
    f.list->MoveDown();
    f.list->MovePageDown();
    Turn(f.row(2), -120);
    QCOMPARE(f.list->ScrollValue(), 1);
    // A drag of the bar moves the thumb but does not refill the rows.
    f.list->VScroll1()->setValue(30);
    QCOMPARE(f.captions(), shown);
    // A row click changes no selection, but Click is raised; a double-click raises nothing.
    QTest::mouseClick(f.row(6), Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(f.list->getSelectedICardSetID, f.ids[3]);
    QCOMPARE(spies.click.size(), 1);
    QTest::mouseDClick(f.row(6), Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(f.row(6), Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(spies.dbl.size(), 0);
    QCOMPARE(f.list->getSelectedICardSetID, f.ids[3]);

    f.list->HideWaitingGIF();
    QVERIFY(!f.list->WaitingGIF()->isVisible());
    f.key(Qt::Key_Down);
    QCOMPARE(f.selectedCaption(), QStringLiteral("Set 5"));
}

void tst_CardSetsList::wheelHookMovesWithTheFocus() {
    CardDatabaseStore store;
    SeedSets(30);
    QWidget window;
    window.resize(640, 300);
    CardSetsList* lists[2];
    for (int i = 0; i < 2; ++i) {
        lists[i] = new CardSetsList(&window);
        lists[i]->setGeometry(i * 320, 0, 300, EightRowsHeight(3));
        lists[i]->ReadProperties(PropertyBag(QVariantMap{{QStringLiteral("ListType"), 3}}));
    }
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    for (CardSetsList* list : lists)
        list->ReloadSets();
    auto turn = [](CardSetsList* list, int delta) { Turn(list->Row(2), delta); };

    lists[0]->setFocus();
    QTRY_VERIFY(lists[0]->hasFocus());
    QCOMPARE(FormsModule::HookedList.data(), lists[0]);
    turn(lists[0], -240); // one row, whatever the turn
    QCOMPARE(lists[0]->ScrollValue(), 2);
    turn(lists[0], 120);
    QCOMPARE(lists[0]->ScrollValue(), 1);
    // A turn over the bar moves one row too, never the bar by itself.
    lists[0]->VScroll1()->setValue(5);
    Turn(lists[0]->VScroll1(), -120);
    QCOMPARE(lists[0]->ScrollValue(), 6);

    // Selecting a row of the second list gives it the focus and the hook.
    QTest::mouseClick(lists[1]->Row(0), Qt::LeftButton, {}, QPoint(5, 5));
    const qint32 selected = lists[1]->getSelectedICardSetID;
    QTRY_VERIFY(lists[1]->hasFocus());
    QCOMPARE(FormsModule::HookedList.data(), lists[1]);
    QCOMPARE(modHook::TracedWindow(), lists[1]);
    QVERIFY(modHook::IsHooked());
    turn(lists[0], -120);
    QCOMPARE(lists[0]->ScrollValue(), 6);
    turn(lists[1], -120);
    QCOMPARE(lists[1]->ScrollValue(), 2);
    QCOMPARE(lists[1]->getSelectedICardSetID, selected); // the wheel never moves the selection

    // A list that goes gives the hook up.
    delete lists[1];
    QVERIFY(FormsModule::HookedList.isNull());
    QVERIFY(!modHook::IsHooked());
}

void tst_CardSetsList::dropsGoToTheHost() {
    ListFixture f(2, 3);
    qRegisterMetaType<const QMimeData*>();
    QSignalSpy dropped(f.list, &CardSetsList::DataDropped);
    QVERIFY(f.list->acceptDrops());
    QVERIFY(!f.row(0)->acceptDrops());
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/English verbs.mnemora"))});
    QList<QUrl> received;
    connect(f.list, &CardSetsList::DataDropped, f.list, [&](const QMimeData* d) { received = d->urls(); });
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(f.list, &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(f.list, &drop);
    QCOMPARE(dropped.size(), 1);
    QCOMPARE(received, data.urls());
}

void tst_CardSetsList::statusIconsAndCopyMembers() {
    CardDatabaseStore store;
    platform::Database& db = NewDBFunctionsMod::CardDb();
    QVERIFY(db.execute("INSERT INTO [CardSets] (ID, Rank, Name, others, Link) VALUES "
                       "(1, 1, 'To download', 'True', 'https://example.org/set'),"
                       "(2, 2, 'Work now', 'True', NULL),"
                       "(3, 3, 'Nothing now', NULL, ''),"
                       "(4, 4, 'Download, no work', NULL, 'https://example.org/other'),"
                       "(5, 5, 'Work later', 'False', NULL)"));
    QWidget window;
    CardSetsList list(&window);
    list.setGeometry(0, 0, 300, EightRowsHeight(2));
    list.ReadProperties(PropertyBag(QVariantMap{{"ListType", 2}}));
    window.show();
    list.ReloadSets();
    auto icon = [&](int row) { return list.Row(row)->PictureNormal(); };
    const Picture download = Picture::CachedResource(CardSetsList::kDownload);
    const Picture now = Picture::CachedResource(CardSetsList::kStudyNow);
    const Picture nothing = Picture::CachedResource(CardSetsList::kNothingNow);
    QVERIFY(!download.isNull() && !now.isNull() && !nothing.isNull());
    QCOMPARE(icon(0), download);
    QCOMPARE(icon(1), now);
    QCOMPARE(icon(2), nothing);
    QCOMPARE(icon(3), download);
    QCOMPARE(icon(4), nothing);
    QVERIFY(list.Row(0)->Centered());
    QCOMPARE(list.Row(0)->height(), platform::Twips::ToPixelsY(600));

    // The link wins until it is removed; then the flag decides.
    list.UpdateSuspended4ItemByValue(1, false);
    QCOMPARE(icon(0), download);
    list.removeDownloadLink(1);
    QCOMPARE(icon(0), download); // until the row is refreshed
    list.UpdateSuspended4ItemByValue(1, true);
    QCOMPARE(icon(0), now);
    list.UpdateSuspended4ItemByValue(2, false);
    QCOMPARE(icon(1), nothing);
    list.UpdateSuspended4ItemByValue(999, true); // not listed: nothing happens
    // The copy only: the card database keeps its flags and links.
    QCOMPARE(NewDBFunctionsMod::GetCardSetSettings(1).Link, QStringLiteral("https://example.org/set"));

    // The first set with work in list order; none gives empty text.
    QCOMPARE(list.GetOneUnfinishedSetName(), QStringLiteral("To download"));
    list.UpdateSuspended4ItemByValue(1, false);
    QCOMPARE(list.GetOneUnfinishedSetName(), QString());
    list.UpdateSuspended4ItemByValue(5, true);
    list.UpdateSuspended4ItemByValue(4, true);
    QCOMPARE(list.GetOneUnfinishedSetName(), QStringLiteral("Download, no work"));

    // Renaming the selected set changes its row and the copy.
    list.UpdateSelectedCardSetName("Nobody selected"); // no selection: nothing
    QCOMPARE(list.Row(2)->Caption(), QStringLiteral("Nothing now"));
    QVERIFY(list.GotoValue(3));
    list.UpdateSelectedCardSetName("Renamed 'set'");
    QCOMPARE(list.Row(2)->Caption(), QStringLiteral("Renamed 'set'"));
    QCOMPARE(list.getSelectedCardSetName, QStringLiteral("Renamed 'set'"));
    list.VScroll1()->setValue(1);
    list.ReloadSets(); // the database still has the old name
    QCOMPARE(list.Row(2)->Caption(), QStringLiteral("Nothing now"));
}

void tst_CardSetsList::reloadAddNewAndRemovals() {
    ListFixture f(2, 20);
    QSignalSpy changed(f.list, &CardSetsList::ListChanged);
    // A reload keeps the scroll value.
    f.list->VScroll1()->setValue(9);
    f.list->ReloadSets();
    QCOMPARE(f.list->ScrollValue(), 9);
    QCOMPARE(f.captions().first(), QStringLiteral("Set 9"));
    QVERIFY(!f.list->WaitingState);

    // A new set stands last until the next reload, whatever its rank.
    const qint32 id = NewDBFunctionsMod::CreateNewCardSet("Zulu");
    QVERIFY(id > 0);
    QVERIFY(NewDBFunctionsMod::CardDb().execute(QStringLiteral("UPDATE [CardSets] SET Rank=1 WHERE ID=%1").arg(id)));
    changed.clear();
    f.list->AddNew(id, "Zulu");
    f.list->AfterLoading();
    f.list->GotoLast();
    QCOMPARE(f.list->ListCount(), 21);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(f.captions().last(), QStringLiteral("Zulu"));
    QCOMPARE(f.list->getSelectedICardSetID, id);
    f.list->ReloadSets();
    f.list->VScroll1()->setValue(1);
    QCOMPARE(f.captions().first(), QStringLiteral("Zulu"));

    // Removals: none without a selection; the selected one; an absent ID still redisplays.
    f.list->VScroll1()->setValue(1);
    changed.clear();
    f.list->RemoveSelectedItems();
    QCOMPARE(changed.size(), 0);
    QCOMPARE(f.list->ListCount(), 21);
    f.list->GotoValue(f.ids[1]);
    f.list->RemoveSelectedItems();
    QCOMPARE(changed.size(), 1);
    QCOMPARE(f.list->ListCount(), 20);
    QCOMPARE(f.list->getSelectedICardSetID, -1);
    QVERIFY(!f.captions().contains("Set 2"));
    f.list->RemoveElementByValue(999999);
    QCOMPARE(changed.size(), 2);
    f.list->RemoveElementByValue(f.ids[0]);
    QCOMPARE(f.list->ListCount(), 19);
    QVERIFY(!f.captions().contains("Set 1"));
    // The copy only.
    QCOMPARE(NewDBFunctionsMod::GetCardSetNameById(f.ids[0]), QStringLiteral("Set 1"));
    // Down to rows that fit: the bar goes.
    for (int i = 2; i < 13; ++i)
        f.list->RemoveElementByValue(f.ids[i]);
    QCOMPARE(f.list->ListCount(), 8);
    QVERIFY(!f.list->ScrollBarShown());
}

void tst_CardSetsList::pickerEmptyNotice() {
    ListFixture f(3, 1);
    QVERIFY(!f.list->NoDatatoPreviewLbl()->isVisible());
    // The picker leaves out the set it was opened for.
    QSignalSpy changed(f.list, &CardSetsList::ListChanged);
    f.list->RemoveElementByValue(f.ids[0]);
    QVERIFY(changed.size() >= 1);
    QCOMPARE(f.list->ListCount(), 0);
    QCOMPARE(f.captions().size(), 0);
    QVERIFY(f.list->NoDatatoPreviewLbl()->isVisible());
    QCOMPARE(f.list->NoDatatoPreviewLbl()->text(), QStringLiteral("There is no card sets"));
    const QRect label = f.list->NoDatatoPreviewLbl()->geometry();
    QVERIFY(qAbs(label.center().x() - f.list->width() / 2) <= 1);
    QVERIFY(qAbs(label.center().y() - f.list->height() / 2) <= 1);

    // The main list has no notice.
    ListFixture main(2, 0);
    QVERIFY(!main.list->NoDatatoPreviewLbl()->isVisible());
}

void tst_CardSetsList::languageList() {
    // The lang.db the build makes, opened as the program opens it.
    TempSettings settings;
    ProgramFolderCopy program; // opening switches the file to a write-ahead log: the build's stays as built
    QVERIFY2(program.isValid(), "the build's lang.db is missing");
    openLanguageDatabase(program.path());
    QVERIFY(StringMod::LanguageDb().isOpen());
    platform::Recordset names =
        StringMod::LanguageDb().openRecordset(QStringLiteral("SELECT * FROM [LangNamesT] ORDER BY langEn DESC"));
    QVERIFY(names.recordCount() > 5);

    QWidget window;
    CardSetsList list(&window);
    list.setGeometry(0, 0, 300, 600);
    list.ReadProperties(PropertyBag(QVariantMap{{"ListType", 0}}));
    window.show();
    list.Clear();
    list.ShowWaitingGIF();
    list.SetRSOnlyForSelectLangType(names);
    QVERIFY(!list.WaitingState);
    QCOMPARE(list.ListCount(), names.recordCount());
    // Ordered by ID whatever the recordset's order; captions are the languages' own names.
    platform::Recordset byId =
        StringMod::LanguageDb().openRecordset(QStringLiteral("SELECT ID, langName FROM [LangNamesT] ORDER BY ID"));
    QCOMPARE(list.Row(0)->Caption(), byId.value("langName").toString());
    QCOMPARE(list.Row(0)->ValueStr(), byId.value("ID").toString());
    QVERIFY(!list.Row(0)->Centered());
    // The dialog leaves out English (ID 1).
    list.RemoveElementByValue(1);
    QCOMPARE(list.ListCount(), names.recordCount() - 1);
    byId.moveNext();
    QCOMPARE(list.Row(0)->Caption(), byId.value("langName").toString());
    // A reload of the language kind shows the same rows again.
    list.ReloadSets();
    QCOMPARE(list.ListCount(), names.recordCount() - 1);
    StringMod::CloseLanguageDatabase();
}

void tst_CardSetsList::rankMoves() {
    ListFixture f(2, 20);
    auto ranksInDb = [&] {
        QList<qint64> ranks;
        for (qint32 id : f.ids)
            ranks << RankOf(id);
        return ranks;
    };
    const QList<qint64> before = ranksInDb();

    // Nothing at the ends, nothing without a selection.
    f.list->MoveCardSetUp();
    f.list->GotoFirst();
    f.list->MoveCardSetUp();
    f.list->GotoLast();
    f.list->MoveCardSetDown();
    QCOMPARE(ranksInDb(), before);
    QCOMPARE(f.captions().last(), QStringLiteral("Set 20"));

    // Down from the bottom row scrolls by one: it stays the bottom row and selected.
    f.list->VScroll1()->setValue(5);
    QTest::mouseClick(f.row(7), Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(f.selectedCaption(), QStringLiteral("Set 12"));
    QSignalSpy click(f.list, &CardSetsList::Click);
    f.list->MoveCardSetDown();
    QCOMPARE(f.list->ScrollValue(), 6);
    QCOMPARE(f.row(7)->Caption(), QStringLiteral("Set 12"));
    QVERIFY(f.row(7)->Checked);
    QCOMPARE(f.row(6)->Caption(), QStringLiteral("Set 13"));
    QCOMPARE(click.size(), 1);
    // Both ranks were swapped in the database.
    QCOMPARE(RankOf(f.ids[11]), before[12]);
    QCOMPARE(RankOf(f.ids[12]), before[11]);

    // Up swaps back; the reload shows the database's order.
    f.list->MoveCardSetUp();
    QCOMPARE(ranksInDb(), before);
    f.list->MoveCardSetUp();
    f.list->ReloadSets();
    f.list->VScroll1()->setValue(5);
    QCOMPARE(f.captions().mid(5, 3), (QStringList{"Set 10", "Set 12", "Set 11"}));
}

void tst_CardSetsList::refusedRankMoveChangesNothing() {
    ListFixture f(2, 10);
    // The database refuses the second statement, so the first is rolled back too.
    QVERIFY(NewDBFunctionsMod::CardDb().execute(
        QStringLiteral("CREATE TRIGGER NoRank BEFORE UPDATE OF Rank ON [CardSets] WHEN OLD.ID=%1 "
                       "BEGIN SELECT RAISE(ABORT, 'refused'); END")
            .arg(f.ids[4])));
    f.list->GotoValue(f.ids[3]);
    const QStringList shown = f.captions();
    QSignalSpy click(f.list, &CardSetsList::Click);
    f.list->MoveCardSetDown();
    QCOMPARE(RankOf(f.ids[3]), 40);
    QCOMPARE(RankOf(f.ids[4]), 50);
    QCOMPARE(f.captions(), shown);
    QCOMPARE(click.size(), 0);
    QCOMPARE(f.list->getSelectedICardSetID, f.ids[3]);
    // The copy kept its ranks: a move the other way is written with the ranks the database has.
    f.list->MoveCardSetUp();
    QCOMPARE(RankOf(f.ids[3]), 30);
    QCOMPARE(RankOf(f.ids[2]), 40);
    QCOMPARE(f.captions().mid(2, 2), (QStringList{"Set 4", "Set 3"}));
    f.list->ReloadSets();
    QCOMPARE(f.captions().mid(2, 3), (QStringList{"Set 4", "Set 3", "Set 5"}));
}

void tst_CardSetsList::badInput() {
    // No open card database: an empty list that leaves its waiting state.
    {
        TempSettings settings;
        NewDBFunctionsMod::CloseListsRS();
        QWidget window;
        CardSetsList list(&window);
        list.setGeometry(0, 0, 300, EightRowsHeight(3));
        list.ReadProperties(PropertyBag(QVariantMap{{"ListType", 3}}));
        window.show();
        QVERIFY(list.WaitingState);
        list.ReloadSets();
        QVERIFY(!list.WaitingState);
        QCOMPARE(list.ListCount(), 0);
        QVERIFY(list.NoDatatoPreviewLbl()->isVisible());
        list.GotoFirst();
        list.MoveCardSetDown();
        list.RemoveSelectedItems();
        QCOMPARE(list.GetOneUnfinishedSetName(), QString());
    }
    // Awkward names show as they are and never reach SQL: the rank moves write numbers only.
    CardDatabaseStore store;
    const QStringList names{"It's mine", "\"Quoted\" -- ; DROP TABLE [CardSets]", "كلمات عربية",
                            QString(400, QChar('w'))};
    QList<qint32> ids;
    for (const QString& name : names)
        ids << NewDBFunctionsMod::CreateNewCardSet(name);
    QWidget window;
    CardSetsList list(&window);
    list.setGeometry(0, 0, 300, EightRowsHeight(2));
    list.ReadProperties(PropertyBag(QVariantMap{{"ListType", 2}}));
    window.show();
    list.ReloadSets();
    for (int i = 0; i < names.size(); ++i)
        QCOMPARE(list.Row(i)->Caption(), names[i]);
    list.GotoValue(ids[0]);
    list.MoveCardSetDown();
    list.UpdateSelectedCardSetName("It's 'still' mine");
    list.ReloadSets();
    QCOMPARE(list.Row(0)->Caption(), names[1]);
    QCOMPARE(list.Row(1)->Caption(), names[0]); // renamed in the copy only
    QCOMPARE(list.ListCount(), 4);
}

void tst_CardSetsList::hostLayoutPassLeavesTheListPainting() {
    // A host that holds its painting over a layout pass of its own gets the list's painting back with it.
    ListFixture f(2, 3);
    f.window.setUpdatesEnabled(false);
    f.list->setGeometry(0, 0, 320, EightRowsHeight(2) + 60);
    f.window.setUpdatesEnabled(true);
    QVERIFY(f.list->updatesEnabled());
    QVERIFY(f.row(0)->updatesEnabled());
}

QTEST_MAIN(tst_CardSetsList)
#include "tst_cardsetslist.moc"
