/*
 * Tests the balloon window HelpFrm as driven through FormsModule::ShowToolTip: where it sits
 * around its target, how it sizes to its text, which requests may replace a pending or shown
 * balloon, when it is dropped or deferred for an inactive owner, and how hover tips, timed notices
 * and sticky notices close. Each test builds an Owner window with a target button, calls
 * ShowToolTip with owner, target, text, time-out and two flags, then polls the shared singleton's
 * visibility and FormsModule::ToolTipTargetHwnd. Because the singleton outlives every test,
 * cleanup undoes whatever a test left in it.
 */
#include "controls/FormsModule.h"
#include "controls/HelpFrm.h"
#include "platform/Settings.h"
#include "platform/Twips.h"
#include "tests/support/TestSupport.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

// An owner window with one target button, shown and active.
struct Owner {
    // Parent of the target; destroying the Owner destroys the button with it.
    QWidget window;
    QPushButton* target;
    // Shows and activates at once, so each test must still call waitActive before relying on
    // activation.
    Owner(const QRect& geometry, const QRect& targetRect) {
        // Without a frame the window's geometry is exactly its screen area, so the target's global
        // position follows directly from the two rectangles.
        window.setWindowFlag(Qt::FramelessWindowHint);
        window.setGeometry(geometry);
        target = new QPushButton(QStringLiteral("Target"), &window);
        target->setGeometry(targetRect);
        window.show();
        window.activateWindow();
    }
    // Fails after Qt's default wait if the window manager never activates the window; every caller
    // wraps it in QVERIFY.
    bool waitActive() { return QTest::qWaitForWindowActive(&window); }
};

class tst_HelpFrm : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void placementNearEachEdge_data();
    void placementNearEachEdge();
    void sizesToTheText();
    void noticeShownAtOnceIsNotReplaced();
    void noticeDroppedWhenOwnerNotActive();
    void hoverTipFollowsThePointer();
    void hoverTipNotShownWhenPointerLeftEarly();
    void timedNoticeClosesAfterTimeout();
    void noticeClosesWhenTargetMoves();
    void stickyNoticeClosesOnlyByClosePicture();
    void stickyNoticeClosedRecordsNo();

private:
    // Created fresh in init and deleted in cleanup, so settings written by one test, such as the
    // "No" values recorded by the sticky notice test, never reach the next.
    testsupport::TempSettings* m_settings = nullptr;
};

void tst_HelpFrm::init() {
    m_settings = new testsupport::TempSettings;
    // Parks the pointer away from the test targets, so hover checks start from a pointer outside
    // them.
    QCursor::setPos(QPoint(799, 599));
}

// Hides or cancels whatever the previous test left, and unlinks the buttons and main window that
// stickyNoticeClosedRecordsNo gave the singleton, since those widgets are destroyed with the test.
void tst_HelpFrm::cleanup() {
    HelpFrm* tip = HelpFrm::instance();
    tip->cancelshow();
    tip->MainWindow = nullptr;
    tip->SharedListsCmd = nullptr;
    tip->OpenWebsiteCMD = nullptr;
    FormsModule::MainWindowLoaded = false;
    delete m_settings;
    m_settings = nullptr;
}

// Each row gives the owner rectangle, the target rectangle and the DrawingMode expected: 1 below
// extending right, 2 below extending left, 3 above extending right, 4 above extending left.
void tst_HelpFrm::placementNearEachEdge_data() {
    QTest::addColumn<QRect>("owner");
    QTest::addColumn<QRect>("target");
    QTest::addColumn<int>("mode");
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRect whole(0, 0, screen.width(), screen.height());
    // Puts a 50-pixel target 10 pixels from the screen's right edge; on a 1920 by 1080 screen it
    // spans x 1860 to 1909, and bottom is 1040.
    const int right = screen.width() - 60;
    const int bottom = screen.height() - 40;
    QTest::newRow("top left: below, extending right") << whole << QRect(10, 10, 80, 24) << 1;
    QTest::newRow("top right: below, extending left") << whole << QRect(right, 10, 50, 24) << 2;
    QTest::newRow("bottom left: above, extending right") << whole << QRect(10, bottom, 80, 24) << 3;
    QTest::newRow("bottom right: above, extending left") << whole << QRect(right, bottom, 50, 24) << 4;
    // Near the owner's right edge but too close to the screen's left edge to extend left.
    QTest::newRow("narrow owner at the screen's left") << QRect(0, 0, 100, 400) << QRect(40, 10, 50, 24) << 1;
}

