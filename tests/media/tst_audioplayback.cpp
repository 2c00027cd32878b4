/*
 * Drives the shared audio player through real playback of tones that ffmpeg writes into the data's
 * media folder, and checks the Play Audio window, the study view's player bar and the session
 * tables of positions, durations and rate codes. initTestCase makes the files once and installs
 * the player, with hooks that read the test's own fields at call time, so a test reaches the study
 * view by setting m_mode to 5 before it loads. init builds fresh forms and a hidden bar for each
 * test; cleanup closes all media and runs the deferred deletes, so no window outlives its test.
 * State comes from the backend asynchronously, so checks wait with QTRY and timeouts of up to 20
 * seconds.
 */
#include "controls/MainWindowModeSource.h"
#include "controls/Picture.h"
#include "controls/cmd.h"
#include "media/MediaHooks.h"
#include "media/MediaMod.h"
#include "media/MySliderCtl.h"
#include "media/PlaySoundWhileVideoFrmIsOpenedFrm.h"
#include "media/PlayerCtl.h"
#include "media/QtAudioBackend.h"
#include "media/SharedAudioPlayer.h"
#include "platform/Twips.h"
#include "store/BaseMod.h"
#include "store/FileHandlingMod.h"
#include "store/SessionMedia.h"
#include "store/StringMod.h"
#include "tests/controls/BrowserTestKit.h"
#include "tests/media/AudioTestKit.h"
#include "tests/support/TestSupport.h"

#include <QLabel>
#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>

using namespace audiotest;

// The shared audio player on real playback (GStreamer, no sound card needed) of tones made with ffmpeg,
// with its Play Audio window and the player bar.
class tst_AudioPlayback : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void shortFilesPlayToTheEnd_data();
    void shortFilesPlayToTheEnd();
    void longFileResumesWhereItWasClosed();
    void rateChoiceRestartsAtThePosition();
    void brokenFileGivesNoticeAndCloses();
    void barFollowsTheAudio();
    void barResizes();
    void barDragSeeksAtRelease();
    void barSkipsTheVideoHoldingTheKeys();

private:
    // autoPlay is false, so a file with a stored position raises the resume prompt
    // (longFileResumesWhereItWasClosed relies on this). force is a throwaway local that nothing
    // reads afterwards.
    void load(QWidget* form, const QString& name) {
        bool force = false;
        m_player->loadAudio(form, name, false, force);
    }
    // Writes into BaseMod::MediaFolder, so it only works after SetDataPath. An empty codec list
    // leaves ffmpeg to pick the encoder from the name's extension, which is how tone2.wav comes
    // out as WAV. It gives false on a 120 s timeout or a nonzero exit code.
    bool makeTone(const QString& name, int seconds, const QStringList& codec) {
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"),
                     QStringList{"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                 QStringLiteral("sine=frequency=440:duration=%1").arg(seconds)} +
                         codec + QStringList{BaseMod::MediaFolder + name});
        return ffmpeg.waitForFinished(120000) && ffmpeg.exitCode() == 0;
    }
    // Loads the 70-second tone for the study view and waits until the bar shows it.
    void openInStudyView();
    // Seconds, the same unit that seek2pos takes: seek2pos(40) is followed by position() >= 40.
    double position() const { return m_player->GetWmpPosition(); }

    // A member built with the test object, so the folder and the tones made once in initTestCase
    // last through every test.
    testsupport::TempDataFolder m_data;
    std::unique_ptr<Form> m_main;
    std::unique_ptr<Form> m_form;
    std::unique_ptr<SharedAudioPlayer> m_player;
    // Handed out by the PlayerBar hook only while m_mode is 5; init resets it and points it at
    // m_bar.
    StudyHost m_study;
    // Owned by m_main as its parent, so it goes when cleanup resets m_main; init makes a new one
    // for each test.
    PlayerCtl* m_bar = nullptr;
    // Read by both the mode source and the PlayerBar hook; only 5 makes the hook return the bar.
    qint32 m_mode = 0;
    QStringList m_videoLog;
};

