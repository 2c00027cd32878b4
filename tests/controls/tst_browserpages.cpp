// The read-only browser pages: the HTML label and the page viewer.

#include "controls/MyHtmlLabel.h"
#include "controls/wbPreview.h"
#include "platform/Resources.h"
#include "platform/gui/Browser.h"
#include "store/BaseMod.h"
#include "store/FileHandlingMod.h"
#include "tests/controls/BrowserTestKit.h"
#include "tests/support/TestSupport.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

using platform::Browser;

namespace {

// Drives the HTML label and the page viewer through a real browser page inside one window that
// initTestCase builds and shows once, then checks each page by evaluating script in it and by
// simulated clicks, drops and keys from the browser test kit. Both widgets are shared by every
// test, so each test loads its own content first. Cleanup resets the global right-to-left flag
// that the label reads when content is set. TallContent puts a 3000-pixel spacer between two
// paragraphs, which is far taller than the 500-pixel window, so the tests can scroll it.
const QString TallContent = QStringLiteral("<p id='top'>top</p><div style='height:3000px'></div><p>end</p>");

// Rounds window.scrollY so fractional offsets compare equal to whole-pixel expectations such as
// 100.
int scrollY(Browser& browser) {
    return browser.evaluate(QStringLiteral("Math.round(window.scrollY)")).toInt();
}

} // namespace

// The fields are created once in initTestCase and live for the whole run. The viewer's ForIntroFrm
// value carries over between viewer tests, so each viewer test that depends on it sets it first
// through ReadProperties.
class tst_BrowserPages : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void labelLoadsWithItsBackground();
    void labelContentRunsNoScriptAndReadsRightToLeft();
    void labelLinkAndDropRaiseLinkClicked();
    void labelKeys_data();
    void labelKeys();
    void labelScrollsByHundredPixels();
    void labelCopyMenu();

    void viewerLinkRaisesLinkClickedOnly();
    void viewerDroppedPackage_data();
    void viewerDroppedPackage();
    void viewerDropTargetFollowsPersistedValueOnly();
    void viewerIsNotEditableAndScrolls();
    void viewerKeys_data();
    void viewerKeys();
    void helpPagesExistInBothLanguages();

private:
    QWidget m_window;
    MyHtmlLabel* m_label = nullptr;
    wbPreview* m_viewer = nullptr;
    // Its root() prefixes the local file paths dropped on both widgets; the tests compare only
    // those paths.
    testsupport::TempDataFolder m_data;
};

void tst_BrowserPages::initTestCase() {
    auto* layout = new QVBoxLayout(&m_window);
    m_label = new MyHtmlLabel(&m_window);
    m_viewer = new wbPreview(&m_window);
    layout->addWidget(m_label);
    layout->addWidget(m_viewer);
    m_window.resize(500, 500);
    // This colour value is what the first test expects to see as a computed body background of
    // rgb(255, 255, 255).
    m_label->setBackColor(16777215);
    // loaded is checked straight after the call, so loadControls must return only once the page is
    // usable.
    m_label->loadControls();
    QVERIFY(m_label->loaded);
    m_viewer->loadControls();
    QVERIFY(m_viewer->loaded);
    m_window.show();
    // Waits for the window to be exposed so that later clicks, drops and key presses reach a
    // visible browser.
    QVERIFY(QTest::qWaitForWindowExposed(&m_window));
}

// Runs after every test, because labelContentRunsNoScriptAndReadsRightToLeft turns the flag on and
// any later setData would otherwise add dir=rtl.
void tst_BrowserPages::cleanup() {
    BaseMod::RightToLeft = false;
}

void tst_BrowserPages::labelLoadsWithItsBackground() {
    QTRY_COMPARE(
        m_label->browser()->evaluate(QStringLiteral("getComputedStyle(document.body).backgroundColor")).toString(),
        QStringLiteral("rgb(255, 255, 255)"));
    // The label centres its text as well as painting the background from setBackColor.
    QCOMPARE(m_label->browser()->evaluate(QStringLiteral("getComputedStyle(document.body).textAlign")).toString(),
             QStringLiteral("center"));
    // Loading twice gives one fresh page.
    m_label->setData(QStringLiteral("<b id='old'>old</b>"));
    // Reloading must drop the markup set just before: the body comes back empty instead of holding
    // the element with id 'old'.
    m_label->loadControls();
    QVERIFY(m_label->loaded);
    QCOMPARE(m_label->browser()->evaluate(QStringLiteral("document.body.innerHTML")).toString(), QString());
}

