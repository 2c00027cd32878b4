#include "platform/Database.h"
#include "store/IntervalSchedule.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/ScreenPlaces.h"
#include "tests/support/TestSupport.h"
#include "tests/wholeprogram/VirtualDisplay.h"
#include "tests/wholeprogram/WholeProgramKit.h"

#include <QDirIterator>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace wholeprogram;
using screenplaces::browsePoint;
using screenplaces::pixels;
using screenplaces::showStatisticsPoint;
using screenplaces::starPoint;
using screenplaces::studyPlace;
using testsupport::processesOf;

namespace {

// The windows of the path told apart by their size (without a window manager there are no frames).
bool isMainWindow(const QRect& r) {
    return r.width() >= 1000;
}
bool isDialog(const QRect& r) {
    return r.width() > 50 && r.width() < 1000;
}

// The create-card window's places, in twips from its top-left, by its own rules: the card-set bar across
// the top (narrowed by the two tool buttons on its right), the drop-down picker of the bar's width below
// it with its card-set list under a row of buttons, the editor from below the bar down to the footer
// (the front pane at its top, the back pane reaching its bottom), and "Create Card" in the footer right
// of the help button's width.
struct CreateCardPlaces {
    explicit CreateCardPlaces(const QSize& window)
        : width(window.width() * 15.0), height(window.height() * 15.0), barWidth(width - 645 - 2 * 525 - 220),
          pickerTop(60 + 525 + 75), listTop(pickerTop + 385), listWidth(barWidth - 50), listHeight(3600 - 385 - 30) {}
    QPoint bar() const { return pixels({645 + 1200, 60 + 262}); }
    // The foot of the list's scroll bar: a click there moves the list on towards its end.
    QPoint scrollBarFoot() const { return pixels({645 + 10 + listWidth - 127, listTop + listHeight - 60}); }
    // The last row the list shows once it is at its end (rows of 420 twips from 10 twips down).
    QPoint lastRow() const {
        const int rows = int((listHeight - 20) / 420);
        return pixels({645 + 10 + (listWidth - 255) / 2, listTop + 10 + (rows - 1) * 420 + 210});
    }
    // Near the front's left edge: its text area starts there however wide the page has made it.
    QPoint frontPane() const { return pixels({600, pickerTop + 180}); }
    QPoint backPane() const { return pixels({width / 2, height - 735 - 450}); }
    QPoint createCard() const { return pixels({525 + 200 + 2280 / 2, height - 100 - 600 / 2}); }
    // Where the first-review menu drops down: below the button's left edge.
    QPoint createCardFoot() const { return pixels({525 + 200, height - 100}); }

    double width, height, barWidth, pickerTop, listTop, listWidth, listHeight;
};

// The screen position of the centre of a sticky notice's close box (a red square of 20 pixels), or a null
// point when none shows. The balloon window has no title to find it by.
QPoint closeBoxOnScreen(const QImage& shot) {
    const QRgb red = qRgb(220, 40, 40);
    for (int y = 0; y + 20 <= shot.height(); ++y) {
        for (int x = 0; x + 20 <= shot.width(); ++x) {
            bool square = shot.pixel(x, y) == red;
            for (int i = 1; i < 20 && square; ++i)
                square = shot.pixel(x + i, y) == red && shot.pixel(x, y + i) == red;
            if (square)
                return {x + 10, y + 10};
        }
    }
    return {};
}

// Whether the picture holds a pixel of that kind.
bool anyPixel(const QImage& picture, const std::function<bool(QRgb)>& kind) {
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (kind(picture.pixel(x, y)))
                return true;
    return false;
}
// The select bar's caption (dark blue, brighter under the pointer).
bool captionBlue(QRgb c) {
    return qRed(c) <= 40 && qGreen(c) <= 40 && qBlue(c) >= 150;
}
// A rating star: its blue outline round its pale fill (the list's top bar there is a plain mid blue).
bool starOutline(QRgb c) {
    return qRed(c) <= 50 && qGreen(c) >= 80 && qGreen(c) <= 100 && qBlue(c) >= 180;
}
bool starFill(QRgb c) {
    return c == qRgb(236, 242, 252);
}

} // namespace

