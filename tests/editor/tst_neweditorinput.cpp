// The card editor's layout, style refresh and input: the geometry and key rules as tables, and on real
// pages with real key and mouse events the length notice, Enter, Tab, Esc, the key-up pairing, the
// read-only back, the media keys, the front's menu, the double-click on a picture with its alignment
// dialog, and the markers of a read-only back.

#include "controls/ControlHooks.h"
#include "controls/FormsModule.h"
#include "controls/HelpFrm.h"
#include "controls/MainWindowModeSource.h"
#include "controls/cmd.h"
#include "editor/EditorKeyRules.h"
#include "editor/EditorLayout.h"
#include "editor/ImageStyleFrm.h"
#include "editor/NewEditor.h"
#include "media/MediaMod.h"
#include "media/SharedAudioPlayer.h"
#include "platform/Twips.h"
#include "platform/gui/Browser.h"
#include "store/BaseMod.h"
#include "store/FormsModuleState.h"
#include "tests/controls/BrowserTestKit.h"
#include "tests/controls/ModalDriver.h"
#include "tests/controls/NoticeTestKit.h"
#include "tests/editor/EditorTestKit.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QRadioButton>
#include <QSaveFile>
#include <QSignalSpy>
#include <QtTest>

Q_DECLARE_METATYPE(EditorKeyRules::KeyDown)

using editortest::StyledSet;
using platform::Browser;
namespace Rules = EditorKeyRules;
using Action = EditorKeyRules::Action;

namespace {

const QString LengthNotice =
    QStringLiteral("The Maximum card front text length is 255 characters, insert the rest at the below card back.");

// A tone of a second in the media folder, made with ffmpeg.
bool MakeTone(const QString& name) {
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:duration=1",
                  "-c:a", "libmp3lame", "-b:a", "64k", BaseMod::MediaFolder + name});
    return ffmpeg.waitForFinished(120000) && ffmpeg.exitCode() == 0;
}

} // namespace

// Test object that drives one `NewEditor` for every test. `initTestCase` builds the editor and
// host window once, and `init` puts the shared globals back before each test function and each
// data row. The test functions run in the order the slots are declared.
class tst_NewEditorInput : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls `initTestCase` once before the first test and `cleanupTestCase` once after the
    // last. It calls `init` and `cleanup` around every test function, and around every row of a
    // data-driven one.
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    // Plain rules
    void layoutTable_data();
    // The slots ending in `_data` fill a table of rows. The test of the same name then runs once
    // per row and reads the row with `QFETCH`.
    void layoutTable();
    void hideButtonByWidth_data();
    void hideButtonByWidth();
    void frontKeyRules_data();
    void frontKeyRules();
    void backKeyRules_data();
    void backKeyRules();
    void keyUpRules();

    // Layout and styles on real pages
    void arrangeDivsPlacesThePanes();
    void resizeShowsTheHideButtonWhereItFits();
    void reloadStyles();

    // Keys on real pages
    void lengthNoticeAt255();
    void enterGivesASpace();
    void tabAndEscape();
    void ctrlFSearchesAtTheFirstRelease();
    void readOnlyBackKeys();
    void mediaKeysAndOwnCommands();
    void keysOfAWindowInTheBackground();

    // Menus, the double-click on a picture, the markers of a read-only back, the toolbar's own input
    void frontMenu();
    void backMenuStartsTheCursorTimer();
    void doubleClickAlignsAPicture_data();
    void doubleClickAlignsAPicture();
    void doubleClickWhileReadOnly();
    void alignmentDialogKeys();
    void readOnlyBackPlaysMarkers();
    void colourSwatchAndRecordTip();

private:
    // A picture file in the media folder for the back's img elements.
    void writePicture(const QString& name);
    // The front's text and selection, as the user would leave them; returns once the editor has heard.
    void setFront(const QString& value, int start, int end);
    // An editable back with this HTML and its text selected when select is true.
    void setBack(const QString& html, bool select);
    // The key codes the page saw go down since the last call.
    QList<int> keysSeen(Browser* pane);
    // Sets the editor type, loads the panes, checks the loaded flag and lays the editor out. Each
    // test calls it before touching a page, because the earlier test may have left another type
    // loaded.
    void load(qint32 type);
    // Runs a script in the front or back page through `editortest::Evaluate` and returns its
    // result as a `QVariant`. For a list, the caller converts it with `toStringList` or `toInt`.
    QVariant front(const QString& script);
    QVariant back(const QString& script);
    // Waits until the back's picture has been read in full once. Not a QTRY_*: it asks once more after
    // its wait, and a second page read once answered 0 just after 40.
    bool backPictureLoaded() {
        return QTest::qWaitFor(
            [this] { return back(QStringLiteral("document.getElementById('p').naturalWidth")).toInt() == 40; }, 60000);
    }
    // Activates the host window first, because the editor's key rules swallow keys while its form
    // is inactive. It then gives the pane focus through `editortest::FocusPane`.
    void focusPane(Browser* pane);

    // The temporary settings and data folder live as long as the test object. Every file the tests
    // write (tones, pictures) goes under that data folder.
    testsupport::TempSettings m_settings;
    testsupport::TempDataFolder m_data;
    // The host window of the editor. `focusPane` and `cleanup` make it the active window again,
    // and notices and dialogs are checked to be parented on it.
    QWidget m_window;
    // Created in `initTestCase` with `m_window` as its parent and kept for every test. `load`
    // switches its type instead of building a new editor.
    NewEditor* m_ed = nullptr;
    // The value the installed mode source hands the editor on each ask, so a test changes the mode
    // just by assigning it. `init` sets it back to 4.
    qint32 m_mode = 4;
    // Every installed hook appends a tag here, e.g. "toggle" or "search:hello". Tests clear it and
    // compare the whole list, so the order of the calls and their count both matter.
    QStringList m_calls;
    // Installed into `MediaMod` in `initTestCase`. `m_AudioFileName()` tells the tests which file
    // was last handed to it, and is empty after `CloseAllMedia`.
    std::unique_ptr<SharedAudioPlayer> m_player;
};

// Runs once. The order matters: data path, then the editor, then the hooks, then the tone files
// and the player, and last the window shown and active.
void tst_NewEditorInput::initTestCase() {
    QVERIFY(m_data.isValid());
    // The temporary folder becomes the program's data path before the editor is built and before
    // any tone is written.
    BaseMod::SetDataPath(m_data.dataPath());
    editortest::PrepareHost(m_window);
    m_ed = new NewEditor(&m_window);
    m_ed->setObjectName(QStringLiteral("NewEditor1"));
    // The geometry in pixels that the layout tests build on. A width of 760 gives panes 761 wide,
    // and a height of 500 puts the back's bottom edge at 503.
    m_ed->setGeometry(0, 40, 760, 500);
    // The pages report the keys they see from their first load on (browsertest::keyReachesPage).
    m_ed->FrontWB->listen({QStringLiteral("keydown")});
    m_ed->BackWB->listen({QStringLiteral("keydown")});
    // The lambda reads `m_mode` each time it is called, not once at install.
    MainWindowModeSource::install([this] { return m_mode; });
    auto& hooks = ControlHooks::handlers();
    // Each hook replaces the program's handler with a recorder, so media keys and menu commands
    // can be checked without the real windows they would open.
    hooks.TogglePlayPause = [this] { m_calls << QStringLiteral("toggle"); };
    hooks.ForwardActivePlayer = [this] { m_calls << QStringLiteral("forward"); };
    hooks.RewindActivePlayer = [this] { m_calls << QStringLiteral("rewind"); };
    // The hook records the word it was given and answers false to the editor.
    hooks.HotKeyCtlF = [this](const QString& word) {
        m_calls << QStringLiteral("search:") + word;
        return false;
    };
    hooks.OpenLanguageToolsFrm = [this](const QString& text) { m_calls << QStringLiteral("tools:") + text; };
    // Recorded as "create:front|back|set". `frontMenu` expects "create:word||-1", an empty back
    // with a set of -1.
    hooks.OpenCreateCardFrm = [this](const QString& front, const QString& back, qint32 set) {
        m_calls << QStringLiteral("create:%1|%2|%3").arg(front, back).arg(set);
    };
    // `r_1.mp3` is the marker sound in `readOnlyBackPlaysMarkers`, and `Jingle.mp3` is played by
    // the "marker named with a J" row. A failed `ffmpeg` run stops the whole test case here.
    QVERIFY(MakeTone(QStringLiteral("r_1.mp3")));
    QVERIFY(MakeTone(QStringLiteral("Jingle.mp3")));
    m_player = std::make_unique<SharedAudioPlayer>();
    // The player is installed before any page can ask for sound, so the marker tests read the file
    // name from this object.
    MediaMod::InstallAudioPlayer(m_player.get());
    // Keys and mouse events go to the window only while it is shown and active.
    // `keysOfAWindowInTheBackground` depends on this to show the opposite case.
    editortest::ShowActive(m_window);
}

