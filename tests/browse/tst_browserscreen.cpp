#include "browse/CardSetsList.h"
#include "browse/SelectListCtl.h"
#include "controls/cmd.h"
#include "platform/Twips.h"
#include "store/BaseMod.h"
#include "tests/browse/BrowserScreenFixture.h"

using namespace browsertest;
using platform::Twips::FromPixelsX;

class TestBrowserScreen : public QObject {
    Q_OBJECT
private slots:
    void modeStatements();
    void modesListTheirCards();
    void emptySet();
    void theViewerFollowsTheSelection();
    void refreshSelectsTheRememberedCard();
    void chooser();
    void keysAndLeaving();
    void viewerThatNeverLoads();
    void rightToLeft();
};

void TestBrowserScreen::modeStatements() {
    BrowserFixture f;
    f.screen->setSelectedCardSetID(7);
    QCOMPARE(
        f.screen->ModeStatement(2),
        QStringLiteral("SELECT ID,CardSetID,Addition_Date,Card_Front_Plain_Text,SuspendedCard,others FROM [Table1] "
                       "WHERE CardSetID=7 AND Addition_Date = 20240310 ORDER BY ID ASC"));
    QCOMPARE(f.screen->ModeStatement(3),
             QStringLiteral("SELECT ID,CardSetID,Card_Front_Plain_Text,SuspendedCard,others FROM [Table1] WHERE "
                            "CardSetID=7 ORDER BY ID ASC"));
    QCOMPARE(f.screen->ModeStatement(4),
             QStringLiteral("SELECT ID,CardSetID,Last_Study_Date,Card_Front_Plain_Text,SuspendedCard,others FROM "
                            "[Table1] WHERE CardSetID=7 AND Last_Study_Date = 20240310 ORDER BY Last_Study_Date ASC, "
                            "ID ASC"));
    QCOMPARE(f.screen->ModeStatement(5), QString());
}

