/*
 * Plays clips that initTestCase makes with ffmpeg in the media folder through
 * MediaMod::PlayMediaFile, with subtitle tracks written as text files next to them. Each test then
 * polls the window's play state, its subtitle boxes or the list window's page, since playback runs
 * on its own time. init and cleanup rebuild the main Form, the hooks and a factory that makes a
 * real VideoFrm for every test. Deferred deletes are flushed so nothing outlives its test. The
 * program folder points at a temporary copy of the build's lang.db, which stays open for the whole
 * run.
 */
#include "controls/cmd.h"
#include "media/MediaHooks.h"
#include "media/MediaMod.h"
#include "media/MySliderCtl.h"
#include "media/SharedAudioPlayer.h"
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
#include "store/LanguageDatabase.h"
#include "store/SessionMedia.h"
#include "store/StringMod.h"
#include "tests/media/AudioTestKit.h"
#include "tests/support/TestSupport.h"

#include <QFile>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace audiotest;

namespace {

// Builds SRT text from (start, end, caption) triples numbered from 1. Only the
// seconds,milliseconds part is given, so cues must stay under a minute. For example,
// {"01,700","02,600","x"} as the second cue becomes "2\n00:00:01,700 --> 00:00:02,600\nx\n\n".
QByteArray Srt(const QList<std::tuple<QString, QString, QString>>& cues) {
    QByteArray text;
    int n = 0;
    for (const auto& [from, to, caption] : cues)
        text += QStringLiteral("%1\n00:00:%2 --> 00:00:%3\n%4\n\n").arg(++n).arg(from, to, caption).toUtf8();
    return text;
}

// Drops local files on a widget as a drag from the file manager ends: the window gives the drop to the
// first widget under the pointer, going outwards, that takes drops.
void DropFiles(QWidget* target, const QStringList& paths) {
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& path : paths)
        urls << QUrl::fromLocalFile(path);
    data.setUrls(urls);
    QPoint at(target->width() / 2, target->height() / 2);
    // Walks outwards until a widget takes drops or the window is reached, moving the point into
    // each parent's coordinates. For example, a centre of (20,8) in a child placed at (10,5)
    // becomes (30,13).
    while (!target->acceptDrops() && !target->isWindow()) {
        at = target->mapToParent(at);
        target = target->parentWidget();
    }
    // The drop is sent whether or not the enter was accepted, and nothing is returned, so tests
    // judge a drop only by its effects.
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
}

} // namespace

// The video window on real playback (GStreamer) of a short video made with ffmpeg, with two subtitle
// tracks over it.
class tst_VideoPlayback : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void playsWithSubtitles_data();
    void playsWithSubtitles();
    void droppedFilesBecomeTracks();
    void listFollowsPlayingCue();

private:
    testsupport::TempDataFolder m_data;
    testsupport::TempSettings m_settings;
    // Stands in as the program folder; it holds the lang.db copy and the files that tests drop.
    QTemporaryDir m_program;
    // Restored in cleanupTestCase after the language database is closed.
    QString m_oldAppFolder;
    std::unique_ptr<Form> m_main;
};

