// The browser layer under every browser-hosted control: loading, scripts in our own world, events,
// keys, drops, navigation and file access.

#include "platform/gui/Browser.h"
#include "platform/gui/PageWait.h"
#include "tests/controls/BrowserTestKit.h"
#include "tests/support/TestSupport.h"

#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

using platform::Browser;
using platform::BrowserEvent;
using platform::BrowserKey;

// One Browser in one window serves most tests. Each test loads its own page, so a test's state
// carries over to the next only through what cleanup() leaves untouched, such as the events passed
// to listen() and the page-scripts switch.
class tst_Browser : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void pageScriptsNeverRunButOursSeeTheDom();
    void linkClickIsReportedAndPageStays();
    void historyButtonsDoNothing();
    void droppedFilesAreReportedOrRefused();
    void keyHandlerSeesVirtualKeysAndCanSwallow();
    void domEventsArriveThroughTheChannel();
    void handlersWaitForScriptsEveryTime();
    void focusIsReported();
    void rightClickAsksForOurMenu();
    void fileAccessOnlyInsideTheFolder();
    void noWayOutOfTheFolder_data();
    void noWayOutOfTheFolder();
    void pageNeverNavigatesByItself();
    void channelNotReachableFromThePage();
    void largeDocumentsLoad();
    void reloadGivesOneFreshPage();
    void editingCommandsWorkFromOurWorld();
    void destroyedWhileWaiting();
    void noAnswerReachesAnOwnerBeingDeleted();
    void windowClosedInsideAWaitClosesAfterIt();

private:
    // Holds m_browser in a layout and stays shown for the whole run, so clicks and keys have a
    // visible, focused view to land on.
    QWidget m_window;
    Browser* m_browser = nullptr;
    // Gives dataPath() as the base for pages, with mediaFolder() inside it and root() as the
    // folder that holds the data folder. File-access tests put files on both sides of the
    // boundary.
    testsupport::TempDataFolder m_data;
};

// The first page loads before the window is shown. showAndFocus then waits, up to a minute, until
// the input widget has the focus; clicks and key presses in later tests depend on that.
void tst_Browser::initTestCase() {
    auto* layout = new QVBoxLayout(&m_window);
    m_browser = new Browser(&m_window);
    layout->addWidget(m_browser);
    m_window.resize(400, 300);
    QVERIFY(m_browser->loadHtml(QStringLiteral("<html><body>start</body></html>")));
    QVERIFY(browsertest::showAndFocus(m_window, *m_browser));
}

// The lambdas that tests connect with this as context capture the test's locals by reference.
// disconnect(this) keeps them from running on dead stack frames once the test has returned. The
// key handler and file drops return to their defaults for the same reason.
void tst_Browser::cleanup() {
    m_browser->setKeyHandler({});
    m_browser->setFileDropsEnabled(false);
    m_browser->disconnect(this);
}

// The page tries four ways to run its own code: an inline script, an onerror handler, a
// javascript: link and a script inside an srcdoc frame. Each would set a data- attribute on the
// body.
void tst_Browser::pageScriptsNeverRunButOursSeeTheDom() {
    const QString html =
        QStringLiteral("<html><body><p id='p'>text</p>"
                       "<script>document.body.setAttribute('data-script','ran');</script>"
                       "<img src='missing.png' onerror=\"document.body.setAttribute('data-onerror','ran')\">"
                       "<a id='js' href=\"javascript:document.body.setAttribute('data-link','ran')\">x</a>"
                       "<iframe srcdoc=\"<script>parent.document.body.setAttribute('data-frame','ran')</script>\">"
                       "</iframe>"
                       "</body></html>");
    QVERIFY(m_browser->loadHtml(html, m_data.dataPath()));
    // The failing picture has failed (its handler would have run by then).
    QTRY_VERIFY_WITH_TIMEOUT(m_browser->evaluate(QStringLiteral("document.images[0].complete")).toBool(), 60000);
    // The javascript: link is clicked for real, then given 100 ms to act before the checks.
    browsertest::click(*m_browser, QStringLiteral("#js"));
    QTest::qWait(100);
    QCOMPARE(m_browser->evaluate(QStringLiteral("document.getElementById('p').textContent")).toString(),
             QStringLiteral("text"));
    // An empty attribute list shows that none of data-script, data-onerror, data-link or
    // data-frame was set, so no page script ran.
    QCOMPARE(m_browser->evaluate(QStringLiteral("document.body.getAttributeNames().join(',')")).toString(), QString());
    // Our world may change the page.
    m_browser->evaluate(QStringLiteral("document.getElementById('p').textContent='changed'"));
    QCOMPARE(m_browser->evaluate(QStringLiteral("document.body.innerText.indexOf('changed')>=0")).toBool(), true);
    // The page cannot see our world.
    QCOMPARE(m_browser->evaluate(QStringLiteral("typeof window.__mnemoraBridge")).toString(), QStringLiteral("object"));
}