// The real program on a virtual display of its own, driven with xdotool as a learner drives it: a first
// start from nothing, and a second start a day later (on the program's own clock, started at that moment
// by the tests' build of the program) that studies the new card. The program runs from a program folder
// of the test's own.
class tst_RealProgram : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void firstStart();
    void secondStartOneDayLater();
    void whatTheRunsLeft();

private:
    bool startProgram(const QDateTime& clockStart);
    bool waitForExit(int ms = 60000);
    // The size of the program's output so far; a line it writes later is looked for after that.
    qint64 logMark() const { return QFileInfo(m_log + ".log").size(); }
    bool waitForLog(const QString& line, qint64 from, int ms = 120000);
    QString dialog(const QString& title, int ms = 90000) { return m_display.waitForWindow(title, ms, isDialog); }
    QString mainWindow(int ms = 90000) { return m_display.waitForWindow(".", ms, isMainWindow); }
    void exitWithYes(const QString& main);
    void openLastSet(const QString& main);
    void makeCard(const QString& main);
    void note(const QString& title) {
        if (!m_titles.contains(title))
            m_titles << title;
    }

    VirtualDisplay m_display;
    testsupport::LocalHttpServer m_server;
    QTemporaryDir m_home;
    testsupport::ProgramFolderCopy m_folder;
    QProcess m_program;
    // The program's output and the pictures of the display, outside the build folder; kept for a person
    // to look at when a step failed.
    QTemporaryDir m_logFolder{QDir::tempPath() + "/mnemora-realprogram-XXXXXX"};
    bool m_failed = false;
    QString m_log;
    QStringList m_titles;
    QDateTime m_firstStart;
    QDateTime m_secondStart;
    QDateTime m_ratedBefore; // the latest the rating can have happened, by the program's clock
};

void tst_RealProgram::initTestCase() {
    QVERIFY(m_home.isValid() && m_folder.isValid());
    QVERIFY2(QFileInfo(MNEMORA_TEST_PROGRAM).isExecutable(), "the program is built");
    QVERIFY(m_folder.link("Mnemora", MNEMORA_TEST_PROGRAM));
    for (const char* tool : {"Xvfb", "xdotool", "xwd"})
        QVERIFY2(!QStandardPaths::findExecutable(tool).isEmpty(), tool);
    QVERIFY(m_display.start());
    QVERIFY(QDir().mkpath(m_home.path() + "/runtime"));
    QFile::setPermissions(m_home.path() + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_server.setPage("/update-info.txt", updatePage());
    QVERIFY(m_logFolder.isValid());
    m_log = m_logFolder.path() + "/wholeprogram-display";
    // Both starts run on the program's clock from a fixed morning, so that no midnight falls between them.
    m_firstStart = QDateTime(QDate::currentDate().addDays(-10), QTime(10, 0));
    m_secondStart = m_firstStart.addDays(1);
}

void tst_RealProgram::cleanupTestCase() {
    if (m_program.state() != QProcess::NotRunning) {
        m_program.kill();
        m_program.waitForFinished(10000);
    }
    m_display.stop();
    if (m_failed) {
        m_logFolder.setAutoRemove(false);
        qWarning("the program's output and the display's pictures are kept in %s", qPrintable(m_logFolder.path()));
    }
}

void tst_RealProgram::cleanup() {
    // A failed step leaves a picture of the display for a person to look at.
    if (QTest::currentTestFailed()) {
        m_failed = true;
        m_display.saveScreenshot(m_log + "-failure-" + QTest::currentTestFunction() + ".png");
        qWarning("windows on the display:\n%s", qPrintable(m_display.describe()));
    }
}

bool tst_RealProgram::startProgram(const QDateTime& clockStart) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString home = m_home.path();
    env.insert("DISPLAY", m_display.name());
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("HOME", home);
    env.insert("XDG_CONFIG_HOME", home + "/config");
    env.insert("XDG_RUNTIME_DIR", home + "/runtime");
    env.insert("MNEMORA_UPDATE_INFO_URL", m_server.url("/update-info.txt"));
    env.insert("QTWEBENGINE_DISABLE_SANDBOX", "1");
    env.insert("MNEMORA_TEST_CLOCK", clockStart.toString(Qt::ISODate));
    env.insert("MNEMORA_PROGRAM_DIR", m_folder.path());
    env.insert("QT_LOGGING_RULES", "mnemora.startup.info=true");
    m_program.setProcessEnvironment(env);
    m_program.setProcessChannelMode(QProcess::MergedChannels);
    m_program.setStandardOutputFile(m_log + ".log", QIODevice::Append);
    m_program.start(m_folder.path() + "Mnemora", QStringList());
    return m_program.waitForStarted(30000);
}