void tst_VideoPlayback::initTestCase() {
    BaseMod::SetDataPath(m_data.dataPath());
    QProcess ffmpeg;
    // Three seconds of test picture at 25 fps with a 440 Hz tone. -shortest ends the file with the
    // shorter stream.
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-hide_banner", "-loglevel", "error",     "-y",
                  "-f",           "lavfi",     "-i",        "testsrc=duration=3:size=320x240:rate=25",
                  "-f",           "lavfi",     "-i",        "sine=frequency=440:duration=3",
                  "-c:v",         "libx264",   "-pix_fmt",  "yuv420p",
                  "-c:a",         "aac",       "-shortest", BaseMod::MediaFolder + "clip.mp4"});
    // Fails when ffmpeg is missing, runs past two minutes, or exits non-zero.
    QVERIFY(ffmpeg.waitForFinished(120000) && ffmpeg.exitCode() == 0);
    // Track 0 has a gap between its cues; track 1 one cue in the middle.
    QVERIFY(testsupport::writeFile(BaseMod::MediaFolder + "clip.txt",
                                   Srt({{"00,200", "01,000", "alpha zero"}, {"01,700", "02,600", "beta zero"}})));
    QVERIFY(testsupport::writeFile(BaseMod::MediaFolder + "clip_2.txt", Srt({{"00,500", "02,200", "one line"}})));
    // A longer copy without subtitle files, and subtitle files to drop on it.
    ffmpeg.start(QStringLiteral("ffmpeg"), {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                            "testsrc=duration=12:size=160x120:rate=10", "-c:v", "libx264", "-pix_fmt",
                                            "yuv420p", BaseMod::MediaFolder + "bare.mp4"});
    QVERIFY(ffmpeg.waitForFinished(120000) && ffmpeg.exitCode() == 0);
    // Drop sources: an upper-case SRT extension, a VTT file, and a third SRT file, each with one
    // cue spanning 0 to 11 s.
    QVERIFY(testsupport::writeFile(m_program.filePath("One.SRT"), Srt({{"00,000", "11,000", "dropped one"}})));
    QVERIFY(testsupport::writeFile(m_program.filePath("two.vtt"),
                                   "WEBVTT\n\n00:00:00.000 --> 00:00:11.000\ndropped two\n\n"));
    QVERIFY(testsupport::writeFile(m_program.filePath("three.srt"), Srt({{"00,000", "11,000", "dropped three"}})));

    m_oldAppFolder = BaseMod::AppFolder;
    const QString shipped = qEnvironmentVariable("MNEMORA_PROGRAM_DIR") + QStringLiteral("/lang.db");
    // The copy fails when the build's lang.db is not at that path, and the message names that
    // cause.
    QVERIFY2(QFile::copy(shipped, m_program.filePath("lang.db")), "the build's lang.db is missing");
    // The folder gets a trailing slash before the language database is opened; it must then report
    // open.
    BaseMod::AppFolder = m_program.path() + QLatin1Char('/');
    StringMod::ConnectTovConfigDB();
    QVERIFY(StringMod::LanguageDb().isOpen());
}

void tst_VideoPlayback::cleanupTestCase() {
    StringMod::CloseLanguageDatabase();
    BaseMod::AppFolder = m_oldAppFolder;
}

void tst_VideoPlayback::init() {
    FileHandlingMod::ResetSessionTables();
    MediaMod::AudioPlayerActive = false;
    MediaMod::MediaBusy = false;
    m_main = std::make_unique<Form>(QStringLiteral("main"));
    m_main->show();
    MediaHooks::handlers().MainWindow = [this] { return m_main.get(); };
    // The factory makes a new VideoFrm each time PlayMediaFile needs a window.
    MediaMod::InstallVideoWindowFactory([] { return new VideoFrm; });
}

void tst_VideoPlayback::cleanup() {
    MediaMod::UnloadVideoWindow();
    MediaMod::InstallVideoWindowFactory(nullptr);
    // playsWithSubtitles installs a SharedAudioPlayer that lives on its own stack, so it has to be
    // uninstalled once that test ends.
    MediaMod::InstallAudioPlayer(nullptr);
    m_main.reset();
    MediaHooks::handlers() = {};
    // What went with deleteLater goes before the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void tst_VideoPlayback::playsWithSubtitles_data() {
    QTest::addColumn<int>("mode");
    QTest::newRow("stacked at the bottom") << 0;
    QTest::newRow("track 1 at the top") << 1;
}

