#include "browse/BrowseSetListCtl.h"
#include "browse/CLongScroll.h"
#include "browse/ListRecordset.h"
#include "controls/ControlHooks.h"
#include "controls/ListCMD.h"
#include "controls/MyGifCtl.h"
#include "controls/Picture.h"
#include "platform/Database.h"
#include "platform/Twips.h"
#include "store/CardSets.h"
#include "tests/store/CardStoreFixture.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

using namespace testsupport;

namespace {

// 304 pixels: an inner height of 4560 twips, ten rows of 420 twips.
constexpr int kTenRowsHeight = 304;

platform::Database& db() {
    return NewDBFunctionsMod::CardDb();
}

struct CardRow {
    QVariant front;
    bool suspended = false;
    QVariant others;
};

// Adds cards to a new card set in one transaction; their IDs in order.
QList<qint32> AddCards(qint32 set, const QList<CardRow>& rows) {
    platform::Transaction trans(db());
    platform::Command insert = db().createCommand(QStringLiteral(
        "INSERT INTO [Table1] (CardSetID, Card_Front_Plain_Text, SuspendedCard, others) VALUES (?,?,?,?)"));
    QList<qint32> ids;
    for (const CardRow& row : rows) {
        insert.bindInt32(1, set);
        row.front.isNull() ? insert.bindNull(2) : insert.bindText(2, row.front.toString());
        insert.bindInt32(3, row.suspended ? 1 : 0);
        row.others.isNull() ? insert.bindNull(4) : insert.bindText(4, row.others.toString());
        if (!insert.execute())
            qFatal("seeding failed: %s", qPrintable(db().lastError()));
        ids << qint32(db().lastInsertId());
    }
    if (!trans.commit())
        qFatal("seeding failed: %s", qPrintable(db().lastError()));
    return ids;
}

// Cards "Card 1" to "Card n"; every seventh is suspended.
QList<qint32> AddNumberedCards(qint32 set, int count) {
    QList<CardRow> rows;
    rows.reserve(count);
    for (int i = 1; i <= count; ++i)
        rows.append({QStringLiteral("Card %1").arg(i), i % 7 == 0, QStringLiteral("o%1").arg(i)});
    return AddCards(set, rows);
}

QString BrowseAll(qint32 set) {
    return QStringLiteral("SELECT ID,CardSetID,Card_Front_Plain_Text,SuspendedCard,others FROM [Table1] WHERE "
                          "CardSetID=%1 ORDER BY ID ASC")
        .arg(set);
}

QString Joined(const QList<qint32>& ids) {
    QStringList parts;
    for (const qint32 id : ids)
        parts << QString::number(id);
    return parts.join(u',');
}

struct Spies {
    QSignalSpy click, dbl, right, changed, del, all;
    explicit Spies(BrowseSetListCtl* list)
        : click(list, &BrowseSetListCtl::Click), dbl(list, &BrowseSetListCtl::DblClick),
          right(list, &BrowseSetListCtl::RightClick), changed(list, &BrowseSetListCtl::ListChanged),
          del(list, &BrowseSetListCtl::DeleteButton), all(list, &BrowseSetListCtl::SelectAllPressed) {}
    void clear() {
        for (QSignalSpy* spy : {&click, &dbl, &right, &changed, &del, &all})
            spy->clear();
    }
};

// A keyed card database with one card set of numbered cards and a card list of a kind, ten rows
// high, on a shown, active window, loaded with the set's "Browse All" statement.
struct ListFixture {
    CardDatabaseStore store;
    qint32 set = 0;
    QList<qint32> ids;
    QWidget window;
    BrowseSetListCtl* list;

