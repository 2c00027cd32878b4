// The card editor's documents and life cycle on real pages: loading per editor type, the style table,
// reset, the navigation lock, inert card content, cancelling a recording's marker, the undo and redo
// buttons and the word-selection bar.

#include "controls/ControlHooks.h"
#include "controls/FlyFrm.h"
#include "controls/FormsModule.h"
#include "controls/cmd.h"
#include "editor/CardBackDocument.h"
#include "editor/NewEditor.h"
#include "platform/Settings.h"
#include "platform/gui/Browser.h"
#include "platform/gui/PageWait.h"
#include "store/BaseMod.h"
#include "store/FormsModuleState.h"
#include "tests/controls/BrowserTestKit.h"
#include "tests/editor/EditorTestKit.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QSignalSpy>
#include <QtTest>
#include <algorithm>

using editortest::StyledSet;
using platform::Browser;

namespace {

// Walks every top-level widget and returns the first one that is a FlyFrm and visible, or nullptr
// when none is. The qobject_cast gives null for any other widget type. The tests use it both to
// wait for a bar to appear and to check that none shows.
FlyFrm* shownBar() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* bar = qobject_cast<FlyFrm*>(w); bar && bar->isVisible())
            return bar;
    }
    return nullptr;
}

// Closes every FlyFrm top-level, visible or hidden, then waits until FormsModule::FlyFrmOpen reads
// false. cleanup runs it after each test, so a bar left by one test cannot answer the next test's
// shownBar check.
void closeBars() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* bar = qobject_cast<FlyFrm*>(w))
            bar->close();
    }
    // QTRY_VERIFY processes events and polls until the flag clears, failing after its default
    // timeout if the closed bars never reset it.
    QTRY_VERIFY(!FormsModule::FlyFrmOpen);
}

} // namespace

// Test fixture for NewEditor. One shown window holds an editor for each of the three editor types.
// Each test picks one of them through load(), reads both of its pages with JavaScript, and checks
// the editor's flags, timers and the word-selection bar.
class tst_NewEditor : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void loadWritesBothDocuments();
    void loadAppliesTheEditorType_data();
    void loadAppliesTheEditorType();
    void hostHoldingItsPaintingGivesTheEditorsBack();
    void styleTable_data();
    void styleTable();
    void frontAreaHasTheRowsItsTextNeeds();
    void resetGivesAnEmptyFrontAndAFreshBack();
    void frontHeightFollowsItsText();
    void showCardKeepsTheDocumentsUntilTheLearnerEdits();
    void documentsAreNeverReplaced();
    void cardBackContentNeverRuns();
    void dataFolderWithBlanksAndLetters();
    void cancelRecording_data();
    void cancelRecording();
    void undoRedoButtonsFollowTheBack();
    void selectionBarRule_data();
    void selectionBarRule();
    void selectionBarByDraggingInTheBack();
    void selectionBarCloses();
    void shortcutKeysFindTheEditor();

private:
    // Makes the editor of the given type the only visible one and the one m_ed names, then loads
    // its controls. The same editor objects are reused across tests, so loadControls also runs on
    // an editor that an earlier test already loaded.
    void load(qint32 type);
    // Runs a script in the front pane and returns its value; back() does the same in the back
    // pane.
    QVariant front(const QString& script);
    QVariant back(const QString& script);
    void focusPane(Browser* pane);
    void selectFront(const QString& value);
    void selectBack(const QString& text);
    // Fires a synthetic bubbling mouse event of the given type in a pane. It does not wait for the
    // editor to react; dispatchHandled does.
    void dispatch(Browser* pane, const char* type);
    bool dispatchHandled(Browser* pane, const char* type);
    // Selects the text in the given pane and fires a mouseup there, then waits until a bar is
    // visible.
    void showBarFor(Browser* pane, const QString& text);

    // Held for the fixture's whole life. init deletes the FlyFrm setting before each test, so rows
    // that save it leave no trace in later ones.
    testsupport::TempSettings m_settings;
    // Supplies the data path that initTestCase sets. Its root also holds the folders and files
    // that the data-folder and navigation tests create.
    testsupport::TempDataFolder m_data;
    // Parent of every editor under test, including the stack editors that some tests build. It is
    // shown and made active once, for the whole run.
    QWidget m_window;
    // One editor per host type, as the hosts have them (index 1 to 3); m_ed is the one a test uses.
    NewEditor* m_editors[4] = {};
    NewEditor* m_ed = nullptr;
    // The value the mode source installed in initTestCase returns. init sets it back to 5, and
    // selectionBarRule overrides it per row.
    qint32 m_mode = 5;
};

// The data path is set before any editor exists, so the editors are built against the temporary
// folder. Index 0 of m_editors stays null, and every loop over it checks for that. Only the type-3
// editor is marked for the intro form.
void tst_NewEditor::initTestCase() {
    QVERIFY(m_data.isValid());
    BaseMod::SetDataPath(m_data.dataPath());
    m_window.resize(760, 560);
    for (qint32 type = 1; type <= 3; ++type) {
        m_editors[type] = new NewEditor(&m_window);
        m_editors[type]->setEditorType(type);
        m_editors[type]->setForIntroForm(type == 3);
        m_editors[type]->hide();
    }
    m_ed = m_editors[1];
    // The mode source the drawn button reads serves the editor too.
    cmd::setMainWindowModeSource([this] { return m_mode; });
    // The window is shown and waited on until it is exposed and active. selectionBarRule compares
    // the active window against m_window after a bar appears, so it must be active first.
    m_window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&m_window));
    m_window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&m_window));
}

// Puts back the defaults that tests change: the styled card set and the default mode. Deleting the
// saved FlyFrm value leaves the bar enabled, which selectionBarRule checks as
// WordSelectionBarEnabled == setting.isEmpty(). The pointer also goes back to a fixed spot.
void tst_NewEditor::init() {
    FormsModule::CurrentCardSet = StyledSet();
    platform::DeleteSetting(QStringLiteral("Settings"), QStringLiteral("FlyFrm"));
    m_mode = 5;
    QCursor::setPos(QPoint(300, 300));
    // The null check skips the unused index 0. Stopping HideFlyFrmTimer keeps a check left over
    // from the previous test from closing a new bar.
    for (NewEditor* editor : m_editors) {
        if (editor)
            editor->HideFlyFrmTimer.stop();
    }
}

void tst_NewEditor::cleanup() {
    closeBars();
}

// Clears the mode source, whose lambda captures this, and empties the current card set for
// whatever runs after the fixture.
void tst_NewEditor::cleanupTestCase() {
    cmd::setMainWindowModeSource({});
    FormsModule::CurrentCardSet = {};
}

// Hides the other editors so that only the chosen pane's pages lie under the pointer and take the
// focus.
void tst_NewEditor::load(qint32 type) {
    for (NewEditor* editor : m_editors) {
        if (editor && editor != m_editors[type])
            editor->hide();
    }
    m_ed = m_editors[type];
    m_ed->show();
    m_ed->loadControls();
    // loaded has to be true once loadControls returns; the preview row with loadControlsThen shows
    // that the other loading path sets it later.
    QVERIFY(m_ed->loaded);
}

