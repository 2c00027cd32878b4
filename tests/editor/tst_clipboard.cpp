// The HTML clipboard control on a real hidden page with the in-process clipboard, and the clipboard's
// list of copied files.

#include "controls/PlainTextBox.h"
#include "editor/ClipboardCtl.h"
#include "editor/GetUnicodeClipboardModule.h"
#include "platform/gui/Browser.h"
#include "store/BaseMod.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QRegularExpression>
#include <QUrl>
#include <QtTest>

namespace {

// Sets only the formats that are non-empty, so an empty html argument gives a text-only clipboard.
// The clipboard takes ownership of data.
void setClipboard(const QString& html, const QString& text) {
    auto* data = new QMimeData;
    if (!html.isEmpty())
        data->setHtml(html);
    if (!text.isEmpty())
        data->setText(text);
    QGuiApplication::clipboard()->setMimeData(data);
}

// The returned pointer belongs to the clipboard and lasts only until its contents change.
const QMimeData* clipboardData() {
    return QGuiApplication::clipboard()->mimeData();
}

} // namespace

// Checks ClipboardCtl reading and writing the system clipboard, and the clipboard's file list. One
// hidden control pair is built in initTestCase and shared by every test, so each test sets the
// clipboard state it needs itself.
class tst_Clipboard : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void textIsReadAsHtmlAndAsPlainText();
    void copyHtmlReplacesTheClipboard();
    void preparedForTheBack_data();
    void preparedForTheBack();
    void oneOperationAtATime();
    void fileList_data();
    void fileList();

private:
    testsupport::TempDataFolder m_data;
    QWidget m_window;
    ClipboardCtl* m_ctl = nullptr;
    PlainTextBox* m_plain = nullptr;
    QString m_picture; // an existing picture of the media folder
};

// The data path is set before the picture is saved into the media folder. The picture is then
// referenced by the preparedForTheBack rows.
void tst_Clipboard::initTestCase() {
    QVERIFY(m_data.isValid());
    BaseMod::SetDataPath(m_data.dataPath());
    m_picture = m_data.mediaFolder() + "p.png";
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QVERIFY(image.save(m_picture));
    // As the main window has them: both hidden.
    m_plain = new PlainTextBox(&m_window);
    m_plain->hide();
    m_plain->loadControl();
    m_ctl = new ClipboardCtl(&m_window);
    m_ctl->hide();
    m_ctl->PlainTextBox1 = m_plain;
    // Before loadControl, the control's reads come back empty.
    QVERIFY(m_ctl->GetClipboardText().isEmpty()); // not loaded yet
    m_ctl->loadControl();
    QVERIFY(m_ctl->isLoaded());
}

// Leaves no test data on the clipboard once the suite ends.
void tst_Clipboard::cleanupTestCase() {
    QGuiApplication::clipboard()->clear();
}

// Plain text is escaped when read as HTML. When read as plain text, what looks like a tag is
// dropped: "a<b>c" gives "ac".
void tst_Clipboard::textIsReadAsHtmlAndAsPlainText() {
    QGuiApplication::clipboard()->setText(QStringLiteral("a<b>c"));
    QCOMPARE(m_ctl->GetClipboardText(), QStringLiteral("a&lt;b&gt;c"));
    QCOMPARE(m_ctl->GetPlainTextInClipboard(), QStringLiteral("ac"));
    // Reading leaves the clipboard as it was.
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("a<b>c"));

    setClipboard(QStringLiteral("<b>bold</b> &amp; <i>more</i>"), QStringLiteral("bold & more"));
    QCOMPARE(m_ctl->GetClipboardText(), QStringLiteral("<b>bold</b> &amp; <i>more</i>"));
    QCOMPARE(m_ctl->GetPlainTextInClipboard(), QStringLiteral("bold & more"));

    QGuiApplication::clipboard()->clear();
    QCOMPARE(m_ctl->GetClipboardText(), QString());
}

// An image set beforehand shows that CopyHtml replaces every format on the clipboard rather than
// adding HTML beside it.
void tst_Clipboard::copyHtmlReplacesTheClipboard() {
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QGuiApplication::clipboard()->setImage(image);
    QVERIFY(m_ctl->CopyHtml(QStringLiteral("<b>one</b> two")));
    // The engine's own rewriting: its tags with the styles it adds.
    QVERIFY2(clipboardData()->html().contains(QRegularExpression(QStringLiteral("<b[^>]*>one</b>"))),
             qPrintable(clipboardData()->html()));
    // The plain text is derived from the HTML.
    QCOMPARE(clipboardData()->text(), QStringLiteral("one two"));
    QVERIFY(!clipboardData()->hasImage());
}

