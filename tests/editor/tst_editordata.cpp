// The card editor's data, selection, focus and display state, and content inserted into the back:
// real editor pages, the real clipboard bridge with the in-process clipboard, the real file dialogs
// and copy window answered by the test, and a temporary data folder.

#include "controls/ControlHooks.h"
#include "controls/FormsModule.h"
#include "controls/HelpFrm.h"
#include "controls/PlainTextBox.h"
#include "editor/ClipboardCtl.h"
#include "editor/EditorData.h"
#include "editor/EditorHooks.h"
#include "editor/NewEditor.h"
#include "platform/gui/Browser.h"
#include "store/BaseMod.h"
#include "store/RunTimeError.h"
#include "tests/controls/ModalDriver.h"
#include "tests/editor/EditorTestKit.h"
#include "tests/support/TestSupport.h"

#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QRegularExpression>
#include <QUrl>
#include <QtTest>

using platform::Browser;

namespace {

// Builds the address a media file gets in the back's HTML. The name is appended with no separator
// of its own, so the result relies on the media folder already ending in one.
QString mediaAddress(const QString& name) {
    return QUrl::fromLocalFile(BaseMod::MediaFolder).toString() + name;
}

// Answers the open-file dialog with a path (or cancels it with an empty one) and notes its title and
// filter; meanwhile notes whether the player was playing.
ModalDriver::Step openFile(const QString& path, QStringList* seen, const std::function<void()>& whileOpen = {}) {
    // Returns false when the modal widget is not a file dialog, and true once it has answered one.
    return [=](QWidget* w) {
        auto* dialog = qobject_cast<QFileDialog*>(w);
        if (!dialog)
            return false;
        // Title and joined filter list go in as a pair. The first dialog fills entries 0 and 1 and
        // a second dialog fills 2 and 3, which is how the audio-then-video case reads them.
        seen->append(dialog->windowTitle());
        seen->append(dialog->nameFilters().join(QLatin1Char('|')));
        // Runs while the dialog is still open, so a case can sample state during the dialog, such
        // as whether the player was paused.
        if (whileOpen)
            whileOpen();
        if (path.isEmpty()) {
            // Queued, so the answer reaches the dialog after this step returns and while the
            // dialog's own event loop is running. An empty path means the user cancelled.
            QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
        } else {
            // Writing the path into the field named fileNameEdit and then accepting works like a
            // user picking that file; this depends on the dialog being the widget-based one that
            // has a field with that object name.
            dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(path);
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        }
        return true;
    };
}

} // namespace

// One editor is opened once for all cases; init and cleanup put back the shared state that single
// cases change: read-only mode, the back's data, hooks, the recording flag and the balloon.
class tst_EditorData : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void relocateImageSources_data();
    void relocateImageSources();
    void selectedTextBeforeAnyFocusIsEmpty();
    void backDataRoundTrip();
    void frontData();
    void visibilityAndToolbar();
    void selectedTextOfTheFront();
    void focusBackElementPutsTheCaretBack();
    void insertRefused();
    void insertAfterASelectedWord();
    void insertAtTheEndForADownload();
    void clipboardComesBack_data();
    void clipboardComesBack();
    void insertPictureFile();
    void insertPictureFileWhoseCopyFails();
    void insertAudioFileThroughTheCopyWindow();
    void recordingMarkerComesFirst();

private:
    // Runs a script in the back's page and returns its result; most checks read the back's DOM
    // this way.
    QVariant back(const QString& script) { return m_ed->BackWB->evaluate(script); }
    // Returns the back's text as rendered, without markup, so inserted tags can be checked by
    // their text alone.
    QString backText() { return back(QStringLiteral("document.body.innerText")).toString(); }
    // Puts the back's caret at the offset of its first text node.
    void caretAt(int offset);
    // Installs player hooks that report a playing audio player and record every toggle, so a case
    // can check that an insert command paused the player and then resumed it.
    void installPlayer();

    // Temporary settings and data folder for the whole run. They are declared before the window
    // and editor, so they are destroyed after them.
    testsupport::TempSettings m_settings;
    testsupport::TempDataFolder m_data;
    // Parent of the editor; the recording case expects this window as the parent passed to the
    // recording window.
    QWidget m_window;
    // Set by OpenEditableEditor in initTestCase and used by every case.
    NewEditor* m_ed = nullptr;
    // The player as the media hooks show it.
    bool m_playing = false;
    // Gets "play" or "pause" in order, one entry per toggle, so a pause followed by a resume reads
    // {"pause", "play"}.
    QStringList m_playerCalls;
};