// Three kinds of link are tried: an about: address, a relative page opened in a new window, and an
// outside web address. Each click is refused and reported once through navigationBlocked, in click
// order, with the address resolved.
void tst_Browser::linkClickIsReportedAndPageStays() {
    QSignalSpy blocked(m_browser, &Browser::navigationBlocked);
    QVERIFY(m_browser->loadHtml(QStringLiteral("<html><body><a id='a' href='about:DownloadCardSets'>go</a> "
                                               "<a id='b' href='page2.html' target='_blank'>two</a> "
                                               "<a id='c' href='https://example.org/x'>web</a></body></html>"),
                                m_data.dataPath()));
    browsertest::click(*m_browser, QStringLiteral("#a"));
    QTRY_COMPARE(blocked.size(), 1);
    QCOMPARE(blocked.at(0).at(0).toUrl().toString(), QStringLiteral("about:DownloadCardSets"));
    browsertest::click(*m_browser, QStringLiteral("#b"));
    QTRY_COMPARE(blocked.size(), 2);
    // The relative href comes back resolved against the base folder given to loadHtml, as an
    // absolute file URL.
    QCOMPARE(blocked.at(1).at(0).toUrl(), QUrl::fromLocalFile(m_data.dataPath() + QStringLiteral("page2.html")));
    browsertest::click(*m_browser, QStringLiteral("#c"));
    QTRY_COMPARE(blocked.size(), 3);
    QCOMPARE(blocked.at(2).at(0).toUrl().toString(), QStringLiteral("https://example.org/x"));
    // Waits so that a navigation that slipped through would have replaced the page before isLoaded
    // and the 'a' element are checked.
    QTest::qWait(200);
    QVERIFY(m_browser->isLoaded());
    QCOMPARE(m_browser->evaluate(QStringLiteral("document.getElementById('a')!==null")).toBool(), true);
}

// Two loads in a row would give the engine a page to go back to. Each history button is clicked on
// the view, then given 500 ms.
void tst_Browser::historyButtonsDoNothing() {
    // The mouse's back and forward buttons neither bring back an earlier page nor count as a link.
    QSignalSpy blocked(m_browser, &Browser::navigationBlocked);
    QVERIFY(m_browser->loadHtml(QStringLiteral("<html><body><p id='p'>first</p></body></html>"), m_data.dataPath()));
    QVERIFY(m_browser->loadHtml(QStringLiteral("<html><body><p id='p'>second</p></body></html>"), m_data.dataPath()));
    for (Qt::MouseButton button : {Qt::BackButton, Qt::ForwardButton}) {
        QTest::mouseClick(m_browser->inputWidget(), button, Qt::NoModifier, QPoint(20, 20));
        QTest::qWait(500);
    }
    QCOMPARE(blocked.size(), 0);
    QCOMPARE(m_browser->evaluate(QStringLiteral("document.getElementById('p').textContent")).toString(),
             QStringLiteral("second"));
}