// Runs before every test and every data row, since tests change the card set, main window, mode
// and media.
void tst_NewEditorInput::init() {
    // `StyledSet` gives the colours and sizes that `reloadStyles` compares with, e.g. a front
    // background of rgb(200, 210, 220).
    FormsModule::CurrentCardSet = StyledSet();
    FormsModule::MainWindow = nullptr;
    m_mode = 4;
    m_calls.clear();
    // Clears any file a previous test left in the player, so a check for an empty file name starts
    // from none.
    MediaMod::CloseAllMedia();
    // Dismisses a balloon that an earlier test may have left pending, so a notice check sees only
    // the notice of its own test.
    HelpFrm::instance()->cancelshow();
}

// `keysOfAWindowInTheBackground` activates another window. Without re-activating this one, the
// next test's keys would meet an inactive form and be swallowed.
void tst_NewEditorInput::cleanup() {
    HelpFrm::instance()->cancelshow();
    if (QApplication::activeWindow() != &m_window) {
        m_window.activateWindow();
        QTRY_VERIFY(QApplication::activeWindow() == &m_window);
    }
}

// `MediaMod` loses the player before the player is destroyed, so it never points at a deleted
// object. The hooks are emptied too, because their lambdas capture this test object.
void tst_NewEditorInput::cleanupTestCase() {
    MainWindowModeSource::install({});
    ControlHooks::handlers() = {};
    MediaMod::CloseAllMedia();
    MediaMod::InstallAudioPlayer(nullptr);
    m_player.reset();
    FormsModule::CurrentCardSet = {};
    FormsModule::MainWindow = nullptr;
}

void tst_NewEditorInput::load(qint32 type) {
    m_ed->setEditorType(type);
    m_ed->setForIntroForm(false);
    m_ed->loadControls();
    QVERIFY(m_ed->loaded);
    // The hosts lay the editor out once it is loaded.
    m_ed->ArrangeDivs();
}

QVariant tst_NewEditorInput::front(const QString& script) {
    return editortest::Evaluate(m_ed->FrontWB, "front", script);
}

QVariant tst_NewEditorInput::back(const QString& script) {
    return editortest::Evaluate(m_ed->BackWB, "back", script);
}

// Only activates when needed, and then waits until the window is really active before the focus
// moves.
void tst_NewEditorInput::focusPane(Browser* pane) {
    if (QApplication::activeWindow() != &m_window) {
        m_window.activateWindow();
        QTRY_VERIFY(QApplication::activeWindow() == &m_window);
    }
    editortest::FocusPane(m_ed, pane);
}

// ---- the layout as geometry ----------------------------------------------------------------------------------

void tst_NewEditorInput::layoutTable_data() {
    // The first four columns are inputs to `EditorLayout::Arrange`, the last four its expected
    // results.
    QTest::addColumn<bool>("front");
    QTest::addColumn<bool>("back");
    QTest::addColumn<bool>("toolbar");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("toolbarShown");
    QTest::addColumn<int>("toolbarTop");
    QTest::addColumn<int>("backTop");
    QTest::addColumn<int>("hideTop");

    // A control of 9000 x 6000 twips, a front 600 twips high, a toolbar 960 high (tops of 777 before).
    // T = 600 - 25 - 25 = 550.
    QTest::newRow("front and toolbar") << true << true << true << false << true << 550 << 550 + 960 - 25 << 600;
    // With the toolbar off, the toolbar keeps its old top of 777. The back moves up to 550 - 25 =
    // 525, and the hide button sits 50 below the back at 575.
    QTest::newRow("front, no toolbar") << true << true << false << true << false << 777 << 550 - 25 << 575;
    // With the front hidden, the toolbar moves to 0. The back is at 0 + 960 - 25 = 935 and the
    // hide button at 50.
    QTest::newRow("front hidden, toolbar at the top") << false << true << true << false << true << 0 << 935 << 50;
    // With nothing above it, the back starts 25 twips above the control (-25), and the hide button
    // sits 50 lower at 25.
    QTest::newRow("front hidden, no toolbar") << false << true << false << false << false << 777 << -25 << 25;
    // The toolbar shows only with the back; the back still goes below where it would be.
    QTest::newRow("back hidden") << true << false << true << false << false << 550 << 1485 << 600;
}

void tst_NewEditorInput::layoutTable() {
    QFETCH(bool, front);
    QFETCH(bool, back);
    QFETCH(bool, toolbar);
    QFETCH(bool, readOnly);
    QFETCH(bool, toolbarShown);
    QFETCH(int, toolbarTop);
    QFETCH(int, backTop);
    QFETCH(int, hideTop);
    EditorLayout::Input in;
    in.width = 9000;
    in.height = 6000;
    in.frontVisible = front;
    in.backVisible = back;
    in.toolbarOn = toolbar;
    in.readOnly = readOnly;
    in.frontHeight = 600;
    in.toolbarHeight = 960;
    // Both old tops are 777, so the rows can show which panes keep their previous position when
    // they are not placed.
    in.toolbarTop = 777;
    in.frontTop = 777;
    const EditorLayout::Result r = EditorLayout::Arrange(in);
    QCOMPARE(r.frontShown, front);
    QCOMPARE(r.backShown, back);
    QCOMPARE(r.toolbarShown, toolbarShown);
    // The panes from the control's left edge (no pixel of a line cut off) to 60 twips less 3 pixels past
    // its right edge; the front 25 twips above it.
    QCOMPARE(r.front, (EditorLayout::Rect{0, front ? -25 : 777, 9015, 600}));
    // The back runs 45 twips (3 pixels) past the control's bottom edge. For a top of 1485 its
    // height is 6000 - 1485 + 45 = 4560.
    QCOMPARE(r.back, (EditorLayout::Rect{0, backTop, 9015, 6000 - backTop + 45}));
    QCOMPARE(r.toolbar, (EditorLayout::Rect{0, toolbarTop, 9000, 960}));
    QCOMPARE(r.hideToolbarTop, hideTop);
    // The hide button's visibility depends only on read-only here, not on whether the toolbar or
    // front is shown.
    QCOMPARE(r.hideToolbarShown, !readOnly);
    // The two separator lines stay at 0 and 950 twips whatever panes are shown.
    QCOMPARE(r.line0Top, 0);
    QCOMPARE(r.line1Top, 950);
}

void tst_NewEditorInput::hideButtonByWidth_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("shownNow");
    QTest::addColumn<bool>("shown");
    // The last top-row button ends at 5160 twips; the button is 210 wide, 50 from the edge.
    QTest::newRow("room to spare") << 9000 << false << false << true;
    // 5420 - 260 = 5160, exactly the end of the last button, so it fits. One twip less gives 5159
    // and hides a button that was shown.
    QTest::newRow("just fits") << 5420 << false << false << true;
    QTest::newRow("one twip short") << 5419 << false << true << false;
    // A read-only editor keeps whatever state it was in (`shownNow`), both at a width where it
    // would fit and at one where it would not.
    QTest::newRow("read-only keeps it hidden") << 9000 << true << false << false;
    QTest::newRow("read-only keeps it shown") << 4000 << true << true << true;
}