void tst_EditorData::initTestCase() {
    QVERIFY(m_data.isValid());
    // The data path is set before the editor opens, so media files and the folder returned by
    // BaseMod::MediaFolder lie inside the temporary folder.
    BaseMod::SetDataPath(m_data.dataPath());
    editortest::OpenEditableEditor(m_window, m_ed);
}

void tst_EditorData::init() {
    // Each case starts from an editable editor with an empty back, no paste hook and a stopped
    // player, because all cases share the one editor opened in initTestCase. The read-only switch
    // is only flipped when it is on.
    if (m_ed->EditorReadOnly)
        m_ed->toggleReadOnly(false);
    m_ed->setBackData(QString());
    // clipboardComesBack sets this hook to throw. Clearing it keeps the next case's inserts from
    // failing.
    m_ed->BeforeBackPaste = nullptr;
    m_playing = false;
    m_playerCalls.clear();
}

void tst_EditorData::cleanup() {
    // The hooks hold lambdas that capture a case's locals by reference, such as the recording
    // window. Resetting them here means no hook is called after those locals are gone.
    ControlHooks::handlers() = {};
    EditorHooks::OpenRecordingWindow() = nullptr;
    // The recording case leaves this flag true. While it is true, insert_record_file opens
    // nothing, so later cases would not get a recording window.
    FormsModule::RecordingDialogOpen = false;
    HelpFrm::instance()->cancelshow();
}

void tst_EditorData::cleanupTestCase() {
    // Clears the process clipboard so the last case's data is not left on it.
    QGuiApplication::clipboard()->clear();
}

void tst_EditorData::installPlayer() {
    ControlHooks::Handlers& hooks = ControlHooks::handlers();
    hooks.ActivePlayerKind = [] { return QStringLiteral("audio"); };
    hooks.IsActivePlayerPlaying = [this] { return m_playing; };
    hooks.TogglePlayPause = [this] {
        m_playing = !m_playing;
        m_playerCalls.append(m_playing ? QStringLiteral("play") : QStringLiteral("pause"));
    };
    // Starts out playing, so the pause the insert command is expected to make shows up as the
    // first call.
    m_playing = true;
}

void tst_EditorData::caretAt(int offset) {
    // Waits until the page reports focus before placing the range, so the caret ends up in the
    // focused document.
    m_ed->BackWB->focusPage();
    QTRY_VERIFY(m_ed->BackWB->evaluate(QStringLiteral("document.hasFocus()")).toBool());
    // The range is collapsed at the offset inside body's first child, so the back must start with
    // a text node. For example, "abcdef" with offset 3 puts the caret between c and d.
    back(QStringLiteral("(function(){var t=document.body.firstChild;var r=document.createRange();r.setStart(t,%1);"
                        "r.collapse(true);var s=getSelection();s.removeAllRanges();s.addRange(r);})()")
             .arg(offset));
}

// ---- display and data -----------------------------------------------------------------------------------