void tst_AudioPlayback::initTestCase() {
    // Must come first: makeTone and the noise file write into the media folder this sets.
    BaseMod::SetDataPath(m_data.dataPath());
    const QStringList mp3{"-c:a", "libmp3lame", "-b:a", "64k"};
    QVERIFY(makeTone(QStringLiteral("tone2.wav"), 2, {}));
    QVERIFY(makeTone(QStringLiteral("tone2.mp3"), 2, mp3));
    QVERIFY(makeTone(QStringLiteral("tone70.mp3"), 70, mp3));
    // 40000 random bytes from the fixed seed 7, so every run gets the same undecodable file.
    // fillRange counts quint32 words, so size/4 = 10000 words fill all 40000 bytes. The .mp3 name
    // makes the player try to play it in brokenFileGivesNoticeAndCloses.
    QByteArray noise(40000, Qt::Uninitialized);
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
    QVERIFY(testsupport::writeFile(BaseMod::MediaFolder + QStringLiteral("noise.mp3"), noise));

    // Built without a backend argument, unlike tst_AudioPlayer, which hands it a FakeBackend; here
    // the tones really play.
    m_player = std::make_unique<SharedAudioPlayer>();
    MediaMod::InstallAudioPlayer(m_player.get());
    // Each lambda reads m_main or m_mode when it is called, so the forms that init replaces and
    // the mode a test sets take effect without installing the hooks again.
    MediaHooks::handlers().MainWindow = [this] { return m_main.get(); };
    MainWindowModeSource::install([this] { return m_mode; });
    MediaHooks::handlers().PlayerBar = [this]() -> StudyPlayerBar* { return m_mode == 5 ? &m_study : nullptr; };
    // Each call gives a new FakeVideo that logs into m_videoLog, which
    // barSkipsTheVideoHoldingTheKeys reads.
    MediaMod::InstallVideoWindowFactory([this]() -> VideoWindow* { return new FakeVideo(&m_videoLog); });
}

void tst_AudioPlayback::init() {
    // Clears module-wide state that the previous test may have left: session tables, owner, flags
    // and the rate menu.
    FileHandlingMod::ResetSessionTables();
    MediaMod::AudioOwnerHwnd = 0;
    MediaMod::AudioPlayerActive = false;
    MediaMod::RateMenuShown = false;
    m_mode = 0;
    m_videoLog.clear();
    m_main = std::make_unique<Form>(QStringLiteral("main"));
    m_main->resize(900, 500);
    m_form = std::make_unique<Form>(QStringLiteral("form"));
    m_main->show();
    m_form->show();
    // The bar sits along the bottom edge at the main window's full width and starts hidden;
    // openInStudyView waits until the player shows it.
    m_bar = new PlayerCtl(m_main.get());
    m_bar->setGeometry(0, m_main->height() - m_bar->height(), m_main->width(), m_bar->height());
    m_bar->hide();
    m_study = StudyHost();
    m_study.bar = m_bar;
    // shortFilesPlayToTheEnd expects this 5000 ms as the close timer's interval before it shortens
    // the wait.
    m_player->CloseAfterEndMs = 5000;
    HelpFrm::instance()->cancelshow();
}

void tst_AudioPlayback::cleanup() {
    // Closes media while the forms still exist, then requires the player to hold no file.
    MediaMod::CloseAllMedia();
    QVERIFY(m_player->m_AudioFileName().isEmpty());
    m_form.reset();
    m_main.reset();
    // What went with deleteLater goes before the next test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void tst_AudioPlayback::shortFilesPlayToTheEnd_data() {
    QTest::addColumn<QString>("file");
    // Both tones last 2 seconds; the rows differ only in the file type the backend decodes.
    QTest::newRow("2 s WAV") << "tone2.wav";
    QTest::newRow("2 s MP3") << "tone2.mp3";
}