    explicit ListFixture(int kind, int cards, bool load = true) {
        set = NewDBFunctionsMod::CreateNewCardSet(QStringLiteral("Words"));
        ids = AddNumberedCards(set, cards);
        window.resize(420, 360);
        list = new BrowseSetListCtl(&window);
        list->setGeometry(0, 0, 300, kTenRowsHeight);
        list->ReadProperties(PropertyBag(QVariantMap{{QStringLiteral("ListType"), kind},
                                                     {QStringLiteral("FontSize"), kind == 1 ? 14 : 12},
                                                     {QStringLiteral("BackColor"), kind == 1 ? 0xFFFFFF : 0xF0F0F0}}));
        window.show();
        window.activateWindow();
        if (!QTest::qWaitForWindowActive(&window))
            qWarning("window not active");
        if (load)
            list->InitiateRS(BrowseAll(set));
    }
    ListCMD* row(int i) const { return list->Row(i); }
    QStringList captions() const {
        QStringList out;
        for (int i = 0; i < list->PoolSize(); ++i)
            if (!list->Row(i)->isHidden())
                out << list->Row(i)->Caption();
        return out;
    }
    // The shown row of the n-th card (1-based); -1 when it is not shown.
    int rowOfCard(int n) const {
        for (int i = 0; i < list->VisibleRows(); ++i)
            if (!row(i)->isHidden() && row(i)->ValueStr() == QString::number(ids[n - 1]))
                return i;
        return -1;
    }
    // Clicks the n-th card, scrolling it into view first.
    void click(int n, Qt::KeyboardModifiers mods = {}, Qt::MouseButton button = Qt::LeftButton) {
        if (rowOfCard(n) < 0)
            list->VirtuaScrollBar()->setValue(n);
        const int r = rowOfCard(n);
        QVERIFY2(r >= 0, "card not shown");
        QTest::mouseClick(row(r), button, mods, QPoint(5, 5));
    }
    QString selectedCards(std::initializer_list<int> numbers) const {
        QList<qint32> out;
        for (const int n : numbers)
            out << ids[n - 1];
        return Joined(out);
    }
    void key(Qt::Key k, Qt::KeyboardModifiers mods = {}) { QTest::keyClick(list, k, mods); }
    // The shown rows' checked states agree with the selection.
    bool checksAgree() const {
        const QStringList selected = list->getMultiSelectedItems.split(u',', Qt::SkipEmptyParts);
        for (int i = 0; i < list->VisibleRows(); ++i)
            if (!row(i)->isHidden() && row(i)->Checked != selected.contains(row(i)->ValueStr()))
                return false;
        return true;
    }
};

} // namespace

class tst_CardList : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { ControlHooks::handlers() = {}; }
    void layoutIconsAndSeparators();
    void ctrlClicksKeepTheirOrder();
    void plainShiftAndSearchKindClicks_data();
    void plainShiftAndSearchKindClicks();
    void rightAndDoubleClicks();
    void arrowsWithSeveralSelected();
    void ctrlAMediaAndKeyUpEvents();
    void waitingStateIsInert();
    void longListThroughTheAdapter();
    void loadsRaiseTheirEvents();
    void failedLoadLeavesTheListUsable();
    void copyMembers();
    void removalsAndTheEmptyLabel_data();
    void removalsAndTheEmptyLabel();
    void selectAllInRowOrder();
    void selectAllStopsWhenTheListChanges();
    void badInput();
};

void tst_CardList::layoutIconsAndSeparators() {
    ListFixture f(1, 30);
    QCOMPARE(f.list->VisibleRows(), qint16(10));
    QVERIFY(f.list->ScrollBarShown());
    QCOMPARE(f.list->ScrollMax(), 21);
    QCOMPARE(f.list->ScrollValue(), 0);
    QCOMPARE(f.captions().first(), QStringLiteral("Card 1"));
    QVERIFY(f.list->MultiSelectionOn());
    QVERIFY(!f.row(0)->Centered());
    QVERIFY(f.row(0)->DisableHoverEffect());
    // Red for a suspended card, blue otherwise, on the browser's white.
    QCOMPARE(f.row(6)->PictureNormal(), Picture::CachedResource(BrowseSetListCtl::kRedOnWhite));
    QCOMPARE(f.row(0)->PictureNormal(), Picture::CachedResource(BrowseSetListCtl::kBlueOnWhite));
    QCOMPARE(f.row(6)->PictureNormal().pixelSize(), QSize(25, 25));
    QCOMPARE(f.row(0)->Others, QStringLiteral("o1"));
    QCOMPARE(f.row(0)->width(), 300 - platform::Twips::ToPixelsX(255));
    QVERIFY(!f.list->NoDatatoPreviewLbl()->isVisible());

    // The top line and one under each slot, as laid out at the last resize: the bar that came with
    // the load moves them only at the next resize.
    QCOMPARE(f.list->CardSeparators().size(), 1 + 10 + 1);
    QCOMPARE(f.list->CardSeparators().at(1).x2, 300.0 * 15 - 15);
    f.list->resize(320, kTenRowsHeight);
    const auto& lines = f.list->CardSeparators();
    QCOMPARE(lines.at(0).x2, 320.0 * 15);
    QCOMPARE(lines.at(1).y, 420.0);
    QCOMPARE(lines.at(11).y, 11 * 420.0);
    QCOMPARE(lines.at(1).x2, 320.0 * 15 - 15 - 255);

    // The search kind: grey icons and one card at a time.
    ListFixture s(5, 8);
    QVERIFY(!s.list->MultiSelectionOn());
    QVERIFY(!s.list->ScrollBarShown());
    QCOMPARE(s.row(6)->PictureNormal(), Picture::CachedResource(BrowseSetListCtl::kRedOnGrey));
    QCOMPARE(s.row(0)->PictureNormal(), Picture::CachedResource(BrowseSetListCtl::kBlueOnGrey));
    QCOMPARE(s.captions().size(), 8);
    QCOMPARE(s.list->CardSeparators().at(1).x2, 300.0 * 15 - 15);
}

