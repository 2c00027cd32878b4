// The card back viewer on real pages: where its pictures come from, what a back may not do, its keys,
// its popup menus, click-to-play and the refused insert.

#include "controls/ControlHooks.h"
#include "controls/FormsModule.h"
#include "platform/gui/Browser.h"
#include "store/BaseMod.h"
#include "study/BrowseCardBackCtl.h"
#include "tests/controls/BrowserTestKit.h"
#include "tests/study/StudyFixture.h"
#include "tests/support/TestSupport.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

using platform::Browser;

namespace {

// Encodes a solid red square of the given side as PNG bytes; each file gets a different side, so
// the naturalWidth the page reports tells which file it loaded.
QByteArray Png(int side) {
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A 9 by 9 JPEG as a data URL, showing that an inline picture keeps its src and loads while file
// sources are rewritten.
QString InlineJpeg() {
    QImage image(9, 9, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(bytes.toBase64());
}

} // namespace

// All tests share one viewer in one window, built once in initTestCase. init installs hooks that
// record their calls, and cleanup clears them and returns the viewer to editor type 0, so a menus
// row that changes the type does not carry over into later tests.
class tst_CardBackViewer : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void pictureSources_data();
    void pictureSources();
    void onlyTheMediaFolderIsRead();
    void backCannotRunOrNavigate();
    void swallowedKeys_data();
    void swallowedKeys();
    void ctrlFSearchesAtKeyUp();
    void escAndScrollKeys();
    void mediaKeys();
    void menus_data();
    void menus();
    void markerPlaysAtMouseUp();
    void insertIsRefusedWhileReadOnly();

private:
    // BackWB is the viewer's page; it can only be used after initTestCase has created m_viewer.
    Browser& page() { return *m_viewer->BackWB; }
    QVariant eval(const QString& script) { return page().evaluate(script); }
    // Selects the text of the element (all of it).
    void select(const QString& selector) {
        // Browser::jsString quotes the selector, so quotes inside it cannot break out of the
        // script literal.
        eval(
            QStringLiteral("(function(){var e=document.querySelector(%1);var r=document.createRange();"
                           "r.selectNodeContents(e);var s=window.getSelection();s.removeAllRanges();s.addRange(r);})()")
                .arg(Browser::jsString(selector)));
    }
    // A QVERIFY inside a void helper only returns from the helper, so a failure here is reported
    // but the calling test carries on.
    void focusPage() { QVERIFY(browsertest::showAndFocus(m_window, page())); }

    testsupport::TempSettings m_settings;
    testsupport::TempDataFolder m_data;
    QWidget m_window;
    BrowseCardBackCtl* m_viewer = nullptr;
    // Hook calls as tagged strings such as "search:word", in the order they arrived.
    QStringList m_calls;
    studytest::NotingAudio m_audio;
};

void tst_CardBackViewer::initTestCase() {
    BaseMod::SetDataPath(m_data.dataPath());
    // a.png, b.png and "a b.png" in the media folder are 11, 12 and 14 pixels wide; the copies
    // outside it are 13 and 15, so a loaded width shows where a picture came from.
    QVERIFY(testsupport::writeFile(m_data.mediaFolder() + "a.png", Png(11)));
    QVERIFY(testsupport::writeFile(m_data.mediaFolder() + "b.png", Png(12)));
    QVERIFY(testsupport::writeFile(m_data.mediaFolder() + "a b.png", Png(14)));
    // Pictures of the same names outside the media folder, which must never show.
    QVERIFY(testsupport::writeFile(m_data.dataPath() + "outside.png", Png(13)));
    // This b.png sits under a folder also named J outside the media folder; a source naming it
    // must still load the media folder's b.png, 12 wide.
    QVERIFY(testsupport::writeFile(m_data.root() + "Other/J/b.png", Png(15)));
    QVERIFY(testsupport::writeFile(m_data.dataPath() + "outside.css", "body{color:rgb(1,2,3)}"));
    QVERIFY(testsupport::writeFile(m_data.mediaFolder() + "inside.css", "p.styled{color:rgb(4,5,6)}"));

    auto* layout = new QVBoxLayout(&m_window);
    m_viewer = new BrowseCardBackCtl(&m_window);
    layout->addWidget(m_viewer);
    m_window.resize(420, 240);
    m_window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&m_window));
    // The controls load only after the window is exposed, and the checks below read the page they
    // create.
    m_viewer->loadControls();
    QVERIFY(m_viewer->loaded);
    QVERIFY(m_viewer->EditorReadOnly && m_viewer->EditorCardBackVisibility);
    // The browser's look: a light grey page.
    QCOMPARE(eval("getComputedStyle(document.body).backgroundColor").toString(), "rgb(247, 247, 247)");
    // The page from the viewer's left edge, so that no line loses its first pixels; 1 pixel past its right.
    QCOMPARE(page().mapTo(m_viewer, QPoint(0, 0)).x(), 0);
    QCOMPARE(page().width(), m_viewer->width() + 1);
    // The host (the card-set browser) lives in the main window.
    FormsModule::MainWindow = &m_window;
    // The audio player is swapped for one that only records file names; cleanupTestCase removes it
    // before m_audio is destroyed.
    MediaMod::InstallAudioPlayer(&m_audio);
}