void tst_NewEditorInput::hideButtonByWidth() {
    QFETCH(int, width);
    QFETCH(bool, readOnly);
    QFETCH(bool, shownNow);
    QFETCH(bool, shown);
    // The 210 and 5160 match the button width and the last button end given in the table comment.
    const EditorLayout::HideButton b = EditorLayout::PlaceHideButton(width, 210, 5160, readOnly, shownNow);
    QCOMPARE(b.left, width - 260);
    QCOMPARE(b.shown, shown);
}

// ---- the key rules as tables ----------------------------------------------------------------------------------

namespace {

// A key in an active, visible, editable editor with a short front and no selection, its back shown.
Rules::KeyDown Key(int code, bool inBack, bool ctrl = false) {
    // Fields left unset keep the defaults of `Rules::KeyDown`; the rows change `readOnly`,
    // `selection` or `frontLength` on top of this.
    Rules::KeyDown k;
    k.keyCode = code;
    k.ctrl = ctrl;
    k.inBack = inBack;
    k.frontLength = 10;
    k.formActive = true;
    k.visible = true;
    k.backShown = true;
    return k;
}

// The same four columns serve both the front and the back tables, which is what lets
// `backKeyRules` reuse `frontKeyRules`.
void AddKeyColumns() {
    QTest::addColumn<Rules::KeyDown>("key");
    QTest::addColumn<bool>("swallow");
    QTest::addColumn<bool>("record");
    QTest::addColumn<int>("action");
}

// By default a row expects the key to be recorded with no action. Only inactive or hidden cases
// pass record = false.
void AddKey(const char* name, const Rules::KeyDown& key, bool swallow, Action action = Action::None,
            bool record = true) {
    // The action is stored as an int because the column is an int. `frontKeyRules` turns it back
    // into an `Action`.
    QTest::newRow(name) << key << swallow << record << int(action);
}

} // namespace

void tst_NewEditorInput::frontKeyRules_data() {
    AddKeyColumns();
    auto front = [](int code, bool ctrl = false) { return Key(code, false, ctrl); };
    auto readOnly = [](Rules::KeyDown k) {
        k.readOnly = true;
        return k;
    };
    // Raises the front to the 255-character limit, optionally with a selection, to build the
    // length-notice rows.
    auto full = [](Rules::KeyDown k, bool selection = false) {
        k.frontLength = 255;
        k.selection = selection;
        return k;
    };
    Rules::KeyDown inactive = front('A');
    inactive.formActive = false;
    Rules::KeyDown hidden = front(13);
    hidden.visible = false;
    // A key in an inactive form or a hidden control is swallowed and forgotten: no action and not
    // noted as the key that went down.
    AddKey("parent form not active", inactive, true, Action::None, false);
    AddKey("control hidden", hidden, true, Action::None, false);
    // 255 characters and nothing selected: every key but six shows the notice.
    AddKey("255: a letter", full(front('A')), true, Action::LengthNotice);
    AddKey("255: Enter", full(front(13)), true, Action::LengthNotice);
    AddKey("255: Tab", full(front(9)), true, Action::LengthNotice);
    AddKey("255: Esc", full(front(27)), true, Action::LengthNotice);
    AddKey("255: Home", full(front(36)), true, Action::LengthNotice);
    AddKey("255: Ctrl+C", full(front('C', true)), true, Action::LengthNotice);
    AddKey("255: a lone Ctrl", full(front(17, true)), true, Action::LengthNotice);
    AddKey("255: a lone Shift", full(front(16)), true, Action::LengthNotice);
    // Delete, Backspace and the four arrow keys are the six that pass at 255, since none of them
    // adds a character.
    AddKey("255: Delete", full(front(46)), false);
    AddKey("255: Backspace", full(front(8)), false);
    AddKey("255: Left", full(front(37)), false);
    AddKey("255: Up", full(front(38)), false);
    AddKey("255: Right", full(front(39)), false);
    AddKey("255: Down", full(front(40)), false);
    // With a selection a letter replaces text, so it passes. Enter still turns into a space.
    AddKey("255 with a selection: a letter", full(front('A'), true), false);
    AddKey("255 with a selection: Enter", full(front(13), true), true, Action::Space);
    // At 254 characters the limit has not been reached, so a letter passes to the page.
    AddKey(
        "254: a letter",
        [&] {
            auto k = front('A');
            k.frontLength = 254;
            return k;
        }(),
        false);
    // Enter never reaches the front page: with or without Ctrl it becomes a space.
    AddKey("Enter", front(13), true, Action::Space);
    AddKey("Ctrl+Enter", front(13, true), true, Action::Space);
    AddKey("Esc", front(27), true, Action::Escape);
    AddKey("Space", front(32), false);
    // Read-only swallows Space and Backspace with no action, but a plain letter (the row below)
    // passes.
    AddKey("Space, read-only", readOnly(front(32)), true);
    AddKey("Tab", front(9), true, Action::FocusBack);
    AddKey("Backspace", front(8), false);
    AddKey("Backspace, read-only", readOnly(front(8)), true);
    // F5 is swallowed in both panes with no action.
    AddKey("F5", front(116), true);
    AddKey("a letter, read-only", readOnly(front('A')), false);
    // Ctrl+Space, like Ctrl+A below, is tested on a read-only front: the media and select-all
    // commands work there too.
    AddKey("Ctrl+Space", readOnly(front(32, true)), true, Action::TogglePlayPause);
    AddKey("Ctrl+Right", front(39, true), true, Action::Forward);
    AddKey("Ctrl+Left", front(37, true), true, Action::Rewind);
    // Ctrl+F is swallowed on the way down with no action. The search comes on release, through
    // `Rules::Up`.
    AddKey("Ctrl+F", front('F', true), true);
    AddKey("Ctrl+V", front('V', true), true, Action::PasteFront);
    // In a read-only front Ctrl+V passes to the page instead of becoming the editor's paste.
    AddKey("Ctrl+V, read-only", readOnly(front('V', true)), false);
    AddKey("Ctrl+A", readOnly(front('A', true)), true, Action::SelectAll);
    AddKey("Ctrl+N", front('N', true), true);
    AddKey("Ctrl+O", front('O', true), true);
    AddKey("Ctrl+P", front('P', true), true);
    // Ctrl+C and Ctrl+Z pass to the page, while Ctrl+N, O and P are swallowed.
    AddKey("Ctrl+C", front('C', true), false);
    AddKey("Ctrl+Z", front('Z', true), false);
}

void tst_NewEditorInput::frontKeyRules() {
    QFETCH(Rules::KeyDown, key);
    QFETCH(bool, swallow);
    QFETCH(bool, record);
    QFETCH(int, action);
    // Compares the whole decision: swallow, record and action in one struct.
    QCOMPARE(Rules::Down(key), (Rules::Decision{swallow, record, Action(action)}));
}

void tst_NewEditorInput::backKeyRules_data() {
    AddKeyColumns();
    auto backKey = [](int code, bool ctrl = false) {
        Rules::KeyDown k = Key(code, true, ctrl);
        k.frontLength = 255; // the front's length never counts in the back
        return k;
    };
    auto readOnly = [](Rules::KeyDown k, bool backShown = true) {
        k.readOnly = true;
        k.backShown = backShown;
        return k;
    };
    Rules::KeyDown inactive = backKey(27);
    inactive.formActive = false;
    AddKey("parent form not active", inactive, true, Action::None, false);
    AddKey("a letter", backKey('A'), false);
    // Unlike the front, Enter in the back reaches the page, which makes its own new line.
    AddKey("Enter goes to the page", backKey(13), false);
    AddKey("Space", backKey(32), false);
    AddKey("Space, read-only", readOnly(backKey(32)), true);
    AddKey("Backspace", backKey(8), false);
    AddKey("Backspace, read-only", readOnly(backKey(8)), true);
    AddKey("F5", backKey(116), true);
    // Tab is swallowed in the back with no action, where in the front it moves focus to the back.
    AddKey("Tab does nothing", backKey(9), true);
    AddKey("Esc", backKey(27), true, Action::Escape);
    // Only a read-only back that is shown turns Up and Down into scrolling. When hidden or
    // editable, the arrows pass.
    AddKey("Down, read-only", readOnly(backKey(40)), true, Action::ScrollDown);
    AddKey("Up, read-only", readOnly(backKey(38)), true, Action::ScrollUp);
    AddKey("Down, read-only, back hidden", readOnly(backKey(40), false), false);
    AddKey("Down, editable", backKey(40), false);
    AddKey("Ctrl+Space", backKey(32, true), true, Action::TogglePlayPause);
    AddKey("Ctrl+Right", backKey(39, true), true, Action::Forward);
    AddKey("Ctrl+Left", backKey(37, true), true, Action::Rewind);
    AddKey("Ctrl+F", backKey('F', true), true);
    AddKey("Ctrl+V", backKey('V', true), true, Action::PasteBack);
    AddKey("Ctrl+V, read-only", readOnly(backKey('V', true)), false);
    AddKey("Ctrl+A", backKey('A', true), true, Action::SelectAll);
    AddKey("Ctrl+N", backKey('N', true), true);
    // Ctrl+B passes to the page, as `mediaKeysAndOwnCommands` checks on real panes.
    AddKey("Ctrl+B", backKey('B', true), false);
}

