// The media copy progress window on real files.

#include "controls/ControlHooks.h"
#include "controls/FormsModule.h"
#include "controls/HelpFrm.h"
#include "controls/MediaInsertTarget.h"
#include "controls/cmd.h"
#include "controls/waitingFrm.h"
#include "store/BaseMod.h"
#include "store/MediaMarkup.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QLabel>
#include <QRegularExpression>
#include <QtTest>
#include <functional>
#include <unistd.h>

namespace {

// The editor's window: an editor that records what it is given, and the notice anchor.
struct EditorWindow {
    // Records what the copy hands to the editor. inserted collects each HTML string, atEnd stores
    // the last flag, and backFocused counts focus returns: a success expects 0, while a cancel or
    // failure expects 1.
    struct Editor : QWidget, MediaInsertTarget {
        using QWidget::QWidget;
        bool InsertEditorData(const QString& htmlText, bool insertdownloaddata) override {
            inserted << htmlText;
            atEnd = insertdownloaddata;
            return true;
        }
        void FocusBackElement() override { ++backFocused; }
        QStringList inserted;
        bool atEnd = false;
        int backFocused = 0;
    };
    QWidget window;
    Editor* editor;
    QWidget* notificationLBL;
    EditorWindow() {
        window.resize(500, 400);
        editor = new Editor(&window);
        editor->setGeometry(0, 0, 500, 380);
        notificationLBL = new QWidget(&window);
        // The object name is what the notice looks for. verifyNotice expects the tip to be
        // anchored on this widget.
        notificationLBL->setObjectName(QStringLiteral("notificationLBL"));
        notificationLBL->setGeometry(490, 385, 5, 5);
        window.show();
        // Activated because every test waits for the window to become active before starting the
        // copy.
        window.activateWindow();
    }
};

// Fills the buffer with a pattern that changes with each 4096-byte run, so a byte-for-byte compare
// catches misplaced blocks. For example, i = 4097 gives (28679 + 1) & 0xFF = 8.
QByteArray bytes(int size) {
    QByteArray data(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        data[i] = char((i * 7 + i / 4096) & 0xFF);
    return data;
}

// Calls step with the progress window at each block of the copy (while the copier lets events run).
class DuringCopy : public QObject {
public:
    explicit DuringCopy(std::function<void(waitingFrm*, int block)> step) : m_step(std::move(step)) {
        connect(&m_timer, &QTimer::timeout, this, &DuringCopy::poll);
        // A zero-interval timer fires only when the event loop runs, which during the copy happens
        // while the copier lets events run. Each tick polls the progress window.
        m_timer.start(0);
    }
    QStringList texts; // the percent label's texts, in order, each once

private:
    void poll() {
        auto* window = qobject_cast<waitingFrm*>(QApplication::activeModalWidget());
        if (!window || !window->isVisible())
            return;
        const QString text = window->percentLBL->text();
        // Consecutive identical texts are recorded once, and the block number is the count
        // recorded so far. A bare "%" is recorded and counted but not passed to step, so it can
        // never be the block a step reacts to.
        if (texts.isEmpty() || texts.last() != text) {
            texts << text;
            if (m_step && text != QLatin1String("%"))
                m_step(window, texts.size());
        }
    }
    std::function<void(waitingFrm*, int)> m_step;
    QTimer m_timer;
};

} // namespace

class tst_MediaCopy : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void copiesWithProgressAndInsertsTheMarker_data();
    void copiesWithProgressAndInsertsTheMarker();
    void cancelDeletesThePartialFile_data();
    void cancelDeletesThePartialFile();
    void escFromAnotherWindowDoesNotCancel();
    void failures_data();
    void failures();

private:
    QStringList mediaFiles() const { return QDir(m_data->mediaFolder()).entryList(QDir::Files); }
    // The notice that the window left at the editor's window.
    void verifyNotice(EditorWindow& w, const QString& text);

    // Both objects are created fresh in init and deleted in cleanup, so every data row gets its
    // own folder and settings.
    testsupport::TempDataFolder* m_data = nullptr;
    testsupport::TempSettings* m_settings = nullptr;
};

void tst_MediaCopy::init() {
    m_settings = new testsupport::TempSettings;
    m_data = new testsupport::TempDataFolder;
    // Points the data path at the temporary folder so that copies land in its media folder.
    BaseMod::SetDataPath(m_data->dataPath());
}

