/*
 * Tests the star rating control on a shown, active window with a fixed clock and a temporary data
 * folder. Each test builds a Host, which sets the data path, places the control, makes its window
 * the main window and waits for it to be active. The test then moves the pointer, with hover or
 * QCursor::setPos, and reads back the hovered index, how many star pictures are filled, the button
 * over the star, the two timers and the shared balloon. The Host destructor cancels the balloon
 * and clears the main window and the data path, so no test inherits another's balloon or folder.
 */
#include "controls/FormsModule.h"
#include "controls/HelpFrm.h"
#include "controls/Picture.h"
#include "controls/cmd.h"
#include "platform/Clock.h"
#include "store/BaseMod.h"
#include "store/IntervalSchedule.h"
#include "study/StarsCtl.h"
#include "tests/support/TestSupport.h"

#include <QLabel>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

namespace {

// The tip text checked in tipTellsWhenTheCardComesBack is computed from this instant, formatted as
// "yyyy-MM-dd HH:mm".
const QDateTime kNow(QDate(2026, 3, 10), QTime(12, 0));

// The main window with the stars on it, active, on a fixed clock and a temporary data folder.
struct Host {
    explicit Host(const QString& dataFolderName = QString()) : clock(kNow) {
        QString path = data.dataPath();
        if (!dataFolderName.isEmpty()) {
            // With a folder name, the data path becomes root/name/ and the J subfolder is created,
            // so the icon path J/alert.png lies inside a folder holding quotes, ampersands or
            // non-Latin letters.
            path = data.root() + "/" + dataFolderName + "/";
            QDir().mkpath(path + "J");
        }
        BaseMod::SetDataPath(path);
        window.resize(800, 300);
        stars = new StarsCtl(&window);
        stars->move(100, 100);
        // This is the default attempt number; tests that need another value set it after
        // construction.
        stars->CardxAttemptNumber = 3;
        FormsModule::MainWindow = &window;
        window.show();
        window.activateWindow();
        // The control reacts only on an active window (see inactiveWindowChangesNothing), so the
        // constructor waits for activation; a failing QVERIFY here returns from the constructor
        // early.
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }
    ~Host() {
        // HelpFrm is one shared instance, so a balloon left showing would leak into the next test.
        HelpFrm::instance()->cancelshow();
        FormsModule::MainWindow = nullptr;
        BaseMod::SetDataPath(QString());
    }
    void hover(int index) {
        const QPoint at = stars->Star[index]->rect().center();
        // setPos keeps the real cursor on the star so the control's leave poll does not reset the
        // hover, and mouseMove delivers the event itself.
        QCursor::setPos(stars->Star[index]->mapToGlobal(at));
        QTest::mouseMove(stars->Star[index], at);
    }
    // How many stars show the filled picture, counted from the left; -1 when they do not form a run.
    int filled() const {
        // Both images are compared as RGB32 so a difference in pixel format alone does not count
        // as a different picture.
        const QImage full = Picture::CachedResource(38).image().convertToFormat(QImage::Format_RGB32);
        int count = 0;
        for (int i = 0; i < 5; ++i) {
            const bool isFull = stars->Star[i]->pixmap().toImage().convertToFormat(QImage::Format_RGB32) == full;
            // A filled star after an empty one breaks the run: filled 0 and 2 gives count 1 at
            // i=2, which differs from 2, so the result is -1.
            if (isFull && count != i)
                return -1;
            count += isFull ? 1 : 0;
        }
        return count;
    }

    testsupport::FixedClock clock;
    testsupport::TempDataFolder data;
    QWidget window;
    StarsCtl* stars = nullptr;
};

// A tip counts as shown for a widget only if the balloon is visible and FormsModule's tooltip
// target is that widget.
bool tipShownAt(QWidget* target) {
    return HelpFrm::instance()->isVisible() && FormsModule::ToolTipTargetHwnd == target;
}

} // namespace