// The program says at info level which mode its main window shows and which screen covers it.
bool tst_RealProgram::waitForLog(const QString& line, qint64 from, int ms) {
    return QTest::qWaitFor(
        [&] {
            QFile file(m_log + ".log");
            if (file.open(QIODevice::ReadOnly) && file.seek(from) && file.readAll().contains(line.toUtf8()))
                return true;
            QTest::qWait(200);
            return false;
        },
        ms);
}

bool tst_RealProgram::waitForExit(int ms) {
    return QTest::qWaitFor([this] { return m_program.state() == QProcess::NotRunning; }, ms);
}

void tst_RealProgram::exitWithYes(const QString& main) {
    QVERIFY(m_display.key(main, "Escape"));
    const QString question = dialog("^Mnemora$");
    QVERIFY2(!question.isEmpty(), "the exit question");
    QVERIFY(m_display.key(question, "Return"));
    QVERIFY2(waitForExit(), "the program ends");
    QCOMPARE(m_program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_program.exitCode(), 0);
    QVERIFY2(QTest::qWaitFor([this] { return processesOf(m_home.path()).isEmpty(); }, 30000),
             "no process of the program is left");
}

// The new set is the last of the list: Page Down to it, Enter opens its overview.
void tst_RealProgram::openLastSet(const QString& main) {
    const qint64 mark = logMark();
    QVERIFY(m_display.click(main, {m_display.geometry(main).width() / 2, 100}));
    QVERIFY(m_display.key(main, "Next Next Next Next Next Return"));
    QVERIFY2(waitForLog("main window in mode 1", mark), "the set's overview");
}

// The learner's card in the learner's set: from its overview through "Browse", Ctrl+G in the card-set
// browser, the create-card window (the set chosen in its picker, the front and back typed, first review
// tomorrow), and back to the list.
void tst_RealProgram::makeCard(const QString& main) {
    openLastSet(main);
    if (QTest::currentTestFailed())
        return;
    qint64 mark = logMark();
    QVERIFY(m_display.click(main, browsePoint(m_display.geometry(main).size())));
    QVERIFY2(waitForLog("main window shows the card-set browser", mark), "the card-set browser");
    QVERIFY(m_display.key(main, "ctrl+g"));
    // The window shows once its editor's pages have loaded.
    const QString window = dialog("^Create New Card$", 120000);
    QVERIFY2(!window.isEmpty(), "the create-card window");
    const CreateCardPlaces places(m_display.geometry(window).size());
    const QRect bar(pixels(QPointF(645, 60)), pixels(QPointF(645 + places.barWidth, 60 + 525)));
    QVERIFY2(m_display.waitForPicture(window, bar, [](const QImage& p) { return anyPixel(p, captionBlue); }),
             "the select bar painted");

    // The picker drops down from the bar (its row of buttons, where the front's empty line shows while it
    // is closed: its left third, away from the caret that blinks in the middle); at the end of its list the
    // new set is the last row, and a release on a row chooses it.
    const QRect buttons(pixels(QPointF(645 + 100, places.pickerTop + 30)),
                        pixels(QPointF(645 + places.barWidth / 3, places.pickerTop + 355)));
    const QImage closed = m_display.picture(window, buttons);
    QVERIFY(m_display.click(window, places.bar()));
    QVERIFY2(m_display.waitForPicture(window, buttons, [&](const QImage& p) { return p != closed; }),
             "the picker drops down");
    QVERIFY(m_display.click(window, places.scrollBarFoot(), kDefaultSets + 4));
    QVERIFY(m_display.click(window, places.lastRow()));
    QVERIFY2(m_display.waitForPicture(window, buttons, [&](const QImage& p) { return p == closed; }),
             "the picker closes with the set chosen");

    // "Create Card" comes on with the front.
    const QRect createCard(places.createCard() - QPoint(60, 12), QSize(120, 24));
    const QImage off = m_display.picture(window, createCard);
    QVERIFY(m_display.click(window, places.frontPane()));
    QVERIFY(m_display.type(window, kFront));
    QVERIFY(m_display.click(window, places.backPane()));
    QVERIFY(m_display.type(window, kBack));
    QVERIFY2(m_display.waitForPicture(window, createCard, [&](const QImage& p) { return p != off; }),
             "\"Create Card\" on");
    m_display.saveScreenshot(m_log + "-create-card.png");

    // The first-review menu at the button (a popup that holds the keyboard once it is up): its second row
    // is "Revision Tomorrow".
    const QStringList before = m_display.allWindows();
    QVERIFY(m_display.click(window, places.createCard()));
    QVERIFY2(!m_display.waitForMenu(before, m_display.geometry(window).topLeft() + places.createCardFoot()).isEmpty(),
             "the first-review menu");
    QVERIFY(m_display.keyToGrab("Down Down Return"));
    QVERIFY2(m_display.waitUntilGone(window, 120000), "the create-card window goes with the card saved");

    // Esc: from the browser back to the overview; Backspace: to the list.
    mark = logMark();
    QVERIFY(m_display.key(main, "Escape"));
    QVERIFY2(waitForLog("main window takes input again in mode 1", mark), "back at the overview");
    mark = logMark();
    QVERIFY(m_display.key(main, "BackSpace"));
    QVERIFY2(waitForLog("main window in mode 0", mark), "back at the list");
}