QVariant tst_NewEditor::front(const QString& script) {
    return editortest::Evaluate(m_ed->FrontWB, "front", script);
}

QVariant tst_NewEditor::back(const QString& script) {
    return editortest::Evaluate(m_ed->BackWB, "back", script);
}

void tst_NewEditor::focusPane(Browser* pane) {
    editortest::FocusPane(m_ed, pane);
}

// The value goes through Browser::jsString so quotes and blanks reach the text area unchanged.
// After select(), the selection length is polled until it equals the string's size. For "word"
// that is 4, and for the blank-padded 49-character row it is 53, since nothing is trimmed here.
void tst_NewEditor::selectFront(const QString& value) {
    focusPane(m_ed->FrontWB);
    front(QStringLiteral("var t=window.FrontTextArea;t.value=%1;t.focus();t.select();").arg(Browser::jsString(value)));
    QTRY_COMPARE(front(QStringLiteral("window.FrontTextArea.selectionEnd-window.FrontTextArea.selectionStart")).toInt(),
                 int(value.size()));
}

// Replaces the whole back body with the text and selects its contents. Unlike selectFront, it does
// not wait for the selection.
void tst_NewEditor::selectBack(const QString& text) {
    focusPane(m_ed->BackWB);
    back(QStringLiteral("document.body.textContent=%1;var r=document.createRange();r.selectNodeContents(document.body);"
                        "var s=getSelection();s.removeAllRanges();s.addRange(r);")
             .arg(Browser::jsString(text)));
}

// Targets the element with id 'back', which is the front's text area, and falls back to the body
// on the back page, where no such element exists. bubbles:true lets document-level listeners
// receive it.
void tst_NewEditor::dispatch(Browser* pane, const char* type) {
    pane->run(QStringLiteral("(document.getElementById('back')||document.body)"
                             ".dispatchEvent(new MouseEvent('%1',{bubbles:true}));")
                  .arg(QLatin1String(type)));
}

// Dispatches the event and waits until the editor has handled it (its handler runs before the spy's).
bool tst_NewEditor::dispatchHandled(Browser* pane, const char* type) {
    // The spy is created before the event is sent, so the editor's domEvent for it cannot be
    // missed.
    QSignalSpy events(pane, &Browser::domEvent);
    dispatch(pane, type);
    // Polls for up to 60000 ms and returns false if no matching event arrives, which the callers
    // check with QVERIFY.
    return QTest::qWaitFor(
        [&] {
            // Each recorded domEvent carries a map as its first argument; only the "type" field is
            // matched, against the name passed in.
            return std::any_of(events.cbegin(), events.cend(), [&](const QList<QVariant>& event) {
                return event.at(0).toMap().value(QStringLiteral("type")).toString() == QLatin1String(type);
            });
        },
        60000);
}

// The selection is made in the pane the bar is meant for, because the close rules in
// selectionBarCloses depend on which pane produced the bar.
void tst_NewEditor::showBarFor(Browser* pane, const QString& text) {
    if (pane == m_ed->FrontWB)
        selectFront(text);
    else
        selectBack(text);
    dispatch(pane, "mouseup");
    QTRY_VERIFY(shownBar());
}

// ---- loading ----------------------------------------------------------------------------------------

void tst_NewEditor::loadWritesBothDocuments() {
    // Both panes are checked against the create-card editor here: the front's text area, the
    // back's body and style rules, and the picture size limits.
    load(1);
    // The page learns its pane's size a moment after the pane has it, and may pass through a size in
    // between: the area is fitted again at each, so the width is read once the page is at the pane's.
    QTRY_COMPARE(front(QStringLiteral("document.documentElement.clientWidth")).toInt(), m_ed->FrontWB->width());
    // The text area is 6 px narrower than its pane. For example, a 700 px pane gives "694px".
    QTRY_COMPARE(front(QStringLiteral("document.getElementById('back').style.width")).toString(),
                 QStringLiteral("%1px").arg(m_ed->FrontWB->width() - 6));
    // The front: one text area with the markup's attributes, as wide as the page and one row high.
    const QVariantMap area =
        front(QStringLiteral("(function(){var t=document.getElementById('back'),c=getComputedStyle(t);return {"
                             "tag:t.tagName,rows:t.getAttribute('rows'),max:t.getAttribute('maxlength'),"
                             "drop:t.getAttribute('ondrop'),children:document.body.children.length,"
                             "width:t.style.width,page:document.documentElement.clientWidth,height:t.offsetHeight,"
                             "align:c.textAlign,position:c.position,border:c.borderTopStyle,resize:c.resize,"
                             "overflow:c.overflowY,wrap:c.overflowWrap};})()"))
            .toMap();
    QCOMPARE(area.value("tag").toString(), QStringLiteral("TEXTAREA"));
    QCOMPARE(area.value("rows").toString(), QStringLiteral("1"));
    QCOMPARE(area.value("max").toString(), QStringLiteral("255"));
    QCOMPARE(area.value("drop").toString(), QStringLiteral("return false;"));
    // The text area is the body's only child.
    QCOMPARE(area.value("children").toInt(), 1);
    QCOMPARE(area.value("width").toString(), QStringLiteral("%1px").arg(m_ed->FrontWB->width() - 6));
    QCOMPARE(area.value("align").toString(), QStringLiteral("center"));
    QCOMPARE(area.value("position").toString(), QStringLiteral("absolute"));
    QCOMPARE(area.value("border").toString(), QStringLiteral("none"));
    QCOMPARE(area.value("resize").toString(), QStringLiteral("none"));
    QCOMPARE(area.value("overflow").toString(), QStringLiteral("hidden"));
    QCOMPARE(area.value("wrap").toString(), QStringLiteral("break-word"));
    // The pane is 5 px taller than the text area's offsetHeight. frontHeightFollowsItsText keeps
    // the same relation as the text grows.
    QCOMPARE(m_ed->FrontWB->height(), area.value("height").toInt() + 5);

    // The back: the template's body, with the declarations of its second style attribute in force.
    const QVariantMap body =
        back(QStringLiteral("(function(){var b=document.body,c=getComputedStyle(b);return {"
                            "editable:b.getAttribute('contenteditable'),html:b.innerHTML,"
                            "margin:c.marginTop+c.marginLeft+c.paddingTop,wrap:c.overflowWrap,overflow:c.overflowY,"
                            "rule:document.querySelector('head style').textContent};})()"))
            .toMap();
    // The create-card window edits its back.
    QCOMPARE(body.value("editable").toString(), QStringLiteral("True"));
    QCOMPARE(body.value("html").toString(), QString());
    QCOMPARE(body.value("margin").toString(), QStringLiteral("0px0px0px"));
    QCOMPARE(body.value("overflow").toString(), QStringLiteral("scroll"));
    QCOMPARE(body.value("wrap").toString(), QStringLiteral("break-word"));
    // The first head style is compared as exact text, blanks included.
    QCOMPARE(body.value("rule").toString(), QStringLiteral("P{   margin: 0; padding: 0;}"));

    // The picture size rule: at least 24 x 24, at most two thirds of the screen high, two fifths wide.
    const QVariantMap rule =
        back(QStringLiteral(
                 "(function(){var s=document.head.getElementsByTagName('style');var r=s[s.length-1].textContent;"
                 "return {count:s.length,h:r.indexOf('max-height:'+(screen.height/1.5)+'px')>=0,"
                 "w:r.indexOf('max-width:'+(screen.width/2.5)+'px')>=0};})()"))
            .toMap();
    // Exactly two style elements, this rule and the P rule; reset later expects the same count.
    QCOMPARE(rule.value("count").toInt(), 2);
    QVERIFY(rule.value("h").toBool());
    QVERIFY(rule.value("w").toBool());
    // Puts an inline picture into the back to check the minimum size against a real image.
    back(QStringLiteral(
        "document.body.innerHTML='<img id=\"tiny\" src=\"data:image/png;base64,"
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==\">';"));
    // Polled, because the picture's box is known only after it has decoded; both sides have to
    // come out at the rule's 24 px minimum.
    QTRY_COMPARE(back(QStringLiteral("document.getElementById('tiny').getBoundingClientRect().width")).toInt(), 24);
    QCOMPARE(back(QStringLiteral("document.getElementById('tiny').getBoundingClientRect().height")).toInt(), 24);
}

