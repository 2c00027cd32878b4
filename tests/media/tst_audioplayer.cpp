/*
 * Checks the shared audio player's decisions against FakeBackend, which records each call as a
 * string such as "open a.mp3", "rate 1", "pos 40", "play", "pause" or "close", and whose state,
 * position and per-file durations the tests set directly. A test takes a mark at the size of the
 * call list, acts, and compares the calls after the mark with the expected order. It also checks
 * the stored positions and durations, the audio owner and the Play Audio window. init builds a
 * fresh data folder, three forms and a player owning a new backend, and routes the hooks through
 * m_main, m_mode and m_studyInstalled. cleanup destroys the player and clears the hooks, so no
 * lambda outlives this.
 */
#include "controls/MainWindowModeSource.h"
#include "controls/Picture.h"
#include "controls/cmd.h"
#include "media/MediaHooks.h"
#include "media/MediaMod.h"
#include "media/PlaySoundWhileVideoFrmIsOpenedFrm.h"
#include "media/SharedAudioPlayer.h"
#include "store/BaseMod.h"
#include "store/FileHandlingMod.h"
#include "store/SessionMedia.h"
#include "tests/media/AudioTestKit.h"
#include "tests/support/TestSupport.h"

#include <QtTest>

using namespace audiotest;

// The shared audio player's rules, on a media player that only takes notes.
class tst_AudioPlayer : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void resumeScenario_data();
    void resumeScenario();
    void autoPlayNeverPrompts();
    void markerClicksToggle();
    void anotherFormTakesOver();
    void skipping_data();
    void skipping();
    void endOfMedia_data();
    void endOfMedia();
    void replayKeepsShortFileWindow();
    void playbackError_data();
    void playbackError();
    void formGoneClosesAudio();
    void closingEntersCloseAudioOnce_data();
    void closingEntersCloseAudioOnce();
    void studyViewDrivesPlayerBar();
    void windowEscape();
    void windowMediaKeys();
    void windowCaptionCountsTime();

private:
    // Loads a file for a form and lets the player's events arrive.
    void load(QWidget* form, const QString& name, bool autoPlay = false) {
        // force is a throwaway local. settle afterwards lets the window and the backend's events
        // arrive before the test checks the calls.
        bool force = false;
        m_player->loadAudio(form, name, autoPlay, force);
        settle();
    }
    // Three rounds let events posted while earlier ones are handled arrive too. This does not wait
    // for timers; tests reach those with QTRY or qWait.
    static void settle() {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    // Only the calls recorded at or after the mark index, so earlier loads don't count.
    QStringList callsSince(qsizetype from) const { return m_backend->calls.mid(from); }
    PlaySoundWhileVideoFrmIsOpenedFrm* window() const { return m_player->PlayAudioWindow(); }
    // Picture 36 is what a playing window shows; showsPlay's 35 is what a paused or ended one
    // shows.
    static bool showsPause(PlaySoundWhileVideoFrmIsOpenedFrm* w) {
        return w->PlayPauseCmd->PictureNormal() == Picture::CachedResource(36);
    }
    static bool showsPlay(PlaySoundWhileVideoFrmIsOpenedFrm* w) {
        return w->PlayPauseCmd->PictureNormal() == Picture::CachedResource(35);
    }

    // Unlike tst_AudioPlayback, a new temporary folder is made in each init, so no stored position
    // carries over between tests.
    std::unique_ptr<testsupport::TempDataFolder> m_data;
    std::unique_ptr<Form> m_main;
    std::unique_ptr<Form> m_form1;
    std::unique_ptr<Form> m_form2;
    std::unique_ptr<SharedAudioPlayer> m_player;
    // Points into the backend that m_player owns; it is only valid until cleanup resets m_player.
    FakeBackend* m_backend = nullptr;
    StudyHost m_study;
    // Only while this is true does the PlayerBar hook return m_study, which is how a test enters
    // the study view (together with m_mode 5).
    bool m_studyInstalled = false;
    qint32 m_mode = 0;
    QStringList m_videoLog;
};

