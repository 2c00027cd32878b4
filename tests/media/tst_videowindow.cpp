/*
 * Exercises the video window on a FailingBackend, a FakeBackend whose calls are kept as strings in
 * calls and which can be made to fail at play. Each slot starts from init's fresh data folder,
 * settings, main window and recording control hooks. cleanup unloads the window and waits for it
 * to be deleted before it clears the hooks. The open helper builds the window on first use, gives
 * it ownership of the backend, points MediaMod's window factory at it, and waits until the backend
 * has no posted answers left, so every check sees a settled load. Keys go straight to the Picture1
 * view, and control hooks log lines to m_hooks, which the slots compare against expected strings.
 */
#include "controls/ControlHooks.h"
#include "controls/cmd.h"
#include "media/MediaHooks.h"
#include "media/MediaMod.h"
#include "media/MySliderCtl.h"
#include "media/SharedAudioPlayer.h"
#include "media/SubtiltlesCtl.h"
#include "media/SubtitlesMod.h"
#include "media/SubtitlesPlacement.h"
#include "media/VideoFrm.h"
#include "platform/Twips.h"
#include "store/BaseMod.h"
#include "store/FileHandlingMod.h"
#include "store/SessionMedia.h"
#include "tests/media/AudioTestKit.h"
#include "tests/support/TestSupport.h"

#include <QGraphicsScene>
#include <QMenu>
#include <QScreen>
#include <QTextDocument>
#include <QtTest>

using namespace audiotest;
using MediaMod::MediaDurations;
using MediaMod::MediaPositions;
using MediaMod::MediaRateCodes;

namespace {

// A media player that fails the file when it is asked to play it, before the load has ended.
class FailingBackend : public FakeBackend {
public:
    // Only mediaErrorDuringLoad sets this. The base play records its call first, and the error is
    // then emitted at once, so it reaches the window while loadVideo is still running.
    bool failAtPlay = false;
    void play() override {
        FakeBackend::play();
        if (failAtPlay)
            emit MediaError();
    }
};

// Runs what once a menu is up (a menu's own loop runs meanwhile).
void WhenMenuShows(QObject* context, std::function<void()> what) {
    // The timer is parented to context, so it goes away with context if no menu ever shows.
    // Polling works because a menu's exec runs its own event loop, which still delivers timer
    // events.
    auto* poll = new QTimer(context);
    QObject::connect(poll, &QTimer::timeout, context, [poll, what] {
        if (!QApplication::activePopupWidget())
            return;
        // deleteLater is used because this runs inside the timer's own slot. stop keeps a later
        // tick from running what a second time before the deletion happens, and what then runs
        // while the menu is still up.
        poll->deleteLater();
        poll->stop();
        what();
    });
    poll->start(20);
}

// Turns a menu into comparable strings in menu order: "-" for a separator, the text for an enabled
// item, and the text plus " (off)" for a disabled one. Shortcut text after a tab is part of the
// action text, as in "Search for card\tCtrl+F".
QStringList MenuTexts(QMenu* menu) {
    QStringList texts;
    for (QAction* action : menu->actions())
        texts << (action->isSeparator()
                      ? QStringLiteral("-")
                      : action->text() + (action->isEnabled() ? QString() : QStringLiteral(" (off)")));
    return texts;
}

} // namespace

// The video window's logic on a media player that only takes notes: loading, seeking, rates, the end and
// errors; the subtitle placement; the overlays and the keys and mouse, offscreen.
class tst_VideoWindow : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void placement_data();
    void placement();
    void sameFileAgain();
    void resumePromptAndPositions();
    void rateAndAudioAtLoad();
    void mediaErrorDuringLoad();
    void seekResetsSubtitles();
    void sliderSteps();
    void rateMenuChoiceKeepsPosition();
    void endAndErrorAndClose();
    void overlayText();
    void overlayFontSize();
    void overlayClickAndKeys();
    void overlayMenu();
    void hiddenOverlayGivesKeysBack();
    void opensOnScreen();
    void windowKeys();
    void mouseOnVideo();
    void videoMenu();
    void menusCloseWithTheWindow_data();
    void menusCloseWithTheWindow();
    void windowClosedUnderAShortcut();
    void barClickMovesNothing();