void tst_NewEditorInput::backKeyRules() {
    // The back rows use the same columns, and `Rules::Down` tells the panes apart by `inBack`, so
    // the front's test body serves both.
    frontKeyRules();
}

void tst_NewEditorInput::keyUpRules() {
    using Up = Rules::UpAction;
    // The arguments, as the rows use them: the key released, whether the control is visible, the
    // key noted as going down (-1 for none), and whether Ctrl went down with it.
    QCOMPARE(Rules::Up('A', false, 13, false), Up::Clear); // hidden
    QCOMPARE(Rules::Up(13, true, 65, false), Up::Keep);    // Enter went down elsewhere
    QCOMPARE(Rules::Up(27, true, -1, false), Up::Keep);    // Esc too
    QCOMPARE(Rules::Up(27, true, 27, false), Up::Clear);   // its own Esc
    // Either release of a Ctrl+F pair searches, as long as the noted key is F with Ctrl.
    QCOMPARE(Rules::Up('F', true, 'F', true), Up::Search); // Ctrl+F, F first
    QCOMPARE(Rules::Up(17, true, 'F', true), Up::Search);  // or Ctrl first
    QCOMPARE(Rules::Up(13, true, 'F', true), Up::Keep);    // not by an Enter from elsewhere
    QCOMPARE(Rules::Up('F', true, 'F', false), Up::Clear); // F alone
    QCOMPARE(Rules::Up('F', false, 'F', true), Up::Clear); // hidden: no search
}

// ---- helpers
// ---------------------------------------------------------------------------------------------------------

void tst_NewEditorInput::setFront(const QString& value, int start, int end) {
    // Focus comes first, so the page's `focus()` call lands in an active window.
    focusPane(m_ed->FrontWB);
    // The spy is made before the script runs, so an input event arriving at once is not missed.
    QSignalSpy events(m_ed->FrontWB, &Browser::domEvent);
    // The script sets the value, focuses the text area, sets the selection and dispatches an input
    // event. That event is how the editor hears of a change made by script.
    front(QStringLiteral("(function(v,a,b){var t=window.FrontTextArea;t.value=v;t.focus();t.setSelectionRange(a,b);"
                         "t.dispatchEvent(new Event('input'));})(%1,%2,%3)")
              .arg(Browser::jsString(value))
              .arg(start)
              .arg(end));
    // Waits until an input event carrying exactly this value has been reported. A leftover event
    // with another value from an earlier call does not count.
    QTRY_VERIFY(std::any_of(events.begin(), events.end(), [&](const QList<QVariant>& e) {
        const QVariantMap event = e.at(0).toMap();
        return event.value("type").toString() == QLatin1String("input") && event.value("value").toString() == value;
    }));
    // The input event carries the selection too; the page's later selection reports say the same.
}

void tst_NewEditorInput::setBack(const QString& html, bool select) {
    // The back gets focus first, for the same reason as the front in `setFront`.
    focusPane(m_ed->BackWB);
    QSignalSpy events(m_ed->BackWB, &Browser::domEvent);
    // `%1` leaves `contentEditable` alone on a read-only back. The range covers the whole body and
    // collapses to its start unless `select` is true. A single `arg` call with three values fills
    // all three places in one pass, so HTML containing a percent sign is not filled twice.
    back(QStringLiteral("(function(h,s){var b=document.body;b.innerHTML=h;if(!%1)b.contentEditable='true';b.focus();"
                        "var r=document.createRange();r.selectNodeContents(b);if(!s)r.collapse(true);"
                        "var g=getSelection();g.removeAllRanges();g.addRange(r);})(%2,%3)")
             .arg(m_ed->EditorReadOnly ? QStringLiteral("true") : QStringLiteral("false"), Browser::jsString(html),
                  select ? QStringLiteral("true") : QStringLiteral("false")));
    // The expected text is read back from the page, since the page decides how the selection's
    // text reads. With no selection it is empty.
    const QString expected = select ? back(QStringLiteral("getSelection().toString()")).toString() : QString();
    // Returns once a selectionchange event with that text has reached the editor, i.e. once the
    // editor knows the new selection.
    QTRY_VERIFY(std::any_of(events.begin(), events.end(), [&](const QList<QVariant>& e) {
        const QVariantMap event = e.at(0).toMap();
        return event.value("type").toString() == QLatin1String("selectionchange") &&
               event.value("selection").toString() == expected;
    }));
}

QList<int> tst_NewEditorInput::keysSeen(Browser* pane) {
    // Reads and empties the list in one script, so each call reports only the keys since the last
    // one. It returns an empty list when `WatchPageKeys` has not run on the current page.
    const QVariantList codes =
        pane->evaluate(QStringLiteral("(function(){var k=window.__testKeys||[];window.__testKeys=[];return k;})()"))
            .toList();
    QList<int> seen;
    for (const QVariant& code : codes)
        seen << code.toInt();
    return seen;
}

// ---- layout and styles on real pages -----------------------------------------------------------------------------

void tst_NewEditorInput::arrangeDivsPlacesThePanes() {
    using platform::Twips::ToPixelsY;
    // Type 1 is the create-card editor, with a toolbar and an editable back.
    load(1);
    const int frontHeight = m_ed->FrontWB->height();
    QVERIFY(frontHeight > 10);
    // At 96 dpi -25 twips is about 2 pixels above the control, and 761 is the control's 760 plus
    // the 15 extra twips of the layout table.
    QCOMPARE(m_ed->FrontWB->geometry(), QRect(0, ToPixelsY(-25), 761, frontHeight));
    // The toolbar under the front, the back under the toolbar, to the control's bottom edge.
    const int t = ToPixelsY(platform::Twips::FromPixelsY(frontHeight) - 50);
    QCOMPARE(m_ed->ToolbarFrame->geometry(), QRect(0, t, 760, ToPixelsY(960)));
    // The back starts 960 - 25 twips below T, as in the "front and toolbar" row.
    const int backTop = ToPixelsY(platform::Twips::FromPixelsY(frontHeight) - 50 + 960 - 25);
    QCOMPARE(m_ed->BackWB->geometry().topLeft(), QPoint(0, backTop));
    QCOMPARE(m_ed->BackWB->width(), 761);
    // 45 twips = 3 pixels past the control's 500-pixel height.
    QCOMPARE(m_ed->BackWB->geometry().bottom() + 1, 500 + 3);
    QVERIFY(m_ed->ToolbarFrame->isVisible());
    QVERIFY(m_ed->HideToolbarCMD->isVisible());
    // The hide button is 50 twips below the toolbar's top.
    QCOMPARE(m_ed->HideToolbarCMD->y(), ToPixelsY(platform::Twips::FromPixelsY(t) + 50));
    QCOMPARE(m_ed->Line1[0]->geometry(), QRect(0, 0, 760, 1));
    QCOMPARE(m_ed->Line1[1]->geometry(), QRect(0, ToPixelsY(950), 760, 1));
    // The text area as wide as the pane again.
    QCOMPARE(front(QStringLiteral("window.FrontTextArea.style.width")).toString(),
             QStringLiteral("%1px").arg(m_ed->FrontWB->width() - 6));

    // The study screen: no toolbar, the back right under the front, the hide button hidden.
    load(3);
    QVERIFY(!m_ed->ToolbarFrame->isVisible());
    QVERIFY(!m_ed->HideToolbarCMD->isVisible());
    QCOMPARE(m_ed->BackWB->y(), ToPixelsY(platform::Twips::FromPixelsY(m_ed->FrontWB->height()) - 75));
    // Loading and layout do not leave painting off.
    QVERIFY(m_ed->updatesEnabled());
}