void tst_AudioPlayer::init() {
    m_data = std::make_unique<testsupport::TempDataFolder>();
    BaseMod::SetDataPath(m_data->dataPath());
    FileHandlingMod::ResetSessionTables();
    MediaMod::AudioOwnerHwnd = 0;
    MediaMod::AudioInStudyView = false;
    MediaMod::AudioPlayerActive = false;
    MediaMod::MediaBusy = false;

    m_main = std::make_unique<Form>(QStringLiteral("main"));
    m_form1 = std::make_unique<Form>(QStringLiteral("form1"));
    m_form2 = std::make_unique<Form>(QStringLiteral("form2"));
    for (Form* form : {m_main.get(), m_form1.get(), m_form2.get()})
        form->show();
    // The raw pointer is taken before the move, because after the move the player owns the
    // backend.
    auto backend = std::make_unique<FakeBackend>();
    m_backend = backend.get();
    // Durations in seconds for each name the tests load. endOfMedia adds d.mp3 (3.5 s) and e.mp3
    // (3 s) itself.
    m_backend->durations = {{"long.mp3", 90}, {"a.mp3", 30}, {"b.mp3", 20}, {"c.mp3", 12}, {"short.mp3", 2}};
    m_player = std::make_unique<SharedAudioPlayer>(std::move(backend));
    // A 200 ms wait after the end keeps the short-file tests fast; endOfMedia checks the timer's
    // interval against it.
    m_player->CloseAfterEndMs = 200;
    MediaMod::InstallAudioPlayer(m_player.get());
    m_study = StudyHost();
    m_studyInstalled = false;
    m_mode = 0;
    m_videoLog.clear();
    MediaHooks::handlers().MainWindow = [this] { return m_main.get(); };
    MainWindowModeSource::install([this] { return m_mode; });
    MediaHooks::handlers().PlayerBar = [this]() -> StudyPlayerBar* { return m_studyInstalled ? &m_study : nullptr; };
    MediaMod::InstallVideoWindowFactory([this]() -> VideoWindow* { return new FakeVideo(&m_videoLog); });
    HelpFrm::instance()->cancelshow();
}

void tst_AudioPlayer::cleanup() {
    // The video window goes first, then the factory, so no FakeVideo writes into m_videoLog after
    // it is cleared.
    MediaMod::UnloadVideoWindow();
    MediaMod::InstallVideoWindowFactory(nullptr);
    m_player.reset();
    // Destroying the player must leave MediaMod with no audio player installed, or the next init
    // would see a stale one.
    QVERIFY(!MediaMod::Audio());
    m_form1.reset();
    m_form2.reset();
    m_main.reset();
    // Clearing the hooks drops the lambdas that capture this before the next test installs new
    // ones.
    MediaHooks::handlers() = {};
    MainWindowModeSource::install({});
    settle();
}

void tst_AudioPlayer::resumeScenario_data() {
    QTest::addColumn<QString>("answer");
    // Each row gives the answer to the resume prompt and the position call expected on reopening.
    QTest::addColumn<QString>("start"); // the position set at the reopen; "" when the audio stays closed
    QTest::newRow("resume") << "resume"
                            << "pos 40";
    QTest::newRow("replay") << "replay"
                            << "pos 0";
    QTest::newRow("prompt closed") << "close"
                                   << "";
}