private:
    // Opens the window on a file, as the media commands do.
    bool open(const QString& name, bool autoPlay = true) {
        // The window is built once and reused by later opens in the same slot. The backend goes in
        // as a unique_ptr, so the window owns it, and m_backend is a raw pointer that is valid
        // only while the window lives. Durations are 30 s for a.mp4 (slider max 3000) and 90 s for
        // b.mp4.
        if (!m_window) {
            m_window = new VideoFrm(std::unique_ptr<AudioBackend>(m_backend = new FailingBackend), m_main.get());
            m_backend->durations = {{"a.mp4", 30}, {"b.mp4", 90}};
            // CreateVideoWindow then uses this window through the factory instead of making its
            // own.
            MediaMod::InstallVideoWindowFactory([this] { return m_window.data(); });
            MediaMod::CreateVideoWindow();
        }
        // The result is kept while the backend's posted answers drain. A 30 s timeout only warns;
        // the load's result is still returned.
        const bool ok = m_window->loadVideo(name, autoPlay);
        // The player's answers to the load have reached the window.
        if (!QTest::qWaitFor([this] { return m_backend->posted == 0; }, 30000))
            qWarning("The player's answers to loading %s did not arrive.", qPrintable(name));
        return ok;
    }
    void key(QEvent::Type type, Qt::Key k, Qt::KeyboardModifiers mods = {}, bool repeat = false) {
        // Empty text plus the repeat flag let a slot imitate a held key. The event is sent to
        // Picture1 directly, whatever has focus.
        QKeyEvent event(type, k, mods, QString(), repeat);
        QApplication::sendEvent(m_window->Picture1, &event);
    }
    // One press followed by one release, neither marked as a repeat.
    void tap(Qt::Key k, Qt::KeyboardModifiers mods = {}) {
        key(QEvent::KeyPress, k, mods);
        key(QEvent::KeyRelease, k, mods);
    }

    // Each slot gets a new temporary data folder and settings object; init creates them and
    // cleanup resets the settings.
    std::unique_ptr<testsupport::TempDataFolder> m_data;
    std::unique_ptr<testsupport::TempSettings> m_settings;
    std::unique_ptr<Form> m_main;
    // QPointer becomes null once the window is deleted, so QTRY_VERIFY(!m_window) waits for a
    // deferred deletion.
    QPointer<VideoFrm> m_window;
    // Owned by the window (see open), never deleted here.
    FailingBackend* m_backend = nullptr;
    // One line per control-hook call, in call order, cleared in init.
    QStringList m_hooks;
};

// MediaMod's global flags and the subtitle tables live across slots, so they are cleared here
// before each one.
void tst_VideoWindow::init() {
    m_data = std::make_unique<testsupport::TempDataFolder>();
    m_settings = std::make_unique<testsupport::TempSettings>();
    BaseMod::SetDataPath(m_data->dataPath());
    FileHandlingMod::ResetSessionTables();
    MediaMod::AudioPlayerActive = false;
    MediaMod::MediaBusy = false;
    MediaMod::RateMenuShown = false;
    m_main = std::make_unique<Form>(QStringLiteral("main"));
    m_main->show();
    MediaHooks::handlers().MainWindow = [this] { return m_main.get(); };
    m_hooks.clear();
    // Logs "search " plus the word and reports that the search ran.
    ControlHooks::handlers().HotKeyCtlF = [this](const QString& word) {
        m_hooks << QStringLiteral("search ") + word;
        return true;
    };
    ControlHooks::handlers().OpenLanguageToolsFrm = [this](const QString& text) {
        m_hooks << QStringLiteral("tools ") + text;
    };
    // Logged as front|back|set, so an empty back and set -1 read "card this||-1".
    ControlHooks::handlers().OpenCreateCardFrm = [this](const QString& front, const QString& back, qint32 set) {
        m_hooks << QStringLiteral("card %1|%2|%3").arg(front, back).arg(set);
    };
    MediaMod::InstallControlHooks();
    // Both subtitle tracks are marked not loaded and not shown, and their current and shown cues
    // are cleared.
    for (int i : {0, 1}) {
        SubtitlesMod::SubtitleTrackLoaded[i] = SubtitlesMod::SubtitleTrackShown[i] = false;
        SubtitlesMod::ResetCurrentSub(qint16(i));
        SubtitlesMod::ShownCues[i] = {};
    }
}

// The window is deleted asynchronously, so the slot waits for it before the factory, the audio
// player and the hooks it may still call are removed.
void tst_VideoWindow::cleanup() {
    MediaMod::UnloadVideoWindow();
    QTRY_VERIFY(!m_window);
    MediaMod::InstallVideoWindowFactory(nullptr);
    MediaMod::InstallAudioPlayer(nullptr);
    // The main window, the video window's parent, is released only after the video window has
    // gone.
    m_main.reset();
    MediaHooks::handlers() = {};
    ControlHooks::handlers() = {};
    m_settings.reset();
}

void tst_VideoWindow::placement_data() {
    // Window 9000 x 6000 twips, bar 600: bottom line 5400. Box 0 2000 x 500, box 1 3000 x 400, both at 0,0.
    QTest::addColumn<QString>("flags"); // shown0 shown1 cue0 cue1, as 0/1
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("minimised");
    QTest::addColumn<QString>("moves"); // "left0,top0 left1,top1", "-" where a value stays
    // Box 0 alone is centred on the bottom line: left (9000 − 2000) / 2 = 3500, top 5400 − 500 =
    // 4900.
    QTest::newRow("only 0") << "1011" << 0 << false << "3500,4900 -,-";
    // Box 1 alone sits on the bottom line: left (9000 − 3000) / 2 = 3000, top 5400 − 400 = 5000.
    QTest::newRow("only 1, mode 1") << "0111" << 1 << false << "-,- 3000,5000";
    QTest::newRow("only 0 without a cue") << "1001" << 0 << false << "-,- -,-";
    // With both cues, box 1 stacks above box 0: 4900 − 400 − 150 = 4350, which leaves a 150-twip
    // gap.
    QTest::newRow("both, mode 0") << "1111" << 0 << false << "3500,4900 3000,4350";
    // Box 0 shown but without a cue does not count, so box 1 takes the bottom line as if alone.
    QTest::newRow("both, mode 0, gap in 0") << "1101" << 0 << false << "-,- 3000,5000";
    // In mode 1 box 1 only gets its left; its top stays where it was.
    QTest::newRow("both, mode 1") << "1111" << 1 << false << "3500,4900 3000,-";
    QTest::newRow("both, unknown mode") << "1111" << 7 << false << "-,- -,-";
    QTest::newRow("neither shown") << "0011" << 0 << false << "-,- -,-";
    QTest::newRow("minimised") << "1111" << 0 << true << "-,- -,-";
}