void tst_RealProgram::firstStart() {
    QVERIFY(startProgram(m_firstStart));
    const QString splash = m_display.waitForWindow(QStringLiteral("^Mnemora v%1$").arg(GraphicsModule::ProgramVersion));
    QVERIFY2(!splash.isEmpty(), "the splash window");
    note(m_display.title(splash));

    // The language dialog: a double click on the first language chooses it.
    QString window =
        m_display.waitForWindow("^Mnemora$", 90000, [](const QRect& r) { return r.height() > 300 && r.width() < 600; });
    QVERIFY2(!window.isEmpty(), "the language dialog");
    note(m_display.title(window));
    QVERIFY(m_display.click(window, pixels({135 + 750, 810 + 210}), 2));
    QVERIFY(m_display.waitUntilGone(window));

    // The data-folder window with its proposal: Enter takes it.
    window = m_display.waitForWindow(
        "^Mnemora$", 90000, [](const QRect& r) { return r.height() < 250 && r.width() > 450 && r.width() < 1000; });
    QVERIFY2(!window.isEmpty(), "the data-folder window");
    QVERIFY(m_display.key(window, "Return"));
    QVERIFY(m_display.waitUntilGone(window));

    // The help page of a first start: Esc closes it.
    window =
        m_display.waitForWindow("^Mnemora$", 120000, [](const QRect& r) { return r.height() > 400 && isDialog(r); });
    QVERIFY2(!window.isEmpty(), "the help page");
    QVERIFY(m_display.key(window, "Escape"));
    QVERIFY(m_display.waitUntilGone(window));

    // The download notice over the main window once that is active (without a window manager, once a
    // click has given it the input focus), then the video notice: each closes by its close box.
    const QString main = mainWindow();
    QVERIFY2(!main.isEmpty(), "the main window");
    note(m_display.title(main));
    QVERIFY(m_display.click(main, {m_display.geometry(main).width() / 2, 200}));
    QPoint closed;
    for (const char* notice : {"the download notice", "the video notice"}) {
        QPoint closeBox;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         closeBox = closeBoxOnScreen(m_display.screenshot());
                         return !closeBox.isNull() && closeBox != closed;
                     },
                     60000),
                 notice);
        QVERIFY(m_display.click(main, closeBox - m_display.geometry(main).topLeft()));
        closed = closeBox;
    }
    QVERIFY2(QTest::qWaitFor([&] { return closeBoxOnScreen(m_display.screenshot()).isNull(); }, 30000),
             "no notice after both are closed");

    // File > Create New Card Set: the menu holds the keyboard once it is up.
    const QStringList before = m_display.allWindows();
    QVERIFY(m_display.click(main, pixels({180 + 360, 25 + 215})));
    QVERIFY2(!m_display.waitForMenu(before, m_display.geometry(main).topLeft() + pixels({180, 25 + 430})).isEmpty(),
             "the File menu");
    QVERIFY(m_display.keyToGrab("Down Return"));
    window = dialog("^Create new card set$");
    QVERIFY2(!window.isEmpty(), "the card-set name dialog");
    QVERIFY(m_display.type(window, kSetName));
    QVERIFY(m_display.key(window, "Return"));
    QVERIFY(m_display.waitUntilGone(window));

    makeCard(main);
    if (QTest::currentTestFailed())
        return;
    exitWithYes(main);
}