void tst_NewEditorInput::resizeShowsTheHideButtonWhereItFits() {
    load(1);
    // The right edge of the last toolbar button, where the hide button must not overlap.
    const int lastRight = m_ed->removeformat->geometry().right() + 1; // pixels, 344 at 96 dpi
    // The last button's right edge plus the 14-pixel button and a 4-pixel margin, less one pixel:
    // too narrow, so the button hides.
    m_ed->resize(lastRight + 14 + 4 - 1, 500);
    QVERIFY(!m_ed->HideToolbarCMD->isVisible());
    m_ed->resize(700, 500);
    QVERIFY(m_ed->HideToolbarCMD->isVisible());
    // The button is 14 pixels wide, with its left edge 17 pixels in from the control's right edge.
    QCOMPARE(m_ed->HideToolbarCMD->x(), 700 - 14 - 3);
    // The panes follow the control.
    QCOMPARE(m_ed->BackWB->width(), 701);
    QCOMPARE(m_ed->ToolbarFrame->width(), 700);
    QCOMPARE(m_ed->BackWB->geometry().bottom() + 1, 500 + 3);

    // A read-only editor leaves the button as its layout left it.
    load(2);
    m_ed->resize(760, 500);
    QVERIFY(!m_ed->HideToolbarCMD->isVisible());
}

void tst_NewEditorInput::reloadStyles() {
    // An editor of the create-card window: white with the fixed sizes at load.
    load(1);
    // Text typed before the reload must survive it.
    front(QStringLiteral("window.FrontTextArea.value='kept';"));
    // The size box is changed to 12 before the reload, yet the front stays at 24px and the box
    // still shows 12. The reload takes the size from the card set, not from the box.
    m_ed->FSize->setCurrentIndex(m_ed->FSize->findText(QStringLiteral("12")));
    m_ed->reloadStyles();
    const QString frontStyles = QStringLiteral(
        "(function(){var t=window.FrontTextArea;return [t.style.fontSize,t.style.backgroundColor,t.style.color,"
        "document.body.style.backgroundColor,t.value];})()");
    const QString backStyles = QStringLiteral("(function(){var b=document.body.style;return [b.backgroundColor,"
                                              "b.fontSize,b.color,b.fontFamily];})()");
    QCOMPARE(front(frontStyles).toStringList(),
             (QStringList{"24px", "rgb(200, 210, 220)", "rgb(10, 20, 30)", "rgb(200, 210, 220)", "kept"}));
    QCOMPARE(back(backStyles).toStringList(),
             (QStringList{"rgb(230, 231, 232)", "32px", "rgb(40, 50, 60)", "\"Arial Unicode MS\""}));
    QCOMPARE(m_ed->FSize->currentText(), QStringLiteral("12"));

    // Without a current card set the styles stay; the back's font family is set again.
    back(QStringLiteral("document.body.style.fontFamily='serif';"));
    // Without a card set, nothing but the back's font family changes. The 'serif' set just before
    // goes back to "Arial Unicode MS".
    FormsModule::CurrentCardSet = {};
    m_ed->reloadStyles();
    QCOMPARE(front(frontStyles).toStringList(),
             (QStringList{"24px", "rgb(200, 210, 220)", "rgb(10, 20, 30)", "rgb(200, 210, 220)", "kept"}));
    QCOMPARE(back(backStyles).toStringList(),
             (QStringList{"rgb(230, 231, 232)", "32px", "rgb(40, 50, 60)", "\"Arial Unicode MS\""}));
}

// ---- keys
// --------------------------------------------------------------------------------------------------------------

namespace {

// Notes every key the page sees go down (in a world the page cannot reach).
void WatchPageKeys(Browser* pane) {
    // The flag keeps a second call from adding a second listener. The listener is added in the
    // capture phase, so it sees keys before the page's own handlers. A freshly loaded page starts
    // without it, so each test calls this after `load`.
    pane->evaluate(QStringLiteral("if(!window.__testWatch){window.__testWatch=true;window.__testKeys=[];"
                                  "document.addEventListener('keydown',function(e){window.__testKeys.push(e.keyCode);},"
                                  "true);}true"));
}

} // namespace

void tst_NewEditorInput::lengthNoticeAt255() {
    load(1);
    WatchPageKeys(m_ed->FrontWB);
    // Exactly 255 characters with the caret at the end and no selection: the case where keys bring
    // up the notice.
    const QString full(255, QLatin1Char('x'));
    // Keys are sent to this widget of the pane, as a keyboard would send them.
    QWidget* input = m_ed->FrontWB->inputWidget();
    setFront(full, 255, 255);
    // Clears keys noted while the text was set, so only the keys of the loop below are counted.
    keysSeen(m_ed->FrontWB);
    // A letter, Enter, Esc, Tab and a lone Shift each bring up the notice. Esc gives no escape
    // signal, because the notice takes the key.
    for (const Qt::Key key : {Qt::Key_A, Qt::Key_Return, Qt::Key_Escape, Qt::Key_Tab, Qt::Key_Shift}) {
        QSignalSpy escapes(m_ed, &NewEditor::escapekey);
        QTest::keyClick(input, key);
        // The notice is known to be shown once the balloon's parent is the host window.
        QTRY_VERIFY(HelpFrm::instance()->ParentHWND == &m_window);
        const Notice notice = TakeNotice(&m_window);
        QCOMPARE(notice.text, LengthNotice);
        // The notice shows for 2000 ms.
        QCOMPARE(notice.timeout, 2000);
        QCOMPARE(escapes.count(), 0);
    }
    // Waits a moment so a key on its way to the page would have arrived, then checks that none did
    // and the text is unchanged.
    QTest::qWait(100);
    QCOMPARE(keysSeen(m_ed->FrontWB), QList<int>());
    QCOMPARE(front(QStringLiteral("window.FrontTextArea.value")).toString(), full);
    QVERIFY(m_ed->FrontWB->inputWidget()->hasFocus());

    // Backspace still works, and then a letter goes in again.
    QTest::keyClick(input, Qt::Key_Backspace);
    QTRY_COMPARE(front(QStringLiteral("window.FrontTextArea.value.length")).toInt(), 254);
    QTest::keyClick(input, Qt::Key_B);
    QTRY_COMPARE(front(QStringLiteral("window.FrontTextArea.value")).toString(), full.left(254) + QLatin1Char('b'));

    // With a selection the keys act as usual.
    setFront(full, 0, 5);
    QTest::keyClick(input, Qt::Key_B);
    QTRY_COMPARE(front(QStringLiteral("window.FrontTextArea.value")).toString(), QLatin1Char('b') + full.mid(5));
    // Checks that the length notice is not shown after typing over a selection.
    QCOMPARE(HelpFrm::instance()->tipText() == LengthNotice && HelpFrm::instance()->ParentHWND, false);
}

void tst_NewEditorInput::enterGivesASpace() {
    load(1);
    QWidget* input = m_ed->FrontWB->inputWidget();
    // With the caret between a and b, Enter inserts a space: "a b".
    setFront(QStringLiteral("ab"), 1, 1);
    QTest::keyClick(input, Qt::Key_Return);
    QTRY_COMPARE(front(QStringLiteral("window.FrontTextArea.value")).toString(), QStringLiteral("a b"));
    // Over a selection the space takes its place, and typing goes on after it.
    setFront(QStringLiteral("one two"), 0, 3);
    QTest::keyClick(input, Qt::Key_Enter);
    QTest::keyClick(input, Qt::Key_C);
    QTRY_COMPARE(front(QStringLiteral("window.FrontTextArea.value")).toString(), QStringLiteral(" c two"));
    // A read-only front takes no space.
    load(2);
    setFront(QStringLiteral("ab"), 1, 1);
    QTest::keyClick(input, Qt::Key_Return);
    QTest::qWait(200);
    QCOMPARE(front(QStringLiteral("window.FrontTextArea.value")).toString(), QStringLiteral("ab"));

    // Enter in the back is the page's.
    load(1);
    setBack(QStringLiteral("<p>line</p>"), false);
    // `keyReachesPage` is true when the page reported key code 13 itself.
    QVERIFY(browsertest::keyReachesPage(*m_ed->BackWB, Qt::Key_Return, Qt::NoModifier, 13));
}

