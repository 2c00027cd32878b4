// The subtitle settings window over a video window whose media player only takes notes: taking files by
// drop, the Show boxes and the layout mode, Apply and Cancel, the list it rebuilds, and its keys.

#include "controls/DrawnControl.h"
#include "controls/ListCMD.h"
#include "controls/NewCMD.h"
#include "controls/cmd.h"
#include "media/MediaHooks.h"
#include "media/MediaMod.h"
#include "media/SubtilesPreviewCtl.h"
#include "media/SubtiltlesCtl.h"
#include "media/SubtitlesFrm.h"
#include "media/SubtitlesMod.h"
#include "media/SubtitlesPreviewForm.h"
#include "media/VideoFrm.h"
#include "platform/Settings.h"
#include "platform/gui/Browser.h"
#include "store/BaseMod.h"
#include "store/FileHandlingMod.h"
#include "store/MediaFolder.h"
#include "tests/media/AudioTestKit.h"
#include "tests/media/SubtitleTestKit.h"
#include "tests/support/TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMimeData>
#include <QRadioButton>
#include <QtTest>

using namespace audiotest;
using subtitletest::Srt;

namespace {

// Drops local files on a widget the way a drag from the file manager ends; true when the drop was taken.
bool DropFiles(QWidget* target, const QStringList& paths) {
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(path);
    data.setUrls(urls);
    // The point is the centre of the target in its own coordinates, and both events go straight to
    // the target, so no parent widget is asked to take the drop.
    const QPoint at(target->width() / 2, target->height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    // The drop is sent only after an accepted enter, so a widget that refuses the enter makes this
    // return false without ever seeing a drop.
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

} // namespace

// Each test starts from the state init builds: a fresh settings store, movie.txt written as track
// 0 of movie.mp4, no track 1 file, and a video window on a FakeBackend. cleanup resets the shared
// MediaMod flags afterwards.
class tst_SubtitleSettings : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void dropTakesFileForRow_data();
    void dropTakesFileForRow();
    void dropsThatDoNothing();
    void cancelKeepsModeStoresNothing();
    void applyStoresSettings();
    void uncheckedShowHidesTrack();
    void reloadedTrackRebuildsList();
    void enterFromElsewhereDoesNotApply();
    void mirroredRightToLeft();

private:
    void openVideo();
    // Paths inside m_files, the temporary folder that holds the four test files written in
    // initTestCase.
    QString file(const QString& name) const { return m_files.filePath(name); }

    testsupport::TempDataFolder m_data;
    // Held by pointer so init can destroy the previous store before it makes the next one.
    std::unique_ptr<testsupport::TempSettings> m_settings;
    subtitletest::LanguageDbCopy m_languageDb;
    QTemporaryDir m_files;
    std::unique_ptr<Form> m_main;
    // The QPointer goes null when the window is deleted, and cleanup and reloadedTrackRebuildsList
    // wait for exactly that.
    QPointer<VideoFrm> m_video;
    // Not owned: the video window holds the backend through the unique_ptr, so this pointer is
    // valid only while m_video lives.
    FakeBackend* m_backend = nullptr;
};

void tst_SubtitleSettings::initTestCase() {
    BaseMod::SetDataPath(m_data.dataPath());
    FileHandlingMod::CheckNecessaryFilesAtDataPath();
    QVERIFY2(m_languageDb.open(), "the build's lang.db is missing");
    // Talk.SRT has an upper-case extension and two cues, the first with two lines. notes.txt holds
    // valid SRT text under a .txt name.
    QVERIFY(testsupport::writeFile(file("Talk.SRT"), Srt({{1000, "first line\nsecond line"}, {3000, "later"}})));
    QVERIFY(testsupport::writeFile(file("talk.vtt"), "WEBVTT\n\n00:00:01.000 --> 00:00:02.000\nvtt caption\n\n"));
    QVERIFY(testsupport::writeFile(file("other.srt"), Srt({{500, "new track one"}})));
    QVERIFY(testsupport::writeFile(file("notes.txt"), Srt({{500, "a text file"}})));
    m_main = std::make_unique<Form>(QStringLiteral("main"));
    m_main->show();
    // The hook hands the shown Form to media code that asks for the main window. cleanupTestCase
    // clears every handler, including this lambda, which captures this.
    MediaHooks::handlers().MainWindow = [this] { return m_main.get(); };
}

void tst_SubtitleSettings::cleanupTestCase() {
    m_main.reset();
    MediaHooks::handlers() = {};
}

void tst_SubtitleSettings::init() {
    m_settings.reset(); // the old store goes back first, then the new one takes its place
    m_settings = std::make_unique<testsupport::TempSettings>();
    // Both track files of movie.mp4 are removed, so a movie_2.txt left by an earlier drop or by
    // reloadedTrackRebuildsList cannot make track 1 loaded. The checks below confirm the split:
    // movie.txt is track 0, and track 1 is empty.
    QDir(BaseMod::MediaFolder).remove("movie.txt");
    QDir(BaseMod::MediaFolder).remove("movie_2.txt");
    QVERIFY(testsupport::writeFile(BaseMod::MediaFolder + "movie.txt", Srt({{2000, "track zero"}})));
    openVideo();
    QVERIFY(SubtitlesMod::SubtitleTrackLoaded[0]);
    QVERIFY(!SubtitlesMod::SubtitleTrackLoaded[1]);
}

void tst_SubtitleSettings::openVideo() {
    // The raw backend pointer is kept for tests that set its position or read its calls. The
    // factory hands back this same window, so CreateVideoWindow does not make another one.
    m_video = new VideoFrm(std::unique_ptr<AudioBackend>(m_backend = new FakeBackend), m_main.get());
    m_backend->durations = {{"movie.mp4", 100}};
    MediaMod::InstallVideoWindowFactory([this] { return m_video.data(); });
    MediaMod::CreateVideoWindow();
    QVERIFY(m_video->loadVideo("movie.mp4", true));
}

void tst_SubtitleSettings::cleanup() {
    // The list window goes first, then the video window. The QTRY waits until the window is really
    // deleted before the factory is cleared. MediaBusy and the layout mode go back to their
    // defaults, since cancel and apply both leave mode 1 behind.
    SubtitlesPreviewForm::UnloadLoaded();
    MediaMod::UnloadVideoWindow();
    QTRY_VERIFY(!m_video);
    MediaMod::InstallVideoWindowFactory(nullptr);
    MediaMod::MediaBusy = false;
    MediaMod::SubtitleLayoutMode = 0;
}

// Both rows drop on row 1 and expect the first cue's first line. In the VTT row, the WEBVTT header
// must not be taken as a caption.
void tst_SubtitleSettings::dropTakesFileForRow_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("firstLine");
    QTest::newRow("SRT, upper-case extension") << "Talk.SRT"
                                               << "first line";
    QTest::newRow("VTT: the first cue, not the header") << "talk.vtt"
                                                        << "vtt caption";
}