void tst_AudioPlayer::resumeScenario() {
    QFETCH(QString, answer);
    QFETCH(QString, start);
    int prompts = 0;
    // The driver lives for the whole test and answers any prompt with the row's answer, counting
    // how many came.
    ModalDriver driver({AnswerPrompt(answer, &prompts)});

    // The first play asks nothing, starts at 0 and learns the duration.
    load(m_form1.get(), QStringLiteral("long.mp3"));
    QCOMPARE(prompts, 0);
    // A first play never prompts: open, rate 1, pos 0, play, in that order.
    QCOMPARE(m_backend->calls, (QStringList{"open long.mp3", "rate 1", "pos 0", "play"}));
    // The duration is recorded when the player's Timer2 ticks, not at open, hence the wait.
    QTRY_COMPARE(MediaMod::MediaDurations.Item(QStringLiteral("long.mp3")).toDouble(), 90.0);
    QCOMPARE(m_player->AudioDuration, 90.0);
    QVERIFY(m_player->DurationRecorded);

    m_backend->pos = 40;
    m_player->CloseAudio();
    // Closing stores the backend's position, 40, for the next reopen.
    QCOMPARE(MediaMod::MediaPositions.Item(QStringLiteral("long.mp3")).toDouble(), 40.0);

    const qsizetype mark = m_backend->calls.size();
    load(m_form1.get(), QStringLiteral("long.mp3"));
    QCOMPARE(prompts, 1);
    // Answering "close" leaves the audio closed with no backend call at all, no window, and the
    // owner at AudioOwnerClosed.
    if (start.isEmpty()) {
        QCOMPARE(m_player->m_AudioFileName(), QString());
        QCOMPARE(callsSince(mark), QStringList());
        QVERIFY(!window());
        QCOMPARE(MediaMod::AudioOwnerHwnd, MediaMod::AudioOwnerClosed);
    } else {
        // "resume" seeks to the stored 40 and "replay" to 0; the rest of the order matches the
        // first play.
        QCOMPARE(callsSince(mark), (QStringList{"open long.mp3", "rate 1", start, "play"}));
        QCOMPARE(m_player->m_AudioFileName(), QStringLiteral("long.mp3"));
        QVERIFY(window() && window()->isVisible());
    }
}

void tst_AudioPlayer::autoPlayNeverPrompts() {
    int prompts = 0;
    ModalDriver driver({AnswerPrompt(QStringLiteral("resume"), &prompts)});
    // With autoPlay true the reopen must start at 0, even with 40 stored, and must not prompt.
    load(m_form1.get(), QStringLiteral("long.mp3"), true);
    QTRY_VERIFY(m_player->DurationRecorded);
    m_backend->pos = 40;
    m_player->CloseAudio();

    const qsizetype mark = m_backend->calls.size();
    load(m_form1.get(), QStringLiteral("long.mp3"), true);
    QTRY_COMPARE(callsSince(mark), (QStringList{"open long.mp3", "rate 1", "pos 0", "play"}));
    QCOMPARE(prompts, 0);
}

void tst_AudioPlayer::markerClicksToggle() {
    load(m_form1.get(), QStringLiteral("a.mp3"));
    QVERIFY(showsPause(window()));

    // The second click pauses, the third plays on, each on the same window.
    PlaySoundWhileVideoFrmIsOpenedFrm* first = window();
    // Loading the same file again from the same form toggles: playing gives only "pause", paused
    // gives only "play".
    qsizetype mark = m_backend->calls.size();
    load(m_form1.get(), QStringLiteral("a.mp3"));
    QCOMPARE(callsSince(mark), QStringList{"pause"});
    QCOMPARE(m_backend->state, int(MediaMod::Paused));
    QVERIFY(showsPlay(window()));
    mark = m_backend->calls.size();
    load(m_form1.get(), QStringLiteral("a.mp3"));
    QCOMPARE(callsSince(mark), QStringList{"play"});
    QVERIFY(showsPause(window()));
    // The toggle reuses the first window rather than building a new one.
    QCOMPARE(window(), first);

    // Once the file has ended a click does nothing (and a short file's window waits for its timer).
    m_backend->durations[QStringLiteral("a.mp3")] = 2;
    m_backend->state = MediaMod::MediaEnded;
    mark = m_backend->calls.size();
    load(m_form1.get(), QStringLiteral("a.mp3"));
    QCOMPARE(callsSince(mark), QStringList());
    QCOMPARE(m_player->m_AudioFileName(), QStringLiteral("a.mp3"));
}