// Each row gives an editor type and the state expected after loading: both panes visible,
// read-only, and whether SelTimer keeps running.
void tst_NewEditor::loadAppliesTheEditorType_data() {
    QTest::addColumn<qint32>("type");
    QTest::addColumn<bool>("panes");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<bool>("selTimerRuns");
    QTest::addColumn<bool>("withoutWait"); // loadControlsThen
    QTest::newRow("create-card window") << 1 << true << false << true << false;
    QTest::newRow("preview window") << 2 << true << true << true << false;
    QTest::newRow("preview window, loaded without a wait") << 2 << true << true << true << true;
    QTest::newRow("study screen") << 3 << true << true << false << false;
    // Type 0 sets neither pane visible and does not make the editor read-only, yet SelTimer keeps
    // ticking as for types 1 and 2.
    QTest::newRow("no type: values as they were") << 0 << false << false << true << false;
}

// A fresh stack editor is used, so its timers are still in their constructed state: SelTimer is
// already running at 300 ms before any load.
void tst_NewEditor::loadAppliesTheEditorType() {
    QFETCH(qint32, type);
    QFETCH(bool, panes);
    QFETCH(bool, readOnly);
    QFETCH(bool, selTimerRuns);
    QFETCH(bool, withoutWait);
    NewEditor editor(&m_window);
    QVERIFY(!editor.loaded);
    QVERIFY(editor.SelTimer.isActive());
    QCOMPARE(editor.SelTimer.interval(), 300);
    editor.setEditorType(type);
    // This path checks that loadControlsThen returns before loading ends and that no page wait
    // runs meanwhile.
    if (withoutWait) {
        // Back at once, and no page wait runs while the documents load.
        bool done = false, waited = false;
        QTimer look;
        // A 1 ms timer samples platform::PageWait::running() while the load goes on; one sample
        // that sees it running is enough to fail.
        connect(&look, &QTimer::timeout, this, [&] { waited = waited || platform::PageWait::running(); });
        look.start(1);
        editor.loadControlsThen([&] { done = true; });
        // Right after the call the editor is not yet loaded; only the callback tells that it has
        // finished.
        QVERIFY(!editor.loaded);
        QTRY_VERIFY(done);
        QVERIFY(!waited);
        // The documents are there: a card shows in them.
        editor.showCard(QStringLiteral("front"), QStringLiteral("<p>back</p>"), true);
        QCOMPARE(editor.getFrontData(), QStringLiteral("front"));
        QCOMPARE(editor.getBackData(), QStringLiteral("<p>back</p>"));
    } else {
        editor.loadControls();
    }
    QVERIFY(editor.loaded);
    QCOMPARE(editor.EditorCardFrontVisibility, panes);
    QCOMPARE(editor.EditorCardBackVisibility, panes);
    QCOMPARE(editor.EditorReadOnly, readOnly);
    // After any load, the undo/redo check runs every 500 ms, while the bar-hiding and cursor
    // timers stay stopped.
    QVERIFY(editor.BackUndoRedoTimer.isActive());
    QCOMPARE(editor.BackUndoRedoTimer.interval(), 500);
    QVERIFY(!editor.HideFlyFrmTimer.isActive());
    QVERIFY(!editor.CursorTimer.isActive());
    // The study screen's first tick stops its selection timer; elsewhere it keeps ticking.
    if (selTimerRuns) {
        // Waits up to 60 s for one tick, then checks that the timer is still running after it.
        QSignalSpy ticks(&editor.SelTimer, &QTimer::timeout);
        QVERIFY(ticks.wait(60000));
        QVERIFY(editor.SelTimer.isActive());
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(!editor.SelTimer.isActive(), 60000);
    }
    // Loading must leave painting enabled on the editor itself.
    QVERIFY(editor.updatesEnabled());
}

void tst_NewEditor::hostHoldingItsPaintingGivesTheEditorsBack() {
    // A host that lays out with its painting held loads and resizes the editor meanwhile; once the host
    // paints again the editor and its panes must too, or the panes never show a frame.
    NewEditor editor(&m_window);
    editor.setEditorType(3);
    editor.setGeometry(0, 0, 600, 400);
    editor.show();
    // The host's painting is held before the load and during a resize, as a host holds it while
    // laying out.
    m_window.setUpdatesEnabled(false);
    editor.loadControls();
    editor.resize(700, 450);
    m_window.setUpdatesEnabled(true);
    QVERIFY(editor.loaded);
    // The editor and both its panes must paint again once the host does.
    const QList<QWidget*> panes{&editor, editor.FrontWB, editor.BackWB};
    for (QWidget* pane : panes)
        QVERIFY2(pane->updatesEnabled(), pane->metaObject()->className());
    // The editor's own hold still counts: a host that switched it off keeps it off.
    editor.setUpdatesEnabled(false);
    // A resize after the editor's own hold must not turn painting back on.
    editor.resize(600, 400);
    QVERIFY(!editor.updatesEnabled());
}