// Undoes the global settings made in initTestCase, so no later code keeps pointers to this
// object's members.
void tst_CardBackViewer::cleanupTestCase() {
    MediaMod::InstallAudioPlayer(nullptr);
    FormsModule::MainWindow = nullptr;
    BaseMod::SetDataPath(QString());
}

// Comparing m_calls as a whole list checks both which commands ran and their order.
void tst_CardBackViewer::init() {
    m_calls.clear();
    m_audio.played.clear();
    auto& hooks = ControlHooks::handlers();
    hooks.HotKeyCtlF = [this](const QString& word) {
        m_calls << "search:" + word;
        return true;
    };
    // The menus test expects the back to be empty and the set to be -1 here.
    hooks.OpenCreateCardFrm = [this](const QString& front, const QString& back, qint32 set) {
        m_calls << QStringLiteral("new:%1:%2:%3").arg(front, back).arg(set);
    };
    hooks.OpenLanguageToolsFrm = [this](const QString& text) { m_calls << "tools:" + text; };
    hooks.TogglePlayPause = [this] { m_calls << "toggle"; };
    hooks.RewindActivePlayer = [this] { m_calls << "rewind"; };
    hooks.ForwardActivePlayer = [this] { m_calls << "forward"; };
}

// Clearing the hooks keeps lambdas that capture this from outliving the test. The viewer is reset
// only when a row changed its editor type.
void tst_CardBackViewer::cleanup() {
    ControlHooks::handlers() = {};
    if (m_viewer->EditorType() != 0) {
        m_viewer->setEditorType(0);
        m_viewer->reset();
    }
}

// Every file source, whatever folder, drive or separator it names, is rewritten to the media
// folder file of the same name. Sources that climb out with .. or name an absolute path elsewhere
// still map into the media folder, where outside.png does not exist, so the width is 0 and the
// real outside file is never read. A folder, an encoded parent or an encoded NUL leaves src empty.
void tst_CardBackViewer::pictureSources_data() {
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("shownFile"); // in the media folder; "" none
    QTest::addColumn<int>("width");         // the picture's width as shown; 0 none

    QTest::newRow("relative") << "J/a.png"
                              << "a.png" << 11;
    QTest::newRow("dot relative") << "./J/a.png"
                                  << "a.png" << 11;
    QTest::newRow("another data folder") << "file:///D:/Data/J/b.png"
                                         << "b.png" << 12;
    QTest::newRow("other folder on disk")
        << QUrl::fromLocalFile(m_data.root() + "Other/J/b.png").toString() << "b.png" << 12;
    QTest::newRow("backslashes") << "C:\\Data\\J\\a.png"
                                 << "a.png" << 11;
    // %20 is decoded before the name is looked up, giving "a b.png", which is 14 wide.
    QTest::newRow("percent-encoded file address") << "file:///D:/Data/J/a%20b.png"
                                                  << "a b.png" << 14;
    QTest::newRow("dot segments out of the media folder") << "J/../outside.png"
                                                          << "outside.png" << 0;
    QTest::newRow("absolute path elsewhere") << m_data.dataPath() + "outside.png"
                                             << "outside.png" << 0;
    QTest::newRow("names a folder") << "J/"
                                    << "" << 0;
    QTest::newRow("encoded parent folder") << "file:///D:/Data/%2E%2E"
                                           << "" << 0;
    QTest::newRow("encoded NUL") << "file:///D:/Data/J/a%00.png"
                                 << "" << 0;
}

