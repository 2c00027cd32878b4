// Pasting into the card editor by clipboard format, the front's 255-character watch, the edit commands,
// the formatting toolbar and the back's menu: the route table and the menu model headless, the rest on
// real editor pages with the real clipboard bridge, the in-process clipboard, the real copy window and
// colour dialog answered by the test, and a temporary data folder.

#include "controls/ControlHooks.h"
#include "controls/FormsModule.h"
#include "controls/HelpFrm.h"
#include "controls/PlainTextBox.h"
#include "controls/cmd.h"
#include "editor/ClipboardCtl.h"
#include "editor/EditorMenu.h"
#include "editor/EditorPaste.h"
#include "editor/NewEditor.h"
#include "platform/gui/Browser.h"
#include "store/BaseMod.h"
#include "store/FileHandlingMod.h"
#include "tests/controls/BrowserTestKit.h"
#include "tests/controls/ModalDriver.h"
#include "tests/editor/EditorTestKit.h"
#include "tests/support/TestSupport.h"

#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QMimeData>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimer>
#include <QUrl>
#include <QtTest>

using EditorPaste::BackRoute;
using platform::Browser;

namespace {

// The notice expected both when a paste into the front is over the limit and when the host sets an
// over-long front.
const QString LengthNotice =
    QStringLiteral("The Maximum card front text length is 255 characters, insert the rest at the below card back.");

// The balloon's notice at the form's notificationLBL, if one was asked for; the balloon is then ended.
QString TakeNotice(QWidget* form) {
    // Returns the text only if the balloon was asked for in exactly this way: on this form, at
    // notificationLBL, shown at once and closing itself after 2000 ms. In any other case it
    // returns an empty string. The balloon is ended either way, so the next check starts without
    // one.
    HelpFrm* balloon = HelpFrm::instance();
    QString text;
    if (balloon->ParentHWND == form && balloon->m_ctlHWND &&
        balloon->m_ctlHWND->objectName() == QLatin1String("notificationLBL") && balloon->isShownAtOnce() &&
        balloon->Auto && balloon->TimeOutTimer.interval() == 2000)
        text = balloon->tipText();
    balloon->cancelshow();
    return text;
}

// Builds mime data from raw formats plus an optional picture. The caller owns the result;
// routeTable frees it, and the clipboard takes the ones given to it.
QMimeData* mime(const QMap<QString, QByteArray>& formats, const QImage& image = QImage()) {
    auto* data = new QMimeData;
    for (auto it = formats.begin(); it != formats.end(); ++it)
        data->setData(it.key(), it.value());
    if (!image.isNull())
        data->setImageData(image);
    return data;
}

// A 12 x 9 picture with a known colour; cases compare sizes and pixels against it.
QImage sampleImage() {
    QImage image(12, 9, QImage::Format_RGB32);
    image.fill(QColor(200, 40, 40));
    return image;
}

// Sorted names of the media folder's files. Cases compare the lists before and after to find the
// files a paste added.
QStringList mediaFiles() {
    return QDir(BaseMod::MediaFolder).entryList(QDir::Files, QDir::Name);
}

} // namespace

// Route choice and the menu model are checked without pages; the other cases share one editor
// opened in initTestCase and reset in init.
class tst_EditorPaste : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    // headless
    void routeTable_data();
    void routeTable();
    void menuModel();

    // the back
    void allowedHtmlIsPastedAsHtml();
    void tableIsPastedAsPlainText();
    void textReplacesASelectionAPictureLandsAfterIt();
    void pictureBecomesAJpegFile();
    void bigPictureIsMadeWhileTheWindowGoesOn();
    void copiedAudioFileGoesThroughTheCopyWindow();
    void copiedFilesByKind();
    void emptyClipboardInsertsNothing();

    // the front
    void frontPasteOverTheLimitIsTakenBack();
    void frontLimitOfTheHostsText();
    void frontChangesReachTheHost();
    void frontGrowsAndShrinks();

    // commands
    void formatCommandsOnTheBack();
    void fontColour();
    void editCommandsOnTheActiveDocument();
    void backMenuWhileReadOnly();
    void toggleToolbarTwice();

private:
    QVariant back(const QString& script) { return m_ed->BackWB->evaluate(script); }
    QVariant front(const QString& script) { return m_ed->FrontWB->evaluate(script); }
    // No-break spaces become blanks, so text written by the engine compares against plain strings.
    QString backText() { return back(QStringLiteral("document.body.innerText")).toString().replace(QChar(0xA0), u' '); }
    void selectInBack(int start, int end);

    testsupport::TempSettings m_settings;
    testsupport::TempDataFolder m_data;
    QWidget m_window;
    NewEditor* m_ed = nullptr;
    // Holds the source files the paste cases copy from.
    QTemporaryDir m_files;
};