void tst_BrowserPages::labelContentRunsNoScriptAndReadsRightToLeft() {
    // The flag is set before setData because the label reads it while applying new content.
    BaseMod::RightToLeft = true;
    // Holds one image that fails with an onerror handler and one inline script. If either ran, it
    // would add data-x or data-y to the body.
    m_label->setData(QStringLiteral("<span id='s'>مرحبا</span><img src='x.png' "
                                    "onerror=\"document.body.setAttribute('data-x','1')\">"
                                    "<script>document.body.setAttribute('data-y','1')</script>"));
    QTRY_COMPARE(m_label->browser()->evaluate(QStringLiteral("document.body.getAttribute('dir')")).toString(),
                 QStringLiteral("rtl"));
    // The failing picture has failed (its handler would have run by then).
    QTRY_VERIFY_WITH_TIMEOUT(
        m_label->browser()->evaluate(QStringLiteral("[...document.images].every(i=>i.complete)")).toBool(), 60000);
    // Only dir and style remain on the body, which shows that neither the image handler nor the
    // script ran.
    QCOMPARE(m_label->browser()->evaluate(QStringLiteral("document.body.getAttributeNames().sort().join()")).toString(),
             QStringLiteral("dir,style"));
    // The label never switches back by itself; dir(false) does.
    BaseMod::RightToLeft = false;
    // Content set with the flag off still keeps rtl, because setData only adds the direction and
    // never takes it away.
    m_label->setData(QStringLiteral("plain"));
    QTRY_COMPARE_WITH_TIMEOUT(m_label->browser()->evaluate(QStringLiteral("document.body.textContent")).toString(),
                              QStringLiteral("plain"), 60000);
    QCOMPARE(m_label->browser()->evaluate(QStringLiteral("document.body.getAttribute('dir')")).toString(),
             QStringLiteral("rtl"));
    m_label->dir(false);
    QTRY_VERIFY(m_label->browser()->evaluate(QStringLiteral("document.body.hasAttribute('dir')")).toBool() == false);
}

void tst_BrowserPages::labelLinkAndDropRaiseLinkClicked() {
    QSignalSpy clicked(m_label, &MyHtmlLabel::LinkClicked);
    m_label->setData(QStringLiteral("<a id='l' href='about:Createnewcardset'>new set</a>"));
    // Waits until the link is laid out; a negative x means the element has no position yet.
    QTRY_VERIFY(browsertest::elementCentre(*m_label->browser(), QStringLiteral("#l")).x() >= 0);
    browsertest::click(*m_label->browser(), QStringLiteral("#l"));
    QTRY_COMPARE(clicked.size(), 1);
    QCOMPARE(clicked.at(0).at(0).toString(), QStringLiteral("about:Createnewcardset"));

    const QString file = m_data.root() + QStringLiteral("notes.txt");
    // dropUrls reports whether the page accepted the drop. The label accepts it and raises
    // LinkClicked instead of opening the file.
    QVERIFY(browsertest::dropUrls(*m_label->browser(), {QUrl::fromLocalFile(file)}));
    QTRY_COMPARE(clicked.size(), 2);
    QCOMPARE(clicked.at(1).at(0).toString(), file);
    QTest::qWait(100);
    // After a short wait the link is still in the document, so neither the click nor the drop made
    // the page navigate away.
    QVERIFY(m_label->browser()->evaluate(QStringLiteral("document.getElementById('l')!==null")).toBool());
}

void tst_BrowserPages::labelKeys_data() {
    // Columns: the Qt key, its modifiers, the DOM keyCode the page would see, and whether a
    // keydown with that code reaches the page script.
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("keyCode");
    QTest::addColumn<bool>("reachesPage");
    // Rows that expect false are keys the label swallows, such as reload, navigation, new, open,
    // print, find and word jumps.
    QTest::newRow("F5") << int(Qt::Key_F5) << 0 << 116 << false;
    QTest::newRow("Backspace") << int(Qt::Key_Backspace) << 0 << 8 << false;
    QTest::newRow("Tab") << int(Qt::Key_Tab) << 0 << 9 << false;
    QTest::newRow("Up") << int(Qt::Key_Up) << 0 << 38 << false;
    QTest::newRow("Down") << int(Qt::Key_Down) << 0 << 40 << false;
    QTest::newRow("Ctrl+N") << int(Qt::Key_N) << int(Qt::ControlModifier) << 78 << false;
    QTest::newRow("Ctrl+O") << int(Qt::Key_O) << int(Qt::ControlModifier) << 79 << false;
    QTest::newRow("Ctrl+P") << int(Qt::Key_P) << int(Qt::ControlModifier) << 80 << false;
    QTest::newRow("Ctrl+F") << int(Qt::Key_F) << int(Qt::ControlModifier) << 70 << false;
    QTest::newRow("Ctrl+Left") << int(Qt::Key_Left) << int(Qt::ControlModifier) << 37 << false;
    QTest::newRow("Ctrl+Right") << int(Qt::Key_Right) << int(Qt::ControlModifier) << 39 << false;
    // Copy, select-all, Ctrl+Space and ordinary letters still reach the page.
    QTest::newRow("Ctrl+C passes") << int(Qt::Key_C) << int(Qt::ControlModifier) << 67 << true;
    QTest::newRow("Ctrl+A passes") << int(Qt::Key_A) << int(Qt::ControlModifier) << 65 << true;
    QTest::newRow("Ctrl+Space passes") << int(Qt::Key_Space) << int(Qt::ControlModifier) << 32 << true;
    QTest::newRow("letter passes") << int(Qt::Key_Q) << 0 << 81 << true;
}