void tst_CardBackViewer::pictureSources() {
    QFETCH(QString, source);
    QFETCH(QString, shownFile);
    QFETCH(int, width);
    const QString jpeg = InlineJpeg();
    // toHtmlEscaped keeps quotes and ampersands in the source from ending the attribute early.
    m_viewer->setBackData(QStringLiteral("<p>x</p><img id=\"pic\" src=\"%1\"><img id=\"inline\" src=\"%2\">")
                              .arg(source.toHtmlEscaped(), jpeg));
    const QString expected = shownFile.isEmpty()
                                 ? QString()
                                 : QUrl::fromLocalFile(m_data.mediaFolder() + shownFile).toString(QUrl::FullyEncoded);
    QCOMPARE(eval("document.getElementById('pic').getAttribute('src')").toString(), expected);
    QCOMPARE(eval("document.getElementById('inline').getAttribute('src')").toString(), jpeg);
    // The picture as the page loaded it: the media folder's file, or nothing at all.
    QTRY_VERIFY(eval("document.getElementById('inline').complete&&document.getElementById('pic').complete").toBool());
    QCOMPARE(eval("document.getElementById('pic').naturalWidth").toInt(), width);
    QCOMPARE(eval("document.getElementById('inline').naturalWidth").toInt(), 9);
}

void tst_CardBackViewer::onlyTheMediaFolderIsRead() {
    // Style sheets are no pictures and keep their addresses: the page itself refuses what lies outside.
    m_viewer->setBackData(QStringLiteral("<link rel=\"stylesheet\" href=\"outside.css\">"
                                         "<link rel=\"stylesheet\" href=\"J/inside.css\"><p class=\"styled\">s</p>"));
    QTRY_COMPARE(eval("getComputedStyle(document.querySelector('p.styled')).color").toString(), "rgb(4, 5, 6)");
    // The pause gives the outside sheet time to load if the page allowed it; a body still black
    // shows it did not.
    QTest::qWait(200);
    QCOMPARE(eval("getComputedStyle(document.body).color").toString(), "rgb(0, 0, 0)");
}

void tst_CardBackViewer::backCannotRunOrNavigate() {
    // Each active feature in the back would stamp data-hit with its own name, so a missing
    // attribute proves that no script, handler or javascript: link ran.
    QSignalSpy blocked(&page(), &Browser::navigationBlocked);
    const QString back =
        "<script>document.body.setAttribute('data-hit','script')</script>"
        "<img src=\"nothing.png\" onerror=\"document.body.setAttribute('data-hit','onerror')\">"
        "<p id=\"clicker\" onclick=\"document.body.setAttribute('data-hit','onclick')\">click me</p>"
        "<a id=\"js\" href=\"javascript:document.body.setAttribute('data-hit','javascript')\">js link</a>"
        "<a id=\"web\" href=\"https://example.com/\">web link</a>"
        "<iframe id=\"frame\" src=\"file:///etc/hostname\"></iframe>"
        "<form action=\"file:///tmp/x\"><input id=\"send\" type=\"submit\" value=\"send\"></form>";
    m_viewer->setBackData(back);
    focusPage();
    for (const char* target : {"#clicker", "#js", "#web", "#send"})
        browsertest::click(page(), QString::fromLatin1(target));
    // The web link and the form submit each have to raise navigationBlocked.
    QTRY_VERIFY(blocked.count() >= 2);
    // The pause lets late handlers fire before the negative checks.
    QTest::qWait(300);
    QVERIFY(!eval("document.body.hasAttribute('data-hit')").toBool());
    QVERIFY(eval("location.protocol").toString() != QLatin1String("https:"));
    // All three elements are still there, so the page was not replaced by a navigation.
    QCOMPARE(eval("document.querySelectorAll('#clicker,#web,#send').length").toInt(), 3);
    // The frame shows nothing of the file it names.
    QVERIFY(!eval("(function(){try{var d=document.getElementById('frame').contentDocument;"
                  "return !!d&&d.body&&d.body.textContent.length>0;}catch(e){return false;}})()")
                 .toBool());
}