// Builds one Input from a row: the fixed sizes from the data comment, then the flags, mode and
// minimised state.
void tst_VideoWindow::placement() {
    QFETCH(QString, flags);
    QFETCH(int, mode);
    QFETCH(bool, minimised);
    QFETCH(QString, moves);
    SubtitlesPlacement::Input in;
    in.scaleWidth = 9000;
    in.scaleHeight = 6000;
    in.containerHeight = 600;
    in.width[0] = 2000;
    in.height[0] = 500;
    in.width[1] = 3000;
    in.height[1] = 400;
    for (int i : {0, 1}) {
        // flags[0..1] are shown0 and shown1; flags[2..3] are cue0 and cue1.
        in.shown[i] = flags[i] == '1';
        in.hasCue[i] = flags[2 + i] == '1';
    }
    in.mode = mode;
    in.minimised = minimised;
    // Renders Moves like the "moves" column, with "-" for each value Place leaves unset.
    auto text = [](const SubtitlesPlacement::Moves& m) {
        auto v = [](const std::optional<qint32>& x) { return x ? QString::number(*x) : QStringLiteral("-"); };
        return v(m.left[0]) + ',' + v(m.top[0]) + ' ' + v(m.left[1]) + ',' + v(m.top[1]);
    };
    QCOMPARE(text(SubtitlesPlacement::Place(in)), moves);

    // A box already in place is not moved again; a tall area does not wrap around.
    in.left[0] = 3500;
    in.top[0] = 4900;
    in.shown[0] = true;
    in.shown[1] = false;
    in.hasCue[0] = true;
    // Minimised rows skip the follow-ups; the data shows that nothing moves then.
    if (!minimised)
        QCOMPARE(text(SubtitlesPlacement::Place(in)), QStringLiteral("-,- -,-"));
    in.scaleHeight = 40600;
    if (!minimised)
        QCOMPARE(text(SubtitlesPlacement::Place(in)), QStringLiteral("-,39500 -,-"));
}

// Opening the file already loaded sends the player nothing. If that file is paused, opening it
// again resumes play without a new "open".
void tst_VideoWindow::sameFileAgain() {
    QVERIFY(open("a.mp4"));
    QVERIFY(m_window->isVisible());
    m_backend->calls.clear();
    QVERIFY(open("a.mp4"));
    QCOMPARE(m_backend->calls, QStringList());
    m_window->Pause();
    QCOMPARE(m_backend->playState(), int(MediaMod::Paused));
    QVERIFY(open("a.mp4"));
    QCOMPARE(m_backend->playState(), int(MediaMod::Playing));
    QVERIFY(!m_backend->calls.contains("open a.mp4"));
}

void tst_VideoWindow::resumePromptAndPositions() {
    QVERIFY(open("b.mp4", false));
    // QTRY because the duration arrives from the player after the load.
    QTRY_COMPARE(MediaDurations.Item("b.mp4").toDouble(), 90.0);
    m_backend->pos = 40;
    QVERIFY(open("a.mp4", false));
    // Switching files stores the position of the file that was playing, here 40 s for b.mp4.
    QCOMPARE(MediaPositions.Item("b.mp4").toDouble(), 40.0);

    // Reopening the long file asks; resume starts at 40.
    int prompts = 0;
    {
        // The driver answers the prompt that shows during the load with "resume" and counts it in
        // prompts.
        ModalDriver driver({AnswerPrompt(QStringLiteral("resume"), &prompts)});
        QVERIFY(open("b.mp4", false));
    }
    QCOMPARE(prompts, 1);
    // The resume choice seeks to the stored 40 s.
    QVERIFY(m_backend->calls.contains("pos 40"));

    // AutoPlay never asks.
    QVERIFY(open("a.mp4", true));
    QVERIFY(open("b.mp4", true));
    QCOMPARE(prompts, 1);

    // Closing the prompt: false, and the media commands unload the window.
    QVERIFY(open("a.mp4", true));
    m_backend->calls.clear();
    {
        ModalDriver driver({AnswerPrompt(QStringLiteral("close"), &prompts)});
        // Choosing close makes loadVideo return false before any "open" reaches the player; the
        // window is then unloaded as the media commands would do it.
        QVERIFY(!m_window->loadVideo("b.mp4", false));
    }
    QCOMPARE(prompts, 2);
    QVERIFY(!m_backend->calls.contains("open b.mp4"));
    MediaMod::UnloadVideoWindow();
    QTRY_VERIFY(!m_window);
}