// Each row gives the inline styles that the front and back pages should carry after loading with
// or without a current set. outOfTable replaces the set's values with ones outside the usual
// ranges.
void tst_NewEditor::styleTable_data() {
    QTest::addColumn<qint32>("type");
    QTest::addColumn<bool>("withSet");
    QTest::addColumn<bool>("outOfTable");
    // Text area font size, background, text colour; front body background.
    QTest::addColumn<QStringList>("frontStyles");
    // Back body background, font size, text colour; the text of FSize.
    QTest::addColumn<QStringList>("backStyles");

    // Values shared by the create-card and preview rows. These two rows expect them with a set and
    // without one, so these types do not take their styles from the set.
    const QStringList frontPlain = {"22px", "rgb(255, 255, 255)", "rgb(0, 0, 0)", "rgb(255, 255, 255)"};
    const QStringList backPlain = {"rgb(255, 255, 255)", "19px", "rgb(0, 0, 0)", "14"};
    QTest::newRow("create-card window, a current set") << 1 << true << false << frontPlain << backPlain;
    QTest::newRow("preview window, no current set") << 2 << false << false << frontPlain << backPlain;
    // The study screen takes its sizes and colours from StyledSet, and FSize shows the back size
    // as "24".
    QTest::newRow("study screen, a current set")
        << 3 << true << false << QStringList{"24px", "rgb(200, 210, 220)", "rgb(10, 20, 30)", "rgb(200, 210, 220)"}
        << QStringList{"rgb(230, 231, 232)", "32px", "rgb(40, 50, 60)", "24"};
    // The template's values stay, and FSize keeps its text.
    QTest::newRow("study screen, no current set")
        << 3 << false << false << QStringList{"", "rgb(255, 255, 255)", "", "rgb(240, 240, 240)"}
        << QStringList{"rgb(240, 240, 240)", "", "", "36"};
    // Sizes without a pixel size leave the size; colours beyond 24 bits and system colours still give
    // a colour; a size FSize does not list shows none.
    QTest::newRow("study screen, values outside the tables")
        << 3 << true << true << QStringList{"", "rgb(120, 86, 52)", "rgb(0, 0, 0)", "rgb(120, 86, 52)"}
        << QStringList{"", "22px", "rgb(0, 0, 0)", ""};
}

void tst_NewEditor::styleTable() {
    QFETCH(qint32, type);
    QFETCH(bool, withSet);
    QFETCH(bool, outOfTable);
    QFETCH(QStringList, frontStyles);
    QFETCH(QStringList, backStyles);
    // With no set, an empty CardSetSettings is installed rather than StyledSet.
    FormsModule::CurrentCardSet = withSet ? StyledSet() : NewDBFunctionsMod::CardSetSettings{};
    if (outOfTable) {
        auto& set = FormsModule::CurrentCardSet;
        set.CardFrontFS = 13;
        set.CardFrontBC = 0x12345678;
        set.CardFrontFC = qint32(0x80000063); // no such system colour: black
        set.CardBackFS = 16;
        set.CardBackBC = qint32(0x80000005); // the window colour
        set.CardBackFC = -1;                 // no such system colour either
    }
    // FSize is put on "36" before loading, so each row shows whether the load changes it. The
    // plain rows expect "14", the styled study row "24", the study row without a set keeps "36",
    // and the out-of-table row gives "".
    m_ed->FSize->setCurrentIndex(m_ed->FSize->findText(QStringLiteral("36")));
    load(type);
    const QStringList frontSeen =
        front(QStringLiteral("(function(){var t=window.FrontTextArea,b=document.body;return [t.style.fontSize,"
                             "t.style.backgroundColor,t.style.color,b.style.backgroundColor];})()"))
            .toStringList();
    QStringList backSeen = back(QStringLiteral("(function(){var b=document.body;return [b.style.backgroundColor,"
                                               "b.style.fontSize,b.style.color,b.style.fontFamily];})()"))
                               .toStringList();
    // The font family is checked and taken off the list, and FSize's text is appended, so backSeen
    // lines up with the four columns of backStyles.
    QCOMPARE(backSeen.takeLast(), QStringLiteral("\"Arial Unicode MS\""));
    backSeen.append(m_ed->FSize->currentText());
    if (outOfTable) {
        // The window colour as the palette has it.
        const QColor window = QApplication::palette().color(QPalette::Base);
        backStyles[0] = QStringLiteral("rgb(%1, %2, %3)").arg(window.red()).arg(window.green()).arg(window.blue());
    }
    QCOMPARE(frontSeen, frontStyles);
    QCOMPARE(backSeen, backStyles);
}

void tst_NewEditor::frontAreaHasTheRowsItsTextNeeds() {
    load(1);
    // Sets the text and calls the page's do_resize, then checks that the text fits. When more than
    // one row is in use, it removes one row, records whether the text then overflows, and restores
    // the row count. A one-row area reports tight as true.
    const QString fill = QStringLiteral("(function(v){var t=window.FrontTextArea;t.value=v;do_resize();"
                                        "var fits=t.scrollHeight<=t.offsetHeight,rows=t.rows;"
                                        "if(rows>1){t.rows=rows-1;var tight=t.scrollHeight>t.offsetHeight;t.rows=rows;"
                                        "return [rows,fits,tight];}return [rows,fits,true];})(%1)");
    // 250 'w' characters, which is 5 fewer than the 255 maxlength checked at load.
    const QVariantList longText = front(fill.arg(Browser::jsString(QString(250, QLatin1Char('w'))))).toList();
    QVERIFY(longText.value(0).toInt() > 1);
    QVERIFY(longText.value(1).toBool());
    QVERIFY(longText.value(2).toBool()); // one row less would not show it all
    // A short text must shrink the area back to one row and still fit.
    const QVariantList shortText = front(fill.arg(Browser::jsString(QStringLiteral("a word")))).toList();
    QCOMPARE(shortText.value(0).toInt(), 1);
    QVERIFY(shortText.value(1).toBool());
}

// ---- reset --------------------------------------------------------------------------------------------