// Each row gives a Qt key, its modifiers and the DOM keyCode the page would see. The viewer must
// consume each one before the page sees it, so the 80-line back does not scroll and no hook runs.
void tst_CardBackViewer::swallowedKeys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("keyCode");
    QTest::newRow("Space") << int(Qt::Key_Space) << int(Qt::NoModifier) << 32;
    QTest::newRow("Backspace") << int(Qt::Key_Backspace) << int(Qt::NoModifier) << 8;
    QTest::newRow("Tab") << int(Qt::Key_Tab) << int(Qt::NoModifier) << 9;
    QTest::newRow("F5") << int(Qt::Key_F5) << int(Qt::NoModifier) << 116;
    QTest::newRow("Ctrl+N") << int(Qt::Key_N) << int(Qt::ControlModifier) << 78;
    QTest::newRow("Ctrl+O") << int(Qt::Key_O) << int(Qt::ControlModifier) << 79;
    QTest::newRow("Ctrl+P") << int(Qt::Key_P) << int(Qt::ControlModifier) << 80;
}

void tst_CardBackViewer::swallowedKeys() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, keyCode);
    m_viewer->setBackData(QStringLiteral("<p>") + QStringLiteral("line<br>").repeated(80) + QStringLiteral("</p>"));
    focusPage();
    QVERIFY(!browsertest::keyReachesPage(page(), Qt::Key(key), Qt::KeyboardModifiers(modifiers), keyCode));
    QCOMPARE(eval("window.scrollY").toInt(), 0);
    QVERIFY(m_calls.isEmpty());
}

// The search runs when Ctrl+F is released, not when it is pressed. It uses the selection trimmed
// of its outer spaces, with &amp; as &.
void tst_CardBackViewer::ctrlFSearchesAtKeyUp() {
    m_viewer->setBackData(QStringLiteral("<p id=\"w\">  apple &amp; pie  </p>"));
    focusPage();
    select("#w");
    QWidget* input = page().inputWidget();
    QTest::keyPress(input, Qt::Key_F, Qt::ControlModifier);
    // The pause shows that the press alone starts nothing.
    QTest::qWait(300);
    QVERIFY(m_calls.isEmpty());
    QTest::keyRelease(input, Qt::Key_F, Qt::ControlModifier);
    QTRY_COMPARE(m_calls, QStringList{"search:apple & pie"});
    // A second release without its press does nothing.
    QTest::keyRelease(input, Qt::Key_F, Qt::ControlModifier);
    QTest::qWait(200);
    QCOMPARE(m_calls.size(), 1);
}