// A shared audio player is started first, so loading a video can be checked for pausing it.
void tst_VideoWindow::rateAndAudioAtLoad() {
    auto audioBackend = std::make_unique<FakeBackend>();
    FakeBackend* audio = audioBackend.get();
    audio->durations = {{"t.mp3", 20}};
    SharedAudioPlayer player(std::move(audioBackend));
    MediaMod::InstallAudioPlayer(&player);
    bool force = false;
    player.loadAudio(m_main.get(), "t.mp3", true, force);
    QTRY_COMPARE(player.playState(), int(MediaMod::Playing));

    // A stored rate code of 30 for a.mp4 leads to "rate 0.9" at load.
    MediaRateCodes.Add("a.mp4", 30);
    QVERIFY(open("a.mp4"));
    QVERIFY(m_backend->calls.contains("rate 0.9"));
    // The video load pauses the audio player and clears both the audio-active and busy flags,
    // while Timer1 runs for the video.
    QTRY_COMPARE(player.playState(), int(MediaMod::Paused));
    QVERIFY(!MediaMod::AudioPlayerActive);
    QVERIFY(!MediaMod::MediaBusy);
    QVERIFY(m_window->Timer1.isActive());
    MediaMod::UnloadVideoWindow();
    QTRY_VERIFY(!m_window);
    MediaMod::InstallAudioPlayer(nullptr);
}

void tst_VideoWindow::mediaErrorDuringLoad() {
    QVERIFY(open("a.mp4"));
    // The next play emits MediaError inside loadVideo, which then returns false, clears MediaBusy
    // and leaves this notice on the main window.
    m_backend->failAtPlay = true;
    QVERIFY(!m_window->loadVideo("b.mp4", true));
    QVERIFY(!MediaMod::MediaBusy);
    QCOMPARE(TakeNotice(m_main.get()).text,
             QStringLiteral("Windows Media Player encountered a problem while playing the file"));
}

void tst_VideoWindow::seekResetsSubtitles() {
    QVERIFY(open("a.mp4"));
    SubtitlesMod::CurrentCues[0] = {1, 0, 5000, QStringLiteral("cue")};
    SubtitlesMod::ShownCues[1] = {2, 0, 5000, QStringLiteral("other")};
    m_window->RTB[0]->setVisible(true);
    m_window->RTB[1]->setVisible(true);
    m_backend->calls.clear();
    m_window->seek2pos(12.5);
    // A seek pauses, sets the position and plays again, in that order.
    QCOMPARE(m_backend->calls, (QStringList{"pause", "pos 12.5", "play"}));
    // Both tracks' current and shown cues are emptied and both boxes hidden, so a cue is only
    // shown again from the new position.
    for (int i : {0, 1}) {
        QVERIFY(SubtitlesMod::CurrentCues[i].CaptionText.isEmpty());
        QVERIFY(SubtitlesMod::ShownCues[i].CaptionText.isEmpty());
        QVERIFY(!m_window->RTB[i]->isVisible());
    }
    // The slider counts hundredths of a second: 12.5 s gives 1250.
    QCOMPARE(m_window->Slider1->Value(), 1250);
}

// Slider steps only move the slider and clamp at its ends: 2700 goes up to the max 3000, and 300
// goes down to 0, with no player calls. Forward does reach the player, with a seek to 5.
void tst_VideoWindow::sliderSteps() {
    QVERIFY(open("a.mp4"));
    QTRY_COMPARE(m_window->Slider1->Max(), 3000);
    m_window->Pause();
    m_backend->calls.clear();
    m_window->Slider1->setValue(2700);
    m_window->increaseSlider();
    QCOMPARE(m_window->Slider1->Value(), 3000);
    m_window->decreaseSlider();
    m_window->Slider1->setValue(300);
    m_window->decreaseSlider();
    QCOMPARE(m_window->Slider1->Value(), 0);
    QCOMPARE(m_backend->calls, QStringList());
    m_window->Forward();
    QVERIFY(m_backend->calls.contains("pos 5"));
}

void tst_VideoWindow::rateMenuChoiceKeepsPosition() {
    QVERIFY(open("a.mp4"));
    m_backend->pos = 7;
    m_backend->calls.clear();
    MediaMod::RateMenuShown = true;
    m_window->ApplyRateCode(40);
    QCOMPARE(MediaRateCodes.Item("a.mp4").toInt(), 40);
    // The position is read before stop and put back after it, then the new rate (code 40 gives
    // 0.8) and play follow.
    QCOMPARE(m_backend->calls, (QStringList{"stop", "pos 7", "rate 0.8", "play"}));
    QVERIFY(!MediaMod::RateMenuShown);

    // The click that dismissed a menu only ends that request.
    MediaMod::RateMenuShown = true;
    // While the flag is set, ShowRateMenu only clears it and shows no menu.
    m_window->ShowRateMenu();
    QVERIFY(!MediaMod::RateMenuShown);
}