void tst_AudioPlayer::anotherFormTakesOver() {
    load(m_form1.get(), QStringLiteral("a.mp3"));
    QPointer<PlaySoundWhileVideoFrmIsOpenedFrm> first = window();
    QVERIFY(first && first->isVisible());
    // The first window is docked in the form that loaded the file, at (0, 0), and that form
    // becomes the owner and Parent.
    QCOMPARE(first->parentWidget(), m_form1.get());
    QCOMPARE(first->pos(), QPoint(0, 0));
    QCOMPARE(MediaMod::AudioOwnerHwnd, MediaMod::HwndOf(m_form1.get()));
    QCOMPARE(m_player->Parent.data(), m_form1.get());

    // Another form's file closes the first window and docks a new one in the second form.
    m_backend->pos = 7.5;
    qsizetype mark = m_backend->calls.size();
    load(m_form2.get(), QStringLiteral("b.mp3"));
    QCOMPARE(callsSince(mark), (QStringList{"close", "open b.mp3", "rate 1", "pos 0", "play"}));
    QCOMPARE(MediaMod::MediaPositions.Item(QStringLiteral("a.mp3")).toDouble(), 7.5);
    // The old window goes later through deferred deletion, hence the wait.
    QTRY_VERIFY(!first);
    QPointer<PlaySoundWhileVideoFrmIsOpenedFrm> second = window();
    QVERIFY(second && second->isVisible());
    QCOMPARE(second->parentWidget(), m_form2.get());
    QCOMPARE(second->pos(), QPoint(0, 0));
    QCOMPARE(MediaMod::AudioOwnerHwnd, MediaMod::HwndOf(m_form2.get()));
    QVERIFY(showsPause(second));

    // Another file of the same form keeps its window and stores where the first file was.
    second->move(40, 30);
    m_backend->pos = 3;
    mark = m_backend->calls.size();
    load(m_form2.get(), QStringLiteral("c.mp3"));
    QCOMPARE(callsSince(mark), (QStringList{"open c.mp3", "rate 1", "pos 0", "play"}));
    QCOMPARE(MediaMod::MediaPositions.Item(QStringLiteral("b.mp3")).toDouble(), 3.0);
    QCOMPARE(window(), second.data());
    QCOMPARE(second->pos(), QPoint(40, 30));
}

void tst_AudioPlayer::skipping_data() {
    QTest::addColumn<int>("state");
    QTest::addColumn<double>("position");
    QTest::addColumn<bool>("forward");
    QTest::addColumn<QStringList>("calls");
    // The row names say which playing state each number stands for: 8 after the end, 1 stopped, 3
    // playing, 2 paused.
    const QStringList none;
    // The file lasts 30 seconds.
    QTest::newRow("back after the end") << 8 << 30.0 << false << QStringList{"pos 25", "rate 1", "play"};
    QTest::newRow("back when stopped") << 1 << 0.0 << false << QStringList{"pos 25", "rate 1", "play"};
    QTest::newRow("back while playing") << 3 << 12.0 << false << QStringList{"pos 7"};
    QTest::newRow("back near the start") << 2 << 3.0 << false << QStringList{"pos 0"};
    // Forward from 12 gives 17. From 27 or 26, adding 5 passes 30, so the seek stops 0.1 s short
    // of the end at 29.9. After the end or when stopped, forward does nothing.
    QTest::newRow("forward") << 3 << 12.0 << true << QStringList{"pos 17"};
    QTest::newRow("forward in the last 5 seconds") << 3 << 27.0 << true << QStringList{"pos 29.9"};
    QTest::newRow("forward while paused") << 2 << 26.0 << true << QStringList{"pos 29.9"};
    QTest::newRow("forward after the end") << 8 << 30.0 << true << none;
    QTest::newRow("forward when stopped") << 1 << 0.0 << true << none;
}

void tst_AudioPlayer::skipping() {
    QFETCH(int, state);
    QFETCH(double, position);
    QFETCH(bool, forward);
    QFETCH(QStringList, calls);
    load(m_form1.get(), QStringLiteral("a.mp3"));
    // Clamping needs the duration, so the skip waits until the player has recorded 30.
    QTRY_COMPARE(m_player->AudioDuration, 30.0);
    m_backend->state = state;
    m_backend->pos = position;
    const qsizetype mark = m_backend->calls.size();
    if (forward)
        m_player->ForwardAudio();
    else
        m_player->RewindAudio();
    QCOMPARE(callsSince(mark), calls);
}