void tst_VideoPlayback::playsWithSubtitles() {
    QFETCH(int, mode);
    // The stored mode is what the new window takes as SubtitleLayoutMode, checked below.
    platform::SaveSetting("Setting", "VPlayerMode", QString::number(mode));

    // Audio plays first; the video pauses it.
    auto audioBackend = std::make_unique<FakeBackend>();
    audioBackend->durations = {{"t.mp3", 20}};
    SharedAudioPlayer audio(std::move(audioBackend));
    MediaMod::InstallAudioPlayer(&audio);
    // Passed by reference to loadAudio; its value afterwards is not checked.
    bool force = false;
    audio.loadAudio(m_main.get(), "t.mp3", true, force);
    QTRY_COMPARE(audio.playState(), int(MediaMod::Playing));

    MediaMod::PlayMediaFile("clip.mp4", m_main.get(), true);
    QPointer<VideoFrm> window = dynamic_cast<VideoFrm*>(MediaMod::LoadedVideoWindow());
    QVERIFY(window);
    QVERIFY(window->isVisible());
    // Starting the video must pause the shared audio player.
    QTRY_COMPARE(audio.playState(), int(MediaMod::Paused));
    QCOMPARE(MediaMod::SubtitleLayoutMode, mode);
    QVERIFY(window->SubtitlesPreviewCMD->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(window->playState(), int(MediaMod::Playing), 20000);
    // About 300 for the 3-second clip, which is 100 steps per second. The range allows for the
    // encoded length.
    QTRY_VERIFY_WITH_TIMEOUT(window->Slider1->Max() >= 290 && window->Slider1->Max() <= 310, 20000);

    SubtiltlesCtl* zero = window->RTB[0];
    SubtiltlesCtl* one = window->RTB[1];
    // At the start both cues show: "alpha zero" from 0.2 to 1.0 s and "one line" from 0.5 to 2.2
    // s.
    QTRY_VERIFY_WITH_TIMEOUT(zero->isVisible() && zero->Text() == "alpha zero", 20000);
    QTRY_VERIFY_WITH_TIMEOUT(one->isVisible() && one->Text() == "one line", 20000);
    // In both modes, track 0's box ends at the picture's bottom edge.
    QCOMPARE(zero->y() + zero->boundingRect().height(), window->Picture1->height());
    // Mode 1 puts track 1 at the top; mode 0 stacks it above track 0.
    if (mode == 1)
        QCOMPARE(one->y(), 0.0);
    else
        QVERIFY(one->y() + one->boundingRect().height() < zero->y());

    // The view shows the box's yellow above the picture.
    const QImage shot = window->Picture1->grab().toImage();
    // One pixel inside the box's top-left corner, where the grab must be pure yellow.
    const QPoint inBox = zero->mapToScene(zero->boundingRect().topLeft() + QPointF(1, 1)).toPoint();
    QCOMPARE(QColor(shot.pixel(inBox)), QColor(255, 255, 0));
    const QColor picture = shot.pixel(window->Picture1->width() / 2, window->Picture1->height() / 3);
    QVERIFY2(picture != QColor(Qt::black), "no video frame drawn");

    // Track 0's gap, then its second cue.
    QTRY_VERIFY_WITH_TIMEOUT(!zero->isVisible(), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(zero->isVisible() && zero->Text() == "beta zero", 20000);
    QTRY_VERIFY_WITH_TIMEOUT(!one->isVisible(), 20000);

    // The end closes the window and keeps position 0.
    QTRY_VERIFY_WITH_TIMEOUT(!window, 20000);
    // The position stored for clip.mp4 after the end is 0.
    QCOMPARE(MediaMod::MediaPositions.Item("clip.mp4").toDouble(), 0.0);
    QVERIFY(!MediaMod::VideoWindowLoaded());
}

void tst_VideoPlayback::droppedFilesBecomeTracks() {
    // A video without subtitle files opens no list window, even when asked to.
    platform::SaveSetting("Setting", "AutoShowSubtitlesPreviewWindow", "1");
    MediaMod::PlayMediaFile("bare.mp4", m_main.get(), true);
    QPointer<VideoFrm> window = dynamic_cast<VideoFrm*>(MediaMod::LoadedVideoWindow());
    QVERIFY(window);
    QTRY_COMPARE_WITH_TIMEOUT(window->playState(), int(MediaMod::Playing), 20000);
    QVERIFY(!SubtitlesPreviewForm::Loaded());
    QVERIFY(!window->SubtitlesPreviewCMD->isEnabled());

    // Two files at once are ignored.
    DropFiles(window->container, {m_program.filePath("One.SRT"), m_program.filePath("three.srt")});
    QVERIFY(!QFile::exists(BaseMod::MediaFolder + "bare.txt"));
    // The first file becomes track 0 and shows; the next track 1.
    DropFiles(window->cmdBACK, {m_program.filePath("One.SRT")});
    QCOMPARE(testsupport::readFile(BaseMod::MediaFolder + "bare.txt"),
             testsupport::readFile(m_program.filePath("One.SRT")));
    QVERIFY(window->SubtitlesPreviewCMD->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(window->RTB[0]->isVisible() && window->RTB[0]->Text() == "dropped one", 20000);
    // The VTT file becomes bare_2.txt, which is track 1, and the window stays enabled.
    DropFiles(window->Slider1, {m_program.filePath("two.vtt")});
    QVERIFY(QFile::exists(BaseMod::MediaFolder + "bare_2.txt"));
    QTRY_VERIFY_WITH_TIMEOUT(window->RTB[1]->isVisible() && window->RTB[1]->Text() == "dropped two", 20000);
    QVERIFY(window->isEnabled());

    // A third opens the settings window; the video plays again when it closes.
    int pausedForSettings = 0; // 1 paused, -1 not paused
    QTimer poll;
    // A 20 ms timer watches for the modal settings window. It records once whether the video was
    // paused when the window appeared, then cancels it. This works whether the drop returns at
    // once or only after the window closes.
    connect(&poll, &QTimer::timeout, this, [&] {
        if (auto* open = qobject_cast<SubtitlesFrm*>(QApplication::activeModalWidget()); open && !pausedForSettings) {
            pausedForSettings = window->playState() == MediaMod::Paused ? 1 : -1;
            open->CancelCmd_Click();
        }
    });
    poll.start(20);
    DropFiles(window->PlayerTimerLbl, {m_program.filePath("three.srt")});
    QTRY_VERIFY_WITH_TIMEOUT(pausedForSettings != 0, 10000);
    QCOMPARE(pausedForSettings, 1);
    QTRY_VERIFY(!QApplication::activeModalWidget());
    QTRY_COMPARE_WITH_TIMEOUT(window->playState(), int(MediaMod::Playing), 20000);
    // Track 0's file still holds the first drop's text.
    QVERIFY(testsupport::readFile(BaseMod::MediaFolder + "bare.txt").contains("dropped one"));
    // The window is unloaded and both track files are removed here, so the next test starts with
    // only the bare.txt it writes itself.
    window->Unload();
    QTRY_VERIFY(!window);
    QFile::remove(BaseMod::MediaFolder + "bare.txt");
    QFile::remove(BaseMod::MediaFolder + "bare_2.txt");
}

void tst_VideoPlayback::listFollowsPlayingCue() {
    // The long video with two long cues, so that a loaded machine, whose list page may come seconds
    // after the video started, still sees each marked.
    QVERIFY(testsupport::writeFile(BaseMod::MediaFolder + "bare.txt",
                                   Srt({{"00,500", "06,500", "early"}, {"07,000", "11,500", "late"}})));
    platform::SaveSetting("Setting", "AutoShowSubtitlesPreviewWindow", "1");
    MediaMod::PlayMediaFile("bare.mp4", m_main.get(), true);
    QPointer<VideoFrm> window = dynamic_cast<VideoFrm*>(MediaMod::LoadedVideoWindow());
    QVERIFY(window);
    QPointer<SubtitlesPreviewForm> list = SubtitlesPreviewForm::Loaded();
    QVERIFY(list);
    QVERIFY(list->isVisible());
    // The list opens on track 0.
    QCOMPARE(list->currentSubIndex, qint16(0));
    // The marked row's id is the cue's start in milliseconds: "500" for "early" and "7000" for
    // "late". "(closed)" is returned once the list window is gone.
    auto marked = [&list] {
        if (!list)
            return QStringLiteral("(closed)");
        return list->SubtilesPreviewCtl1->browser()
            ->evaluate(QStringLiteral("var m=document.querySelector('div.mark');m?m.id:''"))
            .toString();
    };
    QTRY_COMPARE_WITH_TIMEOUT(marked(), QStringLiteral("500"), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(marked(), QStringLiteral("7000"), 20000);
    // The list window goes with the media.
    window->Unload();
    QTRY_VERIFY(!window);
    // The list window closes along with the video window, and the open flag is cleared.
    QTRY_VERIFY(!list);
    QVERIFY(!SubtitlesMod::SubtitlesWindowOpen);
    QFile::remove(BaseMod::MediaFolder + "bare.txt");
}

QTEST_MAIN(tst_VideoPlayback)
#include "tst_videoplayback.moc"
