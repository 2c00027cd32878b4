// The single-line text box: its Change and KeyPress events, keys, limits, lock and popup menu.

#include "controls/ControlHooks.h"
#include "controls/HtmlTextBox.h"
#include "tests/controls/BrowserTestKit.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QShortcut>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>
#include <functional>

namespace {

using browsertest::choose;
using browsertest::menuEntries;

// Opens the box's popup menu as a right click does and hands it to inspect; closed afterwards.
// False when no menu showed.
bool withMenu(HtmlTextBox& box, const std::function<void(QMenu*)>& inspect) {
    // The trigger sends a mouse-reason context-menu event straight to the inner input rather than
    // to the box, so the menu checked is the one the input raises; the event carries both the
    // local point and its global mapping.
    return browsertest::catchPopupMenu(
        [&box] {
            const QPoint at(5, 5);
            QContextMenuEvent event(QContextMenuEvent::Mouse, at, box.input()->mapToGlobal(at));
            QApplication::sendEvent(box.input(), &event);
        },
        inspect);
}

} // namespace

// Each slot builds its own window, through make or by hand; m_searches and m_media record the host
// hooks that init installs, so tests can check which tools ran and in what order.
class tst_BrowserTextBox : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void typingRaisesChangeAtEachRelease();
    void assigningTextRaisesChangeOnlyOnADifference();
    void escapeAndEnterRaiseKeyPress();
    void keysBeforeLoadingAreSwallowed();
    void swallowedKeysDoNothing_data();
    void swallowedKeysDoNothing();
    void windowShortcutsDoNotStealTheBoxKeys();
    void lockedBoxRefusesEditsButCopies();
    void cardToolsOnlyWithLangTools();
    void maxLengthLimitsTyping();
    void lineBreaksNeverEnterTheBox();
    void menuEntriesAndFlags();
    void menuCommandsRun();
    void focusLossClearsTheSelection();
    void persistedProperties();

private:
    // The optional setUp runs before loadControls, so properties set there are in place when the
    // controls load. The window is then shown, activated and focused, and make waits until the
    // inner input holds focus, because the key tests send their events to it. A failed QVERIFY
    // here returns only from make.
    void make(const std::function<void(HtmlTextBox&)>& setUp = {});
    QWidget* m_window = nullptr;
    HtmlTextBox* m_box = nullptr;
    // Search words and new-card requests share this one list, so a test can check their relative
    // order.
    QStringList m_searches;
    // 0 stands for play/pause, -1 for rewind and 1 for forward, appended in the order the hooks
    // are called.
    QList<int> m_media;
};

void tst_BrowserTextBox::init() {
    m_searches.clear();
    m_media.clear();
    auto& hooks = ControlHooks::handlers();
    hooks.HotKeyCtlF = [this](const QString& word) {
        m_searches.append(word);
        return true;
    };
    hooks.TogglePlayPause = [this] { m_media.append(0); };
    hooks.RewindActivePlayer = [this] { m_media.append(-1); };
    hooks.ForwardActivePlayer = [this] { m_media.append(1); };
    // arg(front, back) fills %1 and %2 and the second arg fills %3: front "two", empty back and
    // set -1 give "new:two::-1", as menuCommandsRun expects.
    hooks.OpenCreateCardFrm = [this](const QString& front, const QString& back, qint32 set) {
        m_searches.append(QStringLiteral("new:%1:%2:%3").arg(front, back).arg(set));
    };
}

void tst_BrowserTextBox::cleanup() {
    delete m_window;
    m_window = nullptr;
    // Resetting the hooks drops the lambdas that capture this, so no later test calls into a
    // finished fixture.
    ControlHooks::handlers() = {};
}

void tst_BrowserTextBox::make(const std::function<void(HtmlTextBox&)>& setUp) {
    m_window = new QWidget;
    auto* layout = new QVBoxLayout(m_window);
    m_box = new HtmlTextBox(m_window);
    layout->addWidget(m_box);
    m_window->resize(300, 60);
    if (setUp)
        setUp(*m_box);
    m_box->loadControls();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    m_window->activateWindow();
    m_box->SetFocus2();
    QTRY_VERIFY(m_box->input()->hasFocus());
}