void tst_AudioPlayer::endOfMedia_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("learnDuration");
    QTest::addColumn<bool>("windowStays");
    // Files up to 3 s long, and any file whose duration was never learned, keep the window waiting
    // after the end. Files of 3.5 s and longer close at once.
    QTest::newRow("30 seconds") << "a.mp3" << true << false;
    QTest::newRow("3.5 seconds") << "d.mp3" << true << false;
    QTest::newRow("3 seconds") << "e.mp3" << true << true;
    QTest::newRow("2 seconds") << "short.mp3" << true << true;
    QTest::newRow("duration never learned") << "a.mp3" << false << true;
}

void tst_AudioPlayer::endOfMedia() {
    QFETCH(QString, file);
    QFETCH(bool, learnDuration);
    QFETCH(bool, windowStays);
    m_backend->durations.insert(QStringLiteral("d.mp3"), 3.5);
    m_backend->durations.insert(QStringLiteral("e.mp3"), 3);
    // An hour-long interval keeps Timer2 from ticking before the end, so the duration stays
    // unknown.
    if (!learnDuration)
        m_player->Timer2.setInterval(60 * 60 * 1000);
    load(m_form1.get(), file);
    if (learnDuration)
        QTRY_VERIFY(m_player->DurationRecorded);
    QPointer<PlaySoundWhileVideoFrmIsOpenedFrm> w = window();

    m_backend->end();
    // Read after end(), so this is the position the backend stopped at.
    const double end = m_backend->pos;
    settle();
    // Whichever way the end goes, Timer2 stops.
    QVERIFY(!m_player->Timer2.isActive());
    if (windowStays) {
        QVERIFY(w && w->isVisible());
        QVERIFY(showsPlay(w));
        // A waiting window stores 0 so the next play starts over, and runs its close timer at
        // CloseAfterEndMs.
        QCOMPARE(MediaMod::MediaPositions.Item(file).toDouble(), 0.0);
        QVERIFY(w->CloseAfterMinuteTimer.isActive());
        QCOMPARE(w->CloseAfterMinuteTimer.interval(), 200);
        QCOMPARE(m_player->m_AudioFileName(), file);
        // The timer closes the window, and the window the audio.
        QTRY_VERIFY(!w);
    } else {
        QTRY_VERIFY(!w);
        // Closing stored the player's position again.
        QCOMPARE(MediaMod::MediaPositions.Item(file).toDouble(), end);
    }
    QCOMPARE(m_player->m_AudioFileName(), QString());
    QCOMPARE(m_backend->calls.last(), QStringLiteral("close"));
    QCOMPARE(MediaMod::AudioOwnerHwnd, MediaMod::AudioOwnerClosed);
}

void tst_AudioPlayer::replayKeepsShortFileWindow() {
    // 400 ms, so the 700 ms wait below proves the timer was really stopped and not merely still
    // running.
    m_player->CloseAfterEndMs = 400;
    load(m_form1.get(), QStringLiteral("short.mp3"));
    QTRY_VERIFY(m_player->DurationRecorded);
    QPointer<PlaySoundWhileVideoFrmIsOpenedFrm> w = window();
    m_backend->end();
    settle();
    QVERIFY(w->CloseAfterMinuteTimer.isActive());

    // Play within the wait: the rate is set again, the timer stops and the window stays past it.
    const qsizetype mark = m_backend->calls.size();
    QTest::mouseClick(w->PlayPauseCmd, Qt::LeftButton, {}, QPoint(10, 10));
    settle();
    // Play during the wait sets the rate again before playing, stops the close timer and sets its
    // interval to 0.
    QCOMPARE(callsSince(mark), (QStringList{"rate 1", "play"}));
    QVERIFY(!w->CloseAfterMinuteTimer.isActive());
    QCOMPARE(w->CloseAfterMinuteTimer.interval(), 0);
    QVERIFY(showsPause(w));
    QTest::qWait(700);
    QVERIFY(w && w->isVisible());
    // Playing again restarts Timer2.
    QVERIFY(m_player->Timer2.isActive());

    // Replay after the end plays from the start; the window then waits again.
    m_backend->end();
    settle();
    QTest::mouseClick(w->RestartCmd, Qt::LeftButton, {}, QPoint(10, 10));
    settle();
    // The restart's last three calls seek to 0 before setting the rate and playing; the next end
    // starts the wait again, which closes the window.
    QCOMPARE(m_backend->calls.mid(m_backend->calls.size() - 3), (QStringList{"pos 0", "rate 1", "play"}));
    QVERIFY(!w->CloseAfterMinuteTimer.isActive());
    m_backend->end();
    QTRY_VERIFY(!w);
    QCOMPARE(m_player->m_AudioFileName(), QString());
}