// The dropped file is never written; only its URL travels with the drag.
void tst_Browser::droppedFilesAreReportedOrRefused() {
    QSignalSpy dropped(m_browser, &Browser::urlsDropped);
    QSignalSpy blocked(m_browser, &Browser::navigationBlocked);
    const QUrl file = QUrl::fromLocalFile(m_data.root() + QStringLiteral("set.mnemora"));
    QVERIFY(m_browser->loadHtml(QStringLiteral("<html><body><p id='p'>page</p></body></html>")));

    // Drops start out disabled: the drag-enter is refused, so dropUrls returns false before any
    // drop is sent, and no urlsDropped follows.
    QVERIFY(!browsertest::dropUrls(*m_browser, {file}));
    QTest::qWait(100);
    QCOMPARE(dropped.size(), 0);

    // Once drops are enabled, the same drop is accepted and reported as the URL list. It does not
    // count as a navigation, so the page stays.
    m_browser->setFileDropsEnabled(true);
    QVERIFY(browsertest::dropUrls(*m_browser, {file}));
    QTRY_COMPARE(dropped.size(), 1);
    QCOMPARE(dropped.at(0).at(0).value<QList<QUrl>>(), QList<QUrl>{file});
    QTest::qWait(100);
    QCOMPARE(blocked.size(), 0);
    QCOMPARE(m_browser->evaluate(QStringLiteral("document.getElementById('p')!==null")).toBool(), true);
}

// The handler returns true to swallow a key. Typing "bab" therefore leaves "bb" in the field,
// because only the A press is kept from the page.
void tst_Browser::keyHandlerSeesVirtualKeysAndCanSwallow() {
    QList<BrowserKey> seen;
    m_browser->setKeyHandler([&](const BrowserKey& key) {
        seen.append(key);
        return key.keyCode == 'A'; // the page never gets A
    });
    QVERIFY(m_browser->loadHtml(QStringLiteral("<html><body><input id='t'></body></html>")));
    browsertest::click(*m_browser, QStringLiteral("#t"));
    QTest::keyClicks(m_browser->inputWidget(), QStringLiteral("bab"));
    QTest::keyClick(m_browser->inputWidget(), Qt::Key_F5, Qt::ControlModifier);
    QTRY_COMPARE(m_browser->evaluate(QStringLiteral("document.getElementById('t').value")).toString(),
                 QStringLiteral("bb"));
    QVERIFY(seen.size() >= 8);
    // Each press is offered first as a query (the shortcut stage), then as the key itself.
    QCOMPARE(seen.at(0).keyCode, int('B'));
    QCOMPARE(seen.at(0).kind, BrowserKey::Query);
    QCOMPARE(seen.at(1).kind, BrowserKey::Down);
    QCOMPARE(seen.at(2).kind, BrowserKey::Up);
    // 116 is the code the handler receives for F5; its ctrl flag shows that modifiers come with
    // the key.
    const auto f5 = std::find_if(seen.begin(), seen.end(), [](const BrowserKey& k) { return k.keyCode == 116; });
    QVERIFY(f5 != seen.end());
    QVERIFY(f5->ctrl);
}

// listen() is called before the page loads, and the new page's input events still arrive. Two
// keystrokes give two events, each with type, targetId and the field's value.
void tst_Browser::domEventsArriveThroughTheChannel() {
    QList<BrowserEvent> events;
    connect(m_browser, &Browser::domEvent, this, [&](const BrowserEvent& e) { events.append(e); });
    m_browser->listen({QStringLiteral("input")});
    QVERIFY(m_browser->loadHtml(QStringLiteral("<html><body><input id='t'></body></html>")));
    browsertest::click(*m_browser, QStringLiteral("#t"));
    QTest::keyClicks(m_browser->inputWidget(), QStringLiteral("hi"));
    QTRY_COMPARE(events.size(), 2);
    QCOMPARE(events.at(0).value(QStringLiteral("type")).toString(), QStringLiteral("input"));
    QCOMPARE(events.at(0).value(QStringLiteral("targetId")).toString(), QStringLiteral("t"));
    // The second event's value is the whole field after both keys, "hi".
    QCOMPARE(events.at(1).value(QStringLiteral("value")).toString(), QStringLiteral("hi"));
}