void tst_BrowserTextBox::typingRaisesChangeAtEachRelease() {
    make();
    QSignalSpy changes(m_box, &HtmlTextBox::Change);
    QTest::keyPress(m_box->input(), Qt::Key_A);
    QCOMPARE(changes.size(), 0); // not yet: the text is compared when the key comes up
    QTest::keyRelease(m_box->input(), Qt::Key_A);
    // keyClicks sends a press and a release for each character, so "b" and "c" raise one Change
    // each, three in all with "a".
    QTest::keyClicks(m_box->input(), QStringLiteral("bc"));
    QCOMPARE(changes.size(), 3);
    QCOMPARE(changes.at(0).at(0).toString(), QStringLiteral("a"));
    QCOMPARE(changes.at(1).at(0).toString(), QStringLiteral("ab"));
    QCOMPARE(changes.at(2).at(0).toString(), QStringLiteral("abc"));
    QCOMPARE(m_box->Text(), QStringLiteral("abc"));
    // A key that changes nothing raises nothing.
    QTest::keyClick(m_box->input(), Qt::Key_Home);
    QCOMPARE(changes.size(), 3);
}

// This box is never put through make. The test expects setText before loading to raise Change
// once, and loadControls then to show the stored text without raising a second Change. Setting "x"
// twice raises only once, because the second value equals the first.
void tst_BrowserTextBox::assigningTextRaisesChangeOnlyOnADifference() {
    m_window = new QWidget;
    m_box = new HtmlTextBox(m_window);
    QSignalSpy changes(m_box, &HtmlTextBox::Change);
    m_box->setText(QStringLiteral("before load")); // stored, shown by the load
    QCOMPARE(changes.size(), 1);
    m_box->loadControls();
    QCOMPARE(changes.size(), 1);
    QCOMPARE(m_box->input()->text(), QStringLiteral("before load"));
    m_box->setText(QStringLiteral("x"));
    m_box->setText(QStringLiteral("x"));
    QCOMPARE(changes.size(), 2);
    QCOMPARE(m_box->input()->text(), QStringLiteral("x"));
}

void tst_BrowserTextBox::escapeAndEnterRaiseKeyPress() {
    make();
    QSignalSpy keys(m_box, &HtmlTextBox::KeyPress);
    QTest::keyPress(m_box->input(), Qt::Key_Escape);
    QCOMPARE(keys.size(), 1);
    // Escape raises KeyPress on the press with code 27, and its release adds nothing.
    QCOMPARE(keys.at(0).at(0).value<qint16>(), qint16(27));
    QTest::keyRelease(m_box->input(), Qt::Key_Escape);
    QCOMPARE(keys.size(), 1);

    // An Enter that went down elsewhere (the one that closed a dialog) is ignored at its release.
    QTest::keyRelease(m_box->input(), Qt::Key_Return);
    QCOMPARE(keys.size(), 1);

    // Enter works the other way round: the press raises nothing, and the release raises KeyPress
    // with 13 only when the box also saw the press.
    QTest::keyPress(m_box->input(), Qt::Key_Return);
    QCOMPARE(keys.size(), 1);
    QTest::keyRelease(m_box->input(), Qt::Key_Return);
    QCOMPARE(keys.size(), 2);
    QCOMPARE(keys.at(1).at(0).value<qint16>(), qint16(13));
    // The host answered that Enter with a message box, closed by the next Enter going down there:
    // the release that then reaches the box is not a second Enter of the box.
    QTest::keyRelease(m_box->input(), Qt::Key_Return);
    QCOMPARE(keys.size(), 2);
}

// Without loadControls the input stays hidden; the test expects typed keys to leave no text and
// raise no KeyPress.
void tst_BrowserTextBox::keysBeforeLoadingAreSwallowed() {
    m_window = new QWidget;
    m_box = new HtmlTextBox(m_window);
    QSignalSpy keys(m_box, &HtmlTextBox::KeyPress);
    QTest::keyClicks(m_box->input(), QStringLiteral("ab"));
    QTest::keyClick(m_box->input(), Qt::Key_Escape);
    QCOMPARE(m_box->input()->text(), QString());
    QCOMPARE(keys.size(), 0);
    QVERIFY(!m_box->input()->isVisible());
}