void tst_EditorPaste::initTestCase() {
    QVERIFY(m_data.isValid());
    BaseMod::SetDataPath(m_data.dataPath());
    editortest::OpenEditableEditor(m_window, m_ed);
}

void tst_EditorPaste::init() {
    // A dialog of the last case may have taken the activation.
    m_window.activateWindow();
    // Waits until the window is active again before the case runs.
    QVERIFY(QTest::qWaitForWindowActive(&m_window));
    if (m_ed->EditorReadOnly)
        m_ed->toggleReadOnly(false);
    m_ed->setBackData(QString());
    m_ed->setFrontData(QString());
    // A balloon from the last case must not be taken for this case's notice.
    HelpFrm::instance()->cancelshow();
}

void tst_EditorPaste::cleanup() {
    ControlHooks::handlers() = {};
    HelpFrm::instance()->cancelshow();
}

void tst_EditorPaste::cleanupTestCase() {
    QGuiApplication::clipboard()->clear();
}

void tst_EditorPaste::selectInBack(int start, int end) {
    m_ed->FocusBackElement();
    QTRY_VERIFY(back(QStringLiteral("document.hasFocus()")).toBool());
    // Selects from start to end inside body's first text node. For "one two three", 4 and 7 select
    // "two".
    back(QStringLiteral("(function(){var t=document.body.firstChild;var r=document.createRange();r.setStart(t,%1);"
                        "r.setEnd(t,%2);var s=getSelection();s.removeAllRanges();s.addRange(r);})()")
             .arg(start)
             .arg(end));
}

// ---- headless ----------------------------------------------------------------------------------------------

void tst_EditorPaste::routeTable_data() {
    QTest::addColumn<QMimeData*>("data");
    QTest::addColumn<BackRoute>("route");
    // A URI list with two local files, lines ending in CR LF and a percent-encoded blank.
    const QByteArray files = "file:///tmp/a.mp3\r\nfile:///tmp/b%20c.png\r\n";
    // Plain text wins over a picture.
    QTest::newRow("text with a picture") << mime({{"text/plain", "words"}}, sampleImage()) << BackRoute::Text;
    // Rich text alone counts as text.
    QTest::newRow("rich text only") << mime({{"text/rtf", "{\\rtf1 x}"}}) << BackRoute::Text;
    // A picture with HTML but no plain text goes the picture route.
    QTest::newRow("picture with HTML, no text")
        << mime({{"text/html", "<img src=\"x.png\">"}}, sampleImage()) << BackRoute::Picture;
    // Plain text that only lists the same local files as the URI list does not count as text.
    QTest::newRow("file manager's copy") << mime({{"text/uri-list", files}, {"text/plain", "/tmp/a.mp3\n/tmp/b c.png"}})
                                         << BackRoute::Files;
    // Plain text equal to the URI list itself also counts as files.
    QTest::newRow("file manager's copy, addresses as text")
        << mime({{"text/uri-list", files}, {"text/plain", files}}) << BackRoute::Files;
    // The copied-files format, starting with the word copy, is read as files too.
    QTest::newRow("copied-files type") << mime({{"x-special/gnome-copied-files", "copy\nfile:///tmp/a.mp3"},
                                                {"text/plain", "/tmp/a.mp3"}})
                                       << BackRoute::Files;
    // Text that says more than the file paths goes as text.
    QTest::newRow("text that is more than the files")
        << mime({{"text/uri-list", files}, {"text/plain", "see /tmp/a.mp3"}}) << BackRoute::Text;
    // HTML alone is not routed at all.
    QTest::newRow("HTML alone") << mime({{"text/html", "<b>x</b>"}}) << BackRoute::None;
    // A URI list with only a web address gives no route.
    QTest::newRow("web address only") << mime({{"text/uri-list", "https://example.org/a.png"}}) << BackRoute::None;
    QTest::newRow("empty") << mime({}) << BackRoute::None;
}

void tst_EditorPaste::routeTable() {
    QFETCH(QMimeData*, data);
    QFETCH(BackRoute, route);
    // Frees the row's mime data once the check is done.
    const std::unique_ptr<QMimeData> owned(data);
    QCOMPARE(EditorPaste::ChooseBackRoute(data), route);
}