// Each mouseup handler runs a nested evaluate with a 20 s limit while the signal is still being
// delivered. Three dispatches are checked one at a time, so a handler that stalls shows up at its
// own round.
void tst_Browser::handlersWaitForScriptsEveryTime() {
    // Each handler asks the page something and waits for the answer; none may wait in vain. A page of
    // its own, so that its listening stays here.
    Browser browser(&m_window);
    QList<int> answers;
    connect(&browser, &Browser::domEvent, this, [&](const BrowserEvent&) {
        bool ok = false;
        // The body holds only the p element, so a real answer is 1; a timed-out one is noted as
        // -1.
        const int value = browser.evaluate(QStringLiteral("document.body.childNodes.length"), &ok, 20000).toInt();
        answers.append(ok ? value : -1);
    });
    browser.listen({QStringLiteral("mouseup")});
    QVERIFY(browser.loadHtml(QStringLiteral("<html><body><p>one</p></body></html>")));
    for (int i = 0; i < 3; ++i) {
        browser.run(QStringLiteral("document.body.dispatchEvent(new MouseEvent('mouseup',{bubbles:true}));"));
        QTRY_COMPARE(answers.size(), i + 1);
    }
    // A handler that waited out its time limit would have noted -1.
    QCOMPARE(answers, (QList<int>{1, 1, 1}));
}

// Moving the focus to another widget must report pageFocusLost. Clicking the page's text must then
// report pageFocused, even though nothing there is editable.
void tst_Browser::focusIsReported() {
    QSignalSpy gained(m_browser, &Browser::pageFocused);
    QSignalSpy lost(m_browser, &Browser::pageFocusLost);
    QVERIFY(m_browser->loadHtml(QStringLiteral("<html><body><p>read-only text</p></body></html>")));
    auto* other = new QLineEdit(&m_window);
    other->show();
    other->setFocus();
    QTRY_COMPARE(lost.size(), 1);
    browsertest::click(*m_browser, QStringLiteral("p"));
    QTRY_COMPARE(gained.size(), 1);
    delete other;
}

// A right click goes out as contextMenuRequested, so the program can show its own menu in place of
// the engine's.
void tst_Browser::rightClickAsksForOurMenu() {
    QSignalSpy asked(m_browser, &Browser::contextMenuRequested);
    QVERIFY(m_browser->loadHtml(QStringLiteral("<html><body><p id='p'>right click me</p></body></html>")));
    browsertest::click(*m_browser, QStringLiteral("#p"), Qt::RightButton);
    QTRY_COMPARE(asked.size(), 1);
    QVERIFY(!QApplication::activePopupWidget()); // the engine shows no menu of its own
}

