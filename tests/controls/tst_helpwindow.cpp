// The help page window with real browser pages.

#include "controls/ControlHooks.h"
#include "controls/FormsModule.h"
#include "controls/TakeTourFrm.h"
#include "controls/wbPreview.h"
#include "platform/Twips.h"
#include "platform/gui/Browser.h"
#include "tests/controls/BrowserTestKit.h"

#include <QDesktopServices>
#include <QSpontaneKeyEvent>
#include <QtTest>
#include <functional>

namespace {

const QString PageOne = QStringLiteral("<html><body><h1 id='one'>The card window</h1>"
                                       "<a id='web' href='https://example.com/more'>more</a> "
                                       "<a id='local' href='file:///etc/hostname'>file</a></body></html>");
const QString PageTwo = QStringLiteral("<html><body><h1 id='two'>Studying</h1></body></html>");

// Runs whileOpen once the help window shows, inside its modal loop.
void whenShown(std::function<void(TakeTourFrm*)> whileOpen) {
    // Re-arms a 30 ms single-shot timer until the loaded instance exists and is visible, so the
    // callback runs only after the show. There is no retry limit: if the window never appears,
    // polling goes on.
    QTimer::singleShot(30, [whileOpen] {
        TakeTourFrm* window = TakeTourFrm::loadedInstance();
        if (!window || !window->isVisible()) {
            whenShown(whileOpen);
            return;
        }
        whileOpen(window);
    });
}

// Press and release both go to the same widget. closedByTheUserOnlyHides shows that a release
// whose press went to another window leaves the help window open.
void pressEsc(QWidget* at) {
    QTest::keyPress(at, Qt::Key_Escape);
    QTest::keyRelease(at, Qt::Key_Escape);
}

// Reads the rendered text by running script in the page. For PageOne this gives "The card
// window\nmore file": the heading, a line break, then the two link texts.
QString bodyText(TakeTourFrm* window) {
    return window->wbPreview1->browser()->evaluate(QStringLiteral("document.body.innerText")).toString().trimmed();
}

} // namespace

class tst_HelpWindow : public QObject {
    Q_OBJECT
public slots:
    // Registered in linksLeadNowhere as the desktop URL handler for https and file, and called by
    // name, so it must stay a slot. An empty m_opened means no link reached QDesktopServices.
    void openedLink(const QUrl& url) { m_opened << url.toString(); }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void showsThePageModalOwnedByTheMainWindow();
    void closedByTheUserOnlyHides();
    void linksLeadNowhere();
    void pageScriptsDoNotRun();
    void closedByTheProgramUnloads();

private:
    // Set as FormsModule::MainWindow in initTestCase. The help window is expected to take it as
    // its Qt parent.
    QWidget m_main;
    // Passed to every ShowTakeTourFrm call as the requesting window. It is expected in Parent only
    // while the help window is up.
    QWidget m_cardWindow;
    QStringList m_opened;
};

void tst_HelpWindow::initTestCase() {
    m_main.setObjectName(QStringLiteral("IntroFrm"));
    m_main.resize(900, 700);
    m_main.show();
    m_cardWindow.setObjectName(QStringLiteral("DisplayCardFrm"));
    m_cardWindow.resize(300, 200);
    m_cardWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&m_cardWindow));
    FormsModule::MainWindow = &m_main;
}

void tst_HelpWindow::cleanupTestCase() {
    // Cleared before the remaining instance is deleted. closedByTheProgramUnloads leaves a freshly
    // loaded one behind.
    FormsModule::MainWindow = nullptr;
    delete TakeTourFrm::loadedInstance();
}

void tst_HelpWindow::showsThePageModalOwnedByTheMainWindow() {
    // Audio playing before the help opens is paused while it is up and plays again after.
    bool playing = true;
    // These hooks make the help window see an audio player that is playing. Toggling flips the
    // local flag, so a pause followed by a resume ends with it true again.
    auto& hooks = ControlHooks::handlers();
    hooks.ActivePlayerKind = [] { return QStringLiteral("audio"); };
    hooks.IsActivePlayerPlaying = [&] { return playing; };
    hooks.TogglePlayPause = [&] { playing = !playing; };

    struct Seen {
        bool modal = false, playing = true, atStartUp = false;
        QWidget* owner = nullptr;
        QWidget* parentForm = nullptr;
        QSize size;
    } seen;
    whenShown([&](TakeTourFrm* window) {
        // Captured while the window is open, because Parent and AtStartUp are cleared once it is
        // hidden (checked below).
        seen = {window->isModal(), playing, window->AtStartUp, window->parentWidget(), window->Parent, window->size()};
        pressEsc(window);
    });
    // Blocks in the modal loop until the Esc from the callback hides the window. The third
    // argument is what AtStartUp reflects while the window is shown.
    FormsModule::ShowTakeTourFrm(&m_cardWindow, PageOne, true);
    // Resets the hooks because their lambdas refer to the local playing, which goes out of scope
    // when this test ends.
    hooks = ControlHooks::Handlers();

    QVERIFY(seen.modal);
    QVERIFY(!seen.playing);
    QVERIFY(playing);
    QVERIFY(seen.atStartUp);
    QCOMPARE(seen.owner, &m_main); // not the card window that asked
    QCOMPARE(seen.parentForm, &m_cardWindow);
    // The expected size is 10320 by 7665 twips converted to pixels. closedByTheUserOnlyHides
    // expects this same size back after a resize and maximise.
    QCOMPARE(seen.size, QSize(platform::Twips::ToPixelsX(10320), platform::Twips::ToPixelsY(7665)));
    TakeTourFrm* window = TakeTourFrm::loadedInstance();
    QVERIFY(window);
    QVERIFY(!window->isVisible());
    QVERIFY(!window->Parent);
    QVERIFY(!window->AtStartUp);
    // Hiding keeps the loaded page, so its text is still readable.
    QCOMPARE(bodyText(window), QStringLiteral("The card window\nmore file"));
}