void TestBrowserScreen::modesListTheirCards() {
    BrowserFixture f;
    const qint32 old = f.add(f.set, "old");
    const qint32 addedToday = f.add(f.set, "added today", "<b>new</b>", day(0));
    const qint32 ratedLate = f.add(f.set, "rated today 2", "", day(-3), day(0));
    const qint32 ratedYesterday = f.add(f.set, "rated yesterday", "x", day(-3), day(-1));
    f.add(f.other, "other set", "x", day(0), day(0));
    // Rated today, added earlier and with a lower ID than ratedLate would have if ordered by date only.
    db().execute(QStringLiteral("UPDATE [Table1] SET Last_Study_Date='%1' WHERE ID=%2").arg(day(0)).arg(old));
    Q_UNUSED(ratedYesterday);

    f.open();
    QCOMPARE(f.screen->StartupFrmMode(), 3);
    QCOMPARE(f.fronts(), QStringList({"old", "added today", "rated today 2", "rated yesterday"}));
    QCOMPARE(f.screen->BrowseAllCMD->Caption(), QStringLiteral("Browse All: 4"));
    QCOMPARE(f.screen->CardsAddedTodayCMD->Caption(), QStringLiteral("Cards Added Today"));
    // The first card is selected and its back shown.
    QCOMPARE(f.list()->getMultiSelectedItems, QString::number(old));
    QCOMPARE(f.viewer->shown(), QStringLiteral("<p>back</p>"));
    QCOMPARE(f.screen->PreCardID(), old);

    struct Look {
        QString browse, added, rated;
        qint32 active;
    };
    const QList<QPair<qint32, Look>> looks = {{2, {"browsegray", "add", "stargray", 2}},
                                              {3, {"browse", "addgray", "stargray", 3}},
                                              {4, {"browsegray", "addgray", "star", 4}}};
    for (const auto& [mode, look] : looks) {
        f.screen->SelectMode(mode);
        QCOMPARE(f.screen->ModeButtonPictureKey(f.screen->BrowseAllCMD), look.browse);
        QCOMPARE(f.screen->ModeButtonPictureKey(f.screen->CardsAddedTodayCMD), look.added);
        QCOMPARE(f.screen->ModeButtonPictureKey(f.screen->CardsStudiedTodayCMD), look.rated);
        QVERIFY(!CardSetBrowserCtl::ModePicture(look.browse).isNull());
        for (cmd* button : {f.screen->BrowseAllCMD, f.screen->CardsAddedTodayCMD, f.screen->CardsStudiedTodayCMD}) {
            const bool active = (button == f.screen->CardsAddedTodayCMD && mode == 2) ||
                                (button == f.screen->BrowseAllCMD && mode == 3) ||
                                (button == f.screen->CardsStudiedTodayCMD && mode == 4);
            QCOMPARE(button->FontColor(), active ? OleColor::RGB(0, 0, 255) : 0);
        }
    }

    // The mode buttons load their lists; the counts go into the active button's caption.
    QTest::mouseClick(f.screen->CardsAddedTodayCMD, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(f.fronts(), QStringList({"added today"}));
    QCOMPARE(f.screen->CardsAddedTodayCMD->Caption(), QStringLiteral("Cards Added Today: 1"));
    QCOMPARE(f.screen->BrowseAllCMD->Caption(), QStringLiteral("Browse All"));
    QCOMPARE(f.viewer->shown(), QStringLiteral("<b>new</b>"));
    QCOMPARE(f.list()->getMultiSelectedItems, QString::number(addedToday));

    // Rated today in date then ID order; the card rated yesterday is not listed. A blank back shows "&nbsp;".
    QTest::mouseClick(f.screen->CardsStudiedTodayCMD, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(f.fronts(), QStringList({"old", "rated today 2"}));
    QCOMPARE(f.screen->CardsStudiedTodayCMD->Caption(), QStringLiteral("Cards Rated Today: 2"));
    f.click(ratedLate);
    QCOMPARE(f.viewer->shown(), QStringLiteral("&nbsp;"));
}

void TestBrowserScreen::emptySet() {
    BrowserFixture f;
    f.open(f.other);
    QCOMPARE(f.screen->BrowseAllCMD->Caption(), QStringLiteral("Browse All: 0"));
    QCOMPARE(f.list()->ListCount(), 0);
    QCOMPARE(f.list()->getMultiSelectedItems, QString());
    QCOMPARE(f.viewer->shown(), QStringLiteral("&nbsp;"));
    QVERIFY(!f.list()->WaitingState);
    // A chosen set that no longer exists lists nothing.
    f.screen->setSelectedCardSetID(999);
    f.screen->SelectMode(3);
    QCOMPARE(f.screen->BrowseAllCMD->Caption(), QStringLiteral("Browse All: 0"));

    // A card database that cannot be read keeps the rows shown and leaves the list taking input.
    f.add(f.set, "kept");
    f.open();
    QCOMPARE(f.fronts(), QStringList({"kept"}));
    NewDBFunctionsMod::CloseListsRS();
    f.screen->SelectMode(2);
    QCOMPARE(f.fronts(), QStringList({"kept"}));
    QVERIFY(!f.list()->WaitingState);
    f.type("ke");
    QCOMPARE(f.fronts(), QStringList({"kept"}));
    QVERIFY(!f.list()->WaitingState);
}

void TestBrowserScreen::theViewerFollowsTheSelection() {
    BrowserFixture f;
    const qint32 a = f.add(f.set, "a", "<p>A</p>");
    const qint32 b = f.add(f.set, "b", "   ");
    f.open();
    QCOMPARE(f.viewer->shown(), QStringLiteral("<p>A</p>"));
    // The card shown already is not loaded again.
    const int before = f.viewer->backs.size();
    f.click(a);
    QCOMPARE(f.viewer->backs.size(), before);
    // Two cards blank the viewer; one of them again shows its back.
    f.click(b, Qt::ControlModifier);
    QCOMPARE(f.list()->getMultiSelectedItems, ids({a, b}));
    QCOMPARE(f.viewer->shown(), QStringLiteral("&nbsp;"));
    QVERIFY(!f.screen->xCard());
    f.click(a);
    QCOMPARE(f.viewer->shown(), QStringLiteral("<p>A</p>"));
    f.click(b);
    QCOMPARE(f.viewer->shown(), QStringLiteral("&nbsp;"));
    QCOMPARE(f.screen->PreCardID(), b);
    // A mode load drops the shown card, so clicking it loads its back again.
    f.screen->setPreCardID(a);
    f.screen->SelectMode(3);
    const int reloaded = f.viewer->backs.size();
    f.click(a);
    QCOMPARE(f.viewer->backs.size(), reloaded);
    f.screen->SelectMode(3);
    QVERIFY(!f.screen->xCard() || f.screen->xCard()->CardID == a);

    // A back the viewer did not take (its page busy) leaves no stale back behind: the next click on the
    // same card gives it again, whether it came from the list or from a card window that closed.
    f.click(b);
    f.viewer->refuse = true;
    f.click(a);
    QCOMPARE(f.viewer->shown(), QStringLiteral("&nbsp;"));
    f.viewer->refuse = false;
    f.click(a);
    QCOMPARE(f.viewer->shown(), QStringLiteral("<p>A</p>"));
    QVERIFY(db().execute(QStringLiteral("UPDATE [Table1] SET Card_Back='<p>edited</p>' WHERE ID=%1").arg(a)));
    f.viewer->refuse = true;
    f.screen->setBackData(QStringLiteral("<p>edited</p>"));
    f.viewer->refuse = false;
    f.click(a);
    QCOMPARE(f.viewer->shown(), QStringLiteral("<p>edited</p>"));
}

void TestBrowserScreen::refreshSelectsTheRememberedCard() {
    BrowserFixture f;
    f.add("one");
    const qint32 two = f.add("two");
    const qint32 three = f.add("three");
    f.open();
    f.click(two);
    f.add("four");
    f.screen->RefreshDisplay();
    QCOMPARE(f.fronts(), QStringList({"one", "two", "three", "four"}));
    QCOMPARE(f.list()->getMultiSelectedItems, QString::number(two));
    // When that card has gone, nothing is selected.
    f.click(three);
    db().execute(QStringLiteral("DELETE FROM [Table1] WHERE ID=%1").arg(three));
    f.screen->RefreshDisplay();
    QCOMPARE(f.fronts(), QStringList({"one", "two", "four"}));
    QCOMPARE(f.list()->getMultiSelectedItems, QString());
}

void TestBrowserScreen::chooser() {
    BrowserFixture f;
    f.add(f.set, "verb");
    f.add(f.other, "noun 1");
    f.add(f.other, "noun 2");
    f.open();
    SelectListCtl* chooser = f.screen->SelectListCtl1;
    QVERIFY(!chooser->isVisible());

    // The banner opens it with the browsed set preselected; a second click closes it.
    QTest::mouseClick(f.screen->BannerLBL, Qt::LeftButton, {}, QPoint(20, 5));
    QVERIFY(chooser->isVisible());
    QCOMPARE(chooser->CardSetList->getSelectedICardSetID, f.set);
    QTRY_VERIFY(chooser->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == chooser);
    QTest::mouseClick(f.screen->BannerLBL, Qt::LeftButton, {}, QPoint(20, 5));
    QVERIFY(!chooser->isVisible());

    // Focus loss, a click on the panel and Escape close it without leaving the screen.
    f.screen->BannerLBL_Click();
    QTRY_VERIFY(chooser->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == chooser);
    f.screen->searchDBtxt->SetFocus2();
    QTRY_VERIFY(!chooser->isVisible());
    f.screen->BannerLBL_Click();
    QVERIFY(chooser->isVisible());
    QTest::mouseClick(f.screen->Picture1, Qt::LeftButton, {}, QPoint(20, f.screen->Picture1->height() - 20));
    QVERIFY(!chooser->isVisible());
    f.screen->BannerLBL_Click();
    QTRY_VERIFY(QApplication::focusWidget() && chooser->isAncestorOf(QApplication::focusWidget()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(!chooser->isVisible());
    QCOMPARE(f.closeRequests, 0);
    QVERIFY(f.screen->isVisible());

    // A choice replaces the current set and browses all its cards.
    f.screen->setPreCardID(5);
    f.screen->BannerLBL_Click();
    chooser->SelectListByID(f.other);
    chooser->ChoosenListID = f.other;
    emit chooser->DblClick();
    QCOMPARE(FormsModule::CurrentCardSet.ID, f.other);
    QCOMPARE(f.screen->SelectedCardSetID(), f.other);
    QCOMPARE(f.screen->BannerLBL->Caption(), QStringLiteral("Nouns"));
    QCOMPARE(f.fronts(), QStringList({"noun 1", "noun 2"}));
    QCOMPARE(f.screen->BrowseAllCMD->Caption(), QStringLiteral("Browse All: 2"));
    QVERIFY(!chooser->isVisible());
    QVERIFY(f.screen->isEnabled());
    QVERIFY(!QApplication::overrideCursor());
    // The second half of a double-click on the chooser lands on the list: it opens no card; a later one does.
    QTest::mouseDClick(f.list()->Row(0), Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(f.opened, QStringList());
    QTest::qWait(QApplication::doubleClickInterval() + 100);
    QTest::mouseDClick(f.list()->Row(0), Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(f.opened.size(), 1);
    // Nothing chosen: nothing happens.
    chooser->ChoosenListID = -1;
    f.screen->SelectListCtl1_DblClick();
    QCOMPARE(f.screen->SelectedCardSetID(), f.other);
}

void TestBrowserScreen::keysAndLeaving() {
    BrowserFixture f;
    f.add("a");
    f.open();
    QWidget* list = f.list();
    list->setFocus();
    // Escape and Enter released without their key-down here are ignored.
    QTest::keyRelease(list, Qt::Key_Escape);
    QTest::keyRelease(list, Qt::Key_Return);
    QCOMPARE(f.closeRequests, 0);
    QCOMPARE(f.opened.size(), 0);
    // Ctrl+F at its release reaches the card search.
    QTest::keyClick(list, Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(f.searched, QStringList({""}));
    // Ctrl+T takes the viewer's selection.
    f.viewer->control()->SelectAllBack();
    QTRY_COMPARE(f.screen->SelectedText().trimmed(), QStringLiteral("back"));
    QCOMPARE(f.screen->ControlTypeName(), QStringLiteral("CardSetBrowserCtl"));
    list->setFocus();
    QTest::keyClick(list, Qt::Key_T, Qt::ControlModifier);
    QCOMPARE(f.looked, QStringList({"back"}));

    // The back button, Escape in the search box and Escape in the viewer ask the main window to close.
    QTest::mouseClick(f.screen->BackCMD, Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(f.closeRequests, 1);
    QTest::keyClick(f.box(), Qt::Key_Escape);
    QCOMPARE(f.closeRequests, 2);
    emit f.viewer->control()->escapekey();
    QCOMPARE(f.closeRequests, 3);
    // Not while the control is disabled.
    f.screen->setEnabled(false);
    emit f.viewer->control()->escapekey();
    QCOMPARE(f.closeRequests, 3);
}

void TestBrowserScreen::viewerThatNeverLoads() {
    BrowserFixture f(false);
    f.screen->ViewerWaitMs = 300;
    f.add("a");
    // loadControl returned after its bounded wait; the screen works with a blank viewer.
    f.open();
    QCOMPARE(f.fronts(), QStringList({"a"}));
}

void TestBrowserScreen::rightToLeft() {
    BaseMod::RightToLeft = true;
    const auto reset = qScopeGuard([] { BaseMod::RightToLeft = false; });
    BrowserFixture f;
    f.open();
    const double W = FromPixelsX(f.screen->width());
    QCOMPARE(FromPixelsX(f.list()->x()), 60.0); // 55 twips, on whole pixels
    QVERIFY(qAbs(FromPixelsX(f.screen->Picture1->x()) - (W - 3330)) <= 15);
    QVERIFY(f.screen->BrowseAllCMD->y() < f.screen->CardsAddedTodayCMD->y());
    QVERIFY(f.screen->CardsAddedTodayCMD->y() < f.screen->CardsStudiedTodayCMD->y());
    // The tool buttons keep their places; the mode buttons are mirrored within the panel.
    QCOMPARE(FromPixelsX(f.screen->CreateCardCMD->x()), 120.0);
    QVERIFY(qAbs(FromPixelsX(f.screen->BrowseAllCMD->x()) - 105) <= 15);
    QCOMPARE(f.screen->Image1->x(), 0);
}

QTEST_MAIN(TestBrowserScreen)
#include "tst_browserscreen.moc"