void tst_NewEditor::resetGivesAnEmptyFrontAndAFreshBack() {
    load(3);
    // The data-old attribute shows whether reset reuses this text area or builds a new one.
    front(QStringLiteral("window.FrontTextArea.value='old front';window.FrontTextArea.setAttribute('data-old','1');"));
    focusPane(m_ed->BackWB);
    // Typing through execCommand in an editable body creates undo history. An extra style element
    // is added so reset has more than the two built-in ones to clear.
    back(QStringLiteral("var b=document.body;b.contentEditable='true';b.focus();"
                        "document.execCommand('insertText',false,'old back');"
                        "var s=document.createElement('style');s.textContent='b{}';document.head.appendChild(s);"));
    // Undo must be available before reset, otherwise the later check that it is off would prove
    // nothing.
    QVERIFY(back(QStringLiteral("document.queryCommandEnabled('undo')")).toBool());
    // Any loadFinished on the back after this point would mean reset reloaded the page.
    QSignalSpy loadedPages(m_ed->BackWB, &Browser::loadFinished);

    m_ed->reset();
    QVERIFY(m_ed->loaded);
    // Still exactly one text area, empty and without the marker, so the area was rebuilt.
    QCOMPARE(front(QStringLiteral("document.querySelectorAll('textarea').length")).toInt(), 1);
    QCOMPARE(
        front(QStringLiteral("[window.FrontTextArea.value,window.FrontTextArea.getAttribute('data-old')]")).toList(),
        (QVariantList{QString(), QVariant()}));
    const QVariantMap body =
        back(QStringLiteral("(function(){var b=document.body;return {html:b.innerHTML,"
                            "editable:b.getAttribute('contenteditable'),styles:document.head."
                            "getElementsByTagName('style').length,undo:document.queryCommandEnabled('undo'),"
                            "color:b.style.backgroundColor,wrap:getComputedStyle(b).overflowWrap};})()"))
            .toMap();
    QCOMPARE(body.value("html").toString(), QString());
    QCOMPARE(body.value("editable").toString(), QStringLiteral("False")); // read-only on the study screen
    // Back to the two style elements of a fresh load, and the undo history is gone.
    QCOMPARE(body.value("styles").toInt(), 2);
    QCOMPARE(body.value("undo").toBool(), false);
    // The study screen's body colour from StyledSet is applied again after reset.
    QCOMPARE(body.value("color").toString(), QStringLiteral("rgb(230, 231, 232)"));
    QCOMPARE(body.value("wrap").toString(), QStringLiteral("break-word"));
    QCOMPARE(loadedPages.count(), 0); // rebuilt in place

    // The front document's events still reach the editor.
    selectFront(QStringLiteral("hello"));
    // The timer is stopped first, so finding it running again proves that the front's mouseup
    // reached the editor after the rebuild.
    m_ed->SelTimer.stop();
    dispatch(m_ed->FrontWB, "mouseup");
    QTRY_VERIFY(m_ed->SelTimer.isActive());
}

void tst_NewEditor::frontHeightFollowsItsText() {
    load(1);
    // CardFrontChanged carries the front text as its first argument.
    QSignalSpy changed(m_ed, &NewEditor::CardFrontChanged);
    const auto areaHeight = [this] { return front(QStringLiteral("window.FrontTextArea.offsetHeight")).toInt(); };
    // The pane's height right after load, when the front is empty, serves as the one-row height.
    const int oneRow = m_ed->FrontWB->height();
    QCOMPARE(oneRow, areaHeight() + 5);
    // Typed as the learner types: the pane grows with the rows, and the host hears of the text.
    const QString text = QString(200, QLatin1Char('w'));
    focusPane(m_ed->FrontWB);
    front(QStringLiteral("window.FrontTextArea.focus();document.execCommand('insertText',false,%1);")
              .arg(Browser::jsString(text)));
    QTRY_VERIFY(m_ed->FrontWB->height() > oneRow);
    QTRY_COMPARE(m_ed->FrontWB->height(), areaHeight() + 5);
    QTRY_VERIFY(!changed.isEmpty());
    QCOMPARE(changed.last().at(0).toString(), text);
    QCOMPARE(m_ed->getFrontData(), text);
    // A narrower editor needs more rows for the same text.
    const int wide = m_ed->FrontWB->height();
    // Halving the width must add rows. The width is restored afterwards, so the later setFrontData
    // check compares against oneRow at full width.
    m_ed->resize(m_ed->width() / 2, m_ed->height());
    QTRY_VERIFY(m_ed->FrontWB->height() > wide);
    QTRY_COMPARE(m_ed->FrontWB->height(), areaHeight() + 5);
    m_ed->resize(m_window.width(), m_ed->height());
    // Set by the program: the same.
    m_ed->setFrontData(QStringLiteral("short"));
    QTRY_COMPARE(m_ed->FrontWB->height(), oneRow);
    QTRY_COMPARE(changed.last().at(0).toString(), QStringLiteral("short"));
}

void tst_NewEditor::showCardKeepsTheDocumentsUntilTheLearnerEdits() {
    load(3);
    // Showing cards must never reload the back page; this count is checked at the end.
    QSignalSpy loadedPages(m_ed->BackWB, &Browser::loadFinished);
    // The third argument controls EditorCardBackVisibility: true here keeps it on, and false
    // further down turns it off.
    m_ed->showCard(QStringLiteral("first front"), QStringLiteral("<p>first back</p>"), true);
    QVERIFY(m_ed->loaded);
    QCOMPARE(m_ed->getFrontData(), QStringLiteral("first front"));
    QCOMPARE(m_ed->getBackData(), QStringLiteral("<p>first back</p>"));
    // Markers on the text area and on the back's head show whether the next card reuses the same
    // element and document.
    front(QStringLiteral("window.FrontTextArea.setAttribute('data-mark','kept');"));
    back(QStringLiteral("document.head.setAttribute('data-mark','kept');"));

    // A card after one the learner only looked at: the same text area and document, new texts, read-only.
    m_ed->showCard(QStringLiteral("second front"), QStringLiteral("<p>second back</p>"), true);
    const QVariantList kept = front(QStringLiteral("[window.FrontTextArea.value,window.FrontTextArea.readOnly,"
                                                   "window.FrontTextArea.getAttribute('data-mark')]"))
                                  .toList();
    // The text is new but the marker is still there, so the same text area was reused; it is now
    // read-only.
    QCOMPARE(kept, (QVariantList{QStringLiteral("second front"), true, QStringLiteral("kept")}));
    QCOMPARE(back(QStringLiteral("[document.body.innerHTML,document.body.getAttribute('contenteditable'),"
                                 "document.head.getAttribute('data-mark')]"))
                 .toList(),
             (QVariantList{QStringLiteral("<p>second back</p>"), QStringLiteral("False"), QStringLiteral("kept")}));
    QVERIFY(m_ed->EditorCardBackVisibility);

    // Edited: what the pages hold is read again, and the next card gets a fresh text area and document.
    m_ed->toggleReadOnly(false);
    focusPane(m_ed->BackWB);
    back(QStringLiteral("var b=document.body;b.focus();var r=document.createRange();r.selectNodeContents(b);"
                        "r.collapse(false);var s=getSelection();s.removeAllRanges();s.addRange(r);"
                        "document.execCommand('insertText',false,' edited');"));
    front(QStringLiteral("window.FrontTextArea.value='second front edited';"));
    m_ed->toggleReadOnly(true);
    QCOMPARE(m_ed->getFrontData(), QStringLiteral("second front edited"));
    QVERIFY(m_ed->getBackData().contains(QStringLiteral("edited")));
    // After an edit, the next card gets a new text area and a new back document: the markers are
    // gone and the back has no undo history. loadedPages stays at 0, so the back is rebuilt
    // without a page load.
    m_ed->showCard(QStringLiteral("third front"), QStringLiteral("third back"), false);
    QVERIFY(!m_ed->EditorCardBackVisibility);
    QCOMPARE(
        front(QStringLiteral("[window.FrontTextArea.value,window.FrontTextArea.getAttribute('data-mark')]")).toList(),
        (QVariantList{QStringLiteral("third front"), QVariant()}));
    QCOMPARE(back(QStringLiteral("[document.body.innerHTML,document.head.getAttribute('data-mark'),"
                                 "document.queryCommandEnabled('undo')]"))
                 .toList(),
             (QVariantList{QStringLiteral("third back"), QVariant(), false}));
    QCOMPARE(m_ed->getBackData(), QStringLiteral("third back"));
    QCOMPARE(loadedPages.count(), 0);
}