void tst_AudioPlayer::playbackError_data() {
    QTest::addColumn<bool>("studyView");
    QTest::newRow("card window") << false;
    QTest::newRow("study view") << true;
}

void tst_AudioPlayer::playbackError() {
    QFETCH(bool, studyView);
    m_studyInstalled = studyView;
    // Mode 5 is set only for the study-view row; there the file belongs to the main window and no
    // Play Audio window exists.
    m_mode = studyView ? 5 : 0;
    QWidget* form = studyView ? static_cast<QWidget*>(m_main.get()) : m_form1.get();
    load(form, QStringLiteral("a.mp3"));
    QCOMPARE(window() != nullptr, !studyView);
    QPointer<PlaySoundWhileVideoFrmIsOpenedFrm> w = window();

    // The error alone, without the balloon's timers: its 10 ms show drops a notice of a form that is not
    // the active window, and a loaded machine lets that much pass between the error and the check.
    m_backend->fail();
    QCoreApplication::sendPostedEvents();
    // The notice lands on the form that loaded the file; the audio is closed by a "close" call,
    // and both flags are cleared.
    const Notice notice = TakeNotice(form);
    QCOMPARE(notice.text, PlayerNotice);
    QCOMPARE(notice.timeout, 1500);
    QCOMPARE(m_player->m_AudioFileName(), QString());
    QCOMPARE(m_backend->calls.last(), QStringLiteral("close"));
    QTRY_VERIFY(!w);
    QVERIFY(!MediaMod::AudioPlayerActive);
    QVERIFY(!MediaMod::AudioInStudyView);
}

void tst_AudioPlayer::formGoneClosesAudio() {
    load(m_form1.get(), QStringLiteral("a.mp3"));
    QPointer<PlaySoundWhileVideoFrmIsOpenedFrm> w = window();
    m_backend->pos = 4;
    // Destroying the form destroys its window at once (no wait) and closes the audio, storing the
    // position 4.
    m_form1.reset();
    QVERIFY(!w);
    QCOMPARE(m_player->m_AudioFileName(), QString());
    QCOMPARE(m_backend->calls.last(), QStringLiteral("close"));
    QCOMPARE(MediaMod::MediaPositions.Item(QStringLiteral("a.mp3")).toDouble(), 4.0);
    QCOMPARE(MediaMod::AudioOwnerHwnd, MediaMod::AudioOwnerClosed);

    // The next file opens in a new window.
    load(m_form2.get(), QStringLiteral("b.mp3"));
    // With the old window gone, the next load builds a new one in the other form.
    QVERIFY(window() && window()->parentWidget() == m_form2.get());
}

void tst_AudioPlayer::closingEntersCloseAudioOnce_data() {
    QTest::addColumn<QString>("how");
    // Five ways of closing; each must reach the same single close.
    for (const char* how : {"close box", "Close button", "Escape", "close timer", "player"})
        QTest::newRow(how) << how;
}