void tst_BrowserPages::labelKeys() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, keyCode);
    QFETCH(bool, reachesPage);
    m_label->browser()->focusPage();
    QCOMPARE(browsertest::keyReachesPage(*m_label->browser(), Qt::Key(key), Qt::KeyboardModifiers(modifiers), keyCode),
             reachesPage);
    // loaded is still true after each row, so no key, F5 included, leaves the label unloaded.
    QVERIFY(m_label->loaded);
}

void tst_BrowserPages::labelScrollsByHundredPixels() {
    m_label->setData(TallContent);
    // Waits for the new content and checks that it starts at the top.
    QTRY_COMPARE(scrollY(*m_label->browser()), 0);
    // No scroll bar: the page keeps its full width.
    QCOMPARE(m_label->browser()
                 ->evaluate(QStringLiteral("window.innerWidth===document.documentElement.clientWidth"))
                 .toBool(),
             true);
    m_label->browser()->focusPage();
    // Each arrow moves exactly 100 pixels: Down goes 0 to 100, a second Down goes to 200, and Up
    // returns to 100.
    QTest::keyClick(m_label->browser()->inputWidget(), Qt::Key_Down);
    QTRY_COMPARE(scrollY(*m_label->browser()), 100);
    QTest::keyClick(m_label->browser()->inputWidget(), Qt::Key_Down);
    QTRY_COMPARE(scrollY(*m_label->browser()), 200);
    QTest::keyClick(m_label->browser()->inputWidget(), Qt::Key_Up);
    QTRY_COMPARE(scrollY(*m_label->browser()), 100);
    // New content starts at the top.
    m_label->setData(TallContent);
    // Setting the same content again jumps back to 0 from 100.
    QTRY_COMPARE(scrollY(*m_label->browser()), 0);
}

void tst_BrowserPages::labelCopyMenu() {
    m_label->setData(QStringLiteral("<p id='p'>copy this</p>"));
    QTRY_VERIFY(browsertest::elementCentre(*m_label->browser(), QStringLiteral("#p")).x() >= 0);
    // With nothing selected, copyFlag is 2 and the menu offers one disabled-looking "Copy [off]"
    // entry.
    m_label->browser()->evaluate(QStringLiteral("window.getSelection().removeAllRanges()"));
    QCOMPARE(m_label->copyFlag(), qint16(2));
    QVERIFY(browsertest::withPopupMenu(*m_label->browser(), QStringLiteral("#p"), [](QMenu* menu) {
        QCOMPARE(browsertest::menuEntries(menu), QStringList{QStringLiteral("Copy [off]")});
    }));

    // The clipboard is seeded with a different text so the final compare proves that the copy
    // replaced it.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    m_label->browser()->evaluate(
        QStringLiteral("window.getSelection().selectAllChildren(document.getElementById('p'))"));
    // Once the paragraph is selected, copyFlag drops to 0 and the entry with action id 6 is
    // present and enabled.
    QCOMPARE(m_label->copyFlag(), qint16(0));
    QVERIFY(browsertest::withPopupMenu(*m_label->browser(), QStringLiteral("#p"), [](QMenu* menu) {
        QAction* copy = browsertest::menuAction(menu, 6);
        QVERIFY(copy && copy->isEnabled());
        browsertest::choose(menu, copy);
    }));
    QTRY_COMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("copy this"));
}