// ---- what the documents refuse ----------------------------------------------------------------------------

void tst_NewEditor::documentsAreNeverReplaced() {
    load(1);
    // The front's text area lies over its page: out of the way, on a taller pane.
    front(QStringLiteral("window.FrontTextArea.style.display='none';"));
    m_ed->FrontWB->resize(m_ed->FrontWB->width(), 200);
    for (Browser* pane : {m_ed->FrontWB, m_ed->BackWB}) {
        QSignalSpy refused(pane, &Browser::navigationBlocked);
        // The address is recorded before the attempts, so it can be compared once they are over.
        const QString where = pane->evaluate(QStringLiteral("location.href")).toString();
        // A marker on the body, plus a link and a form that both point to an outside address,
        // placed first in the body so they are visible.
        pane->evaluate(QStringLiteral(
            "document.body.setAttribute('data-mark','kept');"
            "var d=document.createElement('div');d.innerHTML='<a id=\"link\" href=\"https://example.org/\">link</a>"
            "<form id=\"form\" action=\"https://example.org/\"><button id=\"go\">go</button></form>';"
            "document.body.insertBefore(d,document.body.firstChild);"));
        browsertest::click(*pane, QStringLiteral("#link"));
        // The click on the link must produce at least one navigationBlocked.
        QTRY_VERIFY(refused.count() >= 1);
        browsertest::click(*pane, QStringLiteral("#go"));
        // A meta refresh with a zero delay tries a third way to leave the page.
        pane->evaluate(QStringLiteral("var m=document.createElement('meta');m.httpEquiv='refresh';"
                                      "m.content='0;url=https://example.org/';document.head.appendChild(m);"));
        // Dropping a local file onto the pane must be refused; dropUrls returns false.
        QVERIFY(!browsertest::dropUrls(*pane, {QUrl::fromLocalFile(m_data.root() + QStringLiteral("card.html"))}));
        // Waits 600 ms so a form submission or refresh that was not blocked would have had time to
        // replace the page.
        QTest::qWait(600);
        // The body marker and the address are unchanged, so the same document is still loaded.
        QCOMPARE(pane->evaluate(QStringLiteral("document.body.getAttribute('data-mark')")).toString(),
                 QStringLiteral("kept"));
        QCOMPARE(pane->evaluate(QStringLiteral("location.href")).toString(), where);
    }
    QVERIFY(m_ed->loaded);
}

void tst_NewEditor::cardBackContentNeverRuns() {
    load(1);
    QSignalSpy refused(m_ed->BackWB, &Browser::navigationBlocked);
    // Three ways to run code, each writing its own value to data-ran: an image with onerror whose
    // source is a missing file, a javascript: link, and an appended script element.
    back(QStringLiteral(
        "document.body.innerHTML='<img src=\"./J/none.png\" "
        "onerror=\"document.body.setAttribute(\\'data-ran\\',\\'onerror\\')\">"
        "<a id=\"js\" href=\"javascript:document.body.setAttribute(\\'data-ran\\',\\'link\\')\">run</a>';"
        "var s=document.createElement('script');s.textContent=\"document.body.setAttribute('data-ran','script')\";"
        "document.body.appendChild(s);"));
    // The click on the javascript: link must be reported as a blocked navigation.
    browsertest::click(*m_ed->BackWB, QStringLiteral("#js"));
    QTRY_VERIFY(refused.count() >= 1);
    // Gives the image's error time to fire before the attribute is read.
    QTest::qWait(300);
    // No data-ran attribute at all, so none of the three ran.
    QCOMPARE(back(QStringLiteral("document.body.getAttribute('data-ran')")), QVariant());
}

void tst_NewEditor::dataFolderWithBlanksAndLetters() {
    // A data folder whose name has blanks and non-ASCII letters, with a J subfolder holding a 30 ×
    // 20 picture.
    const QString folder = m_data.root() + QStringLiteral("Karten Ordner ü ж/");
    QVERIFY(QDir().mkpath(folder + QStringLiteral("J")));
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(Qt::red);
    QVERIFY(picture.save(folder + QStringLiteral("J/pic.png")));
    // The data path is switched only for this load and restored right after it, so later tests use
    // the usual folder.
    BaseMod::SetDataPath(folder);
    load(3);
    BaseMod::SetDataPath(m_data.dataPath());
    // Both pages were still built: the front has its text area and the back has the study screen's
    // colour.
    QCOMPARE(front(QStringLiteral("document.getElementById('back').tagName")).toString(), QStringLiteral("TEXTAREA"));
    QCOMPARE(back(QStringLiteral("document.body.style.backgroundColor")).toString(),
             QStringLiteral("rgb(230, 231, 232)"));
    back(QStringLiteral("document.body.innerHTML='<img id=\"p\" src=\"./J/pic.png\">';"));
    // The relative path ./J/pic.png resolves inside the unusual folder; naturalWidth is 30 once
    // the picture has loaded.
    QTRY_COMPARE(back(QStringLiteral("document.getElementById('p').naturalWidth")).toInt(), 30);
}

// ---- cancelling a recording ----------------------------------------------------------------------------------

void tst_NewEditor::cancelRecording_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("altsLeft");
    // Alt texts of the starting images in document order. The last "" is the image that has no alt
    // attribute.
    const QStringList all = {"J", "M, r_1.mp3", "M, r_2.mp3", "N, r_2.mp3", ""};
    // The name is trimmed first, so " r_1.mp3  " removes the image whose alt is "M, r_1.mp3".
    QTest::newRow("blanks around the name") << " r_1.mp3  " << QStringList{"J", "M, r_2.mp3", "N, r_2.mp3", ""};
    // "r_2.mp3" removes "M, r_2.mp3" and keeps "N, r_2.mp3".
    QTest::newRow("only the first of two") << "r_2.mp3" << QStringList{"J", "M, r_1.mp3", "N, r_2.mp3", ""};
    QTest::newRow("no marker carries it") << "r_9.mp3" << all;
    // A name that is blank after trimming removes nothing.
    QTest::newRow("a blank name leaves the pictures") << "  " << all;
}