void tst_EditorData::relocateImageSources_data() {
    // Each row pairs stored HTML with the HTML expected after relocating into the folder given in
    // relocateImageSources.
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("expected");
    // The address the folder becomes. The rows expect the blank in "My Cards" to stay unescaped.
    const QString address = QStringLiteral("file:///data/My Cards/J/");
    // A relative ./J/ source becomes the folder address plus the file name, and the other
    // attributes and the text around it stay byte for byte.
    QTest::newRow("stored ./J/") << "<p>a</p><img alt=\"J\" src=\"./J/p.jpg\" style=\"float: left;\">b"
                                 << "<p>a</p><img alt=\"J\" src=\"" + address + "p.jpg\" style=\"float: left;\">b";
    // Tag and attribute names in capitals, single quotes and surrounding blanks are accepted. The
    // source comes back trimmed and in double quotes, so ' J/p q.png ' becomes the address plus "p
    // q.png".
    QTest::newRow("J/ with blanks, single quotes") << "<IMG SRC=' J/p q.png ' alt=J>"
                                                   << "<IMG SRC=\"" + address + "p q.png\" alt=J>";
    // Only the name after the last slash is kept, so a folder from another machine maps into this
    // one.
    QTest::newRow("another machine's folder") << "<img src=\"file:///home/other/ZorvekData/J/r_1.mp3\">"
                                              << "<img src=\"" + address + "r_1.mp3\">";
    // A bare file name gets the folder too.
    QTest::newRow("no slash") << "<img src=\"x.gif\">"
                              << "<img src=\"" + address + "x.gif\">";
    // A source already pointing at the folder is unchanged, so relocating twice gives the same
    // result.
    QTest::newRow("already here") << "<img src=\"" + address + "p.jpg\">"
                                  << "<img src=\"" + address + "p.jpg\">";
    // Inline data sources stay untouched even when they hold slashes, so the rewrite does not
    // simply take the text after the last slash of every source.
    const QString jpeg = QStringLiteral("<img src=\"data:image/jpeg;base64,/9j/4AAQ/Sk=\">");
    QTest::newRow("inline jpeg") << jpeg << jpeg;
    const QString png = QStringLiteral("<img src=\"data:image/png;base64,iVBO/Rw0K/GgoA\">");
    QTest::newRow("inline png with slashes") << png << png;
    // Web addresses are kept.
    const QString web = QStringLiteral("<img src=\"https://example.org/a/b.png\"><img src=\"http://x.org/c.png\">");
    QTest::newRow("web addresses") << web << web;
    // An image without a source, other tags with odd spacing, and comments pass through as they
    // are.
    QTest::newRow("no source, other markup kept") << "<IMG alt=J><b  class=x>t</b><!-- c -->"
                                                  << "<IMG alt=J><b  class=x>t</b><!-- c -->";
}

void tst_EditorData::relocateImageSources() {
    QFETCH(QString, html);
    QFETCH(QString, expected);
    // The folder is given as a local path with a trailing slash; the expected rows show it turned
    // into a file URL.
    QCOMPARE(EditorData::RelocateImageSources(html, QStringLiteral("/data/My Cards/J/")), expected);
}

void tst_EditorData::selectedTextBeforeAnyFocusIsEmpty() {
    // Runs first: nothing has had the focus yet.
    m_ed->setFrontData(QStringLiteral("some front"));
    m_ed->setBackData(QStringLiteral("some back"));
    back(QStringLiteral("getSelection().selectAllChildren(document.body)"));
    QCOMPARE(m_ed->GetSelectedText(), QString());
    QVERIFY(!m_ed->isthereSelection());
}