// A viewer link only raises LinkClicked. Even a link to a package-named file is not treated as an
// import.
void tst_BrowserPages::viewerLinkRaisesLinkClickedOnly() {
    QSignalSpy clicked(m_viewer, &wbPreview::LinkClicked);
    QSignalSpy imported(m_viewer, &wbPreview::ImportDropedFile);
    m_viewer->loadHtml(QStringLiteral("<html><body><a id='a' href='about:DownloadCardSets'>download</a>"
                                      "<a id='p' href='file:///tmp/set.mnemora'>package</a></body></html>"));
    QVERIFY(m_viewer->loaded);
    browsertest::click(*m_viewer->browser(), QStringLiteral("#a"));
    QTRY_COMPARE(clicked.size(), 1);
    QCOMPARE(clicked.at(0).at(0).toString(), QStringLiteral("about:DownloadCardSets"));
    browsertest::click(*m_viewer->browser(), QStringLiteral("#p"));
    QTRY_COMPARE(clicked.size(), 2);
    QTest::qWait(100);
    // A short wait lets any late import signal arrive before the count is checked.
    QCOMPARE(imported.size(), 0); // not a drop target
    // The viewer stays on its own page after both clicks.
    QVERIFY(m_viewer->browser()->evaluate(QStringLiteral("document.getElementById('a')!==null")).toBool());
}

void tst_BrowserPages::viewerDroppedPackage_data() {
    QTest::addColumn<QString>("name");
    // imports tells whether a drop of that file name raises ImportDropedFile after LinkClicked.
    QTest::addColumn<bool>("imports");
    QTest::newRow("package") << QStringLiteral("words.mnemora") << true;
    // The extension is matched regardless of case.
    QTest::newRow("capital extension") << QStringLiteral("WORDS.MNEMORA") << true;
    QTest::newRow("other file") << QStringLiteral("words.zip") << false;
    // The name must end in the package extension; containing it somewhere else is not enough.
    QTest::newRow("extension inside name") << QStringLiteral("words.mnemora.txt") << false;
}

void tst_BrowserPages::viewerDroppedPackage() {
    QFETCH(QString, name);
    QFETCH(bool, imports);
    PropertyBag bag;
    // Loading ForIntroFrm=true through ReadProperties makes the viewer a drop target. Resource 23
    // is one of the help pages that helpPagesExistInBothLanguages checks for links.
    bag.WriteProperty(QStringLiteral("ForIntroFrm"), true);
    m_viewer->ReadProperties(bag);
    m_viewer->loadHtml(FileHandlingMod::ReadResourceText(23, QStringLiteral("TEXT")));
    QVERIFY(m_viewer->loaded);

    QList<QString> order;
    // Both signals append to one list so the test checks their order as well as their count: the
    // link comes first and the import second.
    connect(m_viewer, &wbPreview::LinkClicked, this, [&](const QString& url) { order.append("link " + url); });
    connect(m_viewer, &wbPreview::ImportDropedFile, this, [&](const QString& path) { order.append("import " + path); });
    const QString file = m_data.root() + name;
    QVERIFY(browsertest::dropUrls(*m_viewer->browser(), {QUrl::fromLocalFile(file)}));
    QStringList expected{"link " + file};
    if (imports)
        expected.append("import " + file);
    // The long timeout allows for a slow page; the short wait afterwards shows that no extra
    // signal follows.
    QTRY_COMPARE_WITH_TIMEOUT(order, expected, 60000);
    QTest::qWait(100); // nothing more comes
    QCOMPARE(order, expected);
    QVERIFY(m_viewer->browser()->evaluate(QStringLiteral("document.querySelector('a')!==null")).toBool());
    // The lambdas capture the local list by reference, so they are disconnected before it goes out
    // of scope.
    m_viewer->disconnect(this);
}

void tst_BrowserPages::viewerDropTargetFollowsPersistedValueOnly() {
    QSignalSpy clicked(m_viewer, &wbPreview::LinkClicked);
    // An empty bag resets ForIntroFrm to its default false.
    m_viewer->ReadProperties(PropertyBag()); // default False
    // A run-time set stores the value and marks it changed, but it does not turn the drop target
    // on: the drop is refused and no LinkClicked is raised.
    m_viewer->setForIntroFrm(true);          // at run time: stored only
    QVERIFY(m_viewer->ForIntroFrm());
    QVERIFY(m_viewer->IsPropertyChanged(QStringLiteral("ForIntroFrm")));
    QVERIFY(!browsertest::dropUrls(*m_viewer->browser(), {QUrl::fromLocalFile(m_data.root() + "a.mnemora")}));
    QTest::qWait(100);
    QCOMPARE(clicked.size(), 0);
    PropertyBag saved;
    // The stored value is still what gets saved.
    m_viewer->WriteProperties(saved);
    QCOMPARE(saved.ReadProperty(QStringLiteral("ForIntroFrm")).toBool(), true);
}