void tst_HelpFrm::placementNearEachEdge() {
    QFETCH(QRect, owner);
    QFETCH(QRect, target);
    QFETCH(int, mode);
    Owner w(owner, target);
    QVERIFY(w.waitActive());
    HelpFrm* tip = HelpFrm::instance();
    FormsModule::ShowToolTip(&w.window, w.target, QStringLiteral("<b>Tip</b>"), 5000, true, true);
    QCOMPARE(FormsModule::ToolTipTargetHwnd.data(), w.target);
    QTRY_VERIFY(tip->isVisible());
    QCOMPARE(int(tip->DrawingMode), mode);

    // The arrow's tip touches the target: below it the balloon starts at the target's bottom, above it
    // the balloon ends at the target's top; extending left, the arrow sits near the target's left part.
    const QRect t(w.target->mapToGlobal(QPoint(0, 0)), w.target->size());
    const QRect b = tip->geometry();
    // QRect's bottom() is inclusive, hence the +1: a target with top 10 and height 24 has bottom()
    // 33, so a balloon below it must start at y 34, give or take a pixel.
    if (mode <= 2)
        QVERIFY2(qAbs(b.top() - (t.bottom() + 1)) <= 1, qPrintable(QString::number(b.top())));
    else
        QVERIFY2(qAbs(b.bottom() + 1 - t.top()) <= 1, qPrintable(QString::number(b.bottom())));
    // Extending left, the balloon's right edge lands 30 percent into the target: for a target at x
    // 1860 and 50 wide that is 1875, so b.right() is about 1874.
    if (mode == 1 || mode == 3)
        QVERIFY(qAbs(b.left() - t.left()) <= 1);
    else
        QVERIFY(qAbs(b.right() + 1 - (t.left() + qRound(0.3 * t.width()))) <= 1);
}

// Uses its own HelpFrm rather than the singleton, so nothing here is shown or needs an owner.
void tst_HelpFrm::sizesToTheText() {
    HelpFrm tip;
    tip.setTipTextForDrawing(QString(), false);
    tip.DrawingMode = 1;
    // Draws once in mode 1 so the page rectangle is laid out before it is measured.
    tip.drawit();
    // An empty text gives a page 1,000 twips wide.
    QCOMPARE(tip.pageRect().width(), platform::Twips::ToPixelsX(1000));
    // Height of the one-line empty text, the baseline for the multi-line check.
    const int oneLine = tip.windowHeightTwips();

    tip.setTipTextForDrawing(QStringLiteral("first\nsecond\nthird"), false);
    const int threeLines = tip.windowHeightTwips();
    // Two added lines must add more than 450 twips, more than 15 pixels each at the 15 twips per
    // pixel also used below.
    QVERIFY2(threeLines - oneLine > 2 * 15 * 15, qPrintable(QStringLiteral("%1 %2").arg(oneLine).arg(threeLines)));

    // A long text wraps at a third of the screen width.
    tip.setTipTextForDrawing(QString(QStringLiteral("word ")).repeated(400), false);
    // A third of the screen width in twips: a 1920-pixel screen gives 9600, so the width may be at
    // most 9855 after the 255-twip allowance.
    const int screenThird = QGuiApplication::primaryScreen()->geometry().width() * 15 / 3;
    QVERIFY(tip.windowWidthTwips() <= screenThird + 25 + 30 + 200);
}