// keptAsHtml says whether CopyHtmlFromClipboard leaves HTML on the clipboard. The rows show a
// plain table dropped to text, a table kept when it holds an existing local picture but not a
// missing one, and event handler attributes removed.
void tst_Clipboard::preparedForTheBack_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("keptAsHtml");
    QTest::addColumn<QStringList>("inHtml");    // kept HTML holds these
    QTest::addColumn<QStringList>("notInHtml"); // and not these
    // The data functions run after initTestCase, so m_picture already names the saved file.
    const QString picture = QStringLiteral("<img src=\"%1\">").arg(QUrl::fromLocalFile(m_picture).toString());
    const QString table = QStringLiteral("<table><tr><td>left</td><td>right</td></tr></table>");
    QTest::newRow("allowed tags") << "<b>bold</b> <i>italic</i> <span style=\"color: red\">red</span>"
                                  << "bold italic red" << true << QStringList{">bold</b>", ">italic</i>", ">red</span>"}
                                  << QStringList{};
    QTest::newRow("table") << table << "left\tright" << false << QStringList{} << QStringList{};
    QTest::newRow("table with a local picture")
        << table + picture << "left right" << true << QStringList{"<table", "<img", "left"} << QStringList{};
    QTest::newRow("table with a missing picture") << table + "<img src=\"file:///nowhere/x.png\">"
                                                  << "left right" << false << QStringList{} << QStringList{};
    QTest::newRow("event handlers") << "<b onclick=\"alert(1)\">b</b><span onmouseover=\"x()\">s</span>" + picture
                                    << "bs" << true << QStringList{"<b", "<img"}
                                    << QStringList{"onclick", "onmouseover", "alert"};
}

void tst_Clipboard::preparedForTheBack() {
    QFETCH(QString, html);
    QFETCH(QString, text);
    QFETCH(bool, keptAsHtml);
    QFETCH(QStringList, inHtml);
    QFETCH(QStringList, notInHtml);
    setClipboard(html, text);
    QVERIFY(m_ctl->CopyHtmlFromClipboard());
    const QMimeData* data = clipboardData();
    QCOMPARE(data->hasHtml(), keptAsHtml);
    // The engine rewrites markup, so kept HTML is checked only for substrings.
    if (keptAsHtml) {
        for (const QString& part : inHtml)
            QVERIFY2(data->html().contains(part), qPrintable(data->html()));
        for (const QString& part : notInHtml)
            QVERIFY2(!data->html().contains(part), qPrintable(data->html()));
    } else {
        QVERIFY2(data->text().contains(QStringLiteral("left")) && data->text().contains(QStringLiteral("right")),
                 qPrintable(data->text()));
    }
}

// While a ClipboardGuard is held, a second guard fails to acquire. The control's reads then return
// empty, and its writes return false without touching the clipboard. After the scope ends, normal
// reads return.
void tst_Clipboard::oneOperationAtATime() {
    QGuiApplication::clipboard()->setText(QStringLiteral("kept"));
    {
        const ClipboardGuard held;
        QVERIFY(held.acquired());
        QVERIFY(!ClipboardGuard().acquired());
        QCOMPARE(m_ctl->GetClipboardText(), QString());
        QCOMPARE(m_ctl->GetPlainTextInClipboard(), QString());
        QVERIFY(!m_ctl->CopyHtml(QStringLiteral("<b>x</b>")));
        QVERIFY(!m_ctl->CopyHtmlFromClipboard());
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("kept"));
        // The holder itself goes on.
        QCOMPARE(m_ctl->clipboardTextHeld(), QStringLiteral("kept"));
    }
    QCOMPARE(m_ctl->GetClipboardText(), QStringLiteral("kept"));
}

// Covers a percent-encoded uri-list kept in order, the file manager's list behind a leading "copy"
// line, web URLs that are not files, and plain text that is never taken as a path.
void tst_Clipboard::fileList_data() {
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("uri-list in order")
        << QByteArray("text/uri-list")
        << QByteArray("file:///tmp/b%20c.mp3\r\nfile:///tmp/a.png\r\nfile:///tmp/%C3%A9t%C3%A9.jpg\r\n")
        << QStringList{"/tmp/b c.mp3", "/tmp/a.png", "/tmp/été.jpg"};
    QTest::newRow("file manager's copy") << QByteArray("x-special/gnome-copied-files")
                                         << QByteArray("copy\nfile:///tmp/x.mp3\nfile:///tmp/y.mp3")
                                         << QStringList{"/tmp/x.mp3", "/tmp/y.mp3"};
    QTest::newRow("web addresses only") << QByteArray("text/uri-list") << QByteArray("https://example.org/p.png\r\n")
                                        << QStringList{};
    QTest::newRow("text only") << QByteArray("text/plain") << QByteArray("/tmp/x.mp3") << QStringList{};
}

void tst_Clipboard::fileList() {
    QFETCH(QByteArray, format);
    QFETCH(QByteArray, payload);
    QFETCH(QStringList, expected);
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(format), payload);
    QGuiApplication::clipboard()->setMimeData(data);
    // Starting with "stale" shows that the call replaces the list rather than appending to it. The
    // result is true exactly when files were found.
    QList<QString> files{QStringLiteral("stale")};
    QCOMPARE(GetUnicodeClipboardModule::GetClipboardFileList(files), !expected.isEmpty());
    QCOMPARE(QStringList(files), expected);
}

QTEST_MAIN(tst_Clipboard)
#include "tst_clipboard.moc"