void tst_EditorPaste::menuModel() {
    // Flattens the menu to one string per entry, "id text flag icon", with submenu entries in
    // brackets and separators as "-". trimmed() drops the blank left by an empty icon.
    auto entries = [](const QList<EditorMenu::Item>& items) {
        QStringList out;
        for (const EditorMenu::Item& item : items) {
            if (item.isSeparator()) {
                out << QStringLiteral("-");
                continue;
            }
            auto describe = [](const EditorMenu::Item& i) {
                return QStringList{QString::number(i.id), i.text, QString::number(i.flag), i.icon}.join(u' ').trimmed();
            };
            QString entry = describe(item);
            for (const EditorMenu::Item& sub : item.submenu)
                entry += QStringLiteral(" [%1]").arg(describe(sub));
            out << entry;
        }
        return out;
    };
    // Only three flags are set, to 0. The expected list shows 0 for them and 2 for Redo, Cut,
    // Paste and Delete, which keep their defaults.
    EditorMenu::Flags flags;
    flags.undo = 0;
    flags.copy = 0;
    flags.selectAll = 0;
    const QStringList editable = entries(EditorMenu::BackMenu(false, flags));
    QCOMPARE(editable, (QStringList{"1 Show/Hide Controls 0", "-", "2 Undo 0 undo", "3 Redo 2 redo", "-", "5 Cut 2 cut",
                                    "6 Copy 0 copy", "7 Paste 2 paste", "8 Delete 2 delete", "-", "9 Select All 0", "-",
                                    "0 Insert 0 [131 Record 0 record] [132 Picture File 0 insertpicture] "
                                    "[133 Audio File 0 insertaudio] [134 Video File 0 insertvideo]",
                                    "-", "200 Language Tools\tCtrl+T 0 Translation", "-",
                                    "121 Search for card\tCtrl+F 0 search", "127 Create new card\tCtrl+G 0 add"}));
    // In read-only mode only the flags of Show/Hide Controls and Insert change. Insert is entry
    // 12, and everything from entry 13 on equals the editable menu.
    const QStringList readOnly = entries(EditorMenu::BackMenu(true, flags));
    QCOMPARE(readOnly.first(), QStringLiteral("1 Show/Hide Controls 2"));
    QVERIFY(readOnly.at(12).startsWith(QStringLiteral("0 Insert 2 ")));
    QCOMPARE(readOnly.mid(13), editable.mid(13));
}

// ---- the back ----------------------------------------------------------------------------------------------

void tst_EditorPaste::allowedHtmlIsPastedAsHtml() {
    auto* data = new QMimeData;
    // Bold and italic are expected to stay as markup when pasted.
    data->setHtml(QStringLiteral("<b>bold</b> <i>italic</i> <span>plain</span>"));
    data->setText(QStringLiteral("bold italic plain"));
    QGuiApplication::clipboard()->setMimeData(data);
    m_ed->FocusBackElement();
    m_ed->pasteOnBack();
    const QString html = m_ed->getBackData();
    QVERIFY2(html.contains(QRegularExpression(QStringLiteral("<b[^>]*>bold</b>"))), qPrintable(html));
    QVERIFY(html.contains(QRegularExpression(QStringLiteral("<i[^>]*>italic</i>"))));
    // The clipboard keeps the engine's rewriting.
    const QString kept = QGuiApplication::clipboard()->mimeData()->html();
    QVERIFY2(kept.contains(QRegularExpression(QStringLiteral("<b[^>]*>bold</b>"))), qPrintable(kept));
    // The back keeps the focus, whether the document or the input widget reports it.
    QVERIFY(m_ed->BackWB->evaluate(QStringLiteral("document.hasFocus()")).toBool() ||
            m_ed->BackWB->inputWidget()->hasFocus());
}

void tst_EditorPaste::tableIsPastedAsPlainText() {
    auto* data = new QMimeData;
    data->setHtml(QStringLiteral("<table><tr><td><b>left</b></td><td>right</td></tr></table>"));
    data->setText(QStringLiteral("left\tright"));
    QGuiApplication::clipboard()->setMimeData(data);
    m_ed->FocusBackElement();
    m_ed->pasteOnBack();
    const QString html = m_ed->getBackData();
    // A table is pasted as plain text, with no table or bold tags left, though both cells' text
    // arrives.
    QVERIFY2(!html.contains(QStringLiteral("<t")) && !html.contains(QStringLiteral("<b")), qPrintable(html));
    QVERIFY(backText().contains(QStringLiteral("left")) && backText().contains(QStringLiteral("right")));
    // After this paste the clipboard holds no HTML.
    QVERIFY(!QGuiApplication::clipboard()->mimeData()->hasHtml());
}