void tst_NewEditor::cancelRecording() {
    QFETCH(QString, name);
    QFETCH(QStringList, altsLeft);
    load(1);
    // A paragraph with an ordinary picture, two M markers, an N marker with the same file name as
    // one of them, and an image without alt.
    back(QStringLiteral("document.body.innerHTML='<p>text <img alt=\"J\" src=\"./J/a.jpg\"></p>"
                        "<img alt=\"M, r_1.mp3\" src=\"./J/record.png\"><img alt=\"M, r_2.mp3\" src=\"./J/record.png\">"
                        "<img alt=\"N, r_2.mp3\"><img src=\"./J/b.jpg\">';"));
    m_ed->CancelRecording(name);
    // Lists the alt of every image left in the document, with '' where there is none.
    QCOMPARE(
        back(QStringLiteral("Array.prototype.map.call(document.images,function(e){return e.getAttribute('alt')||'';})"))
            .toStringList(),
        altsLeft);
    // The paragraph and its picture stay at the start of the body.
    QVERIFY(back(QStringLiteral("document.body.innerHTML")).toString().startsWith(QStringLiteral("<p>text <img")));
}

// ---- undo and redo ----------------------------------------------------------------------------------------------

void tst_NewEditor::undoRedoButtonsFollowTheBack() {
    load(1);
    focusPane(m_ed->BackWB);
    back(QStringLiteral("document.body.contentEditable='true';document.body.focus();"));
    // Polled, because BackUndoRedoTimer updates the buttons only every 500 ms.
    QTRY_VERIFY(!m_ed->undoCMD->Enabled() && !m_ed->redoCMD->Enabled());
    back(QStringLiteral("document.execCommand('insertText',false,'typed');"));
    QTRY_VERIFY(m_ed->undoCMD->Enabled());
    QVERIFY(!m_ed->redoCMD->Enabled());
    // The focus elsewhere does not change what the back reports.
    focusPane(m_ed->FrontWB);
    // The undo runs in the back while the front has the focus, and the buttons still follow the
    // back's history.
    back(QStringLiteral("document.execCommand('undo');"));
    QTRY_VERIFY(m_ed->redoCMD->Enabled());
    QTRY_VERIFY(!m_ed->undoCMD->Enabled());

    // A read-only editor leaves the buttons alone.
    load(2);
    // The preview's back gets undo history anyway, so the buttons would change if the editor
    // copied it.
    back(QStringLiteral("document.body.contentEditable='true';document.body.focus();"
                        "document.execCommand('insertText',false,'typed');"));
    // The buttons are set opposite to what the back reports: undo is available there, but the
    // button is off.
    m_ed->undoCMD->setEnabled(false);
    m_ed->redoCMD->setEnabled(true);
    // Two checks of the back have run and any answer of theirs is in (it comes before this one's).
    QSignalSpy checks(&m_ed->BackUndoRedoTimer, &QTimer::timeout);
    QTRY_VERIFY_WITH_TIMEOUT(checks.count() >= 2, 60000);
    // An empty round trip to the back, which returns after any earlier answers have been handled.
    back(QStringLiteral("true"));
    // Both buttons still hold the values set by hand.
    QVERIFY(!m_ed->undoCMD->Enabled());
    QVERIFY(m_ed->redoCMD->Enabled());
}

// ---- the selection bar -----------------------------------------------------------------------------------------

void tst_NewEditor::selectionBarRule_data() {
    QTest::addColumn<qint32>("type");
    QTest::addColumn<qint32>("mode");
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cursorY");
    QTest::addColumn<int>("barTop"); // -1: no bar

    // 2 + 49 + 2 = 53 characters, trimmed to 49. The next line gives 1 + 50 + 1 = 52, trimmed to
    // 50, which shows no bar.
    const QString words49 = QStringLiteral("  ") + QString(49, QLatin1Char('x')) + QStringLiteral("  ");
    const QString words50 = QStringLiteral(" ") + QString(50, QLatin1Char('x')) + QStringLiteral(" ");
    // The bar sits 50 px above the pointer: y 300 gives 250 and y 51 gives 1. At y 50 it stays at
    // the pointer's own y, 50.
    QTest::newRow("49 characters after trimming") << 3 << 5 << "" << words49 << 300 << 250;
    QTest::newRow("50 characters after trimming") << 3 << 5 << "" << words50 << 300 << -1;
    QTest::newRow("pointer at y 51") << 3 << 5 << ""
                                     << "word" << 51 << 1;
    QTest::newRow("pointer at y 50") << 3 << 5 << ""
                                     << "word" << 50 << 50;
    // Mode 4 instead of the default 5 shows no bar.
    QTest::newRow("main window not studying") << 3 << 4 << ""
                                              << "word" << 300 << -1;
    QTest::newRow("bar switched off") << 3 << 5 << "False"
                                      << "word" << 300 << -1;
    // The create-card and preview editors never show the bar, even with the default setting and
    // mode.
    QTest::newRow("create-card window") << 1 << 5 << ""
                                        << "word" << 300 << -1;
    QTest::newRow("preview window") << 2 << 5 << ""
                                    << "word" << 300 << -1;
}

// The row's setting is saved before loading so the load picks it up. The bar's x always follows
// the pointer's 120.
void tst_NewEditor::selectionBarRule() {
    QFETCH(qint32, type);
    QFETCH(qint32, mode);
    QFETCH(QString, setting);
    QFETCH(QString, text);
    QFETCH(int, cursorY);
    QFETCH(int, barTop);
    if (!setting.isEmpty())
        platform::SaveSetting(QStringLiteral("Settings"), QStringLiteral("FlyFrm"), setting);
    load(type);
    // The bar is enabled exactly when no FlyFrm setting was saved.
    QCOMPARE(FormsModule::WordSelectionBarEnabled, setting.isEmpty());
    m_mode = mode;
    QCursor::setPos(QPoint(120, cursorY));
    selectFront(text);
    if (type == 3)
        QTRY_VERIFY_WITH_TIMEOUT(!m_ed->SelTimer.isActive(), 60000); // the load's one tick is over
    // The spy is created after the load's single tick is over, so it counts only ticks caused by
    // this mouseup.
    QSignalSpy ticks(&m_ed->SelTimer, &QTimer::timeout);
    // Waits until the mouseup has reached the editor, so the timer state read below is the state
    // after handling it.
    QVERIFY(dispatchHandled(m_ed->FrontWB, "mouseup"));
    if (type == 3 && setting.isEmpty()) {
        // The mouse-up started the timer, its one tick stopped it.
        QTRY_COMPARE_WITH_TIMEOUT(ticks.count(), 1, 60000);
        QTest::qWait(400);
        QCOMPARE(ticks.count(), 1);
        QVERIFY(!m_ed->SelTimer.isActive());
    } else if (type == 3) {
        QVERIFY(!m_ed->SelTimer.isActive()); // the mouse-up started nothing
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(ticks.count() >= 1, 60000); // ticking harmlessly
        QVERIFY(m_ed->SelTimer.isActive());
    }
    FlyFrm* bar = shownBar();
    if (barTop < 0) {
        // Without a bar, the hiding timer must not be running either.
        QVERIFY(!bar);
        QVERIFY(!m_ed->HideFlyFrmTimer.isActive());
        return;
    }
    QVERIFY(bar);
    // x is the pointer's 120, and y is the row's expected top.
    QCOMPARE(bar->pos(), QPoint(120, barTop));
    // The bar's search text is the selection, compared with blanks trimmed on both sides.
    QCOMPARE(bar->searchtxt.trimmed(), text.trimmed());
    // A shown bar starts its hiding check at 1500 ms.
    QCOMPARE(m_ed->HideFlyFrmTimer.interval(), 1500);
    QVERIFY(m_ed->HideFlyFrmTimer.isActive());
    // Shown without taking the activation or the focus.
    QCOMPARE(QApplication::activeWindow(), &m_window);
    QVERIFY(m_ed->FrontWB->inputWidget()->hasFocus());
}