void tst_SubtitleSettings::dropTakesFileForRow() {
    QFETCH(QString, name);
    QFETCH(QString, firstLine);
    // Track 1 starts Empty because init removed movie_2.txt.
    SubtitlesFrm window(m_video);
    window.show();
    QCOMPARE(window.StatusLbl[1]->text(), QStringLiteral("Empty"));
    // The two layout sketches keep their captions' whole lines inside.
    for (QWidget* sketch : window.Frame1) {
        for (QLabel* caption : sketch->findChildren<QLabel*>())
            QVERIFY2(sketch->rect().contains(caption->geometry()), qPrintable(caption->text()));
    }
    // The drop tip is read whole: its text fits the row at the size it is drawn.
    ListCMD* tip = window.LastSubText[1];
    QCOMPARE(tip->Caption(), QStringLiteral("Tip: Drag and drop subtitle file here to load"));
    // The width is measured with the caption font that drawn controls use, at the tip's own size.
    QVERIFY2(
        QFontMetrics(DrawnPaint::CaptionFont("Arial Unicode MS", tip->FontSize())).horizontalAdvance(tip->Caption()) <=
            tip->contentsRect().width(),
        qPrintable(QString::number(tip->FontSize())));
    // The width check alone would pass at any small enough size, so a floor of 8 is checked as
    // well.
    QVERIFY(tip->FontSize() >= 8);
    // While the row is empty, its Show box cannot be used.
    QVERIFY(!window.SubShowCheck[1]->isEnabled());
    // The drop lands on the track's title label. The file is copied byte for byte into the media
    // folder as movie_2.txt, the name for track 1 of movie.mp4.
    QVERIFY(DropFiles(window.subLbl[1], {file(name)}));
    QCOMPARE(testsupport::readFile(BaseMod::MediaFolder + "movie_2.txt"), testsupport::readFile(file(name)));
    QCOMPARE(window.StatusLbl[1]->text(), QStringLiteral("Loaded"));
    QVERIFY(window.SubShowCheck[1]->isEnabled() && window.SubShowCheck[1]->isChecked());
    QCOMPARE(window.LastSubText[1]->Caption(), firstLine);
    QVERIFY(SubtitlesMod::SubtitleTrackLoaded[1]);
    // FileLoadedHere marks only the rows that got a file in this window, here row 1.
    QVERIFY(window.FileLoadedHere[1] && !window.FileLoadedHere[0]);
    // Track 0 is left as it was.
    QCOMPARE(window.LastSubText[0]->Caption(), QStringLiteral("track zero"));
    // After the window closes, the busy flag is off, the list button is enabled and track 1 counts
    // as shown, matching its checked Show box.
    window.close();
    QVERIFY(!MediaMod::MediaBusy);
    QVERIFY(m_video->SubtitlesPreviewCMD->isEnabled());
    QVERIFY(SubtitlesMod::SubtitleTrackShown[1]);
}