void tst_MediaCopy::cleanup() {
    HelpFrm::instance()->cancelshow();
    // Resets the hooks because their lambdas refer to locals of the finished test function.
    ControlHooks::handlers() = ControlHooks::Handlers();
    // Gives the owner back full access to the media folder so the readonly row's folder can be
    // deleted.
    QFile::setPermissions(m_data->mediaFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    delete m_data;
    delete m_settings;
}

void tst_MediaCopy::verifyNotice(EditorWindow& w, const QString& text) {
    HelpFrm* tip = HelpFrm::instance();
    // Waits for the tip to appear, then checks its text, the widget it is anchored to and its
    // parent window.
    QTRY_VERIFY(tip->isVisible());
    QCOMPARE(tip->tipText(), text);
    QCOMPARE(tip->m_ctlHWND.data(), w.notificationLBL);
    QCOMPARE(tip->ParentHWND.data(), &w.window);
}

void tst_MediaCopy::copiesWithProgressAndInsertsTheMarker_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("iconKind");
    // Rows with audio extensions expect icon kind 2, matched regardless of case and with a space
    // in the name as in "Sound Clip.WAV". The other rows expect kind 3.
    QTest::newRow("mp3") << "song.mp3" << 2;
    QTest::newRow("wav") << "Sound Clip.WAV" << 2;
    QTest::newRow("mp4") << "clip.mp4" << 3;
    QTest::newRow("other kind") << "notes.pdf" << 3;
}

void tst_MediaCopy::copiesWithProgressAndInsertsTheMarker() {
    QFETCH(QString, name);
    QFETCH(int, iconKind);
    const QString source = m_data->root() + name;
    const QByteArray content = bytes(5 * 1024 * 1024 + 1000); // eleven blocks
    QVERIFY(testsupport::writeFile(source, content));
    EditorWindow w;
    QVERIFY(QTest::qWaitForWindowActive(&w.window));

    // Audio playing before the insert is paused during the copy and plays again after it.
    bool playing = true;
    bool playingDuring = true;
    auto& hooks = ControlHooks::handlers();
    hooks.ActivePlayerKind = [] { return QStringLiteral("audio"); };
    hooks.IsActivePlayerPlaying = [&] { return playing; };
    hooks.TogglePlayPause = [&] { playing = !playing; };

    QWidget* owner = nullptr;
    bool modal = false;
    // Runs at every block, so the last values seen during the copy remain after it ends.
    DuringCopy during([&](waitingFrm* window, int) {
        owner = window->parentWidget();
        modal = window->isModal();
        playingDuring = playing;
    });
    // Returns only when the copy has finished, been canceled or failed.
    FormsModule::ShowWaitingFrm(&w.window, source, w.editor);

    QCOMPARE(owner, &w.window);
    QVERIFY(modal);
    QVERIFY(!playingDuring);
    QVERIFY(playing);
    // Progress as "0.0%", rising to the whole file.
    QVERIFY2(during.texts.size() >= 5, qPrintable(during.texts.join(' ')));
    static const QRegularExpression percent(QStringLiteral("^\\d{1,3}\\.\\d%$"));
    // The first text is skipped. Every later one must look like "45.5%", with one to three digits,
    // a point, one digit and a percent sign.
    for (const QString& text : during.texts.mid(1))
        QVERIFY2(percent.match(text).hasMatch(), qPrintable(text));
    QCOMPARE(during.texts.last(), QStringLiteral("100.0%"));

    const QStringList files = mediaFiles();
    QCOMPARE(files.size(), 1);
    QVERIFY(files[0].startsWith(QStringLiteral("i_")));
    QCOMPARE(testsupport::readFile(m_data->mediaFolder() + files[0]), content);
    // Exactly one marker is inserted, built from the copied file's new name and this row's icon
    // kind. The insertdownloaddata flag is false.
    QCOMPARE(w.editor->inserted, QStringList{FileHandlingMod::MediaIconImgTag(files[0], iconKind)});
    QVERIFY(!w.editor->atEnd);
    QCOMPARE(w.editor->backFocused, 0);
    QVERIFY(!QApplication::activeModalWidget());
}

void tst_MediaCopy::cancelDeletesThePartialFile_data() {
    QTest::addColumn<bool>("byEsc");
    QTest::newRow("Cancel button") << false;
    QTest::newRow("Esc") << true;
}