void tst_EditorData::backDataRoundTrip() {
    const QString stored = QStringLiteral("<p>one <b>two</b></p><img src=\"./J/p.jpg\" alt=\"J\">"
                                          "<img src=\"data:image/jpeg;base64,/9j/AA==\" alt=\"J\">");
    back(QStringLiteral("window.scrollTo(0,0)"));
    m_ed->setBackData(stored);
    // The stored ./J/ source comes back as the media folder's address, the inline JPEG source is
    // kept, and the markup before it is unchanged.
    const QString html = m_ed->getBackData();
    QVERIFY2(html.contains(QStringLiteral("src=\"%1\"").arg(mediaAddress("p.jpg"))), qPrintable(html));
    QVERIFY(html.contains(QStringLiteral("src=\"data:image/jpeg;base64,/9j/AA==\"")));
    QVERIFY(html.startsWith(QStringLiteral("<p>one <b>two</b></p>")));
    // What the editor gives back it takes again unchanged.
    m_ed->setBackData(html);
    QCOMPARE(m_ed->getBackData(), html);
    // A long back is shown from its top.
    m_ed->setBackData(QStringLiteral("<p>line</p>").repeated(300));
    // After the page is scrolled down, the same data is set again; the editor is expected to
    // return to the top even though the content did not change.
    back(QStringLiteral("window.scrollTo(0,500)"));
    m_ed->setBackData(QStringLiteral("<p>line</p>").repeated(300));
    // The scroll reset is polled for, since it may land after setBackData returns.
    QTRY_COMPARE(back(QStringLiteral("window.scrollY")).toInt(), 0);
}

void tst_EditorData::frontData() {
    m_ed->setFrontData(QStringLiteral("a front"));
    QCOMPARE(m_ed->getFrontData(), QStringLiteral("a front"));
    const QString longText = QStringLiteral("word ").repeated(50);
    m_ed->setFrontData(longText);
    QCOMPARE(m_ed->getFrontData(), longText);
    // Setting a long front leaves its text area scrolled to the top.
    QCOMPARE(m_ed->FrontWB->evaluate(QStringLiteral("window.FrontTextArea.scrollTop")).toInt(), 0);
    // Leaves the front empty for the cases that follow.
    m_ed->setFrontData(QString());
}

void tst_EditorData::visibilityAndToolbar() {
    // Across the steps below, the toolbar shows only while the editor is editable, the back is
    // shown and the toolbar is not switched off on its own.
    auto shown = [this] { return m_ed->ToolbarFrame->isVisible(); };
    QVERIFY(shown());
    // An editable back takes the toolbar along.
    m_ed->CardBackVisibility(false);
    QVERIFY(!shown());
    QVERIFY(!m_ed->BackWB->isVisible());
    m_ed->CardBackVisibility(true);
    QVERIFY(shown());
    // Read-only: no toolbar, whatever the back does; the back is not editable.
    m_ed->toggleReadOnly(true);
    QVERIFY(!shown());
    QCOMPARE(back(QStringLiteral("document.body.isContentEditable")).toBool(), false);
    QCOMPARE(m_ed->FrontWB->evaluate(QStringLiteral("window.FrontTextArea.readOnly")).toBool(), true);
    // Hiding and showing the back while read-only does not bring the toolbar back.
    m_ed->CardBackVisibility(false);
    m_ed->CardBackVisibility(true);
    QVERIFY(!shown());
    // Editable again while the back is hidden: the toolbar waits for the back.
    m_ed->CardBackVisibility(false);
    m_ed->toggleReadOnly(false);
    QVERIFY(!shown());
    QCOMPARE(back(QStringLiteral("document.body.isContentEditable")).toBool(), true);
    QCOMPARE(m_ed->FrontWB->evaluate(QStringLiteral("window.FrontTextArea.readOnly")).toBool(), false);
    m_ed->CardBackVisibility(true);
    QVERIFY(shown());
    // The toolbar can also be switched off while everything else allows it.
    m_ed->toolbarVisible(false);
    QVERIFY(!shown());
    m_ed->toolbarVisible(true);
    QVERIFY(shown());
    // The front's visibility is separate from the toolbar and the back.
    m_ed->CardFrontVisibility(false);
    QVERIFY(!m_ed->FrontWB->isVisible());
    m_ed->CardFrontVisibility(true);
    QVERIFY(m_ed->FrontWB->isVisible());
}