void tst_SubtitleSettings::dropsThatDoNothing() {
    SubtitlesFrm window(m_video);
    window.show();
    // Three drops that must change nothing: two files at once on the tip row, a .txt file on the
    // browse button, and a missing path with another extension on the status label. Their return
    // values are ignored; only the state after all three counts.
    const struct {
        QWidget* target;
        QStringList files;
    } drops[] = {{window.LastSubText[1], {file("Talk.SRT"), file("other.srt")}},
                 {window.BrowseSubFile[1], {file("notes.txt")}},
                 {window.StatusLbl[1], {file("missing-dir/none.doc")}}};
    for (const auto& drop : drops)
        DropFiles(drop.target, drop.files);
    QVERIFY(!QFile::exists(BaseMod::MediaFolder + "movie_2.txt"));
    QCOMPARE(window.StatusLbl[1]->text(), QStringLiteral("Empty"));
    QVERIFY(!window.SubShowCheck[1]->isEnabled());
    QVERIFY(window.isEnabled());
}

void tst_SubtitleSettings::cancelKeepsModeStoresNothing() {
    {
        SubtitlesFrm window(m_video);
        window.show();
        QVERIFY(window.ModeOption[0]->isChecked());
        // A real mouse click rather than setChecked, so the window's own handler runs, and it
        // copies the choice into MediaMod::SubtitleLayoutMode at once.
        QTest::mouseClick(window.ModeOption[1], Qt::LeftButton, {}, QPoint(6, window.ModeOption[1]->height() / 2));
        QCOMPARE(MediaMod::SubtitleLayoutMode, 1);
        window.FSCombo->setCurrentText(QStringLiteral("16"));
        // Cancel hides the window and keeps the in-memory mode, but writes neither VPlayerMode nor
        // SubsFS. The "missing" default proves both keys are absent from the fresh store.
        window.CancelCmd_Click();
        QVERIFY(!window.isVisible());
    }
    QCOMPARE(MediaMod::SubtitleLayoutMode, 1);
    QCOMPARE(platform::GetSetting("Setting", "VPlayerMode", "missing"), QStringLiteral("missing"));
    QCOMPARE(platform::GetSetting("Setting", "SubsFS", "missing"), QStringLiteral("missing"));
}