void tst_CardList::ctrlClicksKeepTheirOrder() {
    ListFixture f(1, 40);
    Spies spies(f.list);
    f.click(5);
    QCOMPARE(f.list->getMultiSelectedItems, f.selectedCards({5}));
    QCOMPARE(f.list->getSelectedItemText, QStringLiteral("Card 5"));
    QCOMPARE(f.list->getSelectedItemOthers, QStringLiteral("o5"));
    QCOMPARE(f.list->getSelectedItemCardSetID, f.set);
    f.click(12, Qt::ControlModifier);
    f.click(7, Qt::ControlModifier);
    f.click(30, Qt::ControlModifier);
    QCOMPARE(f.list->getMultiSelectedItems, f.selectedCards({5, 12, 7, 30}));
    QVERIFY(f.list->IsMultiSelection());
    // Ctrl-clicks leave the text of the plain click.
    QCOMPARE(f.list->getSelectedItemText, QStringLiteral("Card 5"));
    f.click(12, Qt::ControlModifier);
    QCOMPARE(f.list->getMultiSelectedItems, f.selectedCards({5, 7, 30}));
    f.click(12, Qt::ControlModifier);
    QCOMPARE(f.list->getMultiSelectedItems, f.selectedCards({5, 7, 30, 12}));
    QCOMPARE(spies.click.size(), 6);
    QCOMPARE(spies.right.size(), 0);
    // Refilled rows show the selection wherever the list scrolls.
    for (const int value : {0, 3, 25}) {
        f.list->VirtuaScrollBar()->setValue(value);
        QVERIFY(f.checksAgree());
    }

    // A plain click replaces the whole selection.
    f.click(3);
    QCOMPARE(f.list->getMultiSelectedItems, f.selectedCards({3}));
    QVERIFY(!f.list->IsMultiSelection());
    QVERIFY(f.checksAgree());
    // Two selected, the other one taken away: the card set is the remaining card's.
    f.click(4, Qt::ControlModifier);
    f.click(4, Qt::ControlModifier);
    QCOMPARE(f.list->getSelectedItemCardSetID, f.set);
    // A Ctrl-click on the only selected card empties the selection; text and card set stay.
    f.click(3, Qt::ControlModifier);
    QCOMPARE(f.list->getMultiSelectedItems, QString());
    QCOMPARE(f.list->getSelectedItemText, QStringLiteral("Card 3"));
    QCOMPARE(f.list->getSelectedItemCardSetID, f.set);
    QVERIFY(f.checksAgree());
}

void tst_CardList::plainShiftAndSearchKindClicks_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("adds");
    QTest::newRow("browser, Ctrl") << 1 << int(Qt::ControlModifier) << true;
    QTest::newRow("browser, Shift") << 1 << int(Qt::ShiftModifier) << false;
    QTest::newRow("browser, plain") << 1 << 0 << false;
    QTest::newRow("search, Ctrl") << 5 << int(Qt::ControlModifier) << false;
}