void tst_EditorData::selectedTextOfTheFront() {
    // The front holds markup-like text: a b tag and an escaped ampersand.
    m_ed->setFrontData(QStringLiteral("say <b>hello</b> &amp; go"));
    m_ed->FocusFrontElement();
    QTRY_VERIFY(m_ed->FrontWB->evaluate(QStringLiteral("document.activeElement===window.FrontTextArea")).toBool());
    // select() selects inside the front's text area, which the editor counts as a selection.
    m_ed->FrontWB->evaluate(QStringLiteral("window.FrontTextArea.select()"));
    QVERIFY(m_ed->isthereSelection());
    // Read as HTML once more: the tags go, the reference is decoded.
    QCOMPARE(m_ed->GetSelectedText(), QStringLiteral("say hello & go"));
    m_ed->setBackData(QStringLiteral("in the back"));
    // After the back is focused, the selection reported is the back's, so the text comes from
    // whichever part was focused last.
    m_ed->FocusBackElement();
    back(QStringLiteral("getSelection().selectAllChildren(document.body)"));
    QCOMPARE(m_ed->GetSelectedText(), QStringLiteral("in the back"));
    // Clearing leaves no selection in either part.
    m_ed->ClearSelection();
    QVERIFY(!m_ed->isthereSelection());
    m_ed->setFrontData(QString());
}

void tst_EditorData::focusBackElementPutsTheCaretBack() {
    m_ed->setBackData(QStringLiteral("abcdef"));
    // Puts the caret between "abc" and "def", then moves the focus to the front.
    caretAt(3);
    m_ed->FocusFrontElement();
    QTRY_VERIFY(m_ed->FrontWB->evaluate(QStringLiteral("document.hasFocus()")).toBool());
    m_ed->FocusBackElement();
    QTRY_VERIFY(back(QStringLiteral("document.hasFocus()")).toBool());
    // Focusing the back again brings back the caret it had, offset 3, rather than some default
    // position.
    QCOMPARE(back(QStringLiteral("getSelection().anchorOffset")).toInt(), 3);
    QVERIFY(m_ed->InsertEditorData(QStringLiteral("<b>X</b>")));
    // The insert lands at the restored caret and adds only the text X, so the back reads abcXdef.
    QCOMPARE(backText(), QStringLiteral("abcXdef"));
}

// ---- InsertEditorData ---------------------------------------------------------------------------------

void tst_EditorData::insertRefused() {
    m_ed->setBackData(QStringLiteral("<p>kept</p>"));
    // Known clipboard text, so the end checks can prove that refused inserts left the clipboard
    // alone.
    QGuiApplication::clipboard()->setText(QStringLiteral("theirs"));
    // Empty content is refused.
    QVERIFY(!m_ed->InsertEditorData(QString()));
    m_ed->toggleReadOnly(true);
    // Read-only mode refuses.
    QVERIFY(!m_ed->InsertEditorData(QStringLiteral("<b>x</b>")));
    m_ed->toggleReadOnly(false);
    // While another clipboard operation runs.
    {
        // While another ClipboardGuard is alive, the insert is refused.
        const ClipboardGuard other;
        QVERIFY(!m_ed->InsertEditorData(QStringLiteral("<b>x</b>")));
    }
    // The back is unchanged, the clipboard still holds the text set above, and no HTML was left on
    // it.
    QCOMPARE(m_ed->getBackData(), QStringLiteral("<p>kept</p>"));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("theirs"));
    QVERIFY(!QGuiApplication::clipboard()->mimeData()->hasHtml());
}

void tst_EditorData::insertAfterASelectedWord() {
    m_ed->setBackData(QStringLiteral("one two three"));
    caretAt(0);
    // Selects "two" (offsets 4 to 7 of "one two three").
    back(QStringLiteral("(function(){var t=document.body.firstChild;var r=document.createRange();r.setStart(t,4);"
                        "r.setEnd(t,7);var s=getSelection();s.removeAllRanges();s.addRange(r);})()"));
    // The content goes in after the selection and does not replace it, giving "one twoN three".
    QVERIFY(m_ed->InsertEditorData(QStringLiteral("<i>N</i>")));
    // No-break spaces are turned into blanks before comparing, because the engine may write the
    // blanks near the insert that way.
    QCOMPARE(backText().replace(QChar(0xA0), QLatin1Char(' ')), QStringLiteral("one twoN three"));
    // The pattern allows attributes on the inserted tag.
    QVERIFY(m_ed->getBackData().contains(QRegularExpression(QStringLiteral("two<i[^>]*>N</i>"))));
}