// The rating stars on an active window, driven by the pointer.
class tst_StarsCtl : public QObject {
    Q_OBJECT
private slots:
    void hoverFillsTheStarsUpToTheHoveredOne();
    void tipTellsWhenTheCardComesBack();
    void noTipWithoutAnAttemptNumber();
    void inactiveWindowChangesNothing();
    void edgeCountsAsInsideAndLeavingResets();
    void clickRaisesTheIndexAndKeepsTheHighlight();
    void tipIsWellFormedForAnyDataFolder_data();
    void tipIsWellFormedForAnyDataFolder();
};

void tst_StarsCtl::hoverFillsTheStarsUpToTheHoveredOne() {
    Host h;
    QCOMPARE(h.filled(), 0);
    QVERIFY(h.stars->CMD1->isHidden());
    // This order moves right, left and right again, so the filled run is checked both growing and
    // shrinking (hover k fills k+1).
    for (int k : {0, 2, 4, 1, 3}) {
        h.hover(k);
        QCOMPARE(h.stars->HoveredStar(), qint16(k));
        QCOMPARE(h.filled(), k + 1);
        QVERIFY(h.stars->CMD1->isVisible());
        QCOMPARE(h.stars->CMD1->x(), h.stars->Star[k]->x());
        QVERIFY(h.stars->DetectLeaveTimer.isActive());
    }
}

void tst_StarsCtl::tipTellsWhenTheCardComesBack() {
    Host h;
    const QString icon = QUrl::fromLocalFile(h.data.dataPath() + "J/alert.png").toString();
    h.stars->CardxAttemptNumber = 1;
    h.hover(0);
    QVERIFY(h.stars->Timer1.isActive());
    QTRY_VERIFY(tipShownAt(h.stars->CMD1));
    HelpFrm* balloon = HelpFrm::instance();
    // With attempt 1 on the first star, the balloon shows at once, belongs to the main window and
    // times out after 2200 ms.
    QCOMPARE(balloon->tipText(), "<img alt=\"J\" src=\"" + icon + "\">10 Minutes<br>Review Again!");
    QCOMPARE(balloon->ParentHWND.data(), &h.window);
    QVERIFY(balloon->isShownAtOnce());
    QCOMPARE(balloon->TimeOutTimer.interval(), 2200);

    // Another star cancels the shown balloon at once and asks for its own tip.
    h.hover(3);
    // Hovering another star hides the shown balloon at once, before its own tip arrives.
    QVERIFY(!balloon->isVisible());
    QTRY_VERIFY(tipShownAt(h.stars->CMD1));
    const QString due = MathModule::DueInText(kNow.toString("yyyy-MM-dd HH:mm"), MathModule::NextDueDate(3, 1));
    QCOMPARE(due, QString("3 Day"));
    QCOMPARE(balloon->tipText(), "<img alt=\"J\" src=\"" + icon + "\">" + due);
}

void tst_StarsCtl::noTipWithoutAnAttemptNumber() {
    Host h;
    h.stars->CardxAttemptNumber = -1;
    h.hover(2);
    QCOMPARE(h.filled(), 3);
    // With attempt -1 the stars still fill, but Timer1 stops and no tip appears even after a 300
    // ms wait.
    QTRY_VERIFY(!h.stars->Timer1.isActive());
    QTest::qWait(300);
    QVERIFY(!tipShownAt(h.stars->CMD1));
}

void tst_StarsCtl::inactiveWindowChangesNothing() {
    Host h;
    QWidget other;
    other.resize(200, 200);
    other.move(1000, 600);
    other.show();
    QApplication::setActiveWindow(&other);
    QVERIFY(QTest::qWaitForWindowActive(&other));
    h.hover(3);
    QTest::qWait(300);
    // -2 is the hovered value when no star is hovered; the same value appears after leaving in
    // edgeCountsAsInsideAndLeavingResets.
    QCOMPARE(h.stars->HoveredStar(), qint16(-2));
    QCOMPARE(h.filled(), 0);
    QVERIFY(h.stars->CMD1->isHidden());
    QVERIFY(!HelpFrm::instance()->isVisible());
}