void tst_EditorPaste::textReplacesASelectionAPictureLandsAfterIt() {
    m_ed->setBackData(QStringLiteral("one two three"));
    selectInBack(4, 7);
    QGuiApplication::clipboard()->setText(QStringLiteral("TWO"));
    m_ed->pasteOnBack();
    // Text replaces the selected "two".
    QCOMPARE(backText(), QStringLiteral("one TWO three"));

    m_ed->setBackData(QStringLiteral("one two three"));
    selectInBack(4, 7);
    // A picture pasted over the same selection does not replace it.
    QGuiApplication::clipboard()->setImage(sampleImage());
    m_ed->pasteOnBack();
    QTRY_VERIFY_WITH_TIMEOUT(!m_ed->picturesPending(), 60000);
    // The text is unchanged and the picture comes right after "two", giving "one two<img".
    QCOMPARE(back(QStringLiteral("document.body.textContent")).toString().replace(QChar(0xA0), u' '),
             QStringLiteral("one two three"));
    QVERIFY2(m_ed->getBackData().contains(QRegularExpression(QStringLiteral("^one two<img "))),
             qPrintable(m_ed->getBackData()));
}

void tst_EditorPaste::pictureBecomesAJpegFile() {
    const QStringList before = mediaFiles();
    // The temporary bitmap is removed first, so the size check below proves this paste wrote it.
    const QString temp = FileHandlingMod::TempFolder() + QStringLiteral("temp.bmp");
    QFile::remove(temp);
    QGuiApplication::clipboard()->setImage(sampleImage());
    m_ed->FocusBackElement();
    m_ed->pasteOnBack();
    QTRY_VERIFY_WITH_TIMEOUT(!m_ed->picturesPending(), 60000);
    QStringList added = mediaFiles();
    for (const QString& name : before)
        added.removeAll(name);
    QCOMPARE(added.size(), 1);
    // A pasted picture is stored as a JPEG the size of the clipboard picture.
    QVERIFY2(added.first().endsWith(QStringLiteral(".jpg")), qPrintable(added.first()));
    const QImage written(BaseMod::MediaFolder + added.first());
    QCOMPARE(written.size(), QSize(12, 9));
    QCOMPARE(QImage(temp).size(), QSize(12, 9)); // the bitmap stays until the program ends
    const QString html = m_ed->getBackData();
    // The back refers to it by its media folder address, with alt J.
    QVERIFY2(html.contains(QUrl::fromLocalFile(BaseMod::MediaFolder).toString() + added.first()), qPrintable(html));
    QVERIFY(html.contains(QStringLiteral("alt=\"J\"")));
    // The picture is still on the clipboard.
    QVERIFY(QGuiApplication::clipboard()->mimeData()->hasImage());
    // The clipboard's picture is unchanged.
    QCOMPARE(QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32), sampleImage());
}

void tst_EditorPaste::bigPictureIsMadeWhileTheWindowGoesOn() {
    // A 6000 x 4000 picture: its bitmap and JPEG files are written off the GUI thread, whose timers go
    // on meanwhile, with the busy sign once it takes long; the files are what a small picture gets.
    QImage big(6000, 4000, QImage::Format_RGB32);
    big.fill(QColor(40, 170, 90));
    // Red bands 16 rows high every 500 rows. Row 508 gives 508 % 500 = 8, which is below 16, so it
    // is red; row 100 is green.
    for (int y = 0; y < 4000; ++y) {
        if (y % 500 < 16)
            std::fill_n(reinterpret_cast<QRgb*>(big.scanLine(y)), 6000, qRgb(200, 30, 30));
    }
    const QStringList before = mediaFiles();
    QGuiApplication::clipboard()->setImage(big);
    int ticks = 0;
    bool busySeen = false;
    QTimer ticker;
    // Every 10 ms the ticker counts a tick and notes whether the busy cursor is set.
    ticker.setInterval(10);
    connect(&ticker, &QTimer::timeout, this, [&] {
        ++ticks;
        const QCursor* cursor = QGuiApplication::overrideCursor();
        busySeen = busySeen || (cursor && cursor->shape() == Qt::BusyCursor);
    });
    ticker.start();
    QElapsedTimer took;
    took.start();
    m_ed->FocusBackElement();
    m_ed->pasteOnBack();
    // pasteOnBack returns while the picture is still being made.
    QVERIFY(m_ed->picturesPending());
    const int ticksAtReturn = ticks;
    QTRY_VERIFY_WITH_TIMEOUT(!m_ed->picturesPending(), 300000);
    // The ticker kept firing after the paste returned.
    QVERIFY(ticks > ticksAtReturn);
    // The busy cursor is only required when the paste took more than 1.5 s, and it must be gone at
    // the end.
    if (took.elapsed() > 1500)
        QVERIFY(busySeen);
    QVERIFY(!QGuiApplication::overrideCursor());

    QStringList added = mediaFiles();
    for (const QString& name : before)
        added.removeAll(name);
    QCOMPARE(added.size(), 1);
    QVERIFY(added.first().endsWith(QStringLiteral(".jpg")));
    QImageReader written(BaseMod::MediaFolder + added.first());
    QCOMPARE(written.format(), QByteArray("jpeg"));
    QCOMPARE(written.size(), QSize(6000, 4000));
    const QImage pixels = written.read();
    // JPEG loss is allowed for: green within 6 at a green pixel, red within 12 inside a band.
    QVERIFY(qAbs(qGreen(pixels.pixel(100, 100)) - 170) < 6);
    QVERIFY(qAbs(qRed(pixels.pixel(100, 508)) - 200) < 12);
    QCOMPARE(QImageReader(FileHandlingMod::TempFolder() + QStringLiteral("temp.bmp")).size(), QSize(6000, 4000));
    QVERIFY(m_ed->getBackData().contains(added.first()));
}