void tst_EditorData::insertAtTheEndForADownload() {
    m_ed->setBackData(QStringLiteral("<p>first</p><p>last</p>"));
    caretAt(0);
    // With the second argument true, the content goes at the end of the back even though the caret
    // is at offset 0.
    QVERIFY(m_ed->InsertEditorData(QStringLiteral("<b>D</b>"), true));
    // simplified() folds the paragraph break into one blank, so "first", "last" and the appended
    // "D" read "first lastD".
    QCOMPARE(backText().simplified(), QStringLiteral("first lastD"));
}

void tst_EditorData::clipboardComesBack_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("failPaste");
    // Four clipboard kinds, each run once with the paste succeeding and once with it failing,
    // which makes eight rows.
    for (const char* kind : {"text", "picture", "files", "empty"}) {
        QTest::addRow("%s", kind) << kind << false;
        QTest::addRow("%s, paste fails", kind) << kind << true;
    }
}

void tst_EditorData::clipboardComesBack() {
    QFETCH(QString, kind);
    QFETCH(bool, failPaste);
    // A 6 x 5 picture with a known fill, compared exactly after the insert.
    QImage image(6, 5, QImage::Format_RGB32);
    image.fill(QColor(10, 200, 30));
    const QList<QUrl> files = {QUrl::fromLocalFile("/tmp/a.mp3"), QUrl::fromLocalFile("/tmp/b c.png")};
    // QClipboard takes ownership of the mime data it is given. For "empty" the data has no formats
    // at all.
    auto* before = new QMimeData;
    if (kind == "text")
        before->setText(QStringLiteral("abc"));
    else if (kind == "picture")
        before->setImageData(image);
    else if (kind == "files")
        before->setUrls(files);
    QGuiApplication::clipboard()->setMimeData(before);
    if (failPaste)
        m_ed->BeforeBackPaste = [] { throw RunTimeError(5, QStringLiteral("test"), QStringLiteral("forced")); };
    m_ed->setBackData(QStringLiteral("x"));
    // Caret after "x", so a successful insert reads "xin".
    caretAt(1);
    QCOMPARE(m_ed->InsertEditorData(QStringLiteral("<b>in</b>")), !failPaste);
    QCOMPARE(backText(), failPaste ? QStringLiteral("x") : QStringLiteral("xin"));
    // When the clipboard has no data at all, the checks run on an empty QMimeData, so every has*
    // check expects false.
    const QMimeData nothing;
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data)
        data = &nothing;
    // In every row, no HTML from the insert is left behind.
    QCOMPARE(data->hasHtml(), false);
    QCOMPARE(data->hasImage(), kind == "picture");
    if (kind == "picture")
        QCOMPARE(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32), image);
    QCOMPARE(data->hasUrls(), kind == "files");
    if (kind == "files")
        QCOMPARE(data->urls(), files);
    // Plain text is only expected for the text row, and only with its original content.
    QCOMPARE(data->hasFormat(QStringLiteral("text/plain")), kind == "text");
    if (kind == "text")
        QCOMPARE(data->text(), QStringLiteral("abc"));
}

// ---- the insert commands ----------------------------------------------------------------------------------