void tst_SubtitleSettings::applyStoresSettings() {
    // Only these two keys exist in the fresh store; SubsFC is absent and reads as 0 below.
    platform::SaveSetting("Setting", "SubsFS", "12pt");
    platform::SaveSetting("Setting", "SubsBC", "255 red");
    SubtitlesFrm window(m_video);
    window.show();
    // Values are read from their leading digits.
    QCOMPARE(window.FSCombo->currentText(), QStringLiteral("12"));
    QCOMPARE(window.BColorValue(), 255);
    QCOMPARE(window.FColorValue(), 0);
    QTest::mouseClick(window.ModeOption[1], Qt::LeftButton, {}, QPoint(6, window.ModeOption[1]->height() / 2));
    window.AutoShowSubtitlesPreviewWindowCheck->setChecked(true);
    // The index comes from findText, so "16" must be one of the listed sizes.
    window.FSCombo->setCurrentIndex(window.FSCombo->findText("16"));
    // Typing into the size box does nothing.
    QTest::keyClicks(window.FSCombo, "99");
    QCOMPARE(window.FSCombo->currentText(), QStringLiteral("16"));
    // Apply hides the window and writes five keys, matched by index below: auto-show 1, mode 1,
    // size 16, fore colour 0, and back colour 255 carried over from the stored value.
    window.ApplyCmd_Click();
    QVERIFY(!window.isVisible());
    const QStringList expected = {"1", "1", "16", "0", "255"};
    const QStringList keys = {"AutoShowSubtitlesPreviewWindow", "VPlayerMode", "SubsFS", "SubsFC", "SubsBC"};
    for (int i = 0; i < keys.size(); ++i)
        QCOMPARE(platform::GetSetting("Setting", keys[i], "missing"), expected[i]);
}

void tst_SubtitleSettings::uncheckedShowHidesTrack() {
    // Position 2.2 lies inside track 0's single cue, so UpdateSubtitles shows its box.
    m_backend->pos = 2.2;
    m_video->UpdateSubtitles();
    QVERIFY(m_video->RTB[0]->isVisible());
    // Earlier calls are dropped, so the first and last calls checked below are the ones made
    // around the settings window.
    m_backend->calls.clear();
    bool seen = false;
    // The window is found as the active modal widget from a zero timer that runs while
    // cmdSubtitles_Click is still inside the call; seen proves the timer ran before the call
    // returned.
    QTimer::singleShot(0, this, [&] {
        auto* window = qobject_cast<SubtitlesFrm*>(QApplication::activeModalWidget());
        QVERIFY(window);
        seen = true;
        QVERIFY(window->SubShowCheck[0]->isChecked());
        // Unchecking Show and then cancelling still hides track 0: the checks below expect the
        // track not shown and its box invisible.
        window->SubShowCheck[0]->click();
        window->CancelCmd_Click();
    });
    m_video->cmdSubtitles_Click();
    QVERIFY(seen);
    QVERIFY(!SubtitlesMod::SubtitleTrackShown[0]);
    QVERIFY(!m_video->RTB[0]->isVisible());
    // Paused for the window, playing after it.
    QCOMPARE(m_backend->calls.first(), QStringLiteral("pause"));
    QCOMPARE(m_backend->calls.last(), QStringLiteral("play"));
    QCOMPARE(m_video->playState(), int(MediaMod::Playing));
}

void tst_SubtitleSettings::reloadedTrackRebuildsList() {
    // Track 1's file is written before the reload, so the new window finds track 1 loaded.
    QVERIFY(testsupport::writeFile(BaseMod::MediaFolder + "movie_2.txt", Srt({{500, "old track one"}})));
    m_video->Unload();
    // The old window must be deleted, not just unloaded, before openVideo makes the next one.
    QTRY_VERIFY(!m_video);
    openVideo();
    QVERIFY(SubtitlesMod::SubtitleTrackLoaded[1]);

    m_video->SubtitlesPreviewCMD_Click();
    QPointer<SubtitlesPreviewForm> list = SubtitlesPreviewForm::Loaded();
    QVERIFY(list);
    QTRY_VERIFY(SubtitlesMod::SubtitlesWindowOpen);
    // setData(1) switches the list to track 1. The page text is polled until the page has loaded
    // it.
    list->SubtilesPreviewCtl1->setData(1);
    platform::Browser& page = *list->SubtilesPreviewCtl1->browser();
    auto listed = [&page] { return page.evaluate(QStringLiteral("document.body.textContent")).toString(); };
    QTRY_COMPARE(listed(), QStringLiteral("old track one"));

    // A new file for track 0 leaves the list of track 1 alone.
    {
        SubtitlesFrm window(m_video);
        window.show();
        QVERIFY(DropFiles(window.LastSubText[0], {file("Talk.SRT")}));
        window.close();
    }
    // A fixed wait, since a rebuild that should not happen gives nothing to wait for. Afterwards
    // the list still shows the old text and still points at track 1.
    QTest::qWait(300);
    QCOMPARE(listed(), QStringLiteral("old track one"));
    QCOMPARE(list->currentSubIndex, qint16(1));
    // A new file for track 1 lists it again.
    {
        SubtitlesFrm window(m_video);
        window.show();
        QVERIFY(DropFiles(window.LastSubText[1], {file("other.srt")}));
        window.close();
    }
    // Polled, because the list is rebuilt only after the window has closed.
    QTRY_COMPARE(listed(), QStringLiteral("new track one"));
}