void tst_AudioPlayer::closingEntersCloseAudioOnce() {
    QFETCH(QString, how);
    load(m_form1.get(), QStringLiteral("a.mp3"));
    QPointer<PlaySoundWhileVideoFrmIsOpenedFrm> w = window();
    m_backend->pos = 6;
    const qsizetype mark = m_backend->calls.size();
    if (how == QLatin1String("close box")) {
        // A click 5 px from the caption strip's right end, at half its height, hits the close box.
        QWidget* strip = reinterpret_cast<QWidget*>(w->CaptionStrip);
        QTest::mouseClick(strip, Qt::LeftButton, {}, QPoint(strip->width() - 5, strip->height() / 2));
    } else if (how == QLatin1String("Close button")) {
        QTest::mouseClick(w->CloseCmd, Qt::LeftButton, {}, QPoint(10, 10));
    } else if (how == QLatin1String("Escape")) {
        // Escape only acts when the focus picture has the focus.
        w->ToReceiveFocusPicMustBeVisible->setFocus();
        QTest::keyPress(w->ToReceiveFocusPicMustBeVisible, Qt::Key_Escape);
        QTest::keyRelease(w->ToReceiveFocusPicMustBeVisible, Qt::Key_Escape);
    } else if (how == QLatin1String("close timer")) {
        // Starts the close timer at 10 ms rather than waiting for an end.
        w->CloseAfterMinuteTimer.setInterval(10);
        w->CloseAfterMinuteTimer.start();
    } else {
        m_player->CloseAudio();
    }
    QTRY_VERIFY(!w);
    // Whichever way it closes, the backend sees exactly one "close", and the position 6 is stored
    // once.
    QCOMPARE(callsSince(mark), QStringList{"close"});
    QCOMPARE(MediaMod::MediaPositions.Item(QStringLiteral("a.mp3")).toDouble(), 6.0);
    QCOMPARE(m_player->m_AudioFileName(), QString());
    QCOMPARE(MediaMod::AudioOwnerHwnd, MediaMod::AudioOwnerClosed);
    QVERIFY(!MediaMod::AudioPlayerActive);
    QVERIFY(!m_player->Timer2.isActive());
}

void tst_AudioPlayer::studyViewDrivesPlayerBar() {
    m_studyInstalled = true;
    m_mode = 5;
    load(m_main.get(), QStringLiteral("long.mp3"));
    QVERIFY(MediaMod::AudioInStudyView);
    QVERIFY(!window());
    // Shown once the duration is known; the slider counts hundredths of a second.
    QTRY_VERIFY(m_study.calls.size() >= 6);
    QCOMPARE(m_study.calls.mid(0, 6),
             (QStringList{"pause picture", "bar shown", "layout", "slider 0 9000 0 00:01:30 long.mp3", "pause picture",
                          "rate picture 10"}));
    // 61.237 s becomes 6123: the hundredths are cut off, not rounded to 6124; the clock shows
    // 00:01:01.
    m_backend->pos = 61.237;
    QTRY_VERIFY(m_study.calls.last() == QStringLiteral("value 6123 00:01:01"));

    // While the thumb is dragged the timer leaves the slider alone.
    m_study.drag = true;
    m_backend->pos = 70;
    QTest::qWait(300);
    QCOMPARE(m_study.calls.last(), QStringLiteral("value 6123 00:01:01"));
    m_study.drag = false;

    m_study.calls.clear();
    m_backend->end();
    settle();
    // In the study view the end only moves the thumb to the maximum and shows the play picture;
    // the file stays loaded.
    QCOMPARE(m_study.calls, (QStringList{"slider to max", "play picture"}));
    QCOMPARE(m_player->m_AudioFileName(), QStringLiteral("long.mp3"));

    m_study.calls.clear();
    m_player->CloseAudio();
    // Closing hides the bar and lays the window out again, and clears the study-view flag.
    QCOMPARE(m_study.calls, (QStringList{"bar hidden", "layout"}));
    QVERIFY(!MediaMod::AudioInStudyView);

    // Outside the study mode the main window's audio has the Play Audio window.
    m_mode = 4;
    load(m_main.get(), QStringLiteral("a.mp3"));
    QVERIFY(!MediaMod::AudioInStudyView);
    QVERIFY(window() && window()->parentWidget() == m_main.get());
    // There it stands at the foot, clear of the tool bars along the top, and stays there when the main
    // window is resized.
    QCOMPARE(window()->geometry().bottomLeft(), QPoint(0, m_main->height() - 1));
    m_main->resize(700, 450);
    QTRY_COMPARE(window()->geometry().bottom(), m_main->height() - 1);
    QVERIFY(m_main->rect().contains(window()->geometry()));
}