void tst_EditorData::insertPictureFile() {
    QTemporaryDir source;
    // The capital extension checks that the media folder gets a ".png" name in lower case.
    const QString path = source.path() + "/Holiday.PNG";
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::yellow);
    QVERIFY(image.save(path, "PNG"));
    installPlayer();
    const QStringList before = QDir(BaseMod::MediaFolder).entryList(QDir::Files);
    QStringList seen;
    bool playingMeanwhile = true;
    // The driver answers the dialog with the picture's path and notes whether the player was
    // playing while the dialog was open.
    ModalDriver driver({openFile(path, &seen, [&] { playingMeanwhile = m_playing; })});
    m_ed->insert_picture_file();
    QVERIFY(driver.done());
    // The picture is processed after insert_picture_file returns, so the case waits up to a minute
    // for the pending work to end.
    QTRY_VERIFY_WITH_TIMEOUT(!m_ed->picturesPending(), 60000);
    QCOMPARE(seen.value(0), QStringLiteral("Insert picture file"));
    QVERIFY2(seen.value(1).contains(QStringLiteral("*.bmp *.jpg *.gif *.wmf *.emf *.dib *.png")),
             qPrintable(seen.value(1)));
    QVERIFY(!playingMeanwhile);
    // The player was paused during the dialog and resumed after it: exactly one pause and then one
    // play.
    QCOMPARE(m_playerCalls, (QStringList{"pause", "play"}));
    // The new file is found by comparing the folder before and after. Exactly one is expected, and
    // its name must not start with i_.
    QStringList added = QDir(BaseMod::MediaFolder).entryList(QDir::Files);
    for (const QString& name : before)
        added.removeAll(name);
    QCOMPARE(added.size(), 1);
    QVERIFY2(added.first().endsWith(QStringLiteral(".png")), qPrintable(added.first()));
    QVERIFY(!added.first().startsWith(QStringLiteral("i_")));
    const QString html = m_ed->getBackData();
    // The back refers to the copy by its media address and marks it with alt J.
    QVERIFY2(html.contains(QStringLiteral("src=\"%1\"").arg(mediaAddress(added.first()))), qPrintable(html));
    QVERIFY(html.contains(QStringLiteral("alt=\"J\"")));

    // A cancelled dialog inserts nothing; the player goes on.
    m_playerCalls.clear();
    m_playing = true;
    // The cancelled dialog also pauses and resumes the player.
    ModalDriver cancel({openFile(QString(), &seen)});
    m_ed->insert_picture_file();
    QVERIFY(cancel.done());
    QCOMPARE(m_ed->getBackData(), html);
    QCOMPARE(m_playerCalls, (QStringList{"pause", "play"}));
}

void tst_EditorData::insertPictureFileWhoseCopyFails() {
    QTemporaryDir source;
    const QString path = source.path() + "/p.png";
    QVERIFY(QImage(3, 3, QImage::Format_RGB32).save(path, "PNG"));
    const QString mediaFolder = BaseMod::MediaFolder;
    // The folder points inside a directory that does not exist, so the copy into it fails.
    BaseMod::MediaFolder = source.path() + "/missing/J/";
    QStringList seen;
    ModalDriver driver({openFile(path, &seen)});
    m_ed->insert_picture_file();
    // Restored as soon as insert_picture_file returns, so later cases get the real folder.
    BaseMod::MediaFolder = mediaFolder;
    QVERIFY(driver.done());
    QTRY_VERIFY_WITH_TIMEOUT(!m_ed->picturesPending(), 60000);
    // The failed copy inserts nothing.
    QCOMPARE(m_ed->getBackData(), QString());
    // The balloon may already be gone again when the dialog's window hands back the activation.
    QTRY_COMPARE(HelpFrm::instance()->tipText(), QStringLiteral("Process Failed"));
    // Ends the balloon so it does not stay up into the next case.
    HelpFrm::instance()->cancelshow();
}