void tst_HelpFrm::noticeShownAtOnceIsNotReplaced() {
    Owner w(QRect(0, 0, 600, 400), QRect(10, 10, 80, 24));
    QVERIFY(w.waitActive());
    auto* other = new QPushButton(&w.window);
    other->setGeometry(200, 10, 80, 24);
    other->show();
    HelpFrm* tip = HelpFrm::instance();

    FormsModule::ShowToolTip(&w.window, w.target, QStringLiteral("first"), 5000, true, true);
    // The first at-once notice is still pending here; this second at-once request must not
    // displace it.
    FormsModule::ShowToolTip(&w.window, other, QStringLiteral("second"), 5000, true, true); // while pending
    QCOMPARE(tip->tipText(), QStringLiteral("first"));
    QTRY_VERIFY(tip->isVisible());
    // A hover request against a shown notice is ignored too, and the target stays the first
    // button.
    FormsModule::ShowToolTip(&w.window, other, QStringLiteral("hover"), 1, false, false); // while shown
    QCOMPARE(tip->tipText(), QStringLiteral("first"));
    QCOMPARE(FormsModule::ToolTipTargetHwnd.data(), w.target);

    // A balloon not shown at once is replaced by the next request.
    tip->cancelshow();
    // Not at once, this request only waits, so the next one takes both its text and its target.
    FormsModule::ShowToolTip(&w.window, w.target, QStringLiteral("timed"), 2000, true, false);
    FormsModule::ShowToolTip(&w.window, other, QStringLiteral("next"), 2000, true, true);
    QCOMPARE(tip->tipText(), QStringLiteral("next"));
    QCOMPARE(FormsModule::ToolTipTargetHwnd.data(), other);
}

void tst_HelpFrm::noticeDroppedWhenOwnerNotActive() {
    Owner w(QRect(0, 0, 300, 300), QRect(10, 10, 80, 24));
    QVERIFY(w.waitActive());
    Owner active(QRect(350, 0, 300, 300), QRect(10, 10, 80, 24));
    QVERIFY(active.waitActive());
    HelpFrm* tip = HelpFrm::instance();
    // The owner w is not active because the second window took activation, so the request is
    // dropped and the target cleared without ever showing.
    FormsModule::ShowToolTip(&w.window, w.target, QStringLiteral("notice"), 2000, true, true);
    QTRY_VERIFY(!FormsModule::ToolTipTargetHwnd);
    QVERIFY(!tip->isVisible());

    // Shown while its owner is active, a notice ends when another window becomes active.
    FormsModule::ShowToolTip(&active.window, active.target, QStringLiteral("notice"), 5000, true, true);
    QTRY_VERIFY(tip->isVisible());
    // Activating the other owner must end the notice shown for active.
    w.window.activateWindow();
    QVERIFY(w.waitActive());
    QTRY_VERIFY(!tip->isVisible());
    QVERIFY(!FormsModule::ToolTipTargetHwnd);

    // Asked for while no window is active (the one above has just closed, the next not yet activated),
    // a notice waits for its owner's activation instead of being dropped.
    active.window.activateWindow();
    QVERIFY(active.waitActive());
    active.window.hide();
    // Hiding the only active window leaves none active until w is activated again.
    QTRY_VERIFY(!QApplication::activeWindow());
    FormsModule::ShowToolTip(&w.window, w.target, QStringLiteral("notice"), 0, true, true);
    // Waits for the auto-show timer to run out, then checks it did not show the balloon yet kept
    // the request and its target.
    QTRY_VERIFY(!tip->AutoShowTimer.isActive());
    QVERIFY(!tip->isVisible());
    QCOMPARE(FormsModule::ToolTipTargetHwnd.data(), w.target);
    w.window.activateWindow();
    QVERIFY(w.waitActive());
    // Activation of the owner is what finally shows the deferred notice with its text.
    QTRY_VERIFY(tip->isVisible());
    QCOMPARE(tip->tipText(), QStringLiteral("notice"));
}

void tst_HelpFrm::hoverTipFollowsThePointer() {
    Owner w(QRect(0, 0, 400, 300), QRect(10, 10, 80, 24));
    QVERIFY(w.waitActive());
    QCursor::setPos(w.target->mapToGlobal(QPoint(20, 10)));
    // Precondition: the hover logic decides from the pointer's position over the target.
    QVERIFY(FormsModule::IsMouseOverWindow(w.target));
    HelpFrm* tip = HelpFrm::instance();
    QElapsedTimer since;
    since.start();
    FormsModule::ShowToolTip(&w.window, w.target, QStringLiteral("Refresh"), 1, false, false);
    // Long limit so a slow machine does not fail the poll; the delay itself is checked next.
    QTRY_VERIFY_WITH_TIMEOUT(tip->isVisible(), 60000);
    // 900 rather than 1000 allows for timer slack around the one-second hover delay.
    QVERIFY2(since.elapsed() >= 900, qPrintable(QString::number(since.elapsed()))); // shown only after a second
    QTest::qWait(300); // the one-millisecond time-out does not end a hover tip
    QVERIFY(tip->isVisible());

    // Still inside the owner but off the target, which alone must close the tip and clear the
    // target.
    QCursor::setPos(QPoint(350, 250));
    QTRY_VERIFY_WITH_TIMEOUT(!tip->isVisible(), 60000);
    QVERIFY(!FormsModule::ToolTipTargetHwnd);
}

