// The plain text area: clipboard reduced to plain text, lines appended, keys and popup menu.

#include "controls/ControlHooks.h"
#include "controls/PlainTextBox.h"
#include "platform/gui/Browser.h"
#include "tests/controls/BrowserTestKit.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QVBoxLayout>
#include <QtTest>

using platform::Browser;

// Checks the plain text box, a browser page whose text area has the id back: its clipboard
// cleaning, text appending, read-only state, key filtering and popup menu. One box is built in
// initTestCase and shared by every test. init installs ControlHooks handlers that record each call
// as a short string in m_calls, and cleanup clears the handlers, so the tests compare recorded
// call sequences instead of driving real players or dialogs. m_videoState is the value the
// VideoPlayState hook returns, which lets a test choose the play state that the menu sees.
class tst_BrowserPlainText : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void clipboardKeepsPlainTextOnly_data();
    void clipboardKeepsPlainTextOnly();
    void clipboardWithoutTextIsLeftAlone();
    void insertTextAppendsLines();
    void readOnlyIsRemembered();
    void keys_data();
    void keys();
    void mediaAndSearchKeys();
    void menuEntries();

private:
    // Reads the text area's current value through script, so it reflects what the page holds.
    QString value() {
        return m_box->browser()->evaluate(QStringLiteral("document.getElementById('back').value")).toString();
    }

    QWidget m_window;
    PlainTextBox* m_box = nullptr;
    QStringList m_calls;
    int m_videoState = 0;
};

void tst_BrowserPlainText::initTestCase() {
    auto* layout = new QVBoxLayout(&m_window);
    m_box = new PlainTextBox(&m_window);
    layout->addWidget(m_box);
    m_window.resize(400, 200);
    m_box->loadControl();
    m_window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&m_window));
}

void tst_BrowserPlainText::init() {
    m_calls.clear();
    auto& hooks = ControlHooks::handlers();
    // Records the word it is asked to search for and reports the key as handled.
    hooks.HotKeyCtlF = [this](const QString& word) {
        m_calls.append("search:" + word);
        return true;
    };
    // Records as "new:front:set" and ignores the second text argument.
    hooks.OpenCreateCardFrm = [this](const QString& front, const QString&, qint32 set) {
        m_calls.append(QStringLiteral("new:%1:%2").arg(front).arg(set));
    };
    hooks.TogglePlayPause = [this] { m_calls.append("toggle"); };
    hooks.RewindActivePlayer = [this] { m_calls.append("rewind"); };
    hooks.ForwardActivePlayer = [this] { m_calls.append("forward"); };
    hooks.VideoPlayState = [this] { return m_videoState; };
}

void tst_BrowserPlainText::cleanup() {
    // Puts back default-constructed handlers so no lambda that captures this outlives the test.
    ControlHooks::handlers() = {};
}

void tst_BrowserPlainText::clipboardKeepsPlainTextOnly_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("text");
    // The HTML holds an image and a link, but only the plain form, "bold link", may survive.
    QTest::newRow("formatted") << QStringLiteral("<b>bold</b> <img src='file:///etc/x.png'><a href='http://x'>link</a>")
                               << QStringLiteral("bold link");
    QTest::newRow("plain") << QString() << QStringLiteral("just text\nsecond line");
}

void tst_BrowserPlainText::clipboardKeepsPlainTextOnly() {
    QFETCH(QString, html);
    QFETCH(QString, text);
    // The clipboard takes ownership of each QMimeData, so a fresh one is made per row.
    auto* data = new QMimeData;
    if (!html.isEmpty())
        data->setHtml(html);
    data->setText(text);
    QGuiApplication::clipboard()->setMimeData(data);
    m_box->GetPlainTextInClipboard();
    const QMimeData* after = QGuiApplication::clipboard()->mimeData();
    QCOMPARE(after->text(), text);
    QVERIFY(!after->hasHtml());
    // Twice gives the same as once.
    m_box->GetPlainTextInClipboard();
    QCOMPARE(QGuiApplication::clipboard()->text(), text);
    QVERIFY(!QGuiApplication::clipboard()->mimeData()->hasHtml());
}