// Escape emits escapekey exactly once, and the pause catches any second emission. In this window
// each arrow scrolls 55 pixels, and a new back starts again at the top.
void tst_CardBackViewer::escAndScrollKeys() {
    m_viewer->setBackData(QStringLiteral("<p>") + QStringLiteral("line<br>").repeated(80) + QStringLiteral("</p>"));
    focusPage();
    QSignalSpy esc(m_viewer, &BrowseCardBackCtl::escapekey);
    QTest::keyClick(page().inputWidget(), Qt::Key_Escape);
    QTRY_COMPARE(esc.count(), 1);
    QTest::qWait(200);
    QCOMPARE(esc.count(), 1);

    QTest::keyClick(page().inputWidget(), Qt::Key_Down);
    QTRY_COMPARE(eval("window.scrollY").toInt(), 55);
    QTest::keyClick(page().inputWidget(), Qt::Key_Down);
    QTRY_COMPARE(eval("window.scrollY").toInt(), 110);
    QTest::keyClick(page().inputWidget(), Qt::Key_Up);
    QTRY_COMPARE(eval("window.scrollY").toInt(), 55);
    // A new back starts at the top.
    m_viewer->setBackData(QStringLiteral("<p>") + QStringLiteral("line<br>").repeated(80) + QStringLiteral("</p>"));
    QTRY_COMPARE(eval("window.scrollY").toInt(), 0);
}

// Ctrl+Space, Ctrl+Left and Ctrl+Right reach the toggle, rewind and forward hooks in that order.
void tst_CardBackViewer::mediaKeys() {
    m_viewer->setBackData(QStringLiteral("<p>media</p>"));
    focusPage();
    QTest::keyClick(page().inputWidget(), Qt::Key_Space, Qt::ControlModifier);
    QTest::keyClick(page().inputWidget(), Qt::Key_Left, Qt::ControlModifier);
    QTest::keyClick(page().inputWidget(), Qt::Key_Right, Qt::ControlModifier);
    QTRY_COMPARE(m_calls, (QStringList{"toggle", "rewind", "forward"}));
}

// Entries are the menu texts, with the shortcut after a tab and "-" for the separator; ids are
// each action's data value, and counting them shows that the separator carries 13. Type 0 has no
// Select All (9), while type 4 adds it. With nothing selected, Copy is marked [off].
void tst_CardBackViewer::menus_data() {
    QTest::addColumn<int>("editorType");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QList<int>>("ids");
    const QStringList tools = {"Search for card\tCtrl+F", "Language Tools\tCtrl+T", "Create new card\tCtrl+G"};
    QTest::newRow("browser, nothing selected")
        << 0 << false << QStringList{"Copy [off]", "-"} + tools << QList<int>{6, 13, 121, 200, 127};
    QTest::newRow("browser, a word selected")
        << 0 << true << QStringList{"Copy", "-"} + tools << QList<int>{6, 13, 121, 200, 127};
    QTest::newRow("full") << 4 << true << QStringList{"Copy", "Select All", "-"} + tools
                          << QList<int>{6, 9, 13, 121, 200, 127};
}