void tst_MediaCopy::cancelDeletesThePartialFile() {
    QFETCH(bool, byEsc);
    const QString source = m_data->root() + QStringLiteral("film.mp4");
    // A 12 MiB source stays in progress long enough for the cancel to come at block 3.
    QVERIFY(testsupport::writeFile(source, bytes(12 * 1024 * 1024)));
    EditorWindow w;
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    bool goneAtOnce = false;
    DuringCopy during([&](waitingFrm* window, int block) {
        if (block != 3)
            return;
        if (byEsc) {
            QTest::keyPress(window, Qt::Key_Escape);
            QTest::keyRelease(window, Qt::Key_Escape);
        } else {
            QTest::mouseClick(window->CancelLoadingCmd, Qt::LeftButton, Qt::NoModifier,
                              window->CancelLoadingCmd->rect().center());
        }
        // Read inside the same step, right after the input, so it shows the window is hidden
        // before the copy call returns.
        goneAtOnce = !window->isVisible();
    });
    FormsModule::ShowWaitingFrm(&w.window, source, w.editor);
    QVERIFY(goneAtOnce);
    // Never reaching "100.0%" shows the cancel stopped the copy before it finished.
    QVERIFY(!during.texts.contains(QStringLiteral("100.0%")));
    // No file left in the media folder shows the partly written copy was removed.
    QCOMPARE(mediaFiles(), QStringList());
    QVERIFY(w.editor->inserted.isEmpty());
    QCOMPARE(w.editor->backFocused, 1);
    verifyNotice(w, QStringLiteral("Canceled"));
}

void tst_MediaCopy::escFromAnotherWindowDoesNotCancel() {
    const QString source = m_data->root() + QStringLiteral("talk.mp3");
    QVERIFY(testsupport::writeFile(source, bytes(4 * 1024 * 1024)));
    EditorWindow w;
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    DuringCopy during([&](waitingFrm* window, int block) {
        if (block != 2)
            return;
        // The Esc that went down in the editor's window comes up over the progress window.
        QTest::keyPress(w.editor, Qt::Key_Escape);
        // The press goes to the editor and the release to the progress window. The copy must still
        // finish, leaving one file and one insert.
        QTest::keyRelease(window, Qt::Key_Escape);
    });
    FormsModule::ShowWaitingFrm(&w.window, source, w.editor);
    QCOMPARE(mediaFiles().size(), 1);
    QCOMPARE(w.editor->inserted.size(), 1);
}

void tst_MediaCopy::failures_data() {
    QTest::addColumn<QString>("failure");
    QTest::newRow("missing source") << "missing";
    QTest::newRow("empty source") << "empty";
    QTest::newRow("source cut short during the copy") << "truncated";
    QTest::newRow("source deleted during the copy") << "deleted";
    QTest::newRow("media folder not writable") << "readonly";
}

void tst_MediaCopy::failures() {
    QFETCH(QString, failure);
    const QString source = m_data->root() + QStringLiteral("voice.mp3");
    // The missing row writes no file and the empty row writes zero bytes. Every other row writes 3
    // << 20 = 3,145,728 bytes.
    if (failure != QLatin1String("missing"))
        QVERIFY(testsupport::writeFile(source, failure == QLatin1String("empty") ? QByteArray() : bytes(3 << 20)));
    if (failure == QLatin1String("readonly")) {
        // Root is not stopped by permission bits, so the media folder path is pointed at a regular
        // file named notAFolder instead.
        if (::geteuid() == 0) {
            // Root writes anyway: a media folder that cannot hold files at all.
            BaseMod::MediaFolder = m_data->root() + QStringLiteral("notAFolder/");
            QVERIFY(testsupport::writeFile(m_data->root() + QStringLiteral("notAFolder"), "x"));
        } else {
            // Removes the owner's write permission on the media folder. cleanup restores it.
            QVERIFY(QFile::setPermissions(m_data->mediaFolder(), QFile::ReadOwner | QFile::ExeOwner));
        }
    }
    EditorWindow w;
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    DuringCopy during([&](waitingFrm*, int block) {
        if (block != 2)
            return;
        // At block 2 the source is cut to 1 << 20 bytes or deleted while the copy is still reading
        // it.
        if (failure == QLatin1String("truncated"))
            QVERIFY(QFile::resize(source, 1 << 20));
        if (failure == QLatin1String("deleted"))
            QVERIFY(QFile::remove(source));
    });
    FormsModule::ShowWaitingFrm(&w.window, source, w.editor);
    QVERIFY(!QApplication::activeModalWidget());
    // Each failure must leave the media folder empty, with no partial file and no insert.
    QCOMPARE(QDir(m_data->mediaFolder()).entryList(QDir::Files), QStringList());
    QVERIFY(w.editor->inserted.isEmpty());
    QCOMPARE(w.editor->backFocused, 1);
    verifyNotice(w, QStringLiteral("Process Failed"));
}

QTEST_MAIN(tst_MediaCopy)
#include "tst_mediacopy.moc"