void tst_NewEditor::selectionBarByDraggingInTheBack() {
    load(3);
    focusPane(m_ed->BackWB);
    // The span's box gives where "hello" lies on the page.
    back(QStringLiteral("document.body.innerHTML='<span id=\"w\">hello</span> world';"));
    const QVariantList box =
        back(QStringLiteral("(function(){var r=document.getElementById('w').getBoundingClientRect();"
                            "return [r.left,r.right,r.top+r.height/2];})()"))
            .toList();
    QCOMPARE(box.size(), 3);
    const int y = qRound(box[2].toDouble());
    // The drag starts and ends 1 px inside the span's edges, so it selects exactly "hello".
    const QPoint from(qRound(box[0].toDouble()) + 1, y);
    const QPoint to(qRound(box[1].toDouble()) - 1, y);
    QWidget* input = m_ed->BackWB->inputWidget();
    // The real pointer is parked 100 px below the drag's end.
    QCursor::setPos(input->mapToGlobal(to) + QPoint(0, 100));
    QTest::mouseMove(input, from);
    QTest::mousePress(input, Qt::LeftButton, Qt::NoModifier, from);
    // Mouse moves with the left button held are sent every 4 px, with a 5 ms pause each, so the
    // page sees a drag rather than a jump.
    for (int x = from.x(); x <= to.x(); x += 4) {
        QMouseEvent move(QEvent::MouseMove, QPointF(x, y), input->mapToGlobal(QPointF(x, y)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(input, &move);
        QTest::qWait(5);
    }
    // The release comes after a 20 ms delay; it is the back's mouseup that opens the bar.
    QTest::mouseRelease(input, Qt::LeftButton, Qt::NoModifier, to, 20);
    QTRY_VERIFY(shownBar());
    // The search text is exactly the dragged word.
    QCOMPARE(shownBar()->searchtxt, QStringLiteral("hello"));
}

void tst_NewEditor::selectionBarCloses() {
    load(3);
    // A point away from both the bar and the panes, used to move the pointer off the bar.
    const QPoint away(600, 500);

    // The check of HideFlyFrmTimer: open while the pointer is on the bar, closed once it is off.
    QCursor::setPos(QPoint(200, 300));
    showBarFor(m_ed->FrontWB, QStringLiteral("word"));
    // QPointer becomes null once the bar is deleted, which is how the close is detected below.
    QPointer<FlyFrm> bar = shownBar();
    QCursor::setPos(bar->geometry().center());
    QSignalSpy checks(&m_ed->HideFlyFrmTimer, &QTimer::timeout);
    // One hiding check must run while the pointer is on the bar and leave it open.
    QVERIFY(checks.wait(60000)); // a check ran with the pointer on the bar
    QVERIFY(bar && bar->isVisible());
    QCursor::setPos(away);
    // Once the pointer is away, a later check closes the bar and deletes it.
    QTRY_VERIFY_WITH_TIMEOUT(!bar, 60000);
    QVERIFY(!m_ed->HideFlyFrmTimer.isActive());
    // The check stops its timer and sets the interval to 0, instead of leaving it at 1500.
    QCOMPARE(m_ed->HideFlyFrmTimer.interval(), 0);

    // A selection of blanks closes it at once.
    showBarFor(m_ed->FrontWB, QStringLiteral("word"));
    // A blank selection followed by a mouseup must close the open bar.
    selectFront(QStringLiteral("     "));
    dispatch(m_ed->FrontWB, "mouseup");
    QTRY_VERIFY(!FormsModule::FlyFrmOpen);

    // Mouse-out: a front selection's bar goes when the pointer leaves the front, not the back.
    showBarFor(m_ed->FrontWB, QStringLiteral("word"));
    // The back's mouseout must be handled and still leave a bar that came from a front selection
    // open.
    QVERIFY(dispatchHandled(m_ed->BackWB, "mouseout"));
    QVERIFY(FormsModule::FlyFrmOpen);
    dispatch(m_ed->FrontWB, "mouseout");
    QTRY_VERIFY(!FormsModule::FlyFrmOpen);

    // A back selection's bar goes when the pointer leaves the back, unless it is on the bar.
    showBarFor(m_ed->BackWB, QStringLiteral("word"));
    // The front's mouseout does not close a bar that came from a back selection.
    dispatch(m_ed->FrontWB, "mouseout");
    QCursor::setPos(shownBar()->geometry().center());
    // While the pointer is on the bar, the back's mouseout leaves it open.
    QVERIFY(dispatchHandled(m_ed->BackWB, "mouseout"));
    QVERIFY(FormsModule::FlyFrmOpen);
    QCursor::setPos(away);
    // With the pointer away, the same mouseout closes it.
    dispatch(m_ed->BackWB, "mouseout");
    QTRY_VERIFY(!FormsModule::FlyFrmOpen);
}

// ---- shortcut keys ------------------------------------------------------------------------------------------------

void tst_NewEditor::shortcutKeysFindTheEditor() {
    load(1);
    QStringList calls;
    // The hooks are process-wide, so both are set to null again at the end of the test.
    auto& hooks = ControlHooks::handlers();
    // The search hook records its word and returns false.
    hooks.HotKeyCtlF = [&](const QString& word) {
        calls << QStringLiteral("search:") + word;
        return false;
    };
    hooks.OpenLanguageToolsFrm = [&](const QString& text) { calls << QStringLiteral("tools:") + text; };
    focusPane(m_ed->BackWB);
    // Ctrl+F is the editor's own (it searches its selection); Ctrl+T takes its selected text.
    int key = 70;
    int shift = 2;
    // key is passed by reference. It comes back as 70 and no search call is recorded, so the
    // editor kept this key for itself.
    FormsModule::ProcessHotKeysAtKeyUp(key, shift);
    QCOMPARE(key, 70);
    key = 84;
    FormsModule::ProcessHotKeysAtKeyUp(key, shift);
    // The second key is consumed and set to -1. The tools hook was called with empty text, as
    // nothing is selected in the back.
    QCOMPARE(key, -1);
    QCOMPARE(calls, QStringList{QStringLiteral("tools:")});
    // The hooks are cleared because their lambdas capture the local calls list, which goes away
    // when this test returns.
    hooks.HotKeyCtlF = nullptr;
    hooks.OpenLanguageToolsFrm = nullptr;
}

// Creates the application the widgets and pages need and runs every private slot of the fixture.
QTEST_MAIN(tst_NewEditor)
#include "tst_neweditor.moc"