// Each pass reselects the word, so every fresh menu opens over the same selection. It checks the
// entries, the ids and Copy's icon, then picks 121, 200 and 127 in turn.
void tst_CardBackViewer::menus() {
    QFETCH(int, editorType);
    QFETCH(bool, selected);
    QFETCH(QStringList, entries);
    QFETCH(QList<int>, ids);
    if (editorType != m_viewer->EditorType()) {
        m_viewer->setEditorType(editorType);
        m_viewer->reset();
    }
    m_viewer->setBackData(QStringLiteral("<p id=\"w\"> word </p><p id=\"other\">other text</p>"));
    focusPage();
    if (selected)
        select("#w");
    const QString word = selected ? QStringLiteral("word") : QString();
    // Each command of the tools, chosen from a fresh menu.
    for (int chosen : {121, 200, 127}) {
        if (selected)
            select("#w");
        QVERIFY(browsertest::withPopupMenu(page(), QStringLiteral("#w"), [&](QMenu* menu) {
            QCOMPARE(browsertest::menuEntries(menu), entries);
            QList<int> seen;
            for (QAction* action : menu->actions())
                seen << action->data().toInt();
            QCOMPARE(seen, ids);
            QVERIFY(!browsertest::menuAction(menu, 6)->icon().isNull());
            browsertest::choose(menu, chosen);
        }));
    }
    // With the word selected, the hooks get "word" without its spaces; for instance, the last call
    // is "new:word::-1", with an empty back and set -1. With nothing selected, they get an empty
    // string.
    QTRY_COMPARE(m_calls, (QStringList{"search:" + word, "tools:" + word, "new:" + word + "::-1"}));
    // Select All from a menu opened over #other selects the whole page, which reads "word other
    // text" once whitespace is collapsed.
    if (editorType == 4) {
        QVERIFY(browsertest::withPopupMenu(page(), QStringLiteral("#other"),
                                           [](QMenu* menu) { browsertest::choose(menu, 9); }));
        QTRY_COMPARE(eval("window.getSelection().toString().replace(/\\s+/g,' ').trim()").toString(),
                     QStringLiteral("word other text"));
    }
    // The clipboard is cleared first, so the word found there can only have come from Copy.
    if (selected) {
        QGuiApplication::clipboard()->clear();
        select("#w");
        QVERIFY(browsertest::withPopupMenu(page(), QStringLiteral("#w"),
                                           [](QMenu* menu) { browsertest::choose(menu, 6); }));
        QTRY_COMPARE(QGuiApplication::clipboard()->text().trimmed(), QStringLiteral("word"));
    }
}

void tst_CardBackViewer::markerPlaysAtMouseUp() {
    // The content does not matter, because NotingAudio only records the name.
    QVERIFY(testsupport::writeFile(m_data.mediaFolder() + "tone.mp3", "not really audio"));
    QVERIFY(testsupport::writeFile(m_data.mediaFolder() + "audio.png", Png(24)));
    m_viewer->setBackData(QStringLiteral("<p>listen</p><img id=\"m\" alt=\"M, tone.mp3\" src=\"./J/audio.png\">"
                                         "<img id=\"pic\" alt=\"J\" src=\"./J/a.png\">"));
    QVERIFY(browsertest::showAndFocus(m_window, page()));
    m_window.activateWindow();
    QTRY_VERIFY(QApplication::activeWindow() == &m_window);
    browsertest::click(page(), QStringLiteral("#pic"));
    browsertest::click(page(), QStringLiteral("#m"));
    QTRY_COMPARE(m_audio.played, QStringList{"tone.mp3"});
    // A blank back binds nothing.
    m_viewer->setBackData(QStringLiteral("&nbsp;"));
    // The blank back comes back exactly as it was set.
    QCOMPARE(m_viewer->getBackData(), QStringLiteral("&nbsp;"));
    QCOMPARE(eval("document.getElementsByTagName('img').length").toInt(), 0);
}

// While the viewer is read-only, InsertEditorData returns false for both values of its flag. The
// back keeps its text, and the clipboard still holds the learner's text and HTML.
void tst_CardBackViewer::insertIsRefusedWhileReadOnly() {
    m_viewer->setBackData(QStringLiteral("<p>as it was</p>"));
    auto* data = new QMimeData;
    data->setText(QStringLiteral("learner's text"));
    data->setHtml(QStringLiteral("<b>learner's</b> text"));
    // QClipboard takes ownership of the QMimeData object, so the test does not delete it.
    QGuiApplication::clipboard()->setMimeData(data);
    QVERIFY(!m_viewer->InsertEditorData(QStringLiteral("<b>inserted</b>"), false));
    QVERIFY(!m_viewer->InsertEditorData(QStringLiteral("<b>inserted</b>"), true));
    QCOMPARE(m_viewer->getBackData(), QStringLiteral("<p>as it was</p>"));
    const QMimeData* now = QGuiApplication::clipboard()->mimeData();
    QCOMPARE(now->text(), QStringLiteral("learner's text"));
    QCOMPARE(now->html(), QStringLiteral("<b>learner's</b> text"));
}

QTEST_MAIN(tst_CardBackViewer)
#include "tst_cardbackviewer.moc"