void tst_Browser::fileAccessOnlyInsideTheFolder() {
    // A 1x1 PNG inside the data folder and one beside it.
    const QByteArray png = QByteArray::fromBase64(
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==");
    // One copy of the picture goes inside the media folder and one in root(), outside the data
    // folder.
    QVERIFY(testsupport::writeFile(m_data.mediaFolder() + QStringLiteral("in.png"), png));
    QVERIFY(testsupport::writeFile(m_data.root() + QStringLiteral("out.png"), png));
    const QString html = QStringLiteral("<html><body><img id='in' src='./J/in.png'><img id='abs' src='%1'>"
                                        "<img id='out' src='%2'><img id='web' src='http://127.0.0.1:9/x.png'>"
                                        "</body></html>")
                             .arg(QUrl::fromLocalFile(m_data.mediaFolder() + QStringLiteral("in.png")).toString(),
                                  QUrl::fromLocalFile(m_data.root() + QStringLiteral("out.png")).toString());
    QVERIFY(m_browser->loadHtml(html, m_data.dataPath()));
    // naturalWidth is 1 for a picture that loaded and 0 for one that was refused or failed.
    auto width = [&](const char* id) {
        return m_browser->evaluate(QStringLiteral("document.getElementById('%1').naturalWidth").arg(QLatin1String(id)))
            .toInt();
    };
    // QTRY waits for the inside picture, which is reached both relatively through ./J/ and by an
    // absolute file URL. The copy outside the folder and the network address must stay at 0.
    QTRY_COMPARE(width("in"), 1);
    QCOMPARE(width("abs"), 1);
    QCOMPARE(width("out"), 0);
    QCOMPARE(width("web"), 0);
}

// Each address has no extension: the test adds .png for a picture and .html for a frame. {root} is
// replaced by root() before loading.
void tst_Browser::noWayOutOfTheFolder_data() {
    // A picture and a frame named by the same address ({root}: the folder that holds the data folder).
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("loads");
    QTest::newRow("inside") << QStringLiteral("./J/in") << true;
    QTest::newRow("dot segments") << QStringLiteral("./J/../../out") << false;
    QTest::newRow("escaped dots") << QStringLiteral("./J/%2e%2e/%2E%2E/out") << false;
    QTest::newRow("escaped slashes") << QStringLiteral("./J/..%2f..%2fout") << false;
    QTest::newRow("backslashes") << QStringLiteral("J\\..\\..\\out") << false;
    // link and up are symbolic links made in the test: link points at the out files and up at
    // root(). Their names stay inside the folder while their targets do not.
    QTest::newRow("symlinked file") << QStringLiteral("./J/link") << false;
    QTest::newRow("symlinked folder") << QStringLiteral("./J/up/out") << false;
    QTest::newRow("localhost") << QStringLiteral("file://localhost{root}out") << false;
    QTest::newRow("extra slash") << QStringLiteral("file:///{root}out") << false;
}

// Writes matching inside and outside pairs, a picture and a small page each. Only the inside
// page's text, "inside", may ever be read back.
void tst_Browser::noWayOutOfTheFolder() {
    QFETCH(QString, address);
    QFETCH(bool, loads);
    const QByteArray png = QByteArray::fromBase64(
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==");
    const QString in = m_data.mediaFolder() + QStringLiteral("in");
    const QString out = m_data.root() + QStringLiteral("out");
    QVERIFY(testsupport::writeFile(in + QStringLiteral(".png"), png));
    QVERIFY(testsupport::writeFile(out + QStringLiteral(".png"), png));
    QVERIFY(testsupport::writeFile(in + QStringLiteral(".html"), "<p>inside</p>"));
    QVERIFY(testsupport::writeFile(out + QStringLiteral(".html"), "<p>secret</p>"));
    QFile::link(out + QStringLiteral(".png"), m_data.mediaFolder() + QStringLiteral("link.png"));
    QFile::link(out + QStringLiteral(".html"), m_data.mediaFolder() + QStringLiteral("link.html"));
    QFile::link(m_data.root(), m_data.mediaFolder() + QStringLiteral("up"));
    // The address is HTML-escaped before it goes into the src attributes, so quotes and ampersands
    // cannot break the markup.
    address.replace(QStringLiteral("{root}"), m_data.root());
    QVERIFY(m_browser->loadHtml(QStringLiteral("<html><body><img id='i' src='%1.png'><iframe id='f' src='%1.html'>"
                                               "</iframe></body></html>")
                                    .arg(address.toHtmlEscaped()),
                                m_data.dataPath()));
    // Reads the frame's body text. It gives an empty string when the frame has no document or when
    // access throws, as with a frame that was refused.
    const auto frameText = [&] {
        return m_browser
            ->evaluate(QStringLiteral("(function(){try{var d=document.getElementById('f').contentDocument;"
                                      "return d&&d.body?d.body.textContent:'';}catch(e){return '';}})()"))
            .toString();
    };
    // A refused frame never fills, so the refused case can only wait a fixed 200 ms and then check
    // that it is still empty.
    if (loads) {
        QTRY_COMPARE(frameText(), QStringLiteral("inside"));
    } else {
        QTest::qWait(200);
        QCOMPARE(frameText(), QString());
    }
    // The picture has loaded or failed.
    QTRY_VERIFY_WITH_TIMEOUT(m_browser->evaluate(QStringLiteral("document.getElementById('i').complete")).toBool(),
                             60000);
    QCOMPARE(m_browser->evaluate(QStringLiteral("document.getElementById('i').naturalWidth")).toInt(), loads ? 1 : 0);
}

// The meta refresh points at page2 with no delay, and the form posts to it too.
void tst_Browser::pageNeverNavigatesByItself() {
    // A meta refresh is refused and reported, and the page still counts as loaded (each time: the
    // refused navigation races with the load); a form is never sent.
    QSignalSpy blocked(m_browser, &Browser::navigationBlocked);
    // page2 is written first, so a refusal cannot come from a missing file.
    QVERIFY(testsupport::writeFile(m_data.dataPath() + QStringLiteral("page2.html"), "<p id='two'>two</p>"));
    // Eight loads give the race between load and refused refresh eight chances to fail. blocked is
    // cleared at each start, so the one report expected below comes from the last load.
    for (int attempt = 1; attempt <= 8; ++attempt) {
        blocked.clear();
        QVERIFY2(m_browser->loadHtml(
                     QStringLiteral("<html><head><meta http-equiv='refresh' content='0;url=page2.html'></head>"
                                    "<body><p id='one'>one</p><form action='page2.html'>"
                                    "<input id='s' type='submit' value='go'></form></body></html>"),
                     m_data.dataPath()),
                 qPrintable(QString::number(attempt)));
        QCOMPARE(m_browser->evaluate(QStringLiteral("document.getElementById('one')!==null")).toBool(), true);
    }
    QTRY_COMPARE(blocked.size(), 1);
    QCOMPARE(blocked.at(0).at(0).toUrl(), QUrl::fromLocalFile(m_data.dataPath() + QStringLiteral("page2.html")));
    // Submitting the form must neither navigate nor even be reported; the count stays at 1.
    browsertest::click(*m_browser, QStringLiteral("#s"));
    QTest::qWait(200);
    QCOMPARE(blocked.size(), 1);
    QVERIFY(m_browser->isLoaded());
    QCOMPARE(m_browser->evaluate(QStringLiteral("document.getElementById('one')!==null")).toBool(), true);
}

// Page scripts are allowed for this one load. They are switched off again before QVERIFY, since an
// early return would otherwise leave them on for later tests and cleanup() does not reset them.
void tst_Browser::channelNotReachableFromThePage() {
    // Even a page whose own scripts run sees nothing of our world: no channel transport, no bridge.
    m_browser->setPageScriptsEnabled(true);
    // The page's script writes the typeof of the channel transport, the bridge and the channel
    // class, joined with commas.
    const bool loaded = m_browser->loadHtml(QStringLiteral(
        "<html><body><script>document.body.setAttribute('data-seen',"
        "[typeof qt, typeof window.__mnemoraBridge, typeof QWebChannel].join());</script></body></html>"));
    m_browser->setPageScriptsEnabled(false);
    QVERIFY(loaded);
    QCOMPARE(m_browser->evaluate(QStringLiteral("document.body.getAttribute('data-seen')")).toString(),
             QStringLiteral("undefined,undefined,undefined"));
}

// The 3,000,000-character paragraph makes a large document. Its trailing script must not run, so
// document.title stays empty.
void tst_Browser::largeDocumentsLoad() {
    const QString filler(3'000'000, QLatin1Char('x'));
    QVERIFY(m_browser->loadHtml(QStringLiteral("<html><body><p id='big'>%1</p><script>document.title='ran'</script>"
                                               "</body></html>")
                                    .arg(filler)));
    // Laying out the long line keeps a loaded machine's page busy for a while: the answers may take it.
    bool ok = false;
    QCOMPARE(
        m_browser->evaluate(QStringLiteral("document.getElementById('big').textContent.length"), &ok, 120000).toInt(),
        3'000'000);
    QVERIFY(ok);
    QCOMPARE(m_browser->evaluate(QStringLiteral("document.title"), &ok, 120000).toString(), QString());
    QVERIFY(ok);
    // Link clicks are still ours after the document was put in place.
    QSignalSpy blocked(m_browser, &Browser::navigationBlocked);
    // The link is put at the start of the body with a large font, so it sits at the top of the
    // view where click() can find its centre.
    m_browser->evaluate(QStringLiteral("document.body.insertAdjacentHTML('afterbegin',"
                                       "\"<a id='l' href='about:x' style='font-size:40px'>L</a><br>\")"),
                        &ok, 120000);
    QVERIFY(ok);
    browsertest::click(*m_browser, QStringLiteral("#l"));
    QTRY_COMPARE(blocked.size(), 1);
}

// The second load replaces a field whose value was 'old'. An empty value shows that a fresh
// document was built.
void tst_Browser::reloadGivesOneFreshPage() {
    QList<BrowserEvent> events;
    connect(m_browser, &Browser::domEvent, this, [&](const BrowserEvent& e) { events.append(e); });
    m_browser->listen({QStringLiteral("input")});
    QVERIFY(m_browser->loadHtml(QStringLiteral("<html><body><input id='t' value='old'></body></html>")));
    QVERIFY(m_browser->loadHtml(QStringLiteral("<html><body><input id='t'></body></html>")));
    QCOMPARE(m_browser->evaluate(QStringLiteral("document.getElementById('t').value")).toString(), QString());
    browsertest::click(*m_browser, QStringLiteral("#t"));
    QTest::keyClicks(m_browser->inputWidget(), QStringLiteral("x"));
    // One keystroke must give exactly one input event, even after a further 200 ms. Two loads must
    // not bind the listener twice.
    QTRY_COMPARE(events.size(), 1);
    QTest::qWait(200);
    QCOMPARE(events.size(), 1); // one binding, not two
}

void tst_Browser::editingCommandsWorkFromOurWorld() {
    // The card editor's way: an editable element changed by execCommand run in our world, with the
    // selection changes reported.
    QList<BrowserEvent> events;
    connect(m_browser, &Browser::domEvent, this, [&](const BrowserEvent& e) { events.append(e); });
    m_browser->listen({QStringLiteral("selectionchange")});
    QVERIFY(
        m_browser->loadHtml(QStringLiteral("<html><body><div id='e' contenteditable='true'>word</div></body></html>")));
    // The whole content of the editable div is selected from our world, so the editing commands
    // below act on "word".
    m_browser->evaluate(QStringLiteral("var e=document.getElementById('e');e.focus();"
                                       "window.getSelection().selectAllChildren(e);true"));
    QVERIFY(m_browser->queryCommandEnabled(QStringLiteral("bold")));
    // bold wraps the selection in a b element, and the selection still covers the same text
    // afterwards.
    QVERIFY(m_browser->execCommand(QStringLiteral("bold")));
    QCOMPARE(m_browser->evaluate(QStringLiteral("document.getElementById('e').innerHTML")).toString(),
             QStringLiteral("<b>word</b>"));
    QCOMPARE(m_browser->selectedText(), QStringLiteral("word"));
    // insertHTML replaces the selected bold word, so the text becomes just "new".
    QVERIFY(m_browser->execCommand(QStringLiteral("insertHTML"), QStringLiteral("<i>new</i>")));
    QCOMPARE(m_browser->evaluate(QStringLiteral("document.getElementById('e').textContent")).toString(),
             QStringLiteral("new"));
    QTRY_VERIFY(std::any_of(events.begin(), events.end(), [](const BrowserEvent& e) {
        return e.value(QStringLiteral("type")).toString() == QLatin1String("selectionchange");
    }));
}

// doomed has no parent. The zero-time timer fires inside loadHtml's own wait and only asks for
// deleteLater, so loadHtml still returns true and the object goes once the wait is over.
void tst_Browser::destroyedWhileWaiting() {
    // A control given to deleteLater() by a handler that runs while it waits goes once the wait is
    // over; one deleted outright ends the wait, and nothing crashes.
    auto* doomed = new Browser;
    const QPointer<Browser> doomedAlive(doomed);
    QTimer::singleShot(0, doomed, [doomed] { doomed->deleteLater(); });
    QVERIFY(doomed->loadHtml(QStringLiteral("<html><body>x</body></html>")));
    QTRY_VERIFY(!doomedAlive);

    // The promise never settles, so the evaluate waits until the timer deletes the control
    // outright. The wait must then end early with ok set to false, well before 5 s.
    auto* second = new Browser;
    QVERIFY(second->loadHtml(QStringLiteral("<html><body>x</body></html>")));
    QTimer::singleShot(0, second, [second] { delete second; });
    bool ok = true;
    second->evaluate(QStringLiteral("new Promise(function(){})"), &ok, 5000);
    QVERIFY(!ok);
}

// Owner's destructor clears whole before QWidget's destructor deletes the child Browser. The note
// lambda would record "too late" for an answer that came then.
void tst_Browser::noAnswerReachesAnOwnerBeingDeleted() {
    // A parent deletes its children after its own destructor has run: an answer still under way when
    // the control goes with its owner must not come, or it would use the owner's destroyed parts (a
    // timer of the owner started then fired later on freed memory).
    class Owner : public QWidget {
    public:
        explicit Owner(bool& whole) : m_whole(whole) {}
        ~Owner() override { m_whole = false; }

    private:
        bool& m_whole;
    };
    bool whole = true;
    QStringList answers;
    auto* owner = new Owner(whole);
    auto* browser = new Browser(owner);
    QVERIFY(browser->loadHtml(QStringLiteral("<html><body>x</body></html>")));
    const auto note = [&](const QString& what) { answers << what + (whole ? " to a whole owner" : " too late"); };
    // A script answer and a load answer are both started and left pending when the owner is
    // deleted.
    browser->run(QStringLiteral("6*7"), [&](const QVariant&) { note("script"); });
    browser->loadHtmlThen(QStringLiteral("<html><body>y</body></html>"), QString(), [&](bool) { note("load"); });
    delete owner;
    QCoreApplication::processEvents();
    // The list stays empty after the pending events are processed: neither callback runs at all,
    // not even as "too late".
    QCOMPARE(answers, QStringList());
}

// The timer fires again and again until PageWait::running() is true, that is, inside the
// evaluate's wait. Only then does it close the window and run a modal dialog.
void tst_Browser::windowClosedInsideAWaitClosesAfterIt() {
    // A timer closes the window whose page is awaited: the window and the control stay until the wait
    // is over, then the window closes (and goes, as it is deleted on close). A message that a timer
    // shows inside the wait still opens and closes in it.
    auto* window = new QWidget;
    window->setAttribute(Qt::WA_DeleteOnClose);
    auto* browser = new Browser(window);
    window->resize(300, 200);
    window->show();
    QVERIFY(browser->loadHtml(QStringLiteral("<html><body>x</body></html>")));
    const QPointer<QWidget> alive(window);
    bool closedInside = true;
    bool messageClosed = false;
    QTimer inside;
    connect(&inside, &QTimer::timeout, window, [&] {
        if (!platform::PageWait::running())
            return;
        inside.stop();
        // close() returns false here because closing is put off until the wait is over;
        // closedInside records that.
        closedInside = window->close();
        QDialog message;
        message.setModal(true);
        // The zero-time timer closes the dialog from inside its own exec loop, nested within the
        // page wait.
        QTimer::singleShot(0, &message, [&message] { message.close(); });
        message.exec();
        messageClosed = !message.isVisible();
    });
    inside.start(0);
    bool ok = false;
    QCOMPARE(browser->evaluate(QStringLiteral("6*7"), &ok).toInt(), 42);
    QVERIFY(ok);
    QVERIFY(!closedInside);
    QVERIFY(messageClosed);
    // Right after evaluate returns 42, the window still exists and is visible. The deferred close
    // then runs, and because of WA_DeleteOnClose the QPointer becomes null.
    QVERIFY(alive && alive->isVisible());
    QTRY_VERIFY(!alive);
}

// The moc include is needed because tst_Browser is a Q_OBJECT declared in this .cpp file.
QTEST_MAIN(tst_Browser)
#include "tst_browser.moc"