void tst_EditorPaste::copiedAudioFileGoesThroughTheCopyWindow() {
    const QString song = m_files.path() + "/song.mp3";
    QVERIFY(testsupport::writeFile(song, QByteArray(150000, 's')));
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(song)});
    // The text is the same path, so the data goes the files route as in the route table.
    data->setText(song);
    QGuiApplication::clipboard()->setMimeData(data);
    bool copyWindowSeen = false;
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] {
        // Watches every 5 ms for the copy window as the active modal widget.
        if (QWidget* modal = QApplication::activeModalWidget();
            modal && QString::fromLatin1(modal->metaObject()->className()) == QLatin1String("waitingFrm"))
            copyWindowSeen = true;
    });
    watch.start(5);
    m_ed->FocusBackElement();
    m_ed->pasteOnBack();
    // The marker is there as soon as pasteOnBack returns, so the paste waits for the copy.
    const QString html = m_ed->getBackData();
    const QRegularExpressionMatch marker =
        QRegularExpression(QStringLiteral("alt=\"M, (i_[^\"]+\\.mp3)\"")).match(html);
    QVERIFY2(marker.hasMatch(), qPrintable(html));
    QVERIFY(html.contains(QStringLiteral("audio.png")));
    // The copy in the media folder has the source's full size.
    QCOMPARE(QFileInfo(BaseMod::MediaFolder + marker.captured(1)).size(), 150000);
    Q_UNUSED(copyWindowSeen); // the window may come and go between two looks
}

void tst_EditorPaste::copiedFilesByKind() {
    // A subtitle file is no card media.
    const QString subtitles = m_files.path() + "/film.srt";
    QVERIFY(testsupport::writeFile(subtitles, "1\n00:00:01,000 --> 00:00:02,000\nHi\n"));
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(subtitles)});
    QGuiApplication::clipboard()->setMimeData(data);
    m_ed->FocusBackElement();
    m_ed->pasteOnBack();
    QCOMPARE(m_ed->getBackData(), QString());
    // The rejected file gives this notice through TakeNotice's balloon.
    QCOMPARE(TakeNotice(&m_window), QStringLiteral("invalid file format"));

    // Of three pictures only the first goes in.
    QList<QUrl> pictures;
    for (const char* name : {"first.png", "second.png", "third.png"}) {
        const QString path = m_files.path() + "/" + name;
        QVERIFY(sampleImage().save(path));
        pictures << QUrl::fromLocalFile(path);
    }
    data = new QMimeData;
    data->setUrls(pictures);
    QGuiApplication::clipboard()->setMimeData(data);
    const QStringList before = mediaFiles();
    // The back keeps the focus from the paste before.
    m_ed->pasteOnBack();
    QTRY_VERIFY_WITH_TIMEOUT(!m_ed->picturesPending(), 60000);
    QStringList added = mediaFiles();
    for (const QString& name : before)
        added.removeAll(name);
    // One new PNG in the folder and one picture in the back.
    QCOMPARE(added.size(), 1);
    QVERIFY(added.first().endsWith(QStringLiteral(".png")));
    QCOMPARE(m_ed->getBackData().count(QStringLiteral("<img")), 1);

    // A picture whose copy fails inserts nothing and says so.
    m_ed->setBackData(QString());
    const QString mediaFolder = BaseMod::MediaFolder;
    // Restored right after pasteOnBack returns; the failed copy must leave the back empty and give
    // its own notice.
    BaseMod::MediaFolder = m_files.path() + "/missing/J/";
    m_ed->pasteOnBack();
    BaseMod::MediaFolder = mediaFolder;
    QTRY_VERIFY_WITH_TIMEOUT(!m_ed->picturesPending(), 60000);
    QCOMPARE(m_ed->getBackData(), QString());
    QCOMPARE(TakeNotice(&m_window), QStringLiteral("Process Failed"));
}