void tst_BrowserPlainText::clipboardWithoutTextIsLeftAlone() {
    // Formatted text offered without a plain form keeps only its text, and its script never runs.
    auto* data = new QMimeData;
    // Only HTML is offered. The box derives the text from it without running the image's onerror
    // handler, so document.title stays empty.
    data->setHtml(QStringLiteral("<p>only <i>html</i></p><img src=x onerror=\"document.title='ran'\">"));
    QGuiApplication::clipboard()->setMimeData(data);
    m_box->GetPlainTextInClipboard();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("only html"));
    QVERIFY(!QGuiApplication::clipboard()->mimeData()->hasHtml());
    QCOMPARE(m_box->browser()->evaluate(QStringLiteral("document.title")).toString(), QString());

    // Blocks and <br> keep their line breaks.
    data = new QMimeData;
    data->setHtml(QStringLiteral("<p>one</p><p>two</p><div>three<br>four</div>five"));
    QGuiApplication::clipboard()->setMimeData(data);
    m_box->GetPlainTextInClipboard();
    // Block boundaries may add blank lines, so empty parts are skipped and only the order of the
    // lines is checked.
    QCOMPARE(QGuiApplication::clipboard()->text().split(u'\n', Qt::SkipEmptyParts),
             QStringList({"one", "two", "three", "four", "five"}));

    // An empty clipboard stays empty.
    QGuiApplication::clipboard()->clear();
    m_box->GetPlainTextInClipboard();
    QVERIFY(QGuiApplication::clipboard()->text().isEmpty());
}

void tst_BrowserPlainText::insertTextAppendsLines() {
    m_box->Clear();
    // Each call appends one line, joined with a newline, and markup is kept as literal text.
    m_box->InsertText(QStringLiteral("first"));
    m_box->InsertText(QStringLiteral("second <b>not bold</b>"));
    QTRY_COMPARE(value(), QStringLiteral("first\nsecond <b>not bold</b>"));
    m_box->Clear();
    QTRY_COMPARE(value(), QString());
}

void tst_BrowserPlainText::readOnlyIsRemembered() {
    // Locked reports the remembered state, and the text area's readOnly follows each ReadOnly
    // call.
    QVERIFY(!m_box->Locked());
    m_box->ReadOnly(true);
    QVERIFY(m_box->Locked());
    QTRY_VERIFY(m_box->browser()->evaluate(QStringLiteral("document.getElementById('back').readOnly")).toBool());
    m_box->ReadOnly(false);
    QTRY_VERIFY(!m_box->browser()->evaluate(QStringLiteral("document.getElementById('back').readOnly")).toBool());
}

void tst_BrowserPlainText::keys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("keyCode");
    QTest::addColumn<bool>("reachesPage");
    // Arrows, reload, new, open, print, paste and cut are kept from the page. Backspace and
    // select-all pass so that ordinary editing still works.
    QTest::newRow("Up") << int(Qt::Key_Up) << 0 << 38 << false;
    QTest::newRow("Down") << int(Qt::Key_Down) << 0 << 40 << false;
    QTest::newRow("F5") << int(Qt::Key_F5) << 0 << 116 << false;
    QTest::newRow("Ctrl+N") << int(Qt::Key_N) << int(Qt::ControlModifier) << 78 << false;
    QTest::newRow("Ctrl+O") << int(Qt::Key_O) << int(Qt::ControlModifier) << 79 << false;
    QTest::newRow("Ctrl+P") << int(Qt::Key_P) << int(Qt::ControlModifier) << 80 << false;
    QTest::newRow("Ctrl+V") << int(Qt::Key_V) << int(Qt::ControlModifier) << 86 << false;
    QTest::newRow("Ctrl+X") << int(Qt::Key_X) << int(Qt::ControlModifier) << 88 << false;
    QTest::newRow("Backspace passes") << int(Qt::Key_Backspace) << 0 << 8 << true;
    QTest::newRow("Ctrl+A passes") << int(Qt::Key_A) << int(Qt::ControlModifier) << 65 << true;
}