void tst_RealProgram::secondStartOneDayLater() {
    const qint64 started = logMark();
    QVERIFY(startProgram(m_secondStart));
    QElapsedTimer sinceStart;
    sinceStart.start();
    const QString main = mainWindow();
    QVERIFY2(!main.isEmpty(), "the main window");
    QVERIFY2(waitForLog("main window shows the list of", started), "the card-set list");
    openLastSet(main);
    if (QTest::currentTestFailed())
        return;
    // Enter is "Start Now" on the overview.
    QVERIFY(m_display.key(main, "Return"));
    const QString studying = m_display.waitForWindow(QRegularExpression::escape(kSetName), 120000, isMainWindow);
    QVERIFY2(studying == main, "the card set's name while studying");
    note(kSetName);
    // The stars come a second after the card.
    const QSize client = m_display.geometry(main).size();
    const QRect star(starPoint(client, kStarIndex) - QPoint(15, 15), QSize(30, 30));
    QVERIFY2(m_display.waitForPicture(
                 main, star, [](const QImage& p) { return anyPixel(p, starOutline) && anyPixel(p, starFill); }),
             "the rating stars");
    const QRect back = pixels(studyPlace(client, "Back2ItroCMD"));
    const QImage card = m_display.picture(main, back);
    QVERIFY(m_display.click(main, starPoint(client, kStarIndex)));
    // The end panel comes over the card: its button's dark caption where the card was plain.
    const auto darkText = [](QRgb c) { return qRed(c) < 60 && qGreen(c) < 60 && qBlue(c) < 60; };
    QVERIFY2(m_display.waitForPicture(main, back, [&](const QImage& p) { return p != card && anyPixel(p, darkText); }),
             "the end panel");
    m_display.saveScreenshot(m_log + "-end-panel.png");
    // The end panel's way back to the list.
    qint64 mark = logMark();
    QVERIFY(m_display.click(main, back.center()));
    QVERIFY2(waitForLog("main window takes input again in mode 0", mark), "back at the list");
    openLastSet(main);
    if (QTest::currentTestFailed())
        return;
    mark = logMark();
    QVERIFY(m_display.click(main, showStatisticsPoint(client)));
    QVERIFY2(waitForLog("main window in mode 3", mark), "the statistics");
    QVERIFY(m_display.saveScreenshot(m_log + "-chart.png"));
    m_ratedBefore = m_secondStart.addMSecs(sinceStart.elapsed() + 60000);
    exitWithYes(main);
}

void tst_RealProgram::whatTheRunsLeft() {
    QVERIFY2(m_ratedBefore.isValid(), "the second start ran");
    QCOMPARE(m_titles,
             (QStringList{QStringLiteral("Mnemora v%1").arg(GraphicsModule::ProgramVersion), "Mnemora", kSetName}));
    // The schedule's due moment for the star, for the earliest and the latest time the rating can have had
    // on the program's clock; the schedule takes the attempt number before the rating, 1 for a new card.
    const auto dueAt = [](const QDateTime& rated) {
        testsupport::FixedClock clock(rated);
        const QDateTime due = QDateTime::fromString(MathModule::NextDueDate(kStarIndex, 1), "yyyy-MM-dd HH:mm");
        return Stamps::MinuteStamp(due.date(), due.time());
    };
    checkCardDatabase(m_home.path() + "/ZorvekData/ConfigDB.db", m_secondStart.date(), dueAt(m_secondStart),
                      dueAt(m_ratedBefore));
    if (QTest::currentTestFailed())
        return;
    checkStudyCounters(m_folder.path() + "lang.db");
    if (QTest::currentTestFailed())
        return;
    checkSettings(m_home.path() + "/config/Mnemora/Mnemora.ini", m_home.path() + "/ZorvekData/");
}

QTEST_MAIN(tst_RealProgram)
#include "tst_realprogram.moc"