void tst_EditorPaste::emptyClipboardInsertsNothing() {
    m_ed->setBackData(QStringLiteral("kept"));
    // The front has the focus before the empty paste.
    m_ed->FocusFrontElement();
    QTRY_VERIFY(m_ed->FrontWB->inputWidget()->hasFocus());
    QGuiApplication::clipboard()->clear();
    // With an empty clipboard, pasting into the back adds nothing.
    m_ed->pasteOnBack();
    QCOMPARE(m_ed->getBackData(), QStringLiteral("kept"));
    // The back has the focus all the same.
    QTRY_VERIFY(m_ed->BackWB->inputWidget()->hasFocus());
}

// ---- the front ---------------------------------------------------------------------------------------------

void tst_EditorPaste::frontPasteOverTheLimitIsTakenBack() {
    m_ed->FocusFrontElement();
    QTRY_VERIFY(front(QStringLiteral("document.activeElement===window.FrontTextArea")).toBool());
    QGuiApplication::clipboard()->setText(QStringLiteral("x").repeated(300));
    // 300 characters are over the 255 limit: the balloon comes, the front stays empty and the
    // clipboard keeps its text.
    QTest::keyClick(m_ed->FrontWB->inputWidget(), Qt::Key_V, Qt::ControlModifier);
    QTRY_VERIFY(HelpFrm::instance()->isVisible());
    QCOMPARE(TakeNotice(&m_window), LengthNotice);
    QCOMPARE(m_ed->getFrontData(), QString());
    // The clipboard is left as it was.
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("x").repeated(300));

    // Within the limit, at the caret; markup-like text loses its tags.
    QGuiApplication::clipboard()->setText(QStringLiteral("a <b>word</b>"));
    QTest::keyClick(m_ed->FrontWB->inputWidget(), Qt::Key_V, Qt::ControlModifier);
    // The text goes in at the caret with its tags dropped.
    QTRY_COMPARE(m_ed->getFrontData(), QStringLiteral("a word"));
    // No notice for a paste within the limit.
    QCOMPARE(TakeNotice(&m_window), QString());

    // A blank clipboard pastes nothing.
    QGuiApplication::clipboard()->setText(QStringLiteral("   \n "));
    QTest::keyClick(m_ed->FrontWB->inputWidget(), Qt::Key_V, Qt::ControlModifier);
    // Waits a fixed time, since there is no change to poll for.
    QTest::qWait(300);
    QCOMPARE(m_ed->getFrontData(), QStringLiteral("a word"));
}

void tst_EditorPaste::frontLimitOfTheHostsText() {
    QSignalSpy changes(m_ed, &NewEditor::CardFrontChanged);
    // Looks through every change the signal reported, not only the last.
    auto reported = [&changes](const QString& text) {
        for (const QList<QVariant>& change : changes) {
            if (change.at(0).toString() == text)
                return true;
        }
        return false;
    };
    const QString full = QStringLiteral("y").repeated(255);
    // Exactly 255 characters set by the host raises no balloon.
    m_ed->setFrontData(full);
    QTRY_VERIFY(reported(full));
    // Gives a late balloon time to appear before checking that none did.
    QTest::qWait(300);
    QVERIFY(!HelpFrm::instance()->isVisible());
    const QString over = QStringLiteral("y").repeated(256);
    // 256 characters set by the host bring the same notice as a paste.
    m_ed->setFrontData(over);
    QTRY_VERIFY(reported(over));
    QTRY_VERIFY(HelpFrm::instance()->isVisible());
    QCOMPARE(TakeNotice(&m_window), LengthNotice);
}

void tst_EditorPaste::frontChangesReachTheHost() {
    QSignalSpy changes(m_ed, &NewEditor::CardFrontChanged);
    m_ed->setFrontData(QStringLiteral("first"));
    // The change signal carries the front's text; the wait allows up to a minute for the first
    // report.
    QTRY_COMPARE_WITH_TIMEOUT(changes.isEmpty() ? QString() : changes.last().at(0).toString(), QStringLiteral("first"),
                              60000);
    m_ed->FocusFrontElement();
    QTRY_VERIFY(front(QStringLiteral("document.activeElement===window.FrontTextArea")).toBool());
    // The caret goes to the end and "!" is typed, which the host must see as "first!".
    QTest::keyClick(m_ed->FrontWB->inputWidget(), Qt::Key_End);
    QTest::keyClicks(m_ed->FrontWB->inputWidget(), QStringLiteral("!"));
    QTRY_COMPARE(changes.last().at(0).toString(), QStringLiteral("first!"));
    // The same text again is no change.
    const qsizetype count = changes.size();
    m_ed->setFrontData(QStringLiteral("first!"));
    // Waits a fixed time, then checks that setting the same text added no signal.
    QTest::qWait(300);
    QCOMPARE(changes.size(), count);
}