void tst_AudioPlayer::windowEscape() {
    load(m_form1.get(), QStringLiteral("a.mp3"));
    QPointer<PlaySoundWhileVideoFrmIsOpenedFrm> w = window();
    QWidget* focus = w->ToReceiveFocusPicMustBeVisible;

    // An Escape that went down in another window (a dialog that closed) is not this window's.
    QTest::keyPress(m_form2.get(), Qt::Key_Escape);
    QTest::keyRelease(focus, Qt::Key_Escape);
    settle();
    QVERIFY(w && w->isVisible());
    QCOMPARE(m_player->m_AudioFileName(), QStringLiteral("a.mp3"));

    // Its own Escape closes it at the release, and the audio with it.
    QTest::keyPress(focus, Qt::Key_Escape);
    // Its own Escape does nothing on the press; only the release closes.
    QVERIFY(w && w->isVisible());
    QTest::keyRelease(focus, Qt::Key_Escape);
    QTRY_VERIFY(!w);
    QCOMPARE(m_player->m_AudioFileName(), QString());
}

void tst_AudioPlayer::windowMediaKeys() {
    load(m_form1.get(), QStringLiteral("a.mp3"));
    PlaySoundWhileVideoFrmIsOpenedFrm* w = window();
    // A video holds the media keys; a key in the window gives them back to the audio first.
    VideoWindow* video = MediaMod::CreateVideoWindow();
    static_cast<FakeVideo*>(video)->file = QStringLiteral("clip.avi");
    MediaMod::AudioPlayerActive = false;

    QWidget* focus = w->ToReceiveFocusPicMustBeVisible;
    // From 12: Ctrl+Space pauses, then plays, Ctrl+Left seeks back to 7 and Ctrl+Right forward to
    // 12. Ctrl+Shift+Right and a plain Right call nothing.
    m_backend->pos = 12;
    const qsizetype mark = m_backend->calls.size();
    QTest::keyClick(focus, Qt::Key_Space, Qt::ControlModifier);
    QTest::keyClick(focus, Qt::Key_Space, Qt::ControlModifier);
    QTest::keyClick(focus, Qt::Key_Left, Qt::ControlModifier);
    QTest::keyClick(focus, Qt::Key_Right, Qt::ControlModifier);
    QTest::keyClick(focus, Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier); // not Ctrl alone
    QTest::keyClick(focus, Qt::Key_Right);
    QCOMPARE(callsSince(mark), (QStringList{"pause", "play", "pos 7", "pos 12"}));
    QCOMPARE(m_videoLog, QStringList());
    // No key reached the video, and the audio player is active again.
    QVERIFY(MediaMod::AudioPlayerActive);
}

void tst_AudioPlayer::windowCaptionCountsTime() {
    // The window's own caption until the position timer first ticks (which may happen as soon as events
    // run: the timer starts with the load).
    bool force = false;
    // Called without settle, so the caption can be checked before the position timer's first tick.
    m_player->loadAudio(m_form1.get(), QStringLiteral("long.mp3"), false, force);
    PlaySoundWhileVideoFrmIsOpenedFrm* w = window();
    QVERIFY(w);
    QCOMPARE(w->CaptionW(), QStringLiteral("Play Audio"));
    settle();
    m_backend->pos = 75.6;
    // 75.6 s shows as 00:01:15, with the fraction cut off.
    QTRY_COMPARE(w->CaptionW(), QStringLiteral("00:01:15"));
    // Paused, the timer stops and the caption stays.
    m_player->Pause();
    m_backend->pos = 80;
    QTest::qWait(300);
    QCOMPARE(w->CaptionW(), QStringLiteral("00:01:15"));
}

QTEST_MAIN(tst_AudioPlayer)
#include "tst_audioplayer.moc"