void tst_HelpFrm::hoverTipNotShownWhenPointerLeftEarly() {
    Owner w(QRect(0, 0, 400, 300), QRect(10, 10, 80, 24));
    QVERIFY(w.waitActive());
    QCursor::setPos(w.target->mapToGlobal(QPoint(20, 10)));
    HelpFrm* tip = HelpFrm::instance();
    FormsModule::ShowToolTip(&w.window, w.target, QStringLiteral("Refresh"), 1, false, false);
    // Leaves after 300 milliseconds, before the hover delay ends, so the tip never appears.
    QTest::qWait(300);
    QCursor::setPos(QPoint(350, 250));
    QTRY_VERIFY(!FormsModule::ToolTipTargetHwnd);
    QVERIFY(!tip->isVisible());

    // A timed hover tip (not at once) also needs the pointer on its target.
    FormsModule::ShowToolTip(&w.window, w.target, QStringLiteral("Edit this card"), 2000, true, false);
    // The pointer is still off the target, so this request is dropped as well.
    QTRY_VERIFY(!FormsModule::ToolTipTargetHwnd);
    QVERIFY(!tip->isVisible());
}

void tst_HelpFrm::timedNoticeClosesAfterTimeout() {
    Owner w(QRect(0, 0, 400, 300), QRect(10, 10, 80, 24));
    QVERIFY(w.waitActive());
    HelpFrm* tip = HelpFrm::instance();
    FormsModule::ShowToolTip(&w.window, w.target, QStringLiteral("Sorry, The process failed!!!"), 400, true, true);
    QTRY_VERIFY(tip->isVisible());
    // A notice with a non-zero time-out carries no close picture.
    QVERIFY(!tip->isClosePictureVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!tip->isVisible(), 60000);

    // A click on its text closes it earlier.
    FormsModule::ShowToolTip(&w.window, w.target, QStringLiteral("Saved"), 5000, true, true);
    QTRY_VERIFY(tip->isVisible());
    QTest::mouseClick(tip, Qt::LeftButton, {}, tip->pageRect().center());
    // Checked right after the click without polling, so a click on the text must close it
    // synchronously.
    QVERIFY(!tip->isVisible());
    QVERIFY(!FormsModule::ToolTipTargetHwnd);
}

void tst_HelpFrm::noticeClosesWhenTargetMoves() {
    Owner w(QRect(0, 0, 400, 300), QRect(10, 10, 80, 24));
    QVERIFY(w.waitActive());
    HelpFrm* tip = HelpFrm::instance();
    FormsModule::ShowToolTip(&w.window, w.target, QStringLiteral("notice"), 5000, true, true);
    QTRY_VERIFY(tip->isVisible());
    // Confirms the balloon survives while the target stays put, so the close that follows comes
    // from the move.
    QTest::qWait(250);
    QVERIFY(tip->isVisible());
    w.target->move(30, 10);
    QTRY_VERIFY_WITH_TIMEOUT(!tip->isVisible(), 60000);

    // A hidden target ends the balloon too.
    FormsModule::ShowToolTip(&w.window, w.target, QStringLiteral("notice"), 5000, true, true);
    QTRY_VERIFY(tip->isVisible());
    // Hiding the target, rather than moving it, must also close the balloon.
    w.target->hide();
    QTRY_VERIFY_WITH_TIMEOUT(!tip->isVisible(), 60000);
}