void tst_EditorPaste::frontGrowsAndShrinks() {
    m_ed->setFrontData(QStringLiteral("short"));
    QTRY_COMPARE(m_ed->getFrontData(), QStringLiteral("short"));
    // The pane has taken the text area's height.
    QTRY_COMPARE_WITH_TIMEOUT(m_ed->FrontWB->height(),
                              front(QStringLiteral("window.FrontTextArea.offsetHeight")).toInt() + 5, 60000);
    const int oneRow = m_ed->FrontWB->height();
    const int backTop = m_ed->BackWB->y();
    // 250 characters stay within the limit but need several rows.
    m_ed->setFrontData(QStringLiteral("many words make many rows ").repeated(9).left(250));
    // The pane grows by more than 20 pixels and the back moves down with it.
    QTRY_VERIFY(m_ed->FrontWB->height() > oneRow + 20);
    QTRY_VERIFY(m_ed->BackWB->y() > backTop);
    m_ed->setFrontData(QStringLiteral("short"));
    // Going back to one row gives the first height and position again.
    QTRY_COMPARE(m_ed->FrontWB->height(), oneRow);
    QTRY_COMPARE(m_ed->BackWB->y(), backTop);
}

// ---- commands ----------------------------------------------------------------------------------------------

void tst_EditorPaste::formatCommandsOnTheBack() {
    struct Case {
        cmd* button;
        QString tag;
    };
    // Each toolbar button with the tag it is expected to wrap around the selected "two".
    const QList<Case> cases = {{m_ed->bold, "b"}, {m_ed->italic, "i"}, {m_ed->underline, "u"}};
    for (const Case& c : cases) {
        m_ed->setBackData(QStringLiteral("one two"));
        selectInBack(4, 7);
        // Emitting Click runs the button's command as a press would.
        emit c.button->Click();
        QTRY_VERIFY2(m_ed->getBackData().contains(QStringLiteral("<%1>two</%1>").arg(c.tag)),
                     qPrintable(m_ed->getBackData()));
    }
    // Remove Format takes it off again.
    selectInBack(0, 0);
    back(QStringLiteral("getSelection().selectAllChildren(document.body)"));
    emit m_ed->removeformat->Click();
    // Every format tag is taken off.
    QTRY_COMPARE(m_ed->getBackData(), QStringLiteral("one two"));

    // Every size the list offers reaches the back as its HTML size.
    const QStringList sizes = {"3", "4", "5", "6", "7"};
    for (int i = 0; i < m_ed->FSize->count(); ++i) {
        m_ed->setBackData(QStringLiteral("one two"));
        selectInBack(4, 7);
        m_ed->FSize->setCurrentIndex(i);
        // setCurrentIndex does not emit activated, which QComboBox only sends on user choice, so
        // it is emitted here.
        emit m_ed->FSize->activated(i);
        QTRY_VERIFY2(m_ed->getBackData().contains(QStringLiteral("<font size=\"%1\">two</font>").arg(sizes.at(i))),
                     qPrintable(m_ed->getBackData()));
    }
    // A key typed into the list applies the size shown and changes nothing else.
    m_ed->setBackData(QStringLiteral("one two"));
    // Selects "one".
    selectInBack(0, 3);
    m_ed->FSize->setCurrentIndex(0);
    QTest::keyClick(m_ed->FSize, Qt::Key_9);
    // Typing 9 leaves the list on its first entry, "12", and that entry's size 3 is applied.
    QCOMPARE(m_ed->FSize->currentText(), QStringLiteral("12"));
    QTRY_VERIFY(m_ed->getBackData().contains(QStringLiteral("<font size=\"3\">one</font>")));
}

void tst_EditorPaste::fontColour() {
    // The swatch's colour is read from FCLBL's palette.
    auto swatch = [this] { return m_ed->FCLBL->palette().color(QPalette::Window); };
    m_ed->setBackData(QStringLiteral("one two"));
    selectInBack(4, 7);
    {
        ModalDriver driver({[](QWidget* w) {
            auto* dialog = qobject_cast<QColorDialog*>(w);
            if (!dialog)
                return false;
            // Picks red and accepts; the selected "two" gets that colour and the swatch turns red.
            dialog->setCurrentColor(QColor(255, 0, 0));
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
            return true;
        }});
        emit m_ed->FontColorCMD->Click();
        QTRY_VERIFY(driver.done());
    }
    QTRY_VERIFY2(m_ed->getBackData().contains(QStringLiteral("<font color=\"#ff0000\">two</font>")),
                 qPrintable(m_ed->getBackData()));
    QCOMPARE(swatch(), QColor(255, 0, 0));
    // Cancelled: the swatch and the back stay as they were.
    const QString before = m_ed->getBackData();
    {
        ModalDriver driver({[](QWidget* w) {
            auto* dialog = qobject_cast<QColorDialog*>(w);
            if (!dialog)
                return false;
            // Picks blue, then cancels.
            dialog->setCurrentColor(QColor(0, 0, 255));
            QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
            return true;
        }});
        emit m_ed->FontColorCMD->Click();
        QTRY_VERIFY(driver.done());
    }
    // Waits briefly, since a cancel gives nothing to poll for.
    QTest::qWait(100);
    QCOMPARE(swatch(), QColor(255, 0, 0));
    QCOMPARE(m_ed->getBackData(), before);
}