void tst_NewEditorInput::tabAndEscape() {
    load(1);
    QSignalSpy escapes(m_ed, &NewEditor::escapekey);
    setFront(QStringLiteral("front"), 5, 5);
    // Tab never reaches the front page; it moves focus to the back instead.
    QVERIFY(!browsertest::keyReachesPage(*m_ed->FrontWB, Qt::Key_Tab, Qt::NoModifier, 9));
    QTest::keyClick(m_ed->FrontWB->inputWidget(), Qt::Key_Escape);
    // One Esc in the front gives one escape signal.
    QTRY_COMPARE(escapes.count(), 1);

    setBack(QStringLiteral("<p>back</p>"), false);
    QVERIFY(!browsertest::keyReachesPage(*m_ed->BackWB, Qt::Key_Tab, Qt::NoModifier, 9));
    // Tab does nothing in the back either, so no tab character enters its HTML.
    QCOMPARE(back(QStringLiteral("document.body.innerHTML")).toString().contains(QLatin1Char('\t')), false);
    QTest::keyClick(m_ed->BackWB->inputWidget(), Qt::Key_Escape);
    QTRY_COMPARE(escapes.count(), 2);
    // The wait shows that the Esc in the back produces a single signal, not a second one later.
    QTest::qWait(200);
    QCOMPARE(escapes.count(), 2);
}

void tst_NewEditorInput::ctrlFSearchesAtTheFirstRelease() {
    load(1);
    // The selection " hello " is passed to the search hook trimmed, as "hello".
    setBack(QStringLiteral("<p> hello </p>"), true);
    QWidget* input = m_ed->BackWB->inputWidget();
    // The search is checked once for each release order of Ctrl and F.
    for (const bool ctrlFirst : {true, false}) {
        m_calls.clear();
        // Releases one by one, as a keyboard gives them.
        QTest::keyPress(input, Qt::Key_Control);
        QTest::keyPress(input, Qt::Key_F, Qt::ControlModifier);
        // Enter and Esc that went down elsewhere change nothing: the search still comes.
        QTest::keyRelease(input, Qt::Key_Escape);
        QTest::keyRelease(input, Qt::Key_Return);
        QTest::qWait(100);
        QCOMPARE(m_calls.join(','), QString());
        // The first release of the pair searches. The second must not search again, which the wait
        // and the count of 1 show.
        QTest::keyRelease(input, ctrlFirst ? Qt::Key_Control : Qt::Key_F);
        QTest::keyRelease(input, ctrlFirst ? Qt::Key_F : Qt::Key_Control);
        QTRY_COMPARE(m_calls, QStringList{QStringLiteral("search:hello")});
        QTest::qWait(100);
        QCOMPARE(m_calls.size(), 1);
    }
}

void tst_NewEditorInput::readOnlyBackKeys() {
    // A read-only back, 200 lines tall so it can scroll.
    load(2);
    QString tall;
    for (int i = 0; i < 200; ++i)
        tall += QStringLiteral("<p>line %1</p>").arg(i);
    setBack(tall, false);
    const QString before = back(QStringLiteral("document.body.innerHTML")).toString();
    QWidget* input = m_ed->BackWB->inputWidget();
    // Each Down scrolls the page 55 pixels and Up scrolls it back: 0, 55, 110, 55.
    QTest::keyClick(input, Qt::Key_Down);
    QTRY_COMPARE(back(QStringLiteral("window.scrollY")).toInt(), 55);
    QTest::keyClick(input, Qt::Key_Down);
    QTRY_COMPARE(back(QStringLiteral("window.scrollY")).toInt(), 110);
    QTest::keyClick(input, Qt::Key_Up);
    QTRY_COMPARE(back(QStringLiteral("window.scrollY")).toInt(), 55);
    // Space, Backspace and F5 are swallowed in a read-only back and do not scroll it.
    QVERIFY(!browsertest::keyReachesPage(*m_ed->BackWB, Qt::Key_Space, Qt::NoModifier, 32));
    QVERIFY(!browsertest::keyReachesPage(*m_ed->BackWB, Qt::Key_Backspace, Qt::NoModifier, 8));
    QVERIFY(!browsertest::keyReachesPage(*m_ed->BackWB, Qt::Key_F5, Qt::NoModifier, 116));
    // Ctrl+V goes through to a page that takes nothing.
    QApplication::clipboard()->setText(QStringLiteral("pasted"));
    // Ctrl+V reaches the read-only page, but the body and scroll position stay as they were.
    QVERIFY(browsertest::keyReachesPage(*m_ed->BackWB, Qt::Key_V, Qt::ControlModifier, 86));
    QTest::qWait(100);
    QCOMPARE(back(QStringLiteral("document.body.innerHTML")).toString(), before);
    QCOMPARE(back(QStringLiteral("window.scrollY")).toInt(), 55);
}

void tst_NewEditorInput::mediaKeysAndOwnCommands() {
    load(1);
    setFront(QStringLiteral("front"), 0, 0);
    setBack(QStringLiteral("<p>back</p>"), false);
    // The same checks run in the front and in the back, since the media keys and own commands are
    // shared.
    for (Browser* pane : {m_ed->FrontWB, m_ed->BackWB}) {
        focusPane(pane);
        m_calls.clear();
        // Ctrl+Space, Ctrl+Right and Ctrl+Left call the three player hooks in that order.
        for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Right, Qt::Key_Left})
            QTest::keyClick(pane->inputWidget(), key, Qt::ControlModifier);
        QTRY_COMPARE(m_calls, (QStringList{"toggle", "forward", "rewind"}));
        // Paste and select-all are the editor's own.
        QVERIFY(!browsertest::keyReachesPage(*pane, Qt::Key_V, Qt::ControlModifier, 86));
        QVERIFY(!browsertest::keyReachesPage(*pane, Qt::Key_A, Qt::ControlModifier, 65));
        QVERIFY(!browsertest::keyReachesPage(*pane, Qt::Key_N, Qt::ControlModifier, 78));
        QVERIFY(browsertest::keyReachesPage(*pane, Qt::Key_B, Qt::ControlModifier, 66));
    }
}

void tst_NewEditorInput::keysOfAWindowInTheBackground() {
    load(1);
    setFront(QStringLiteral("front"), 5, 5);
    // Another window becomes active while the editor's pane keeps its focus, which is the "parent
    // form not active" case of the rules.
    QWidget other;
    other.resize(200, 100);
    other.show();
    other.activateWindow();
    QTRY_VERIFY(QApplication::activeWindow() == &other);
    WatchPageKeys(m_ed->FrontWB);
    keysSeen(m_ed->FrontWB);
    QSignalSpy escapes(m_ed, &NewEditor::escapekey);
    // The keys go straight to the pane's widget even though its window is in the background.
    QTest::keyClick(m_ed->FrontWB->inputWidget(), Qt::Key_A);
    QTest::keyClick(m_ed->FrontWB->inputWidget(), Qt::Key_Escape);
    QTest::qWait(200);
    // Neither key reached the page, Esc gave no signal, and the text is unchanged.
    QCOMPARE(keysSeen(m_ed->FrontWB), QList<int>());
    QCOMPARE(escapes.count(), 0);
    QCOMPARE(front(QStringLiteral("window.FrontTextArea.value")).toString(), QStringLiteral("front"));
}

// ---- menus, double-clicks, markers ----------------------------------------------------------------------------------