void tst_VideoWindow::endAndErrorAndClose() {
    // An error leaves the window open without a file; its buttons then do nothing.
    QVERIFY(open("a.mp4"));
    m_backend->pos = 3;
    m_backend->fail();
    // QTRY because the error is handled after fail returns. The window stays up with no file, and
    // the position at the error, 3 s, is stored.
    QTRY_VERIFY(m_window->m_VideoFileName().isEmpty());
    QVERIFY(m_window->isVisible());
    QCOMPARE(MediaPositions.Item("a.mp4").toDouble(), 3.0);
    QVERIFY(MediaMod::AudioPlayerActive);
    QVERIFY(!m_window->Timer1.isActive());
    m_backend->calls.clear();
    m_window->Forward();
    m_window->PlayPauseCmd_Click();
    m_window->restart();
    // With no file, Forward, play/pause and restart send no "play".
    QVERIFY(!m_backend->calls.contains("play"));
    // Takes the notice the error left on the main window.
    TakeNotice(m_main.get());

    // The end stores 0 and unloads.
    QVERIFY(open("a.mp4"));
    // Reaching the end stores 0 as the position and unloads the window, which the QPointer then
    // shows.
    m_backend->end();
    QTRY_VERIFY(!m_window);
    QCOMPARE(MediaPositions.Item("a.mp4").toDouble(), 0.0);
    QVERIFY(!MediaMod::VideoWindowLoaded());
}

void tst_VideoWindow::overlayText() {
    QVERIFY(open("a.mp4"));
    m_window->resize(600, 400);
    SubtiltlesCtl* box = m_window->RTB[0];
    box->setText(QStringLiteral("short<br>a longer line"));
    QCOMPARE(box->document()->blockCount(), 2);
    QCOMPARE(box->document()->defaultTextOption().alignment(), Qt::AlignHCenter);
    const QFontMetricsF metrics(box->font());
    // The box is as wide as its longest line plus 6 px, within 2 px, and <br> makes a second
    // block.
    QVERIFY2(
        qAbs(box->boundingRect().width() - (metrics.horizontalAdvance("a longer line") + 6)) <= 2,
        qPrintable(
            QStringLiteral("%1 %2").arg(box->boundingRect().width()).arg(metrics.horizontalAdvance("a longer line"))));

    // A long caption wraps at 0.9 of the window's width; a long word breaks.
    box->setText(QString(40, 'w') + " " + QString(200, 'x'));
    // The window is 600 px wide, so wrapping happens at 0.9 × 600 = 540. The 200-character word
    // breaks too, giving at least three lines.
    QCOMPARE(box->boundingRect().width(), 540.0);
    QVERIFY(box->boundingRect().height() >= 3 * metrics.lineSpacing());

    // Markup stays text.
    const QString markup = QStringLiteral("<img src=x onerror=alert(1)><br>a &lt;b&gt; c");
    box->setText(markup);
    // Only <br> becomes a line break; the tag and the entities stay as literal text, and Text
    // returns the string exactly as set.
    QCOMPARE(box->toPlainText(), QStringLiteral("<img src=x onerror=alert(1)>\na &lt;b&gt; c"));
    QCOMPARE(box->Text(), markup);

    // A window 40,000 twips wide.
    m_window->resize(platform::Twips::ToPixelsX(40000), 400);
    box->setText(QString(3000, 'x'));
    // Even at 40,000 twips the wrap width is floor(0.9 × the window's pixel width).
    QCOMPARE(box->boundingRect().width(), std::floor(0.9 * platform::Twips::ToPixelsX(40000)));
}

void tst_VideoWindow::overlayFontSize() {
    QVERIFY(open("a.mp4"));
    SubtiltlesCtl* box = m_window->RTB[0];
    QCOMPARE(box->FontSize(), qint16(14)); // the default setting
    const struct {
        qint16 points;
        int pixels;
    } table[] = {{8, 11}, {10, 13}, {12, 16}, {14, 19}, {16, 22}, {18, 24}, {24, 32}, {36, 48}};
    for (const auto& row : table) {
        box->setFontSize(row.points);
        QCOMPARE(box->font().pixelSize(), row.pixels);
        QCOMPARE(box->FontSize(), row.points);
    }
    // 11 is not in the table, and the pixel size stays at 48, the value 36 set just before.
    box->setFontSize(11);
    QCOMPARE(box->font().pixelSize(), 48);
    // The colour value is read with red in the lowest byte: 0x0000FFFF gives red 255, green 255,
    // blue 0.
    box->setBackColor(0x0000FFFF); // yellow
    QCOMPARE(box->backColor(), QColor(255, 255, 0));
}