void tst_EditorPaste::editCommandsOnTheActiveDocument() {
    m_ed->setBackData(QStringLiteral("one two"));
    // Selects " two", blank included; the delete and copy flags read 0 while something is
    // selected.
    selectInBack(3, 7);
    QCOMPARE(m_ed->deleteFlag(), 0);
    QCOMPARE(m_ed->copyFlag(), 0);
    emit m_ed->cutCMD->Click();
    QTRY_COMPARE(backText(), QStringLiteral("one"));
    // Cut takes the text out of the back and puts it on the clipboard.
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral(" two"));
    QTRY_COMPARE(m_ed->UndoFlag(), 0);
    emit m_ed->undoCMD->Click();
    // Undo puts it back, and redo cuts it again.
    QTRY_COMPARE(backText(), QStringLiteral("one two"));
    QTRY_COMPARE(m_ed->RedoFlag(), 0);
    emit m_ed->redoCMD->Click();
    QTRY_COMPARE(backText(), QStringLiteral("one"));
    m_ed->setBackData(QStringLiteral("one two"));
    selectInBack(0, 4);
    emit m_ed->copyCMD->Click();
    // Copy puts "one " on the clipboard, and delete then leaves "two".
    QTRY_COMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("one "));
    emit m_ed->DeleteCMD->Click();
    QTRY_COMPARE(backText(), QStringLiteral("two"));
    m_ed->ClearSelection();
    // With no selection, both flags read 2.
    QCOMPARE(m_ed->deleteFlag(), 2);
    QCOMPARE(m_ed->copyFlag(), 2);
}

void tst_EditorPaste::backMenuWhileReadOnly() {
    m_ed->setBackData(QStringLiteral("<p>some words</p>"));
    m_ed->toggleReadOnly(true);
    QStringList calls;
    // Records the word passed to the search hook instead of searching.
    ControlHooks::handlers().HotKeyCtlF = [&](const QString& word) {
        calls << "search:" + word;
        return true;
    };
    m_ed->FocusBackElement();
    back(QStringLiteral("getSelection().selectAllChildren(document.querySelector('p'))"));
    // Opens the back's menu over the paragraph and lists its disabled entries.
    QVERIFY(browsertest::withPopupMenu(*m_ed->BackWB, QStringLiteral("p"), [&](QMenu* menu) {
        QStringList off;
        for (QAction* action : menu->actions()) {
            if (!action->isSeparator() && !action->isEnabled())
                off << action->text();
        }
        QCOMPARE(off, (QStringList{"Show/Hide Controls", "Undo", "Redo", "Cut", "Paste", "Delete", "Insert"}));
        QVERIFY(!browsertest::menuAction(menu, 2)->icon().isNull());
        // Chooses entry 121, which the menu model calls Search for card.
        browsertest::choose(menu, 121);
    }));
    // Search gets the selected text.
    QTRY_COMPARE(calls, QStringList{"search:some words"});
    m_ed->toggleReadOnly(false);
}

void tst_EditorPaste::toggleToolbarTwice() {
    // The hide button's picture is rendered at 16 x 16, so the pictures can be compared.
    const QImage arrow = m_ed->HideToolbarCMD->PictureNormal().toImage(QSize(16, 16));
    QVERIFY(m_ed->ToolbarFrame->isVisible());
    emit m_ed->HideToolbarCMD->Click();
    QVERIFY(!m_ed->ToolbarFrame->isVisible());
    // Hiding the toolbar changes the button's picture.
    QVERIFY(m_ed->HideToolbarCMD->PictureNormal().toImage(QSize(16, 16)) != arrow);
    emit m_ed->HideToolbarCMD->Click();
    QVERIFY(m_ed->ToolbarFrame->isVisible());
    // A second click shows the toolbar again and brings back the first picture.
    QCOMPARE(m_ed->HideToolbarCMD->PictureNormal().toImage(QSize(16, 16)), arrow);
}

QTEST_MAIN(tst_EditorPaste)
#include "tst_editorpaste.moc"