void tst_CardList::plainShiftAndSearchKindClicks() {
    QFETCH(int, kind);
    QFETCH(int, modifiers);
    QFETCH(bool, adds);
    ListFixture f(kind, 20);
    f.click(2);
    f.click(6, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(f.list->getMultiSelectedItems, adds ? f.selectedCards({2, 6}) : f.selectedCards({6}));
    QCOMPARE(f.list->getSelectedItemText, adds ? QStringLiteral("Card 2") : QStringLiteral("Card 6"));
    QVERIFY(f.checksAgree());
}

void tst_CardList::rightAndDoubleClicks() {
    ListFixture f(1, 20);
    Spies spies(f.list);
    f.click(1);
    f.click(2, Qt::ControlModifier);
    f.click(3, Qt::ControlModifier);
    spies.clear();
    // Several selected: a right-click keeps them and raises RightClick only.
    f.click(8, {}, Qt::RightButton);
    QCOMPARE(f.list->getMultiSelectedItems, f.selectedCards({1, 2, 3}));
    QCOMPARE(spies.right.size(), 1);
    QCOMPARE(spies.click.size(), 0);
    // One selected: it selects the pressed row first.
    f.click(1);
    spies.clear();
    f.click(8, {}, Qt::RightButton);
    QCOMPARE(f.list->getMultiSelectedItems, f.selectedCards({8}));
    QCOMPARE(spies.right.size(), 1);
    QCOMPARE(spies.click.size(), 0);
    // The empty area and the label raise RightClick too.
    spies.clear();
    QTest::mouseClick(f.list, Qt::RightButton, {}, QPoint(f.list->width() / 2, f.list->height() - 3));
    QCOMPARE(spies.right.size(), 1);

    // A double-click sets the text and raises DblClick.
    QTest::mouseDClick(f.row(4), Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(f.list->getSelectedItemText, QStringLiteral("Card 5"));
    QCOMPARE(spies.dbl.size(), 1);
}

void tst_CardList::arrowsWithSeveralSelected() {
    // Under a bar, several selected cards stay put while the arrows scroll.
    ListFixture f(1, 40);
    f.click(2);
    f.click(4, Qt::ControlModifier);
    f.key(Qt::Key_Down);
    QCOMPARE(f.list->ScrollValue(), 1);
    f.key(Qt::Key_PageDown);
    QCOMPARE(f.list->ScrollValue(), 11);
    f.key(Qt::Key_Up);
    QCOMPARE(f.list->ScrollValue(), 10);
    QCOMPARE(f.list->getMultiSelectedItems, f.selectedCards({2, 4}));
    // One card selected: the arrows move the selection, bringing it back into view first.
    f.click(12);
    f.list->VirtuaScrollBar()->setValue(25);
    f.key(Qt::Key_Up);
    QCOMPARE(f.list->getMultiSelectedItems, f.selectedCards({11}));
    QVERIFY(f.rowOfCard(11) >= 0);

    // Without a bar the arrows move from the selected row and replace the multi-selection.
    ListFixture s(1, 6);
    QVERIFY(!s.list->ScrollBarShown());
    s.click(2);
    s.click(5, Qt::ControlModifier);
    s.key(Qt::Key_Down);
    QCOMPARE(s.list->getMultiSelectedItems, s.selectedCards({3}));
    QVERIFY(s.checksAgree());
}

void tst_CardList::ctrlAMediaAndKeyUpEvents() {
    ListFixture f(1, 20);
    Spies spies(f.list);
    int forward = 0, rewind = 0, toggle = 0;
    ControlHooks::handlers().ForwardActivePlayer = [&] { ++forward; };
    ControlHooks::handlers().RewindActivePlayer = [&] { ++rewind; };
    ControlHooks::handlers().TogglePlayPause = [&] { ++toggle; };

    // Ctrl+A: nothing without a selection; with one, SelectAllPressed once and no selection of its own.
    f.key(Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(spies.all.size(), 0);
    f.click(3);
    f.key(Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(spies.all.size(), 1);
    QCOMPARE(f.list->getMultiSelectedItems, f.selectedCards({3}));

    f.key(Qt::Key_Right, Qt::ControlModifier);
    f.key(Qt::Key_Left, Qt::ControlModifier);
    f.key(Qt::Key_Left, Qt::ControlModifier);
    f.key(Qt::Key_Space, Qt::ControlModifier);
    QCOMPARE(forward, 1);
    QCOMPARE(rewind, 2);
    QCOMPARE(toggle, 1);
    // Only with Ctrl alone.
    f.key(Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
    f.key(Qt::Key_Space);
    QCOMPARE(forward, 1);
    QCOMPARE(toggle, 1);
    QCOMPARE(f.list->getMultiSelectedItems, f.selectedCards({3}));

    // Key-up events with a selection.
    spies.clear();
    f.key(Qt::Key_Down);
    QCOMPARE(spies.click.size(), 1);
    QCOMPARE(f.list->getMultiSelectedItems, f.selectedCards({4}));
    f.key(Qt::Key_Delete);
    QCOMPARE(spies.del.size(), 1);
    f.key(Qt::Key_Return);
    QCOMPARE(spies.dbl.size(), 1);
    f.key(Qt::Key_Menu);
    QCOMPARE(spies.right.size(), 1);
}

void tst_CardList::waitingStateIsInert() {
    ListFixture f(1, 40);
    f.click(3);
    f.list->setFocus();
    Spies spies(f.list);
    int media = 0;
    ControlHooks::handlers().TogglePlayPause = [&] { ++media; };
    ControlHooks::handlers().ForwardActivePlayer = [&] { ++media; };
    const QStringList shown = f.captions();
    f.list->ShowWaitingGIF();
    QVERIFY(f.list->WaitingGIF()->isVisible());

    f.key(Qt::Key_A, Qt::ControlModifier);
    f.key(Qt::Key_Space, Qt::ControlModifier);
    f.key(Qt::Key_Right, Qt::ControlModifier);
    f.key(Qt::Key_Down);
    f.key(Qt::Key_Return);
    f.list->MyHookEvents_OnMouseWheelDown();
    f.list->MovePageDown();
    QTest::mouseClick(f.row(6), Qt::LeftButton, Qt::ControlModifier, QPoint(5, 5));
    QTest::mouseClick(f.row(7), Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(f.list->getMultiSelectedItems, f.selectedCards({3}));
    QCOMPARE(f.captions(), shown);
    QCOMPARE(media, 0);
    QCOMPARE(spies.all.size(), 0);
    QCOMPARE(spies.dbl.size(), 0);

    f.list->HideWaitingGIF();
    f.key(Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(spies.all.size(), 1);
}

void tst_CardList::longListThroughTheAdapter() {
    ListFixture f(1, 100000);
    CLongScroll* adapter = f.list->VirtuaScrollBar();
    QCOMPARE(f.list->ListCount(), 100000);
    QCOMPARE(f.list->ScrollMax(), 99991);
    QCOMPARE(adapter->Min(), 0);
    QCOMPARE(f.captions().first(), QStringLiteral("Card 1"));
    adapter->setValue(1);
    QCOMPARE(f.captions().first(), QStringLiteral("Card 1"));
    adapter->setValue(0);
    f.list->MovePageDown();
    QCOMPARE(f.list->ScrollValue(), 10);
    QCOMPARE(f.captions().first(), QStringLiteral("Card 10"));
    QCOMPARE(f.captions().last(), QStringLiteral("Card 19"));

    // The 50,000th card becomes the bottom row.
    QSignalSpy clicks(f.list, &BrowseSetListCtl::Click);
    QVERIFY(f.list->GotoValue(f.ids[49999]));
    QCOMPARE(f.list->ScrollValue(), 49991);
    QCOMPARE(f.list->SelectedRowIndex(), qint16(9));
    QCOMPARE(f.row(9)->Caption(), QStringLiteral("Card 50000"));
    QCOMPARE(clicks.size(), 1);
    QCOMPARE(f.list->getMultiSelectedItems, QString::number(f.ids[49999]));

    // The bar's arrow and track clicks move one and ten rows, whatever the length.
    QScrollBar* bar = f.list->VScroll1();
    bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    QCOMPARE(f.list->ScrollValue(), 49992);
    bar->triggerAction(QAbstractSlider::SliderPageStepSub);
    QCOMPARE(f.list->ScrollValue(), 49982);
    QCOMPARE(f.captions().first(), QStringLiteral("Card 49982"));

    // A thumb drag refills the rows while it moves and where it ends.
    bar->setSliderDown(true);
    bar->setSliderPosition(bar->maximum() / 4);
    const qint32 dragged = f.list->ScrollValue();
    QVERIFY(qAbs(dragged - 25000) < 100);
    QCOMPARE(f.captions().first(), QStringLiteral("Card %1").arg(dragged));
    bar->setSliderPosition(bar->maximum());
    bar->setSliderDown(false);
    QCOMPARE(f.list->ScrollValue(), 99991);
    QCOMPARE(f.captions().last(), QStringLiteral("Card 100000"));

    // GotoLast and GotoFirst: the ends, each raising Click twice.
    clicks.clear();
    f.list->GotoFirst();
    QCOMPARE(clicks.size(), 2);
    QCOMPARE(f.list->getSelectedItemText, QStringLiteral("Card 1"));
    QCOMPARE(f.list->ScrollValue(), 1);
    f.list->GotoLast();
    QCOMPARE(f.list->getSelectedItemText, QStringLiteral("Card 100000"));
    QCOMPARE(f.list->SelectedRowIndex(), qint16(9));
    // A card that is not in the list: nothing selected, no Click.
    clicks.clear();
    QVERIFY(!f.list->GotoValue(f.ids.last() + 1));
    QCOMPARE(f.list->getMultiSelectedItems, QString());
    QCOMPARE(f.list->getSelectedItemCardSetID, -1);
    QCOMPARE(clicks.size(), 0);
}

void tst_CardList::loadsRaiseTheirEvents() {
    ListFixture f(1, 30, false);
    QSignalSpy changed(f.list, &BrowseSetListCtl::ListChanged);
    QVERIFY(f.list->WaitingState);
    QVERIFY(f.list->InitiateRS(BrowseAll(f.set)));
    QCOMPARE(changed.size(), 2);
    QVERIFY(!f.list->WaitingState);
    // Every load starts at the top, also a reload of a list scrolled down.
    f.list->VirtuaScrollBar()->setValue(15);
    f.click(20);
    changed.clear();
    platform::Recordset rows = db().openRecordset(BrowseAll(f.set));
    QVERIFY(f.list->InitiateRS(rows));
    QCOMPARE(changed.size(), 2);
    QCOMPARE(f.list->ScrollValue(), 0);
    QCOMPARE(f.captions().first(), QStringLiteral("Card 1"));
    QCOMPARE(f.list->getMultiSelectedItems, QString());
    QVERIFY(rows.isValid()); // the host keeps its recordset
    // Clear keeps the copy: the rows go, the bar stays while the copy needs it, no label.
    f.list->Clear();
    QCOMPARE(f.captions(), QStringList());
    QVERIFY(f.list->ScrollBarShown());
    QVERIFY(!f.list->NoDatatoPreviewLbl()->isVisible());
    QCOMPARE(f.list->ListCount(), 30);
    // An empty load: twice as well, and the label.
    changed.clear();
    QVERIFY(f.list->InitiateRS(BrowseAll(f.set + 1)));
    QCOMPARE(changed.size(), 2);
    QCOMPARE(f.captions(), QStringList());
    QVERIFY(!f.list->ScrollBarShown());
    QVERIFY(f.list->NoDatatoPreviewLbl()->isVisible());
    QCOMPARE(f.list->NoDatatoPreviewLbl()->text(), QStringLiteral("There is no cards to preview"));
}

void tst_CardList::failedLoadLeavesTheListUsable() {
    ListFixture f(1, 30);
    f.click(2);
    QSignalSpy changed(f.list, &BrowseSetListCtl::ListChanged);
    QVERIFY(!f.list->InitiateRS(QStringLiteral("SELECT ID FROM [NoSuchTable]")));
    QVERIFY(!f.list->WaitingState);
    QVERIFY(!f.list->WaitingGIF()->isVisible());
    QCOMPARE(f.list->ListCount(), 0);
    QCOMPARE(f.captions(), QStringList());
    QCOMPARE(f.list->getMultiSelectedItems, QString());
    QCOMPARE(changed.size(), 2);
    // It takes the next load and input at once.
    QVERIFY(f.list->InitiateRS(BrowseAll(f.set)));
    f.click(4);
    QCOMPARE(f.list->getMultiSelectedItems, f.selectedCards({4}));
}

void tst_CardList::copyMembers() {
    ListFixture f(1, 8);
    QSignalSpy changed(f.list, &BrowseSetListCtl::ListChanged);
    // AddNew only writes the copy; AfterLoading shows it last.
    f.list->AddNew(5000, QStringLiteral("Fresh"), false, QStringLiteral("new"));
    QCOMPARE(f.captions().size(), 8);
    QCOMPARE(changed.size(), 0);
    f.list->AfterLoading();
    QCOMPARE(f.captions().last(), QStringLiteral("Fresh"));
    QCOMPARE(f.row(8)->Others, QStringLiteral("new"));
    QCOMPARE(changed.size(), 1);

    // UpdateItemByValue turns the icon red and leaves the selection.
    f.click(2);
    f.click(3, Qt::ControlModifier);
    f.list->UpdateItemByValue(QString::number(f.ids[2]), QStringLiteral("Changed"), true, QStringLiteral("x"));
    QCOMPARE(f.row(2)->Caption(), QStringLiteral("Changed"));
    QCOMPARE(f.row(2)->PictureNormal(), Picture::CachedResource(BrowseSetListCtl::kRedOnWhite));
    QCOMPARE(f.list->getMultiSelectedItems, f.selectedCards({2, 3}));
    QVERIFY(f.row(2)->Checked);
    // An ID that is not a number, or not in the list, changes nothing.
    f.list->UpdateItemByValue(QStringLiteral("2 OR 1=1"), QStringLiteral("Bad"), true, QString());
    f.list->UpdateItemByValue(QStringLiteral("999999"), QStringLiteral("Bad"), true, QString());
    QVERIFY(!f.captions().contains(QStringLiteral("Bad")));
    // The copy keeps the change through a scroll away and back; the card database is untouched.
    f.list->InitiateRS(BrowseAll(f.set));
    QCOMPARE(f.row(2)->Caption(), QStringLiteral("Card 3"));

    // RemoveSelectedItems takes the selected cards out of the copy, in one step.
    f.click(2);
    f.click(5, Qt::ControlModifier);
    changed.clear();
    f.list->RemoveSelectedItems();
    QCOMPARE(f.list->ListCount(), 6);
    QVERIFY(!f.captions().contains(QStringLiteral("Card 2")));
    QVERIFY(!f.captions().contains(QStringLiteral("Card 5")));
    QCOMPARE(f.list->getMultiSelectedItems, QString());
    QCOMPARE(changed.size(), 1);
    // With nothing selected it does nothing.
    f.list->RemoveSelectedItems();
    QCOMPARE(f.list->ListCount(), 6);
    QCOMPARE(changed.size(), 1);
    f.list->RemoveElementByValue(f.ids[0]);
    QCOMPARE(f.captions().first(), QStringLiteral("Card 3"));
    QCOMPARE(changed.size(), 2);
}

void tst_CardList::removalsAndTheEmptyLabel_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("member");
    QTest::addColumn<bool>("label");
    QTest::newRow("browser, RemoveElementByValue") << 1 << "element" << false;
    QTest::newRow("search, RemoveElementByValue") << 5 << "element" << true;
    QTest::newRow("browser, RemoveSelectedItems") << 1 << "selected" << true;
    QTest::newRow("search, RemoveSelectedItems") << 5 << "selected" << true;
    QTest::newRow("browser, RefreshItAfterRemove") << 1 << "refresh" << true;
    QTest::newRow("search, RefreshItAfterRemove") << 5 << "refresh" << false;
}

void tst_CardList::removalsAndTheEmptyLabel() {
    QFETCH(int, kind);
    QFETCH(QString, member);
    QFETCH(bool, label);
    ListFixture f(kind, 1);
    if (member == QLatin1String("element")) {
        f.list->RemoveElementByValue(f.ids[0]);
    } else if (member == QLatin1String("selected")) {
        f.click(1);
        f.list->RemoveSelectedItems();
    } else {
        f.list->InitiateRS(BrowseAll(f.set + 1));
        f.list->RefreshItAfterRemove();
    }
    QCOMPARE(f.list->ListCount(), 0);
    QCOMPARE(f.captions(), QStringList());
    QCOMPARE(f.list->NoDatatoPreviewLbl()->isVisible(), label);
}

void tst_CardList::selectAllInRowOrder() {
    // A list in an order other than ID.
    CardDatabaseStore store;
    const qint32 set = NewDBFunctionsMod::CreateNewCardSet(QStringLiteral("Set"));
    const QList<qint32> ids = AddCards(set, {{QStringLiteral("e"), false, {}},
                                             {QStringLiteral("b"), false, {}},
                                             {QStringLiteral("d"), false, {}},
                                             {QStringLiteral("a"), false, {}},
                                             {QStringLiteral("c"), false, {}}});
    QWidget window;
    auto* list = new BrowseSetListCtl(&window);
    list->setGeometry(0, 0, 300, kTenRowsHeight);
    list->ReadProperties(PropertyBag(QVariantMap{{QStringLiteral("ListType"), 1}}));
    window.show();
    QSignalSpy events(list, &BrowseSetListCtl::Click);
    // Empty: nothing.
    list->selectAll();
    list->InitiateRS(QStringLiteral("SELECT ID,CardSetID,Card_Front_Plain_Text,SuspendedCard,others FROM [Table1] "
                                    "WHERE CardSetID=%1 ORDER BY Card_Front_Plain_Text")
                         .arg(set));
    list->selectAll();
    QCOMPARE(list->getMultiSelectedItems, Joined({ids[3], ids[1], ids[4], ids[2], ids[0]}));
    QVERIFY(list->IsMultiSelection());
    for (int i = 0; i < list->PoolSize(); ++i)
        QVERIFY(list->Row(i)->Checked);
    QCOMPARE(events.size(), 0);
}

void tst_CardList::selectAllStopsWhenTheListChanges() {
    ListFixture f(1, 3000);
    // A reload during the walk: the walk stops and the new list keeps no selection.
    QTimer::singleShot(0, f.list, [&] { f.list->InitiateRS(BrowseAll(f.set)); });
    f.list->selectAll();
    QCOMPARE(f.list->getMultiSelectedItems, QString());
    QVERIFY(f.checksAgree());
    // A click during the walk: the click's selection stands.
    QTimer::singleShot(0, f.list, [&] { QTest::mouseClick(f.row(2), Qt::LeftButton, {}, QPoint(5, 5)); });
    f.list->selectAll();
    QCOMPARE(f.list->getMultiSelectedItems, f.selectedCards({3}));
    QVERIFY(f.checksAgree());
    // The list destroyed during the walk.
    QPointer<BrowseSetListCtl> list = f.list;
    QTimer::singleShot(0, f.list, [&] { delete f.list; });
    list->selectAll();
    QVERIFY(list.isNull());
}

void tst_CardList::badInput() {
    CardDatabaseStore store;
    const qint32 set = NewDBFunctionsMod::CreateNewCardSet(QStringLiteral("Set"));
    const QString markup = QStringLiteral("<b>bold</b> & <script>x()</script>");
    const QString arabic = QStringLiteral("\u0643\u062A\u0627\u0628 book");
    const QString longFront(255, QChar(u'w'));
    AddCards(
        set,
        {{markup, false, QVariant()}, {arabic, false, {}}, {longFront, false, {}}, {QVariant(), true, QVariant()}});
    QWidget window;
    auto* list = new BrowseSetListCtl(&window);
    list->setGeometry(0, 0, 300, kTenRowsHeight);
    list->ReadProperties(PropertyBag(QVariantMap{{QStringLiteral("ListType"), 5}}));
    window.show();
    list->InitiateRS(BrowseAll(set));
    QCOMPARE(list->Row(0)->Caption(), markup);
    QCOMPARE(list->Row(0)->Others, QString());
    QCOMPARE(list->Row(1)->Caption(), arabic);
    QCOMPARE(list->Row(2)->Caption(), longFront);
    QCOMPARE(list->Row(3)->Caption(), QString());
    QCOMPARE(list->Row(3)->PictureNormal(), Picture::CachedResource(BrowseSetListCtl::kRedOnGrey));
    // Rows draw their captions as text: the markup is not a tag to the row.
    QTest::mouseClick(list->Row(0), Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(list->getSelectedItemText, markup);
    QCOMPARE(list->getMultiSelectedItems, list->Row(0)->ValueStr());
}

QTEST_MAIN(tst_CardList)
#include "tst_cardlist.moc"