void tst_NewEditorInput::writePicture(const QString& name) {
    // 40 pixels wide, the `naturalWidth` that `backPictureLoaded` waits for.
    QImage picture(40, 40, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    // Written beside and renamed over: the page of the row before may still be reading the file, and a
    // picture it read half-written stays broken in the engine's cache for the next row's page.
    QSaveFile file(m_data.mediaFolder() + name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QVERIFY(picture.save(&file, "PNG"));
    QVERIFY(file.commit());
}

namespace {

// Two clicks in quick succession, as the engine counts a double-click (by the events' times, which
// QTest keeps apart on purpose).
void doubleClick(Browser& pane, const QPoint& at) {
    // Each call moves the time stamps 100000 ms past the last call, so clicks of two calls never
    // count as one double-click.
    static ulong stamp = 1000000000;
    stamp += 100000;
    QWidget* input = pane.inputWidget();
    // The mouse is moved there first so the pane sees the pointer over the point before the
    // clicks.
    QTest::mouseMove(input, at);
    const QPointF global = input->mapToGlobal(QPointF(at));
    for (int i = 0; i < 2; ++i) {
        // The events are sent directly with chosen stamps: the presses are 40 ms apart, and each
        // release follows its press by 10 ms.
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), global, Qt::LeftButton, Qt::LeftButton, {});
        press.setTimestamp(stamp + i * 40);
        QApplication::sendEvent(input, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), global, Qt::LeftButton, Qt::NoButton, {});
        release.setTimestamp(stamp + i * 40 + 10);
        QApplication::sendEvent(input, &release);
    }
}

// A double-click whose event the editor has handled (its handler runs before the spy's).
bool doubleClickHandled(Browser& pane, const QPoint& at) {
    // The spy is made before the clicks so the dblclick event is not missed.
    QSignalSpy events(&pane, &Browser::domEvent);
    doubleClick(pane, at);
    // Returns true once a dblclick DOM event was reported, waiting up to 60000 ms. Since the
    // editor handles the event first, anything it does has already started.
    return QTest::qWaitFor(
        [&] {
            return std::any_of(events.cbegin(), events.cend(), [](const QList<QVariant>& event) {
                return event.at(0).toMap().value(QStringLiteral("type")).toString() == QLatin1String("dblclick");
            });
        },
        60000);
}

} // namespace

void tst_NewEditorInput::frontMenu() {
    load(1);
    // The edit items follow the front's own states: a selection, nothing to undo yet.
    const QStringList entries = {QStringLiteral("Undo [off]"),
                                 QStringLiteral("Redo [off]"),
                                 QStringLiteral("-"),
                                 QStringLiteral("Cut"),
                                 QStringLiteral("Copy"),
                                 QStringLiteral("Paste"),
                                 QStringLiteral("Delete"),
                                 QStringLiteral("-"),
                                 QStringLiteral("Select All"),
                                 QStringLiteral("-"),
                                 QStringLiteral("Language Tools\tCtrl+T"),
                                 QStringLiteral("-"),
                                 QStringLiteral("Search for card\tCtrl+F"),
                                 QStringLiteral("Create new card\tCtrl+G")};
    // One id for each entry that is not a separator, in menu order: 100 Undo, 101 Redo, 102 Cut,
    // 103 Copy, 104 Paste, 105 Delete, 109 Select All, 123 Language Tools, 121 Search, 127 Create.
    const QList<int> ids = {100, 101, 102, 103, 104, 105, 109, 123, 121, 127};
    // Each chosen id, with the hook call it must bring. The word " word " reaches the hooks
    // trimmed, and Create gets an empty back and a set of -1.
    const QList<std::pair<int, QString>> choices = {{121, QStringLiteral("search:word")},
                                                    {123, QStringLiteral("tools:word")},
                                                    {127, QStringLiteral("create:word||-1")}};
    for (const auto& [id, call] : choices) {
        // The front is set again for every choice, so each menu opens on the same text and
        // selection.
        setFront(QStringLiteral(" word "), 0, 6);
        m_calls.clear();
        const bool shown =
            browsertest::withPopupMenu(*m_ed->FrontWB, QStringLiteral("#back"), [&, id = id](QMenu* menu) {
                QCOMPARE(browsertest::menuEntries(menu), entries);
                QList<int> seen;
                for (QAction* action : menu->actions()) {
                    if (!action->isSeparator())
                        seen << action->data().toInt();
                }
                QCOMPARE(seen, ids);
                // Language Tools and Undo carry icons; Select All does not.
                QVERIFY(!browsertest::menuAction(menu, 123)->icon().isNull());
                QVERIFY(!browsertest::menuAction(menu, 100)->icon().isNull());
                QVERIFY(browsertest::menuAction(menu, 109)->icon().isNull());
                browsertest::choose(menu, id);
            });
        // `withPopupMenu` reports false when no menu was shown.
        QVERIFY(shown);
        QTRY_COMPARE(m_calls, QStringList{call});
    }
}

void tst_NewEditorInput::backMenuStartsTheCursorTimer() {
    load(1);
    setBack(QStringLiteral("<p>back</p>"), false);
    // Stopped first, so any tick counted comes from opening the menu.
    m_ed->CursorTimer.stop();
    QSignalSpy ticks(&m_ed->CursorTimer, &QTimer::timeout);
    // The editor's own menu, never the browser's.
    bool ours = false;
    QVERIFY(browsertest::withPopupMenu(*m_ed->BackWB, QStringLiteral("p"),
                                       [&](QMenu* menu) { ours = browsertest::menuAction(menu, 1) != nullptr; }));
    QVERIFY(ours);
    // It ticks once and stops itself.
    QTRY_COMPARE(ticks.size(), 1);
    QVERIFY(!m_ed->CursorTimer.isActive());
}

void tst_NewEditorInput::doubleClickAlignsAPicture_data() {
    QTest::addColumn<QString>("alt");
    QTest::addColumn<QString>("style");
    QTest::addColumn<QString>("answer"); // "left", "right" or "esc"
    QTest::addColumn<bool>("presetLeft");
    QTest::addColumn<QString>("styleAfter");
    // `presetLeft` is which option the dialog checks on opening. `styleAfter` is the picture's
    // style attribute afterwards.
    QTest::addColumn<QString>("plays"); // the file the audio player took, "" for none

    QTest::newRow("left float, choose right") << "J"
                                              << "float: left;"
                                              << "right" << true << "float: right; clear: right;"
                                              << "";
    QTest::newRow("right float, choose left") << "J"
                                              << "float: right;"
                                              << "left" << false << "float: left; clear: left;"
                                              << "";
    // With no float the dialog presets right, yet choosing left still gives the left style.
    QTest::newRow("no float presets right") << "J"
                                            << ""
                                            << "left" << false << "float: left; clear: left;"
                                            << "";
    // Esc leaves the style unchanged and `SelectedImageStyle` at -1.
    QTest::newRow("Esc leaves the picture") << "J"
                                            << "float: left;"
                                            << "esc" << true << "float: left;"
                                            << "";
    // A marker whose file name holds a capital J: first the dialog, then it plays.
    QTest::newRow("marker named with a J") << "M, Jingle.mp3"
                                           << ""
                                           << "esc" << false << ""
                                           << "Jingle.mp3";
}