void tst_StarsCtl::edgeCountsAsInsideAndLeavingResets() {
    Host h;
    h.hover(4);
    QTRY_VERIFY(tipShownAt(h.stars->CMD1));
    // On the control's right and bottom edge: still inside.
    const QPoint corner = h.stars->mapToGlobal(QPoint(h.stars->width(), h.stars->height()));
    QCursor::setPos(corner);
    QTest::qWait(400);
    QCOMPARE(h.stars->HoveredStar(), qint16(4));
    QCOMPARE(h.filled(), 5);
    // One pixel further out: reset within the poll, and the stars' balloon goes with it.
    QCursor::setPos(corner + QPoint(1, 0));
    // The reset waits for the leave poll, so the timeout is generous.
    QTRY_COMPARE_WITH_TIMEOUT(h.stars->HoveredStar(), qint16(-2), 30000);
    QCOMPARE(h.stars->LastHoveredStar(), qint16(-2));
    QCOMPARE(h.filled(), 0);
    QVERIFY(h.stars->CMD1->isHidden());
    QVERIFY(!h.stars->DetectLeaveTimer.isActive());
    QVERIFY(!HelpFrm::instance()->isVisible());
}

void tst_StarsCtl::clickRaisesTheIndexAndKeepsTheHighlight() {
    Host h;
    QSignalSpy clicks(h.stars, &StarsCtl::StarClick);
    h.hover(2);
    QTRY_VERIFY(tipShownAt(h.stars->CMD1));
    // The pointer now rests on the button over the star.
    const QPoint centre = h.stars->CMD1->rect().center();
    QTest::mouseMove(h.stars->CMD1, centre);
    QTest::mouseClick(h.stars->CMD1, Qt::LeftButton, {}, centre);
    QCOMPARE(clicks.size(), 1);
    QCOMPARE(clicks.at(0).at(0).value<qint16>(), qint16(2));
    // The click emits StarClick with index 2 and hides the balloon.
    QVERIFY(!HelpFrm::instance()->isVisible());
    // The host hides the stars and shows them again with the pointer still there: the same star, no new tip.
    h.stars->hide();
    h.stars->show();
    QCOMPARE(h.filled(), 3);
    QVERIFY(h.stars->CMD1->isVisible());
    QTest::mouseClick(h.stars->CMD1, Qt::LeftButton, {}, centre);
    QCOMPARE(clicks.size(), 2);
    QCOMPARE(clicks.at(1).at(0).value<qint16>(), qint16(2));
    // After hide and show with the pointer still over the star, the highlight and button come
    // back, a second click again reports 2, and Timer1 is not restarted.
    QVERIFY(!h.stars->Timer1.isActive());
}

void tst_StarsCtl::tipIsWellFormedForAnyDataFolder_data() {
    QTest::addColumn<QString>("folder");
    QTest::newRow("quotes") << "my \"cards\" 'here'";
    QTest::newRow("ampersand and angle brackets") << "A&B <x> #1 %20";
    QTest::newRow("non-Latin letters") << "بطاقات карточки";
}

void tst_StarsCtl::tipIsWellFormedForAnyDataFolder() {
    QFETCH(QString, folder);
    Host h(folder);
    const QString tip = StarsCtl::TipText(1, 1);
    // The src may contain no quote or angle bracket, and the text no markup character, so anything
    // special in the folder name must reach the tip escaped.
    const QRegularExpression img("^<img alt=\"J\" src=\"([^\"<>]*)\">([^<>&\"]*)$");
    const QRegularExpressionMatch m = img.match(tip);
    QVERIFY2(m.hasMatch(), qPrintable(tip));
    QString src = m.captured(1);
    // Any ampersand left in src must belong to an &amp; entity.
    QVERIFY(!src.remove("&amp;").contains('&'));
    const QString address = m.captured(1).replace("&amp;", "&");
    // After the entity is undone, the URL must map back to the data path plus J/alert.png.
    QCOMPARE(QUrl(address).toLocalFile(), BaseMod::DataPath + "J/alert.png");
    QCOMPARE(m.captured(2), QString("24 Hour"));
}

QTEST_MAIN(tst_StarsCtl)
#include "tst_starsctl.moc"