void tst_HelpWindow::closedByTheUserOnlyHides() {
    // A QPointer turns null if the window is deleted, so a non-null value afterwards shows the
    // user's close only hid it.
    QPointer<TakeTourFrm> first;
    // Resized, maximised and closed with the close box.
    whenShown([&](TakeTourFrm* window) {
        first = window;
        window->resize(300, 200);
        window->showMaximized();
        // Marked spontaneous so it counts as a close from the window system. A close from code, as
        // in closedByTheProgramUnloads, deletes the instance instead.
        QCloseEvent close;
        QSpontaneKeyEvent::setSpontaneous(&close);
        qApp->notify(window, &close); // as the window system delivers it (sendEvent would unmark it)
    });
    FormsModule::ShowTakeTourFrm(&m_cardWindow, PageOne, false);
    QVERIFY(first);
    QVERIFY(!first->isVisible());

    // An Esc that went down in another window does not close it; the next help request brings the same
    // window back at its size with the new page.
    QSize size;
    bool stayedOpen = false;
    QString text;
    whenShown([&](TakeTourFrm* window) {
        size = window->size();
        text = bodyText(window);
        QTest::keyPress(&m_main, Qt::Key_Escape);
        QTest::keyRelease(window, Qt::Key_Escape);
        stayedOpen = window->isVisible();
        pressEsc(window);
    });
    FormsModule::ShowTakeTourFrm(&m_cardWindow, PageTwo, false);
    // The reused window is the same object the close box hid.
    QCOMPARE(TakeTourFrm::loadedInstance(), first.data());
    QCOMPARE(size, QSize(platform::Twips::ToPixelsX(10320), platform::Twips::ToPixelsY(7665)));
    QCOMPARE(text, QStringLiteral("Studying"));
    QVERIFY(stayedOpen);
    QVERIFY(!first->isVisible());
}

// Shows the window directly instead of through ShowTakeTourFrm, so there is no modal loop and the
// test drives it inline.
void tst_HelpWindow::linksLeadNowhere() {
    for (const QString& scheme : {QStringLiteral("https"), QStringLiteral("file")})
        QDesktopServices::setUrlHandler(scheme, this, "openedLink");
    TakeTourFrm* window = TakeTourFrm::instance(&m_main);
    window->setInfo(PageOne);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    platform::Browser* browser = window->wbPreview1->browser();
    QSignalSpy clicked(window->wbPreview1, &wbPreview::LinkClicked);
    for (const QString& link : {QStringLiteral("#web"), QStringLiteral("#local")}) {
        browsertest::click(*browser, link);
        // Waits for the click count to reach 1, then 2, so each click is registered before the
        // next click or the checks.
        QTRY_COMPARE(clicked.size(), link == QLatin1String("#web") ? 1 : 2);
    }
    // A fixed pause so that any navigation or URL hand-off the clicks might start has time to
    // happen before the page and m_opened are checked.
    QTest::qWait(300);
    QCOMPARE(bodyText(window), QStringLiteral("The card window\nmore file"));
    QVERIFY(m_opened.isEmpty());
    QVERIFY(window->isVisible());
    window->hide();
    for (const QString& scheme : {QStringLiteral("https"), QStringLiteral("file")})
        QDesktopServices::unsetUrlHandler(scheme);
}

// Each of the three ways of running script (onload, an img onerror, an inline script) would add
// its own data- attribute to the body.
void tst_HelpWindow::pageScriptsDoNotRun() {
    whenShown([&](TakeTourFrm* window) { pressEsc(window); });
    FormsModule::ShowTakeTourFrm(
        &m_cardWindow,
        QStringLiteral("<html><body onload=\"document.body.setAttribute('data-a','1')\"><p>help</p>"
                       "<img src='missing.png' onerror=\"document.body.setAttribute('data-b','1')\">"
                       "<script>document.body.setAttribute('data-c','1')</script></body></html>"),
        false);
    TakeTourFrm* window = TakeTourFrm::loadedInstance();
    // The failing picture has failed (its handler would have run by then).
    QTRY_VERIFY_WITH_TIMEOUT(
        window->wbPreview1->browser()->evaluate(QStringLiteral("[...document.images].every(i=>i.complete)")).toBool(),
        60000);
    // An empty join means no data- attribute exists, so none of the three scripts ran.
    QCOMPARE(window->wbPreview1->browser()
                 ->evaluate(QStringLiteral("document.body.getAttributeNames().filter(n=>n.startsWith('data-')).join()"))
                 .toString(),
             QString());
}

void tst_HelpWindow::closedByTheProgramUnloads() {
    // A close from code deletes the window. QTRY_VERIFY waits until the QPointer turns null, in
    // case the deletion is deferred.
    QPointer<TakeTourFrm> window = TakeTourFrm::instance(&m_main);
    window->close(); // a close from code, as at the program's end
    QTRY_VERIFY(!window);
    QVERIFY(!TakeTourFrm::loadedInstance());
    // The next request loads a new one.
    whenShown([&](TakeTourFrm* shown) { pressEsc(shown); });
    FormsModule::ShowTakeTourFrm(&m_cardWindow, PageTwo, false);
    QVERIFY(TakeTourFrm::loadedInstance());
}

QTEST_MAIN(tst_HelpWindow)
#include "tst_helpwindow.moc"