void tst_NewEditorInput::doubleClickAlignsAPicture() {
    QFETCH(QString, alt);
    QFETCH(QString, style);
    QFETCH(QString, answer);
    QFETCH(bool, presetLeft);
    QFETCH(QString, styleAfter);
    QFETCH(QString, plays);
    // The picture is written before the page loads, so the page reads it whole.
    writePicture(QStringLiteral("pic.png"));
    load(1);
    // The alt text is HTML-escaped for the attribute, while the style goes in as given.
    setBack(QStringLiteral("<p>text</p><img id=\"p\" alt=\"%1\" src=\"./J/pic.png\" style=\"%2\">")
                .arg(alt.toHtmlEscaped(), style),
            false);
    QVERIFY2(backPictureLoaded(), "the back's picture loads");
    bool presetSeen = false;
    // The driver answers the first modal `ImageStyleFrm` and returns false for any other modal
    // widget.
    ModalDriver driver({[&](QWidget* w) {
        auto* dialog = qobject_cast<ImageStyleFrm*>(w);
        if (!dialog)
            return false;
        // Records whether the right option was preset, the dialog is parented on the host window
        // and its title is "Image Alignment". It is checked only after the driver is done.
        presetSeen = dialog->imgStyleOption[0]->isChecked() == presetLeft &&
                     dialog->imgStyleOption[1]->isChecked() == !presetLeft && dialog->parentWidget() == &m_window &&
                     dialog->windowTitle() == QLatin1String("Image Alignment");
        if (answer == QLatin1String("esc")) {
            QTest::keyClick(dialog, Qt::Key_Escape);
        } else {
            QRadioButton* option = dialog->imgStyleOption[answer == QLatin1String("left") ? 0 : 1];
            // The choice is taken on the press.
            QTest::mousePress(option, Qt::LeftButton, {}, QPoint(10, 10));
        }
        return true;
    }});
    // The centre of the picture, in the pane's coordinates.
    const QPoint at = browsertest::elementCentre(*m_ed->BackWB, QStringLiteral("#p"));
    doubleClick(*m_ed->BackWB, at);
    QTRY_VERIFY(driver.done());
    QVERIFY(presetSeen);
    // The dialog is closed before the player and the style are checked.
    QTRY_VERIFY(!QApplication::activeModalWidget());
    // Empty for every row but the marker, which plays `Jingle.mp3` after its dialog.
    QTRY_COMPARE(m_player->m_AudioFileName(), plays);
    QTRY_COMPARE(back(QStringLiteral("document.getElementById('p').getAttribute('style')")).toString(), styleAfter);
    // 0 for left, 1 for right, -1 for Esc.
    QCOMPARE(FormsModule::SelectedImageStyle, qint16(answer == QLatin1String("left")    ? 0
                                                     : answer == QLatin1String("right") ? 1
                                                                                        : -1));
}

void tst_NewEditorInput::doubleClickWhileReadOnly() {
    writePicture(QStringLiteral("pic.png"));
    load(2);
    setBack(QStringLiteral("<img id=\"p\" alt=\"J\" src=\"./J/pic.png\" style=\"float: left;\">"), false);
    QVERIFY2(backPictureLoaded(), "the back's picture loads");
    // In a read-only back the double-click is handled but opens no dialog.
    QVERIFY(doubleClickHandled(*m_ed->BackWB, browsertest::elementCentre(*m_ed->BackWB, QStringLiteral("#p"))));
    QVERIFY(!QApplication::activeModalWidget());
    // Nor on text: only a picture opens the dialog.
    load(1);
    setBack(QStringLiteral("<p id=\"t\">words here</p>"), false);
    // In an editable back, a double-click on text opens no dialog either.
    QVERIFY(doubleClickHandled(*m_ed->BackWB, browsertest::elementCentre(*m_ed->BackWB, QStringLiteral("#t"))));
    QVERIFY(!QApplication::activeModalWidget());
}

void tst_NewEditorInput::alignmentDialogKeys() {
    // A stale choice of 1 is set first, to show that opening the dialog resets it.
    FormsModule::SelectedImageStyle = 1;
    ImageStyleFrm dialog(&m_window);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCOMPARE(FormsModule::SelectedImageStyle, qint16(-1)); // an earlier choice never counts
    // The dialog's fixed size in pixels.
    QCOMPARE(dialog.size(), QSize(252, 47));
    // An Esc that went down elsewhere, or with Shift, leaves it open; Esc alone closes it.
    QTest::keyRelease(&dialog, Qt::Key_Escape);
    QTest::keyClick(&dialog, Qt::Key_Escape, Qt::ShiftModifier);
    QTest::qWait(100);
    QVERIFY(dialog.isVisible());
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QTRY_VERIFY(!dialog.isVisible());
    QCOMPARE(FormsModule::SelectedImageStyle, qint16(-1));
    // After closing, the choice is still -1 and the dialog's `Parent` is null.
    QVERIFY(!dialog.Parent);
}

void tst_NewEditorInput::readOnlyBackPlaysMarkers() {
    writePicture(QStringLiteral("pic.png"));
    writePicture(QStringLiteral("marker.png"));
    load(2);
    // One marker image whose alt names `r_1.mp3`, and one plain picture.
    setBack(QStringLiteral("<p>text</p><img id=\"m\" alt=\"M, r_1.mp3\" src=\"./J/marker.png\">"
                           "<img id=\"p\" alt=\"J\" src=\"./J/pic.png\">"),
            false);
    QVERIFY2(backPictureLoaded(), "the back's picture loads");
    // The events are attached after the back's contents are set, as the editor does when it turns
    // read-only.
    m_ed->AttachImagesEventsWhentoggle2ReadOnly();
    QCOMPARE(back(QStringLiteral("document.body.innerHTML")).toString().contains(QLatin1String("mnemora")), false);

    // Clicking the marker plays the file named in its alt.
    browsertest::click(*m_ed->BackWB, QStringLiteral("#m"));
    QTRY_COMPARE(m_player->m_AudioFileName(), QStringLiteral("r_1.mp3"));
    // Cleared so the picture click below is judged from an empty file name.
    MediaMod::CloseAllMedia();
    // A picture names no file: nothing plays, and no notice says a file is missing.
    browsertest::click(*m_ed->BackWB, QStringLiteral("#p"));
    QTest::qWait(300);
    QCOMPARE(m_player->m_AudioFileName(), QString());
    QVERIFY(!HelpFrm::instance()->ParentHWND);

    // The window in front decides: its editor editing the card plays nothing.
    struct Case {
        bool mainWindow;
        qint32 mode;
        bool readOnly;
        bool plays;
    };
    const Case cases[] = {
        {false, 4, false, false}, {true, 5, false, false}, {true, 5, true, true}, {true, 4, false, true}};
    for (const Case& c : cases) {
        MediaMod::CloseAllMedia();
        FormsModule::MainWindow = c.mainWindow ? &m_window : nullptr;
        m_mode = c.mode;
        m_ed->EditorReadOnly = c.readOnly;
        browsertest::click(*m_ed->BackWB, QStringLiteral("#m"));
        if (c.plays) {
            QTRY_COMPARE(m_player->m_AudioFileName(), QStringLiteral("r_1.mp3"));
        } else {
            // For cases that play nothing, a fixed wait gives the player time to receive a file
            // before checking that it did not.
            QTest::qWait(300);
            QCOMPARE(m_player->m_AudioFileName(), QString());
        }
    }
    // Restores the read-only state `load(2)` gave and clears the main window.
    m_ed->EditorReadOnly = true;
    FormsModule::MainWindow = nullptr;
}

void tst_NewEditorInput::colourSwatchAndRecordTip() {
    load(1);
    setBack(QStringLiteral("<p>colour</p>"), true);
    // The swatch colour is red. Clicking it applies that colour to the back's selected text, which
    // then shows up as #ff0000.
    QPalette swatch = m_ed->FCLBL->palette();
    swatch.setColor(QPalette::Window, QColor(255, 0, 0));
    m_ed->FCLBL->setPalette(swatch);
    QTest::mouseClick(m_ed->FCLBL, Qt::LeftButton);
    QTRY_VERIFY(back(QStringLiteral("document.body.innerHTML")).toString().contains(QLatin1String("#ff0000")));

    // The cursor is placed over the record button and a move event is sent to it. The balloon is
    // then bound to that button and parented on the window, with the record tip text.
    QCursor::setPos(m_ed->record->mapToGlobal(QPoint(5, 5)));
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), m_ed->record->mapToGlobal(QPointF(5, 5)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(m_ed->record, &move);
    HelpFrm* balloon = HelpFrm::instance();
    QCOMPARE(balloon->m_ctlHWND.data(), static_cast<QWidget*>(m_ed->record));
    QCOMPARE(balloon->ParentHWND.data(), &m_window);
    QCOMPARE(balloon->tipText(),
             QStringLiteral("Record audio, all your daily audio recordings will be collected inside one MP3 file to "
                            "listen it for a quick revision later."));
    // The tip is not shown at once, and its `Auto` flag is off.
    QVERIFY(!balloon->isShownAtOnce());
    QVERIFY(!balloon->Auto);
}

// Creates the application object and runs every test slot. The `.moc` include is needed because
// the `Q_OBJECT` class is declared in this `.cpp` file.
QTEST_MAIN(tst_NewEditorInput)
#include "tst_neweditorinput.moc"