void tst_BrowserPlainText::keys() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, keyCode);
    QFETCH(bool, reachesPage);
    m_box->browser()->focusPage();
    QCOMPARE(browsertest::keyReachesPage(*m_box->browser(), Qt::Key(key), Qt::KeyboardModifiers(modifiers), keyCode),
             reachesPage);
}

void tst_BrowserPlainText::mediaAndSearchKeys() {
    m_box->Clear();
    // The spaces around the word show that search gets the trimmed word while copy keeps the text
    // as it is.
    m_box->InsertText(QStringLiteral(" word "));
    m_box->browser()->focusPage();
    m_box->browser()->evaluate(QStringLiteral("var a=document.getElementById('back');a.focus();a.select();true"));
    QWidget* input = m_box->browser()->inputWidget();
    // Ctrl+Space, Ctrl+Left, Ctrl+Right and Ctrl+F map in that order to toggle, rewind, forward
    // and a search for the selected word.
    QTest::keyClick(input, Qt::Key_Space, Qt::ControlModifier);
    QTest::keyClick(input, Qt::Key_Left, Qt::ControlModifier);
    QTest::keyClick(input, Qt::Key_Right, Qt::ControlModifier);
    QTest::keyClick(input, Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(m_calls, (QStringList{"toggle", "rewind", "forward", "search:word"}));
    QGuiApplication::clipboard()->clear();
    // Ctrl+C reaches the page and copies the selection with its spaces.
    QTest::keyClick(input, Qt::Key_C, Qt::ControlModifier);
    QTRY_COMPARE(QGuiApplication::clipboard()->text(), QStringLiteral(" word "));
}

void tst_BrowserPlainText::menuEntries() {
    m_box->Clear();
    m_box->InsertText(QStringLiteral("menu text"));
    QTRY_COMPARE(value(), QStringLiteral("menu text"));
    // The caret is put at the start with nothing selected, so the copy entry shows as "Copy
    // [off]".
    m_box->browser()->evaluate(QStringLiteral("var a=document.getElementById('back');a.focus();"
                                              "a.setSelectionRange(0,0);true"));
    // With play state 3 the first entry reads "Pause" and carries an icon. Choosing action id 101
    // records one forward call.
    m_videoState = 3;
    QVERIFY(browsertest::withPopupMenu(*m_box->browser(), QStringLiteral("#back"), [](QMenu* menu) {
        QCOMPARE(browsertest::menuEntries(menu), (QStringList{"Pause", "Forward", "Backward", "Copy [off]", "-",
                                                              "Search for card\tCtrl+F", "Create new card\tCtrl+G"}));
        QVERIFY(!menu->actions().at(0)->icon().isNull());
        browsertest::choose(menu, browsertest::menuAction(menu, 101));
    }));
    QTRY_COMPARE(m_calls, QStringList{"forward"});
    // With play state 2 the first entry reads "Play". After select-all, action 103 is enabled, and
    // action 127 asks for a new card with the selected text as its front and set -1.
    m_videoState = 2;
    m_box->browser()->evaluate(QStringLiteral("document.getElementById('back').select();true"));
    QVERIFY(browsertest::withPopupMenu(*m_box->browser(), QStringLiteral("#back"), [](QMenu* menu) {
        QCOMPARE(menu->actions().at(0)->text(), QStringLiteral("Play"));
        QVERIFY(browsertest::menuAction(menu, 103)->isEnabled());
        browsertest::choose(menu, browsertest::menuAction(menu, 127));
    }));
    QTRY_COMPARE(m_calls, (QStringList{"forward", "new:menu text:-1"}));
}

QTEST_MAIN(tst_BrowserPlainText)
#include "tst_browserplaintext.moc"