void tst_BrowserTextBox::swallowedKeysDoNothing_data() {
    // Keys and modifiers are stored as plain ints and cast back to Qt::Key and
    // Qt::KeyboardModifiers when the key is sent.
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Up") << int(Qt::Key_Up) << 0;
    QTest::newRow("Down") << int(Qt::Key_Down) << 0;
    QTest::newRow("F5") << int(Qt::Key_F5) << 0;
    QTest::newRow("Ctrl+Left") << int(Qt::Key_Left) << int(Qt::ControlModifier);
    QTest::newRow("Ctrl+Right") << int(Qt::Key_Right) << int(Qt::ControlModifier);
    QTest::newRow("Ctrl+Space") << int(Qt::Key_Space) << int(Qt::ControlModifier);
    QTest::newRow("Ctrl+F") << int(Qt::Key_F) << int(Qt::ControlModifier);
    QTest::newRow("Ctrl+N") << int(Qt::Key_N) << int(Qt::ControlModifier);
    QTest::newRow("Ctrl+O") << int(Qt::Key_O) << int(Qt::ControlModifier);
    QTest::newRow("Ctrl+P") << int(Qt::Key_P) << int(Qt::ControlModifier);
}

void tst_BrowserTextBox::swallowedKeysDoNothing() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    make([](HtmlTextBox& box) { box.setText(QStringLiteral("two words")); });
    // Position 4 is the start of "words", so a word jump with Ctrl+Left or Ctrl+Right would move
    // the cursor; finding it still at 4 shows the key was dropped.
    m_box->input()->setCursorPosition(4);
    QSignalSpy changes(m_box, &HtmlTextBox::Change);
    QTest::keyClick(m_box->input(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(m_box->input()->text(), QStringLiteral("two words"));
    QCOMPARE(m_box->input()->cursorPosition(), 4);
    QCOMPARE(changes.size(), 0);
    QVERIFY(m_searches.isEmpty() && m_media.isEmpty()); // without withLangTools the tools stay off
}

// A window-level Ctrl+N shortcut must not fire while the box has focus; its counter is expected to
// stay 0.
void tst_BrowserTextBox::windowShortcutsDoNotStealTheBoxKeys() {
    make();
    int fired = 0;
    auto* shortcut = new QShortcut(QKeySequence(QStringLiteral("Ctrl+N")), m_window);
    connect(shortcut, &QShortcut::activated, this, [&] { ++fired; });
    QTest::keyClick(m_box->input(), Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(fired, 0);
}

// Typing, paste and cut must all leave "locked" in place, and the clipboard still holding "pasted"
// shows that the cut took nothing. Copy must still work. The mouse move checks that hovering
// raises no Change. In the menu only Copy and Select All are expected to be enabled.
void tst_BrowserTextBox::lockedBoxRefusesEditsButCopies() {
    make([](HtmlTextBox& box) {
        box.setText(QStringLiteral("locked"));
        box.setLocked(true);
    });
    QSignalSpy changes(m_box, &HtmlTextBox::Change);
    QTest::keyClicks(m_box->input(), QStringLiteral("xy"));
    m_box->selectAll();
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    QTest::keyClick(m_box->input(), Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(m_box->input(), Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(m_box->input()->text(), QStringLiteral("locked"));
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("pasted"));
    QTest::keyClick(m_box->input(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("locked"));
    QTest::mouseMove(m_box->input(), QPoint(10, 5));
    QCOMPARE(changes.size(), 0);
    QVERIFY(withMenu(*m_box, [](QMenu* menu) {
        QCOMPARE(menuEntries(menu), (QStringList{"Undo [off]", "Redo [off]", "-", "Cut [off]", "Copy", "Paste [off]",
                                                 "Delete [off]", "-", "Select All"}));
    }));
    // Unlocking at run time lets the input take typing again.
    m_box->setLocked(false);
    QTest::keyClick(m_box->input(), Qt::Key_End);
    QTest::keyClicks(m_box->input(), QStringLiteral("!"));
    QCOMPARE(m_box->Text(), QStringLiteral("locked!"));
}

// The Ctrl+F search runs on the F release. It takes the selection with its outer spaces trimmed
// but the inner double space kept: " two  words " gives "two  words". Ctrl+Space, Ctrl+Left and
// Ctrl+Right then reach play/pause, rewind and forward, giving {0, -1, 1}, and the text stays
// unchanged.
void tst_BrowserTextBox::cardToolsOnlyWithLangTools() {
    make([](HtmlTextBox& box) {
        box.setWithLangTools(true);
        box.setText(QStringLiteral(" two  words "));
    });
    m_box->selectAll();
    QTest::keyPress(m_box->input(), Qt::Key_Control);
    QTest::keyPress(m_box->input(), Qt::Key_F, Qt::ControlModifier);
    QVERIFY(m_searches.isEmpty()); // the search runs when F comes up
    QTest::keyRelease(m_box->input(), Qt::Key_F, Qt::ControlModifier);
    QTest::keyRelease(m_box->input(), Qt::Key_Control);
    QCOMPARE(m_searches, QStringList{QStringLiteral("two  words")});
    QTest::keyClick(m_box->input(), Qt::Key_Space, Qt::ControlModifier);
    QTest::keyClick(m_box->input(), Qt::Key_Left, Qt::ControlModifier);
    QTest::keyClick(m_box->input(), Qt::Key_Right, Qt::ControlModifier);
    QCOMPARE(m_media, (QList<int>{0, -1, 1}));
    QCOMPARE(m_box->input()->text(), QStringLiteral(" two  words "));
}

// A limit of 5 keeps "abcde" out of "abcdefgh". The first window is deleted before make builds a
// second box with the default limit, and cleanup deletes that second one; all 400 typed characters
// must arrive.
void tst_BrowserTextBox::maxLengthLimitsTyping() {
    make([](HtmlTextBox& box) { box.setMaxLength(5); });
    QTest::keyClicks(m_box->input(), QStringLiteral("abcdefgh"));
    QCOMPARE(m_box->Text(), QStringLiteral("abcde"));
    delete m_window;
    make(); // 0: no limit
    const QString longText(400, QLatin1Char('k'));
    QTest::keyClicks(m_box->input(), longText);
    QCOMPARE(m_box->Text(), longText);
}

void tst_BrowserTextBox::lineBreaksNeverEnterTheBox() {
    // A single-line input drops the line breaks of pasted or dropped text, as a page's text input does.
    make([](HtmlTextBox& box) { box.setWithLangTools(true); });
    QSignalSpy changes(m_box, &HtmlTextBox::Change);
    // Pasting "two\r\nlines\n" must give "twolines". Shift+Insert pastes again at the end,
    // doubling the text, and each paste raises exactly one Change.
    QApplication::clipboard()->setText(QStringLiteral("two\r\nlines\n"));
    QTest::keyClick(m_box->input(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(m_box->Text(), QStringLiteral("twolines"));
    QTest::keyClick(m_box->input(), Qt::Key_Insert, Qt::ShiftModifier);
    QCOMPARE(m_box->Text(), QStringLiteral("twolinestwolines"));
    QCOMPARE(changes.size(), 2);
}

// On an empty box with text on the clipboard, only Paste is expected to be enabled, and Select All
// is off as well. After typing "hello" and selecting "he", Undo and the edit commands come on.
// With language tools turned on, a separator and two card entries are added, 12 entries in all;
// entry 0 carries an icon.
void tst_BrowserTextBox::menuEntriesAndFlags() {
    make();
    QApplication::clipboard()->setText(QStringLiteral("clip"));
    QVERIFY(withMenu(*m_box, [](QMenu* menu) {
        QCOMPARE(menuEntries(menu), (QStringList{"Undo [off]", "Redo [off]", "-", "Cut [off]", "Copy [off]", "Paste",
                                                 "Delete [off]", "-", "Select All [off]"}));
    }));
    QTest::keyClicks(m_box->input(), QStringLiteral("hello"));
    m_box->input()->setSelection(0, 2);
    m_box->setWithLangTools(true);
    QVERIFY(withMenu(*m_box, [](QMenu* menu) {
        QCOMPARE(menuEntries(menu).size(), 12);
        QCOMPARE(menuEntries(menu),
                 (QStringList{"Undo", "Redo [off]", "-", "Cut", "Copy", "Paste", "Delete", "-", "Select All", "-",
                              "Search for card\tCtrl+F", "Create new card\tCtrl+G"}));
        QVERIFY(!menu->actions().at(0)->icon().isNull());
        QVERIFY(menu->actions().at(8)->icon().isNull()); // Select All has no picture
    }));
}

void tst_BrowserTextBox::menuCommandsRun() {
    make([](HtmlTextBox& box) {
        box.setWithLangTools(true);
        box.setText(QStringLiteral("one two"));
    });
    QSignalSpy changes(m_box, &HtmlTextBox::Change);
    // Selection (0, 4) covers "one ", so Delete leaves "two" and raises one Change; Undo then
    // restores "one two".
    m_box->input()->setSelection(0, 4);
    QVERIFY(withMenu(*m_box, [](QMenu* menu) { choose(menu, 105); })); // Delete
    QCOMPARE(m_box->Text(), QStringLiteral("two"));
    QCOMPARE(changes.size(), 1);
    QVERIFY(withMenu(*m_box, [](QMenu* menu) { choose(menu, 99); })); // Undo
    QCOMPARE(m_box->Text(), QStringLiteral("one two"));
    // Selection (4, 3) is "two". The search gets "two"; the new card gets front "two", an empty
    // back and set -1.
    m_box->input()->setSelection(4, 3);
    QVERIFY(withMenu(*m_box, [](QMenu* menu) { choose(menu, 121); })); // Search, selection as read
    QVERIFY(withMenu(*m_box, [](QMenu* menu) { choose(menu, 127); })); // New card
    QCOMPARE(m_searches, (QStringList{QStringLiteral("two"), QStringLiteral("new:two::-1")}));
    QVERIFY(withMenu(*m_box, [](QMenu* menu) { choose(menu, 106); })); // Select All
    QCOMPARE(m_box->SelText(), QStringLiteral("one two"));
    // A dismissed menu runs nothing.
    QVERIFY(withMenu(*m_box, [](QMenu*) {}));
    QCOMPARE(m_box->Text(), QStringLiteral("one two"));
}

void tst_BrowserTextBox::focusLossClearsTheSelection() {
    make([](HtmlTextBox& box) { box.setText(QStringLiteral("selected")); });
    auto* other = new QLineEdit(m_window);
    other->show();
    m_box->selectAll();
    QVERIFY(!m_box->SelText().isEmpty());
    // Moving focus to another input must clear the box's selection; the test also expects
    // deleteFlag to read 2 afterwards.
    other->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(other->hasFocus());
    QCOMPARE(m_box->SelText(), QString());
    QCOMPARE(m_box->deleteFlag(), qint16(2));
}

void tst_BrowserTextBox::persistedProperties() {
    HtmlTextBox box;
    PropertyBag saved;
    // The names are read in mixed case ("backcolor", "MaxLength", "Locked"). withLangTools is
    // absent from the bag, so it stays off, and Text is not persisted.
    saved.WriteProperty(QStringLiteral("backcolor"), 16777215);
    saved.WriteProperty(QStringLiteral("MaxLength"), 255);
    saved.WriteProperty(QStringLiteral("Locked"), true);
    box.ReadProperties(saved);
    QCOMPARE(box.BackColor(), 16777215);
    QCOMPARE(box.MaxLength(), 255);
    QVERIFY(box.Locked());
    QVERIFY(!box.withLangTools());
    QCOMPARE(box.Text(), QString());

    PropertyBag written;
    box.WriteProperties(written);
    // Written names come back lower-cased and in this order; withLangTools, still off, is not
    // written.
    QCOMPARE(written.Names(), (QStringList{"backcolor", "maxlength", "locked"}));
    HtmlTextBox fresh;
    fresh.ReadProperties(PropertyBag());
    // Reading an empty bag gives the default BackColor 15790320, and turning withLangTools on
    // later marks it as a changed property.
    QCOMPARE(fresh.BackColor(), 15790320);
    fresh.setWithLangTools(true);
    QVERIFY(fresh.IsPropertyChanged(QStringLiteral("withLangTools")));
}

QTEST_MAIN(tst_BrowserTextBox)
#include "tst_browsertextbox.moc"