void tst_HelpFrm::stickyNoticeClosesOnlyByClosePicture() {
    Owner w(QRect(0, 0, 400, 300), QRect(10, 10, 80, 24));
    QVERIFY(w.waitActive());
    HelpFrm* tip = HelpFrm::instance();
    // A time-out of 0 makes the notice sticky and gives it a close picture.
    FormsModule::ShowToolTip(&w.window, w.target, QStringLiteral("sticky"), 0, true, true);
    QTRY_VERIFY(tip->isVisible());
    QVERIFY(tip->isClosePictureVisible());
    QTest::qWait(300); // a time-out of 0 never fires
    QVERIFY(tip->isVisible());
    // A click on the text, which closes a timed notice, leaves a sticky one open.
    QTest::mouseClick(tip, Qt::LeftButton, {}, tip->pageRect().center());
    QVERIFY(tip->isVisible());
    QTest::mouseClick(tip, Qt::LeftButton, {}, tip->closePictureRect().center());
    QVERIFY(!tip->isVisible());
    QVERIFY(!FormsModule::ToolTipTargetHwnd);
}

void tst_HelpFrm::stickyNoticeClosedRecordsNo() {
    Owner main(QRect(0, 0, 600, 400), QRect(10, 10, 80, 24));
    QVERIFY(main.waitActive());
    auto* shared = new QPushButton(QStringLiteral("Download Card Sets"), &main.window);
    shared->setGeometry(100, 10, 120, 24);
    shared->show();
    auto* website = new QPushButton(QStringLiteral("Website"), &main.window);
    website->setGeometry(300, 10, 80, 24);
    website->show();
    HelpFrm* tip = HelpFrm::instance();
    // Links the singleton to this window and its two buttons; cleanup unlinks them before they are
    // destroyed.
    tip->MainWindow = &main.window;
    tip->SharedListsCmd = shared;
    tip->OpenWebsiteCMD = website;
    FormsModule::MainWindowLoaded = true;
    // Counts emissions of DownloadNoticeClosed.
    QSignalSpy next(tip, &HelpFrm::DownloadNoticeClosed);

    // Dropped unseen because the main window was not active: it is offered again next time.
    {
        // Takes activation away from main; this window is destroyed at the end of the block.
        Owner other(QRect(500, 300, 200, 200), QRect(10, 10, 80, 24));
        QVERIFY(other.waitActive());
        FormsModule::ShowToolTip(&main.window, shared, HelpFrm::DownloadNoticeText, 0, true, true);
        QTRY_VERIFY(!FormsModule::ToolTipTargetHwnd);
        // A dropped notice records nothing: the setting keeps its default and no signal fires.
        QCOMPARE(platform::GetSetting("Setting", HelpFrm::DownloadNoticeText, "Yes"), QStringLiteral("Yes"));
        QCOMPARE(next.count(), 0);
    }
    main.window.activateWindow();
    QVERIFY(main.waitActive());

    // Closed by its close picture.
    FormsModule::ShowToolTip(&main.window, shared, HelpFrm::DownloadNoticeText, 0, true, true);
    QTRY_VERIFY(tip->isVisible());
    QCOMPARE(platform::GetSetting("Setting", HelpFrm::DownloadNoticeText, "Yes"), QStringLiteral("Yes"));
    QTest::mouseClick(tip, Qt::LeftButton, {}, tip->closePictureRect().center());
    // Closing by the close picture stores "No" under the notice's own text as key in the "Setting"
    // section and emits DownloadNoticeClosed once.
    QCOMPARE(platform::GetSetting("Setting", HelpFrm::DownloadNoticeText, "Yes"), QStringLiteral("No"));
    QCOMPARE(next.count(), 1);
    // The other button's setting is left at its default.
    QCOMPARE(platform::GetSetting("Setting", "Bollon_OpenWebsite", "Yes"), QStringLiteral("Yes"));

    // Closed because its target was hidden.
    FormsModule::ShowToolTip(&main.window, website, QStringLiteral("Watch how to use program video from here."), 0,
                             true, true);
    QTRY_VERIFY(tip->isVisible());
    // Hiding the website button closes its sticky notice, which records "No" for
    // Bollon_OpenWebsite without emitting DownloadNoticeClosed again.
    website->hide();
    QTRY_VERIFY(!tip->isVisible());
    QCOMPARE(platform::GetSetting("Setting", "Bollon_OpenWebsite", "Yes"), QStringLiteral("No"));
    QCOMPARE(next.count(), 1);
}

// Builds the application object and runs every private slot in order, with init and cleanup around
// each one.
QTEST_MAIN(tst_HelpFrm)
#include "tst_helpfrm.moc"