void tst_EditorData::insertAudioFileThroughTheCopyWindow() {
    QTemporaryDir source;
    const QString path = source.path() + "/song.mp3";
    // A 200000-byte file, so the copy in the media folder can be checked by size.
    QVERIFY(testsupport::writeFile(path, QByteArray(200000, 'a')));
    QStringList seen;
    ModalDriver driver({openFile(path, &seen)});
    m_ed->insert_audio_file();
    QVERIFY(driver.done());
    QCOMPARE(seen.value(0), QStringLiteral("Insert audio file"));
    QVERIFY(seen.value(1).contains(QStringLiteral("*.mp3 *.wma *.ogg *.wav")));
    const QString html = m_ed->getBackData();
    const QRegularExpressionMatch marker =
        QRegularExpression(QStringLiteral("alt=\"M, (i_[^\"]+\\.mp3)\"")).match(html);
    QVERIFY2(marker.hasMatch(), qPrintable(html));
    QVERIFY(html.contains(mediaAddress(QStringLiteral("audio.png"))));
    // The copy named in the marker has the full size of the source.
    QCOMPARE(QFileInfo(BaseMod::MediaFolder + marker.captured(1)).size(), 200000);

    // Video: the dialog's own title and list; cancelled.
    ModalDriver video({openFile(QString(), &seen)});
    m_ed->insert_video_file();
    QVERIFY(video.done());
    // The second dialog's title and filters are entries 2 and 3 of seen.
    QCOMPARE(seen.value(2), QStringLiteral("Insert video file"));
    QVERIFY(seen.value(3).contains(QStringLiteral("*.avi *.mpg *.mpeg *.mp4 *.wmv *.mkv *.asf *.flv *.rmvb *.3gp")));
    // The cancelled video dialog leaves the back as the audio insert left it.
    QCOMPARE(m_ed->getBackData(), html);
}

void tst_EditorData::recordingMarkerComesFirst() {
    // Without the recording window nothing happens.
    m_ed->insert_record_file();
    // With no hook installed, no recording window is open and the back stays empty.
    QVERIFY(!FormsModule::RecordingDialogOpen);
    QCOMPARE(m_ed->getBackData(), QString());

    installPlayer();
    QWidget recordingWindow;
    QStringList opened;
    QString backWhenOpened;
    bool playingWhenOpened = true;
    QWidget* parentWhenOpened = nullptr;
    // Records what the editor passes and notes the back and the player at the moment the window
    // opens, which shows the marker is put in before the window is up.
    EditorHooks::OpenRecordingWindow() = [&](QWidget* parentForm, const QString& name, const QString& path) {
        opened << name << path;
        parentWhenOpened = parentForm;
        backWhenOpened = m_ed->getBackData();
        playingWhenOpened = m_playing;
        return &recordingWindow;
    };
    m_ed->insert_record_file();
    QCOMPARE(opened.size(), 2);
    QCOMPARE(parentWhenOpened, &m_window);
    // The name is r_ followed by twelve digits and .mp3.
    QVERIFY2(QRegularExpression(QStringLiteral("^r_\\d{12}\\.mp3$")).match(opened.at(0)).hasMatch(),
             qPrintable(opened.at(0)));
    // The path is the media folder plus that name, and no file exists there yet.
    QCOMPARE(opened.at(1), BaseMod::MediaFolder + opened.at(0));
    QVERIFY(!QFileInfo::exists(opened.at(1)));
    // The back already holds the marker "M, name" and the record.png picture when the window
    // opens.
    QVERIFY2(backWhenOpened.contains(QStringLiteral("alt=\"M, %1\"").arg(opened.at(0))),
             qPrintable(backWhenOpened + " " + opened.at(0)));
    QVERIFY(backWhenOpened.contains(mediaAddress(QStringLiteral("record.png"))));
    // The player was paused while the window opened, then resumed.
    QVERIFY(!playingWhenOpened);
    QCOMPARE(m_playerCalls, (QStringList{"pause", "play"}));
    // The open window, its file name and the window itself are kept on FormsModule.
    QVERIFY(FormsModule::RecordingDialogOpen);
    QCOMPARE(FormsModule::RecordFileName, opened.at(0));
    QCOMPARE(FormsModule::RecordingDialog.data(), &recordingWindow);

    // One recording at a time.
    m_ed->insert_record_file();
    // The second call opens no window and adds no second marker.
    QCOMPARE(opened.size(), 2);
    QCOMPARE(m_ed->getBackData(), backWhenOpened);
}

QTEST_MAIN(tst_EditorData)
#include "tst_editordata.moc"