void tst_BrowserPages::viewerIsNotEditableAndScrolls() {
    // The markup asks for an editable body and runs a script. The viewer keeps neither, as the
    // isContentEditable and document.title checks show.
    m_viewer->loadHtml(QStringLiteral("<html><body contenteditable='true'>") + TallContent +
                       QStringLiteral("<script>document.title='ran'</script></body></html>"));
    QVERIFY(m_viewer->loaded);
    Browser& wb = *m_viewer->browser();
    QTRY_COMPARE(wb.evaluate(QStringLiteral("document.body.isContentEditable")).toBool(), false);
    QCOMPARE(wb.evaluate(QStringLiteral("document.title")).toString(), QString());
    browsertest::click(wb, QStringLiteral("#top"));
    // Typing after a click leaves the paragraph text unchanged.
    QTest::keyClicks(wb.inputWidget(), QStringLiteral("typed"));
    QTest::qWait(100);
    QCOMPARE(wb.evaluate(QStringLiteral("document.getElementById('top').textContent")).toString(),
             QStringLiteral("top"));
    QTest::keyClick(wb.inputWidget(), Qt::Key_Down);
    QTRY_COMPARE(scrollY(wb), 100);
    // In the viewer, Space never reaches the page (see viewerKeys), so it does not page down. Up
    // then takes the offset from 100 back to 0.
    QTest::keyClick(wb.inputWidget(), Qt::Key_Space);
    QTest::keyClick(wb.inputWidget(), Qt::Key_Up);
    QTRY_COMPARE(scrollY(wb), 0);
    // setData replaces the whole body of the loaded page.
    m_viewer->setData(QStringLiteral("<p id='n'>new</p>"));
    QTRY_COMPARE(wb.evaluate(QStringLiteral("document.body.textContent")).toString(), QStringLiteral("new"));
}

void tst_BrowserPages::viewerKeys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("keyCode");
    QTest::addColumn<bool>("reachesPage");
    QTest::newRow("F5") << int(Qt::Key_F5) << 0 << 116 << false;
    // Unlike the label, the viewer swallows Space. Home still reaches the page.
    QTest::newRow("Space") << int(Qt::Key_Space) << 0 << 32 << false;
    QTest::newRow("Backspace") << int(Qt::Key_Backspace) << 0 << 8 << false;
    QTest::newRow("Tab") << int(Qt::Key_Tab) << 0 << 9 << false;
    QTest::newRow("Ctrl+N") << int(Qt::Key_N) << int(Qt::ControlModifier) << 78 << false;
    QTest::newRow("Ctrl+O") << int(Qt::Key_O) << int(Qt::ControlModifier) << 79 << false;
    QTest::newRow("Ctrl+P") << int(Qt::Key_P) << int(Qt::ControlModifier) << 80 << false;
    QTest::newRow("Ctrl+F") << int(Qt::Key_F) << int(Qt::ControlModifier) << 70 << false;
    QTest::newRow("Ctrl+C passes") << int(Qt::Key_C) << int(Qt::ControlModifier) << 67 << true;
    QTest::newRow("Home passes") << int(Qt::Key_Home) << 0 << 36 << true;
}

void tst_BrowserPages::viewerKeys() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, keyCode);
    QFETCH(bool, reachesPage);
    m_viewer->browser()->focusPage();
    QCOMPARE(browsertest::keyReachesPage(*m_viewer->browser(), Qt::Key(key), Qt::KeyboardModifiers(modifiers), keyCode),
             reachesPage);
}

// Checks ids 12 to 23, which are six pairs of pages. Each must hold a body, and exactly the even
// ids carry dir="rtl".
void tst_BrowserPages::helpPagesExistInBothLanguages() {
    // Arabic at the even number, English at the odd one; the Arabic pages read right to left.
    for (int id = 12; id <= 23; ++id) {
        const QString page = FileHandlingMod::ReadResourceText(id, QStringLiteral("TEXT"));
        QVERIFY2(page.contains(QLatin1String("<body")), qPrintable(QString::number(id)));
        QCOMPARE(page.contains(QLatin1String("dir=\"rtl\"")), id % 2 == 0);
    }
    // The last pair, 22 and 23, must both hold the two about: links that the label and viewer
    // tests click.
    for (int id : {22, 23}) {
        const QString page = FileHandlingMod::ReadResourceText(id, QStringLiteral("TEXT"));
        QVERIFY(page.contains(QLatin1String("href=\"about:DownloadCardSets\"")));
        QVERIFY(page.contains(QLatin1String("href=\"about:Createnewcardset\"")));
    }
}

QTEST_MAIN(tst_BrowserPages)
#include "tst_browserpages.moc"