void tst_VideoWindow::overlayClickAndKeys() {
    QVERIFY(open("a.mp4"));
    QTRY_COMPARE(m_window->Slider1->Max(), 3000);
    m_window->resize(600, 400);
    SubtiltlesCtl* box = m_window->RTB[0];
    box->setText(QStringLiteral("hello there"));
    box->setPos(50, 50);
    box->setVisible(true);
    // Maps the box's centre from the scene to view coordinates. The QTRY waits until the view
    // reports the box at that point.
    const auto centre = [&] { return m_window->Picture1->mapFromScene(box->mapToScene(box->boundingRect().center())); };
    QTRY_VERIFY(m_window->Picture1->items(centre()).contains(box));
    const QPoint at = centre();

    // A click pauses a playing video and never starts a paused one.
    QTest::mouseClick(m_window->Picture1->viewport(), Qt::LeftButton, {}, at);
    QTRY_COMPARE(m_backend->playState(), int(MediaMod::Paused));
    // The second click must not resume; the 50 ms wait gives any late toggle a chance to show.
    QTest::mouseClick(m_window->Picture1->viewport(), Qt::LeftButton, {}, at);
    QTest::qWait(50);
    QCOMPARE(m_backend->playState(), int(MediaMod::Paused));
    QVERIFY(m_window->Picture1->ActiveOverlay() == box);

    // Ctrl+F searches the selection once, at the key-up.
    QTextCursor cursor(box->document());
    cursor.setPosition(0);
    cursor.setPosition(5, QTextCursor::KeepAnchor);
    box->setTextCursor(cursor);
    QVERIFY(m_window->Picture1->ActiveOverlay() == box);
    // The press alone searches nothing. The release searches the selection, characters 0–5 of
    // "hello there", which is "hello".
    key(QEvent::KeyPress, Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(m_hooks, QStringList());
    key(QEvent::KeyRelease, Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(m_hooks, QStringList{"search hello"});

    // Right held with two repeats, then released: one seek, 15 s on.
    m_window->Play();
    m_backend->pos = 2;
    m_window->UpdateStatus();
    m_backend->calls.clear();
    // From 2 s (slider 200), three presses of 5 s each reach 1700. The repeat releases are ignored
    // and Timer1 stays stopped while the key is held.
    key(QEvent::KeyPress, Qt::Key_Right);
    for (int i = 0; i < 2; ++i) {
        key(QEvent::KeyRelease, Qt::Key_Right, {}, true);
        key(QEvent::KeyPress, Qt::Key_Right, {}, true);
    }
    QCOMPARE(m_window->Slider1->Value(), 1700);
    QVERIFY(!m_window->Timer1.isActive());
    key(QEvent::KeyRelease, Qt::Key_Right);
    // Only the final release seeks, once, to 1700 / 100 = 17 s, and Timer1 runs again after it.
    QCOMPARE(m_backend->calls.filter("pos "), QStringList{"pos 17"});
    QVERIFY(m_window->Timer1.isActive());

    // Esc closes the window from the overlay too (a seek hid the box: it takes the keys again once shown).
    QVERIFY(!box->isVisible());
    box->setVisible(true);
    box->setFocus();
    QVERIFY(m_window->Picture1->ActiveOverlay() == box);
    tap(Qt::Key_Escape);
    QTRY_VERIFY(!m_window);
}

void tst_VideoWindow::hiddenOverlayGivesKeysBack() {
    QVERIFY(open("a.mp4"));
    QTRY_COMPARE(m_window->Slider1->Max(), 3000);
    m_window->show();
    m_window->activateWindow();
    QTRY_VERIFY(m_window->isActiveWindow());
    SubtiltlesCtl* box = m_window->RTB[0];
    box->setText(QStringLiteral("hello there"));
    box->setVisible(true);
    m_window->Picture1->setFocus();
    box->setFocus();
    QVERIFY(m_window->Picture1->ActiveOverlay() == box);
    // A seek hides the box: the video has the keys again, Right steps the slider.
    m_backend->pos = 2;
    // seek2pos hides the box and gives focus back to Picture1, so there is no active overlay.
    m_window->seek2pos(2);
    QVERIFY(!box->isVisible());
    QVERIFY(m_window->Picture1->hasFocus());
    QVERIFY(!m_window->Picture1->ActiveOverlay());
    QTest::keyPress(m_window->Picture1, Qt::Key_Right);
    // From 2 s, Right moves the slider 5 s to 700, and the release seeks to 7.
    QCOMPARE(m_window->Slider1->Value(), 700);
    QTest::keyRelease(m_window->Picture1, Qt::Key_Right);
    QCOMPARE(m_backend->calls.filter("pos ").last(), QStringLiteral("pos 7"));
    // The box shown again by the next cue does not take them back.
    box->setVisible(true);
    QVERIFY(!m_window->Picture1->ActiveOverlay());
}

void tst_VideoWindow::opensOnScreen() {
    // Centred on a main window in the screen's corner, the window would start off the screen.
    m_main->move(0, 0);
    QVERIFY(open("a.mp4"));
    const QRect area = m_window->screen()->availableGeometry();
    QVERIFY2(area.contains(m_window->geometry().topLeft()), qPrintable(QString::number(m_window->x())));
}

void tst_VideoWindow::overlayMenu() {
    QVERIFY(open("a.mp4"));
    SubtiltlesCtl* box = m_window->RTB[1];
    box->setText(QStringLiteral("take this word"));
    std::unique_ptr<QMenu> menu(box->buildMenu(m_window));
    QCOMPARE(MenuTexts(menu.get()), (QStringList{"Copy", "-", "Search for card\tCtrl+F", "Language Tools\tCtrl+T",
                                                 "Create new card\tCtrl+G"}));
    QTextCursor cursor(box->document());
    // Characters 5–9 of "take this word" select "this".
    cursor.setPosition(5);
    cursor.setPosition(9, QTextCursor::KeepAnchor);
    box->setTextCursor(cursor);
    // Items 2, 4 and 7 run search, language tools and card creation, as the logged lines show.
    for (int id : {2, 4, 7})
        box->runMenuItem(id);
    QCOMPARE(m_hooks, (QStringList{"search this", "tools this", "card this||-1"}));
    // The search paused the playing video.
    QTRY_COMPARE(m_backend->playState(), int(MediaMod::Paused));
}

void tst_VideoWindow::windowKeys() {
    QVERIFY(open("a.mp4"));
    QTRY_COMPARE(m_window->Slider1->Max(), 3000);
    // Setting pos 10 and calling UpdateStatus puts the slider at 1000 before the key rows.
    m_backend->pos = 10;
    m_window->UpdateStatus();

    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int slider;
    } seeks[] = {{Qt::Key_Right, {}, 1500},
                 {Qt::Key_Left, {}, 1000},
                 {Qt::Key_Backspace, {}, 500},
                 {Qt::Key_Left, Qt::ControlModifier, 0}};
    // Each press only moves the slider by the row's step. The release then seeks once to slider /
    // 100 seconds, such as "pos 15" for 1500; Ctrl+Left goes to 0.
    for (const auto& row : seeks) {
        m_backend->calls.clear();
        key(QEvent::KeyPress, row.key, row.mods);
        QCOMPARE(m_window->Slider1->Value(), row.slider);
        QCOMPARE(m_backend->calls.filter("pos "), QStringList());
        key(QEvent::KeyRelease, row.key, row.mods);
        QCOMPARE(m_backend->calls.filter("pos "), QStringList{QStringLiteral("pos %1").arg(row.slider / 100)});
    }

    // Space toggles.
    tap(Qt::Key_Space);
    QTRY_COMPARE(m_backend->playState(), int(MediaMod::Paused));
    tap(Qt::Key_Space);
    QTRY_COMPARE(m_backend->playState(), int(MediaMod::Playing));

    // F1 alone shows help; with a modifier none.
    QStringList help;
    // Help pages are collected here instead of being shown, so only the bare F1 adds one.
    m_window->ShowHelp = [&help](const QString& page) { help << page; };
    for (Qt::KeyboardModifier mod : {Qt::ShiftModifier, Qt::ControlModifier, Qt::AltModifier})
        tap(Qt::Key_F1, mod);
    QCOMPARE(help.size(), 0);
    tap(Qt::Key_F1);
    QCOMPARE(help.size(), 1);

    // Ctrl+F on the video searches with no word, once.
    tap(Qt::Key_F, Qt::ControlModifier);
    // With no overlay active, Ctrl+F logs a search with an empty word, once.
    QCOMPARE(m_hooks, QStringList{"search "});

    tap(Qt::Key_Escape);
    QTRY_VERIFY(!m_window);
}

void tst_VideoWindow::mouseOnVideo() {
    QVERIFY(open("a.mp4"));
    QWidget* video = m_window->Picture1->viewport();
    QTest::mouseClick(video, Qt::LeftButton, {}, QPoint(100, 100));
    QTRY_COMPARE(m_backend->playState(), int(MediaMod::Paused));
    QTest::mouseClick(video, Qt::LeftButton, {}, QPoint(100, 100));
    QTRY_COMPARE(m_backend->playState(), int(MediaMod::Playing));

    // A drag of one pixel moves the window and does not toggle.
    const QPoint before = m_window->pos();
    QTest::mousePress(video, Qt::LeftButton, {}, QPoint(100, 100));
    // A move of one pixel with the left button held, sent between press and release.
    QMouseEvent move(QEvent::MouseMove, QPointF(101, 100), video->mapToGlobal(QPointF(101, 100)), Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(video, &move);
    QTest::mouseRelease(video, Qt::LeftButton, {}, QPoint(101, 100));
    // The window follows the drag by one pixel, and after 50 ms the video is still playing, so the
    // release was not taken as a click.
    QTRY_COMPARE(m_window->pos(), before + QPoint(1, 0));
    QTest::qWait(50);
    QCOMPARE(m_backend->playState(), int(MediaMod::Playing));
}

void tst_VideoWindow::videoMenu() {
    QVERIFY(open("a.mp4"));
    std::unique_ptr<QMenu> menu(m_window->buildVideoMenu(m_window));
    // The subtitles item is disabled while track 1 is not loaded. Once SubtitleTrackLoaded[1] is
    // set, a rebuilt menu enables it.
    QCOMPARE(MenuTexts(menu.get()), (QStringList{"Show subtitles window (off)", "-", "Search for card\tCtrl+F",
                                                 "Language Tools\tCtrl+T", "Create new card\tCtrl+G"}));
    // Every item shows its picture.
    for (QAction* action : menu->actions())
        QVERIFY(action->isSeparator() || !action->icon().isNull());
    SubtitlesMod::SubtitleTrackLoaded[1] = true;
    menu.reset(m_window->buildVideoMenu(m_window));
    QVERIFY(menu->actions().first()->isEnabled());
    // Ids 2, 5 and 3 run search, language tools and card creation; with no selection each gets an
    // empty text.
    for (int id : {2, 5, 3})
        m_window->runVideoMenuItem(id);
    QCOMPARE(m_hooks, (QStringList{"search ", "tools ", "card ||-1"}));
    QTRY_COMPARE(m_backend->playState(), int(MediaMod::Paused));
}

void tst_VideoWindow::menusCloseWithTheWindow_data() {
    QTest::addColumn<QString>("menu");
    QTest::addColumn<bool>("ends");
    // Three menus times two ways to close gives six rows.
    for (const char* menu : {"video", "overlay", "rate"}) {
        QTest::newRow(qPrintable(QStringLiteral("%1 menu, the video ends").arg(menu))) << menu << true;
        QTest::newRow(qPrintable(QStringLiteral("%1 menu, the media close").arg(menu))) << menu << false;
    }
}

// The window closes while one of its menus is up: the menu goes with it, nothing is chosen, and the
// window is deleted only after its handler has returned.
void tst_VideoWindow::menusCloseWithTheWindow() {
    QFETCH(QString, menu);
    QFETCH(bool, ends);
    QVERIFY(open("a.mp4"));
    m_window->resize(600, 400);
    QWidget* video = m_window->Picture1->viewport();
    bool closed = false;
    // Runs inside the menu's own loop: the video either reaches its end or all media are closed.
    WhenMenuShows(this, [this, ends, &closed] {
        if (ends)
            m_backend->end();
        else
            MediaMod::CloseAllMedia();
        closed = true;
    });
    if (menu == QLatin1String("video")) {
        // A right press on the video opens the video menu.
        QTest::mousePress(video, Qt::RightButton, {}, QPoint(20, 20));
    } else if (menu == QLatin1String("overlay")) {
        SubtiltlesCtl* box = m_window->RTB[0];
        box->setText(QStringLiteral("a cue"));
        box->setVisible(true);
        // Placing the box first makes its centre a point that hits it, so the context-menu event
        // opens the overlay's menu.
        m_window->SetSubtitlesLocation();
        const QPoint at = m_window->Picture1->mapFromScene(box->sceneBoundingRect().center());
        QContextMenuEvent press(QContextMenuEvent::Mouse, at, video->mapToGlobal(at));
        QApplication::sendEvent(video, &press);
    } else {
        // A click on the rate button opens the rate menu.
        QTest::mouseClick(m_window->AudioVideoRateBtn, Qt::LeftButton);
    }
    QTRY_VERIFY(closed);
    QTRY_VERIFY(!m_window);
    // No popup is left up and no menu item ran, so m_hooks stays empty.
    QVERIFY(!QApplication::activePopupWidget());
    QCOMPARE(m_hooks, QStringList());
    // No click of the learner dismissed the rate menu: the next one opens.
    QVERIFY(!MediaMod::RateMenuShown);
}

// A shortcut's window runs its own loop, in which the video ends: the key's handler comes back to a
// closed window that still exists.
void tst_VideoWindow::windowClosedUnderAShortcut() {
    QVERIFY(open("a.mp4"));
    // Ends the video, then spins a nested 300 ms loop before logging whether the window still
    // exists at that point.
    ControlHooks::handlers().OpenLanguageToolsFrm = [this](const QString&) {
        m_backend->end();
        QEventLoop loop;
        QTimer::singleShot(300, &loop, &QEventLoop::quit);
        loop.exec();
        m_hooks << (m_window ? QStringLiteral("window kept") : QStringLiteral("window gone"));
    };
    // Ctrl+T on the video calls the language-tools hook above.
    tap(Qt::Key_T, Qt::ControlModifier);
    // The window survived the nested loop and is deleted only after the key's handler has
    // returned.
    QCOMPARE(m_hooks, QStringList{"window kept"});
    QTRY_VERIFY(!m_window);
}

// A click on the bar's background starts no move of the window: the next click on a button is the
// button's.
void tst_VideoWindow::barClickMovesNothing() {
    QVERIFY(open("a.mp4"));
    m_window->resize(600, 400);
    const QPoint before = m_window->pos();
    QWidget* bar = m_window->container;
    // The point is at the slider's centre x and 2 px above the bar's bottom; the next line checks
    // that no child widget is there.
    const QPoint blank(m_window->Slider1->geometry().center().x(), bar->height() - 2);
    QCOMPARE(bar->childAt(blank), nullptr);
    QTest::mouseClick(bar, Qt::LeftButton, {}, blank);
    // A move with no button held after that click must not move the window.
    QMouseEvent move(QEvent::MouseMove, QPointF(blank + QPoint(30, 0)),
                     bar->mapToGlobal(QPointF(blank + QPoint(30, 0))), Qt::NoButton, Qt::NoButton, {});
    QApplication::sendEvent(bar, &move);
    QCOMPARE(m_window->pos(), before);

    // A drag moves it.
    QTest::mousePress(bar, Qt::LeftButton, {}, blank);
    // Press, a move with the left button held, then release moves the window by exactly the drag,
    // (30, 5).
    QMouseEvent drag(QEvent::MouseMove, QPointF(blank + QPoint(30, 5)),
                     bar->mapToGlobal(QPointF(blank + QPoint(30, 5))), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(bar, &drag);
    QTest::mouseRelease(bar, Qt::LeftButton, {}, blank + QPoint(30, 5));
    QTRY_COMPARE(m_window->pos(), before + QPoint(30, 5));
}

// Creates the application and runs every private slot of tst_VideoWindow, with init and cleanup
// around each one.
QTEST_MAIN(tst_VideoWindow)
#include "tst_videowindow.moc"