void tst_AudioPlayback::shortFilesPlayToTheEnd() {
    QFETCH(QString, file);
    load(m_form.get(), file);
    QPointer<PlaySoundWhileVideoFrmIsOpenedFrm> w = m_player->PlayAudioWindow();
    QVERIFY(w && w->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(m_player->playState(), int(MediaMod::Playing), 20000);
    // Picture 36 is shown while playing, picture 35 when stopped or ended (as tst_AudioPlayer's
    // helpers check).
    QVERIFY(w->PlayPauseCmd->PictureNormal() == Picture::CachedResource(36));
    QTRY_VERIFY_WITH_TIMEOUT(m_player->DurationRecorded, 20000);
    // The measured length must be within 0.2 s of the 2 s tone; on failure the message prints the
    // value.
    QVERIFY2(qAbs(m_player->AudioDuration - 2) < 0.2, qPrintable(QString::number(m_player->AudioDuration)));

    // At the end the window waits with the play picture; the test shortens the wait once it started.
    QTRY_VERIFY_WITH_TIMEOUT(w->CloseAfterMinuteTimer.isActive(), 20000);
    QCOMPARE(m_player->playState(), int(MediaMod::MediaEnded));
    QVERIFY(w->PlayPauseCmd->PictureNormal() == Picture::CachedResource(35));
    QCOMPARE(w->CloseAfterMinuteTimer.interval(), 5000);
    // At the end the stored position is 0, so the next play starts from the beginning.
    QCOMPARE(MediaMod::MediaPositions.Item(file).toDouble(), 0.0);
    QCOMPARE(m_player->m_AudioFileName(), file);
    // Restarts the close timer at 300 ms instead of waiting the full 5000 ms.
    w->CloseAfterMinuteTimer.start(300);
    // The window deletes itself when the timer fires and closes the audio, which empties the file
    // name and puts the state at 0.
    QTRY_VERIFY(!w);
    QCOMPARE(m_player->m_AudioFileName(), QString());
    QCOMPARE(m_player->playState(), 0);
}

void tst_AudioPlayback::longFileResumesWhereItWasClosed() {
    load(m_form.get(), QStringLiteral("tone70.mp3"));
    QTRY_VERIFY_WITH_TIMEOUT(m_player->DurationRecorded, 20000);
    QVERIFY2(qAbs(m_player->AudioDuration - 70) < 0.5, qPrintable(QString::number(m_player->AudioDuration)));
    // The session table holds exactly the duration the player measured.
    QCOMPARE(MediaMod::MediaDurations.Item(QStringLiteral("tone70.mp3")).toDouble(), m_player->AudioDuration);

    m_player->seek2pos(40);
    QTRY_VERIFY(position() >= 40 && m_player->playState() == MediaMod::Playing);
    // The caption is a clock: "00:00:4" means somewhere from 40 to 49 seconds in.
    QTRY_VERIFY(m_player->PlayAudioWindow()->CaptionW().startsWith(QStringLiteral("00:00:4")));
    m_player->CloseAudio();
    const double stored = MediaMod::MediaPositions.Item(QStringLiteral("tone70.mp3")).toDouble();
    // Closing stores where playback was; up to 5 s past the seek is allowed, since the tone plays
    // on while the test waits.
    QVERIFY2(stored >= 40 && stored < 45, qPrintable(QString::number(stored)));

    // Reopened, the prompt offers the stored place; the start set while the file opens takes effect.
    int prompts = 0;
    // Answers the resume prompt with "resume" and counts it; the prompt must come exactly once.
    ModalDriver driver({AnswerPrompt(QStringLiteral("resume"), &prompts)});
    load(m_form.get(), QStringLiteral("tone70.mp3"));
    QCOMPARE(prompts, 1);
    QTRY_COMPARE_WITH_TIMEOUT(m_player->playState(), int(MediaMod::Playing), 20000);
    QTRY_VERIFY(position() >= stored);
    // Playback starts at the stored place: at least stored, and less than 5 s past it.
    QVERIFY2(position() < stored + 5, qPrintable(QString::number(position())));
}

void tst_AudioPlayback::rateChoiceRestartsAtThePosition() {
    load(m_form.get(), QStringLiteral("tone70.mp3"));
    QTRY_COMPARE_WITH_TIMEOUT(m_player->playState(), int(MediaMod::Playing), 20000);
    m_player->seek2pos(20);
    QTRY_VERIFY(position() >= 20);
    PlaySoundWhileVideoFrmIsOpenedFrm* w = m_player->PlayAudioWindow();
    // Picture 80 is the rate button's picture before any choice.
    QVERIFY(w->AudioVideoRateBtn->PictureNormal() == Picture::CachedResource(80));

    const double before = position();
    // Clicks the rate button and picks the menu entry with code 30 from the pop-up it opens.
    QVERIFY(browsertest::catchPopupMenu(
        [&] { QTest::mouseClick(w->AudioVideoRateBtn, Qt::LeftButton, {}, QPoint(10, 10)); },
        [](QMenu* menu) { browsertest::choose(menu, 30); }));
    // The choice is stored per file as code 30; the backend then runs at 0.9 and the button shows
    // picture 82.
    QTRY_COMPARE(MediaMod::MediaRateCodes.Item(QStringLiteral("tone70.mp3")).toInt(), 30);
    QTRY_COMPARE_WITH_TIMEOUT(m_player->playState(), int(MediaMod::Playing), 20000);
    QCOMPARE(m_player->wmp1()->rate(), 0.9);
    // The restart keeps the place: no more than 0.5 s before it, and less than 3 s after once
    // playback has run on.
    QVERIFY2(position() >= before - 0.5 && position() < before + 3, qPrintable(QString::number(position())));
    QVERIFY(w->AudioVideoRateBtn->PictureNormal() == Picture::CachedResource(82));
}

void tst_AudioPlayback::brokenFileGivesNoticeAndCloses() {
    // The random bytes open a window first, then fail to play.
    load(m_form.get(), QStringLiteral("noise.mp3"));
    QPointer<PlaySoundWhileVideoFrmIsOpenedFrm> w = m_player->PlayAudioWindow();
    QVERIFY(w);
    QTRY_VERIFY_WITH_TIMEOUT(m_player->m_AudioFileName().isEmpty(), 20000);
    // The failure leaves a 1500 ms notice on the form that loaded the file.
    const Notice notice = TakeNotice(m_form.get());
    QCOMPARE(notice.text, PlayerNotice);
    QCOMPARE(notice.timeout, 1500);
    QTRY_VERIFY(!w);
    // After the failure the owner is AudioOwnerClosed, not the form's handle.
    QCOMPARE(MediaMod::AudioOwnerHwnd, MediaMod::AudioOwnerClosed);
}

void tst_AudioPlayback::openInStudyView() {
    // The mode must be 5 before the load, so the PlayerBar hook already hands out the bar.
    m_mode = 5;
    load(m_main.get(), QStringLiteral("tone70.mp3"));
    QVERIFY(MediaMod::AudioInStudyView);
    // In the study view the bar replaces the Play Audio window.
    QVERIFY(!m_player->PlayAudioWindow());
    // If the bar never shows, the message prints the state, the backend's duration and the
    // position to help find why.
    QTRY_VERIFY2_WITH_TIMEOUT(m_bar->isVisible(),
                              qPrintable(QStringLiteral("state %1, duration %2, position %3")
                                             .arg(m_player->playState())
                                             .arg(m_player->wmp1()->duration())
                                             .arg(position())),
                              20000);
}

void tst_AudioPlayback::barFollowsTheAudio() {
    openInStudyView();
    // The slider counts hundredths of a second, so the 70 s tone gives about 7000; the 50-unit
    // margin allows for the encoder's padding.
    const qint32 max = m_bar->Slider1->Max();
    QVERIFY2(max >= 6950 && max <= 7050, qPrintable(QString::number(max)));
    QCOMPARE(m_bar->TotalLengthLbl->text(), QStringLiteral("00:01:10"));
    QCOMPARE(m_bar->m_AudioFileName, QStringLiteral("tone70.mp3"));
    QVERIFY(m_bar->PlayPauseCmd->PictureNormal() == Picture::CachedResource(36));
    QVERIFY(m_bar->AudioVideoRateBtn->PictureNormal() == Picture::CachedResource(80));
    QTRY_VERIFY(m_bar->Slider1->Value() > 0);

    // Play/pause has its own test: playing pauses, paused plays.
    QTest::mouseClick(m_bar->PlayPauseCmd, Qt::LeftButton, {}, QPoint(10, 10));
    // The state is the player's own; the bar follows in the player's state-change event, which may
    // come after it (and after the position timer has moved the thumb) on a loaded machine.
    QTRY_COMPARE(m_player->playState(), int(MediaMod::Paused));
    QTRY_VERIFY(m_bar->PlayPauseCmd->PictureNormal() == Picture::CachedResource(35));
    QTest::mouseClick(m_bar->PlayPauseCmd, Qt::LeftButton, {}, QPoint(10, 10));
    QTRY_COMPARE(m_player->playState(), int(MediaMod::Playing));

    // The end puts the thumb at the end; Close hides the bar.
    m_player->seek2pos(69);
    QTRY_COMPARE_WITH_TIMEOUT(m_player->playState(), int(MediaMod::MediaEnded), 20000);
    // At the end the thumb goes to the slider's maximum.
    QTRY_COMPARE(m_bar->Slider1->Value(), max);
    QTRY_VERIFY(m_bar->PlayPauseCmd->PictureNormal() == Picture::CachedResource(35));
    QTest::mouseClick(m_bar->CloseCMD, Qt::LeftButton, {}, QPoint(10, 10));
    // The Close button hides the bar at once and clears the file.
    QVERIFY(!m_bar->isVisible());
    QCOMPARE(m_player->m_AudioFileName(), QString());
}

void tst_AudioPlayback::barResizes() {
    using platform::Twips::ToPixelsX;
    // A bare bar with no player: only its layout is tested. The default size is 12180 × 585 twips.
    PlayerCtl bar;
    QCOMPARE(bar.size(), QSize(ToPixelsX(12180), platform::Twips::ToPixelsY(585)));
    bar.show();
    bar.resize(1000, bar.height());
    // After a resize the slider starts 3120 twips from the left and ends one button width (525
    // twips) before the right edge, where Close sits. The shadow spans the top, 135 twips high;
    // the total label ends where the slider ends, and the elapsed label starts where the slider
    // starts. The same rules must hold at 1000 and at 500 pixels.
    const int sliderLeft = ToPixelsX(3120), buttonWidth = ToPixelsX(525);
    QCOMPARE(bar.ShadowImgGray->geometry(), QRect(0, 0, 1000, platform::Twips::ToPixelsY(135)));
    QCOMPARE(bar.Slider1->geometry().left(), sliderLeft);
    QCOMPARE(bar.Slider1->width(), 1000 - sliderLeft - buttonWidth);
    QCOMPARE(bar.CloseCMD->x(), 1000 - buttonWidth);
    QCOMPARE(bar.TotalLengthLbl->geometry().right(), bar.Slider1->geometry().right());
    QCOMPARE(bar.PlayerTimerLbl->x(), sliderLeft);
    bar.resize(500, bar.height());
    QCOMPARE(bar.Slider1->width(), 500 - sliderLeft - buttonWidth);
    QCOMPARE(bar.CloseCMD->x(), 500 - buttonWidth);
    QCOMPARE(bar.TotalLengthLbl->geometry().right(), bar.Slider1->geometry().right());
}

void tst_AudioPlayback::barDragSeeksAtRelease() {
    openInStudyView();
    QTRY_VERIFY(m_bar->Slider1->Value() > 0);
    // Paused while the thumb is taken, so that it stays under the pointer; it plays on meanwhile.
    m_player->Pause();
    QWindow* handle = m_main->windowHandle();
    QWidget* thumb = m_bar->Slider1->Slider();
    const QPoint grab = thumb->mapTo(m_main.get(), QPoint(thumb->width() / 2, thumb->height() / 2));
    QTest::mousePress(handle, Qt::LeftButton, {}, grab);
    QVERIFY(m_bar->DragSeek());
    // Playing again while the button is held shows that playback no longer moves the thumb.
    m_player->Play();
    QTRY_COMPARE(m_player->playState(), int(MediaMod::Playing));
    // The middle of the slider is about half of roughly 7000, so the value must fall between 3000
    // and 4000 (30–40 s).
    const QPoint to = m_bar->Slider1->mapTo(m_main.get(), QPoint(m_bar->Slider1->width() / 2, thumb->height() / 2));
    QTest::mouseMove(handle, to);
    const qint32 dragged = m_bar->Slider1->Value();
    QVERIFY2(dragged > 3000 && dragged < 4000, qPrintable(QString::number(dragged)));
    // Only the elapsed label follows the thumb: the audio plays on where it was and the timer leaves the
    // thumb alone.
    QCOMPARE(m_bar->PlayerTimerLbl->text(), StringMod::SecondsToClockLong(dragged / 100.0));
    QTest::qWait(400);
    // After 400 ms the audio still plays near where it was, below 20 s, not at the dragged 30–40
    // s.
    QVERIFY(position() < 20);
    QCOMPARE(m_bar->Slider1->Value(), dragged);
    QCOMPARE(m_bar->PlayerTimerLbl->text(), StringMod::SecondsToClockLong(dragged / 100.0));

    // Only the release ends the drag and seeks; the position then lands at the dragged value / 100
    // seconds or within 5 s after it.
    QTest::mouseRelease(handle, Qt::LeftButton, {}, to);
    QVERIFY(!m_bar->DragSeek());
    QTRY_VERIFY(position() >= dragged / 100.0 && m_player->playState() == MediaMod::Playing);
    QVERIFY(position() < dragged / 100.0 + 5);
}

void tst_AudioPlayback::barSkipsTheVideoHoldingTheKeys() {
    openInStudyView();
    m_player->seek2pos(30);
    QTRY_VERIFY(position() >= 30 && m_player->playState() == MediaMod::Playing);
    // A video with a file, and the audio player marked inactive, means the video holds the skip
    // keys.
    auto* video = static_cast<FakeVideo*>(MediaMod::CreateVideoWindow());
    video->file = QStringLiteral("clip.avi");
    MediaMod::AudioPlayerActive = false;

    QTest::mouseClick(m_bar->cmdBACK, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseClick(m_bar->cmdFWD, Qt::LeftButton, {}, QPoint(10, 10));
    // Back and forward go to the video, and the audio stays between 30 and 33 s.
    QCOMPARE(m_videoLog, (QStringList{"video back", "video forward"}));
    QVERIFY2(position() >= 30 && position() < 33, qPrintable(QString::number(position())));

    // Play/pause still acts on the audio.
    QTest::mouseClick(m_bar->PlayPauseCmd, Qt::LeftButton, {}, QPoint(10, 10));
    QTRY_COMPARE(m_player->playState(), int(MediaMod::Paused));
    // The log still has two entries, so play/pause did not reach the video.
    QCOMPARE(m_videoLog.size(), 2);
}

QTEST_MAIN(tst_AudioPlayback)
#include "tst_audioplayback.moc"