void tst_SubtitleSettings::enterFromElsewhereDoesNotApply() {
    SubtitlesFrm window(m_video);
    window.show();
    window.activateWindow();
    // Activation is awaited so the focus widget taken below belongs to this window.
    QTRY_VERIFY(window.isActiveWindow());
    // Picking mode 1 gives Apply something to store, so VPlayerMode shows whether Apply ran.
    window.ModeOption[1]->click();
    // Keys go where the focus is.
    QWidget* focus = window.focusWidget() ? window.focusWidget() : &window;
    // The Enter that went down in another window.
    QTest::keyRelease(focus, Qt::Key_Return);
    QVERIFY(window.isVisible());
    QCOMPARE(platform::GetSetting("Setting", "VPlayerMode", "missing"), QStringLiteral("missing"));
    // Shift+Enter does not apply either; Enter pressed and released here does.
    QTest::keyClick(focus, Qt::Key_Return, Qt::ShiftModifier);
    QVERIFY(window.isVisible());
    // keyClick sends the press and the release to this window; its closing is polled, and
    // VPlayerMode then reads 1.
    QTest::keyClick(focus, Qt::Key_Return);
    QTRY_VERIFY(!window.isVisible());
    QCOMPARE(platform::GetSetting("Setting", "VPlayerMode", "missing"), QStringLiteral("1"));
}

void tst_SubtitleSettings::mirroredRightToLeft() {
    // Collects every label position inside the sketch frames, in frame order, then in child order.
    auto sketchLabels = [](SubtitlesFrm& window) {
        QList<QPoint> places;
        for (QWidget* frame : window.Frame1)
            for (QLabel* label : frame->findChildren<QLabel*>())
                places << label->pos();
        return places;
    };
    SubtitlesFrm leftToRight(m_video);
    // The flag is set only around the second constructor and reset at once, since each window
    // takes its direction as it is built.
    BaseMod::RightToLeft = true;
    SubtitlesFrm rightToLeft(m_video);
    BaseMod::RightToLeft = false;
    QVERIFY(leftToRight.ApplyCmd->x() < leftToRight.CancelCmd->x());
    QVERIFY(rightToLeft.ApplyCmd->x() > rightToLeft.CancelCmd->x());
    // Mirroring maps x to width − right − 1. For example, in a 400-wide window, an Apply whose
    // right edge is at 99 in left to right lands at x 300.
    QCOMPARE(rightToLeft.ApplyCmd->x(), rightToLeft.width() - leftToRight.ApplyCmd->geometry().right() - 1);
    QVERIFY(rightToLeft.Frame1[0]->x() > rightToLeft.Frame1[1]->x());
    // The sketches' inner labels keep the same places; only the frames swap sides.
    QCOMPARE(sketchLabels(rightToLeft), sketchLabels(leftToRight));
    // A track's status ("Empty", then "Loaded" once a file is dropped) stands beside its title, on the
    // title's left under right to left, and never over it.
    BaseMod::RightToLeft = true;
    // The flag is on again for the drop, so any layout the drop sets off is done right to left.
    QVERIFY(DropFiles(rightToLeft.subLbl[1], {file("other.srt")}));
    BaseMod::RightToLeft = false;
    for (int i : {0, 1}) {
        const QRect status = rightToLeft.StatusLbl[i]->geometry();
        const QRect title = rightToLeft.subLbl[i]->geometry();
        // Row 0 keeps "Empty" and row 1 now says "Loaded". On failure, the message prints both
        // spans.
        QVERIFY2(!status.isEmpty() && status.right() < title.left(),
                 qPrintable(QStringLiteral("%1 at %2..%3, title at %4..%5")
                                .arg(rightToLeft.StatusLbl[i]->text())
                                .arg(status.left())
                                .arg(status.right())
                                .arg(title.left())
                                .arg(title.right())));
    }
}

QTEST_MAIN(tst_SubtitleSettings)
#include "tst_subtitlesettings.moc"
