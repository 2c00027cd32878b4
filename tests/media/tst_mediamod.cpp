/*
 * Tests the media module's handling of HTML media markers, its choice between the audio player and
 * the video window, and media closing. It also covers auto-play on a card's back, the resume
 * prompt with its buttons and keys, the playback-rate menu and WaitSeconds. init points the data
 * path at a fresh temporary folder holding sample files and resets the MediaMod and FormsModule
 * globals. It then installs FakeAudio and a factory that makes FakeVideo windows; cleanup unloads
 * the window and removes both. The fakes log each call as a string, so the tests compare these
 * logs and the notice that TakeNotice reads back from a Form.
 */
#include "controls/ControlHooks.h"
#include "controls/FormsModule.h"
#include "controls/HelpFrm.h"
#include "controls/cmd.h"
#include "media/MediaHooks.h"
#include "media/MediaMod.h"
#include "media/SelectVideoStartPointFrm.h"
#include "store/BaseMod.h"
#include "tests/controls/BrowserTestKit.h"
#include "tests/controls/ModalDriver.h"
#include "tests/controls/NoticeTestKit.h"
#include "tests/support/TestSupport.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QtTest>

namespace {

// A window that shows notices: it carries a hidden notificationLBL.
struct Form : QWidget {
    QLabel* label;
    Form() {
        resize(300, 200);
        label = new QLabel(this);
        label->setObjectName(QStringLiteral("notificationLBL"));
        label->setGeometry(10, 10, 20, 20);
    }
};

// The shared audio player: notes every call, with the form's pointer shape while it loads.
struct FakeAudio : AudioPlayer {
    QString file;
    int state = 0;
    QStringList calls;
    QWidget* loadedFor = nullptr;
    Qt::CursorShape cursorWhileLoading = Qt::ArrowCursor;
    QString m_AudioFileName() const override { return file; }
    int playState() const override { return state; }
    // Saves the form it loads for and the cursor shape at that moment, so markers() can check that
    // a wait cursor is shown during the load. Afterwards the player reports itself as playing the
    // file.
    void loadAudio(QWidget* InsideFrm, const QString& FileName, bool AutoPlay, bool&) override {
        calls << QStringLiteral("load %1%2").arg(FileName, AutoPlay ? QStringLiteral(" auto") : QString());
        loadedFor = InsideFrm;
        if (InsideFrm)
            cursorWhileLoading = InsideFrm->cursor().shape();
        file = FileName;
        state = MediaMod::Playing;
    }
    void PlayPauseSub() override { calls << QStringLiteral("toggle"); }
    void RewindAudio() override { calls << QStringLiteral("back"); }
    void ForwardAudio() override { calls << QStringLiteral("forward"); }
    void CloseAudio() override {
        calls << QStringLiteral("close");
        file.clear();
    }
    // Reports a fixed position, so the rate test can expect exactly "seek 12.5" when the audio
    // restarts.
    double GetWmpPosition() const override { return 12.5; }
    void StopWmp() override { calls << QStringLiteral("stop"); }
    void seek2pos(double Pos) override { calls << QStringLiteral("seek %1").arg(Pos); }
    void Play() override { calls << QStringLiteral("play"); }
    void Pause() override { calls << QStringLiteral("pause"); }
    void restart() override { calls << QStringLiteral("restart"); }
};

// The video window: notes its calls in the test's log and deletes itself when unloaded.
struct FakeVideo : QWidget, VideoWindow {
    // Points at the test's m_videoLog, which outlives the window; Unload deletes the window
    // itself.
    QStringList* log;
    QString file;
    int state = 0;
    bool opens = true;
    explicit FakeVideo(QStringList* calls) : log(calls) {}
    QWidget* widget() override { return this; }
    QString m_VideoFileName() const override { return file; }
    int playState() const override { return state; }
    // With opens false, the call is still logged, but the file stays unchanged and false is
    // returned, which stands for a video that fails to open.
    bool loadVideo(const QString& FileName, bool AutoPlay) override {
        *log << QStringLiteral("video %1%2").arg(FileName, AutoPlay ? QStringLiteral(" auto") : QString());
        if (opens)
            file = FileName;
        return opens;
    }
    void PlayPauseCmd_Click() override { *log << QStringLiteral("video toggle"); }
    void cmdBACK_Click() override { *log << QStringLiteral("video back"); }
    void cmdFWD_Click() override { *log << QStringLiteral("video forward"); }
    void Pause() override { *log << QStringLiteral("video pause"); }
    void Unload() override {
        *log << QStringLiteral("video unload");
        // The test keeps only QPointers to the window, so after this they read as null instead of
        // dangling.
        delete this;
    }
};

// Answers the resume prompt: "replay", "resume" or "close"; notes each prompt shown.
ModalDriver::Step AnswerPrompt(const QString& answer, QList<QPointer<SelectVideoStartPointFrm>>* prompts) {
    // Returns false for any window that is not a resume prompt. A prompt is recorded in prompts
    // before it is answered, so the test can later check that each one was destroyed.
    return [=](QWidget* w) {
        auto* prompt = qobject_cast<SelectVideoStartPointFrm*>(w);
        if (!prompt)
            return false;
        prompts->append(prompt);
        if (answer == QLatin1String("replay"))
            QTest::mouseClick(prompt->StartOverCMD, Qt::LeftButton, {}, QPoint(20, 20));
        else if (answer == QLatin1String("resume"))
            QTest::mouseClick(prompt->ResumeCMD, Qt::LeftButton, {}, QPoint(20, 20));
        else
            prompt->close();
        return true;
    };
}

} // namespace

class tst_MediaMod : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void markers_data();
    void markers();
    void withoutPlayersNothingOpens();
    void activePlayer_data();
    void activePlayer();
    void videoThatFailsToOpenLeavesNoWindow();
    void closingMedia();
    void autoPlayTakesTheFirstExistingAudio();
    void resumeDecisions();
    void resumePromptButtons();
    void resumePromptKeys_data();
    void resumePromptKeys();
    void rateMenuToggle();
    void waitLetsEventsRun();

private:
    // Writes a one-byte file into the media folder; only the file's presence matters.
    void writeMedia(const QString& name) { QVERIFY(testsupport::writeFile(BaseMod::MediaFolder + name, "x")); }

    std::unique_ptr<testsupport::TempDataFolder> m_data;
    std::unique_ptr<Form> m_main;
    std::unique_ptr<Form> m_form;
    FakeAudio m_audio;
    QStringList m_videoLog;
    bool m_videoOpens = true;
    // Is a QPointer, so the window deleting itself in Unload or delete leaves it null.
    QPointer<FakeVideo> m_video;
};

void tst_MediaMod::init() {
    m_data = std::make_unique<testsupport::TempDataFolder>();
    BaseMod::SetDataPath(m_data->dataPath());
    // The names with '&' and with a space support the marker rows that decode an entity and trim
    // blanks.
    for (const char* name : {"a.mp3", "b.wav", "rec.mp3", "clip.avi", "p.png", "a&b.mp3", "my song.mp3"})
        writeMedia(QString::fromLatin1(name));
    FileHandlingMod::ResetSessionTables();
    MediaMod::AudioOwnerHwnd = 0;
    MediaMod::AudioPlayerActive = false;
    MediaMod::MediaBusy = false;
    MediaMod::RateMenuShown = false;
    FormsModule::RecordingDialogOpen = false;
    FormsModule::RecordFileName.clear();

    m_main = std::make_unique<Form>();
    m_form = std::make_unique<Form>();
    // m_audio is a member reused between tests, so it is replaced by a fresh fake to drop the
    // previous calls, file and state.
    m_audio = FakeAudio();
    m_videoLog.clear();
    m_videoOpens = true;
    MediaMod::InstallAudioPlayer(&m_audio);
    // Each window the module creates takes the opens setting in force at that moment and becomes
    // the test's m_video.
    MediaMod::InstallVideoWindowFactory([this]() -> VideoWindow* {
        m_video = new FakeVideo(&m_videoLog);
        m_video->opens = m_videoOpens;
        return m_video;
    });
    MediaHooks::handlers().MainWindow = [this] { return m_main.get(); };
    HelpFrm::instance()->cancelshow();
}

void tst_MediaMod::cleanup() {
    // The window is unloaded while the factory and audio player are still installed; only then are
    // they removed.
    MediaMod::UnloadVideoWindow();
    MediaMod::InstallAudioPlayer(nullptr);
    MediaMod::InstallVideoWindowFactory(nullptr);
    MediaHooks::handlers().MainWindow = nullptr;
}

void tst_MediaMod::markers_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<QString>("recording");
    QTest::addColumn<QString>("opened"); // the player's call, "" for none
    QTest::addColumn<QString>("notice");
    QTest::addColumn<int>("timeout");

    const QString notFound = QStringLiteral("This media file is not found, you can delete this element safely.");
    const QString play = QStringLiteral("load a.mp3");
    auto row = [](const char* name) -> QTestData& { return QTest::newRow(name); };
    // As the rows expect, a marker is an img whose serialized alt is "M, name". Blanks around the
    // name are trimmed and &amp; is decoded. An .avi file goes to the video window, and a .png
    // opens nothing and gives no notice.
    row("serialized marker") << "<img src=\"file:///J/audio.png\" alt=\"M, a.mp3\">" << false << "" << play << "" << -1;
    row("blanks around the name") << "<img alt=\"M,   my song.mp3  \">" << false << ""
                                  << "load my song.mp3"
                                  << "" << -1;
    row("entity in the name") << "<img alt=\"M, a&amp;b.mp3\">" << false << ""
                              << "load a&b.mp3"
                              << "" << -1;
    row("video marker") << "<img alt=\"M, clip.avi\">" << false << ""
                        << "video clip.avi"
                        << "" << -1;
    row("picture opens nothing") << "<img alt=\"M, p.png\">" << false << ""
                                 << ""
                                 << "" << -1;
    // The stored form, with blanks around "=", is not taken as a marker here and gives the
    // not-found notice. AutoPlayFirstAudio does accept that form.
    row("stored form, not serialized") << "<img alt = \"M, a.mp3\"/>" << false << ""
                                       << "" << notFound << 2000;
    row("no comma") << "<img alt=\"M a.mp3\">" << false << ""
                    << "" << notFound << 2000;
    row("no alt") << "<img src=\"a.mp3\">" << false << ""
                  << "" << notFound << 2000;
    // An empty name, a name of blanks or empty HTML opens nothing and shows no notice at all.
    row("empty name") << "<img alt=\"M,\">" << false << ""
                      << ""
                      << "" << -1;
    row("blank name") << "<img alt=\"M,   \">" << false << ""
                      << ""
                      << "" << -1;
    row("empty html") << "" << false << ""
                      << ""
                      << "" << -1;
    // A name that climbs with "..", holds a backslash or is just ".." gets the same two-second
    // not-found notice as a missing file.
    row("path up and back in") << "<img alt=\"M, ../J/a.mp3\">" << false << ""
                               << "" << notFound << 2000;
    row("backslash") << "<img alt=\"M, J\\a.mp3\">" << false << ""
                     << "" << notFound << 2000;
    row("parent folder") << "<img alt=\"M, ..\">" << false << ""
                         << "" << notFound << 2000;
    row("missing file") << "<img alt=\"M, gone.mp3\">" << false << ""
                        << "" << notFound << 2000;
    // Only the file being recorded is refused; another marker still plays while the recording
    // dialog is open.
    row("the recording in progress") << "<img alt=\"M, rec.mp3\">" << false << "rec.mp3"
                                     << ""
                                     << "This media file is recording now." << 1500;
    row("another marker while recording") << "<img alt=\"M, a.mp3\">" << false << "rec.mp3" << play << "" << -1;
    // When busy, the wait notice comes before any look at the name, so even an empty name gets it.
    row("busy loading") << "<img alt=\"M, a.mp3\">" << true << ""
                        << ""
                        << "Please wait..." << 1000;
    row("busy, even without a name") << "<img alt=\"M,\">" << true << ""
                                     << ""
                                     << "Please wait..." << 1000;
}

void tst_MediaMod::markers() {
    QFETCH(QString, html);
    QFETCH(bool, busy);
    QFETCH(QString, recording);
    QFETCH(QString, opened);
    QFETCH(QString, notice);
    QFETCH(int, timeout);

    MediaMod::MediaBusy = busy;
    FormsModule::RecordingDialogOpen = !recording.isEmpty();
    FormsModule::RecordFileName = recording;
    // An I-beam cursor is set first, so the check below shows the load put up a wait cursor and
    // then reset the form to the default arrow, not to the I-beam.
    m_form->setCursor(Qt::IBeamCursor);
    MediaMod::PlayMediaCommandSub(html, m_form.get(), false);

    // A correct row makes at most one call across both players, so the audio and video logs are
    // joined into one list.
    const QStringList calls = m_audio.calls + m_videoLog;
    QCOMPARE(calls, opened.isEmpty() ? QStringList() : QStringList{opened});
    const Notice shown = TakeNotice(m_form.get());
    QCOMPARE(shown.text, notice);
    QCOMPARE(shown.timeout, timeout);
    if (!m_audio.calls.isEmpty()) {
        QCOMPARE(m_audio.loadedFor, m_form.get());
        QCOMPARE(m_audio.cursorWhileLoading, Qt::WaitCursor);
        QCOMPARE(m_form->cursor().shape(), Qt::ArrowCursor); // back to the default
    }
}

// With neither player installed, every entry point returns quietly: nothing is loaded, no kind is
// reported and no notice is shown.
void tst_MediaMod::withoutPlayersNothingOpens() {
    MediaMod::InstallAudioPlayer(nullptr);
    MediaMod::InstallVideoWindowFactory(nullptr);
    MediaMod::PlayMediaCommandSub(QStringLiteral("<img alt=\"M, a.mp3\">"), m_form.get(), false);
    MediaMod::PlayMediaCommandSub(QStringLiteral("<img alt=\"M, clip.avi\">"), m_form.get(), false);
    QVERIFY(!MediaMod::VideoWindowLoaded());
    QCOMPARE(MediaMod::ActivePlayerKind(), QString());
    QVERIFY(!MediaMod::IsActivePlayerPlaying());
    MediaMod::TogglePlayPause();
    MediaMod::CloseAllMedia();
    MediaMod::CloseAudioOfForm(m_form.get());
    QCOMPARE(MediaMod::VideoPlayState(), 0);
    QCOMPARE(TakeNotice(m_form.get()).text, QString());
}

void tst_MediaMod::activePlayer_data() {
    QTest::addColumn<bool>("audioFile");
    QTest::addColumn<bool>("videoLoaded");
    QTest::addColumn<bool>("videoFile");
    QTest::addColumn<bool>("audioActive");
    QTest::addColumn<QString>("kind");
    // The rows expect this rule: with the flag set and an audio file, audio is active. Otherwise a
    // loaded video window decides, giving "video" if it holds a file and "" if it is empty.
    // Without a window, audio is active whenever it has a file.
    QTest::newRow("nothing") << false << false << false << false << "";
    QTest::newRow("nothing, flag set") << false << false << false << true << "";
    QTest::newRow("audio only") << true << false << false << false << "audio";
    QTest::newRow("audio only, flag set") << true << false << false << true << "audio";
    QTest::newRow("audio, empty video window") << true << true << false << false << "";
    QTest::newRow("audio, empty video window, flag set") << true << true << false << true << "audio";
    QTest::newRow("video only") << false << true << true << false << "video";
    QTest::newRow("video only, flag set") << false << true << true << true << "video";
    QTest::newRow("both, flag set") << true << true << true << true << "audio";
    QTest::newRow("both, flag clear") << true << true << true << false << "video";
    QTest::newRow("empty video window alone") << false << true << false << false << "";
}

void tst_MediaMod::activePlayer() {
    QFETCH(bool, audioFile);
    QFETCH(bool, videoLoaded);
    QFETCH(bool, videoFile);
    QFETCH(bool, audioActive);
    QFETCH(QString, kind);

    if (audioFile)
        m_audio.file = QStringLiteral("a.mp3");
    if (videoLoaded) {
        QVERIFY(MediaMod::CreateVideoWindow());
        if (videoFile)
            m_video->file = QStringLiteral("clip.avi");
    }
    MediaMod::AudioPlayerActive = audioActive;
    QCOMPARE(MediaMod::ActivePlayerKind(), kind);

    // Only the active player's play state counts.
    m_audio.state = MediaMod::Playing;
    if (m_video)
        m_video->state = MediaMod::Paused;
    QCOMPARE(MediaMod::IsActivePlayerPlaying(), kind == QLatin1String("audio"));
    m_audio.state = MediaMod::Paused;
    if (m_video)
        m_video->state = MediaMod::Playing;
    QCOMPARE(MediaMod::IsActivePlayerPlaying(), kind == QLatin1String("video"));
    // VideoPlayState reports the window's state whenever a window is loaded, even when audio is
    // the active player.
    QCOMPARE(MediaMod::VideoPlayState(), videoLoaded ? int(MediaMod::Playing) : 0);

    // The three commands reach the active player, from the controls' hooks too.
    MediaMod::InstallControlHooks();
    QCOMPARE(ControlHooks::ActivePlayerKind(), kind);
    QCOMPARE(ControlHooks::VideoPlayState(), videoLoaded ? int(MediaMod::Playing) : 0);
    MediaMod::TogglePlayPause();
    MediaMod::RewindActivePlayer();
    ControlHooks::ForwardActivePlayer();
    const QStringList audioCalls = m_audio.calls;
    const QStringList videoCalls = m_videoLog;
    if (kind == QLatin1String("audio"))
        QCOMPARE(audioCalls, (QStringList{"toggle", "back", "forward"}));
    else
        QCOMPARE(audioCalls, QStringList());
    if (kind == QLatin1String("video"))
        QCOMPARE(videoCalls, (QStringList{"video toggle", "video back", "video forward"}));
    else
        QCOMPARE(videoCalls, QStringList());
    ControlHooks::handlers() = ControlHooks::Handlers();
}

void tst_MediaMod::videoThatFailsToOpenLeavesNoWindow() {
    // The blanks around the name are trimmed, and AutoPlay true shows in the log as " auto".
    MediaMod::PlayMediaFile(QStringLiteral(" clip.avi "), m_form.get(), true);
    QVERIFY(MediaMod::VideoWindowLoaded());
    // A second video goes to the same window.
    QPointer<FakeVideo> first = m_video;
    MediaMod::PlayMediaFile(QStringLiteral("clip.avi"), m_form.get(), false);
    // A second video reuses the loaded window instead of asking the factory for a new one.
    QCOMPARE(m_video, first);
    // A video that does not open (or whose prompt was closed) unloads the window.
    m_video->opens = false;
    MediaMod::PlayMediaFile(QStringLiteral("clip.avi"), m_form.get(), false);
    QVERIFY(!MediaMod::VideoWindowLoaded());
    QVERIFY(!first);
    // The log shows the failed load followed by the unload, which deleted the window.
    QCOMPARE(m_videoLog, (QStringList{"video clip.avi auto", "video clip.avi", "video clip.avi", "video unload"}));

    // A window that went by itself is no longer loaded.
    QVERIFY(MediaMod::CreateVideoWindow());
    // The window is deleted behind the module's back, and the module must then report no window
    // and no active player.
    delete m_video.data();
    QVERIFY(!MediaMod::VideoWindowLoaded());
    QCOMPARE(MediaMod::ActivePlayerKind(), QString());
}

void tst_MediaMod::closingMedia() {
    Form other;
    m_audio.file = QStringLiteral("a.mp3");
    // Ties the audio to m_form, so closing the audio of any other form leaves the player
    // untouched.
    MediaMod::AudioOwnerHwnd = MediaMod::HwndOf(m_form.get());
    MediaMod::CloseAudioOfForm(&other);
    QCOMPARE(m_audio.calls, QStringList());
    MediaMod::CloseAudioOfForm(m_form.get());
    QCOMPARE(m_audio.calls, QStringList{"close"});

    // Without a video window the busy flag stays.
    m_audio.calls.clear();
    MediaMod::MediaBusy = true;
    // With no video window loaded, CloseAllMedia closes the audio but leaves MediaBusy set.
    MediaMod::CloseAllMedia();
    QVERIFY(MediaMod::MediaBusy);
    QCOMPARE(m_audio.calls, QStringList{"close"});

    // With one, the flag is cleared and the window unloaded before the audio closes.
    m_audio.calls.clear();
    QVERIFY(MediaMod::CreateVideoWindow());
    MediaMod::CloseAllMedia();
    QVERIFY(!MediaMod::MediaBusy);
    QVERIFY(!MediaMod::VideoWindowLoaded());
    QCOMPARE(m_videoLog, QStringList{"video unload"});
    QCOMPARE(m_audio.calls, QStringList{"close"});
}

// As the expected log shows, the missing gone.mp3, the non-marker alts "J" and "Music" and the
// video clip.avi are passed over. The first existing audio, a&b.mp3 with its entity decoded, is
// loaded into the main window with auto-play, and b.wav is never reached.
void tst_MediaMod::autoPlayTakesTheFirstExistingAudio() {
    // The back as the card store keeps it: markers with blanks around "=", a missing file first.
    const QString back = QStringLiteral(
        "<p>word</p><img src=\"file:///J/audio.png\" alt = \"M, gone.mp3\"/>"
        "<img src=\"file:///J/x.png\" alt = \"J\"/><img src=\"file:///J/video.png\" alt = \"M, clip.avi\"/>"
        "<img alt = \"Music\"/><img src=\"file:///J/audio.png\" alt = \"M, a&amp;b.mp3\"/>"
        "<img alt = \"M, b.wav\"/>");
    MediaMod::AutoPlayFirstAudio(back);
    QCOMPARE(m_audio.calls, QStringList{"load a&b.mp3 auto"});
    QCOMPARE(m_audio.loadedFor, m_main.get());
    QVERIFY(m_videoLog.isEmpty());

    m_audio.calls.clear();
    // Gives a missing audio, a video and an audio found only inside a template element. The test
    // expects no load from this, none from an empty back and no notice on the main window.
    MediaMod::AutoPlayFirstAudio(QStringLiteral("<img alt = \"M, gone.mp3\"/><img alt = \"M, clip.avi\"/>"
                                                "<template><img alt = \"M, a.mp3\"/></template>"));
    MediaMod::AutoPlayFirstAudio(QString());
    QCOMPARE(m_audio.calls, QStringList());
    QCOMPARE(TakeNotice(m_main.get()).text, QString());
}

void tst_MediaMod::resumeDecisions() {
    QList<QPointer<SelectVideoStartPointFrm>> prompts;
    // A file not played in this run starts at 0 and gets its entry.
    QCOMPARE(MediaMod::AskResumePosition(QStringLiteral("a.mp3"), 100, false), 0.0);
    QCOMPARE(MediaMod::MediaPositions.Item(QStringLiteral("a.mp3")).toDouble(), 0.0);
    QVERIFY(!MediaMod::MediaPositions.Exists(QStringLiteral("A.MP3")));

    // Stopped 5 seconds before the end: over again, no prompt.
    MediaMod::MediaPositions.SetItem(QStringLiteral("a.mp3"), 95.0);
    // With 95 of 100 seconds played, the file starts over without a prompt.
    QCOMPARE(MediaMod::AskResumePosition(QStringLiteral("a.mp3"), 100, false), 0.0);
    // Forced: the stored position, no prompt.
    MediaMod::MediaPositions.SetItem(QStringLiteral("a.mp3"), 50.0);
    QCOMPARE(MediaMod::AskResumePosition(QStringLiteral("a.mp3"), 100, true), 50.0);
    QVERIFY(prompts.isEmpty());

    // Each step answers the next prompt the module shows, in this order: resume, replay, close,
    // resume, replay.
    ModalDriver driver({AnswerPrompt("resume", &prompts), AnswerPrompt("replay", &prompts),
                        AnswerPrompt("close", &prompts), AnswerPrompt("resume", &prompts),
                        AnswerPrompt("replay", &prompts)});
    QCOMPARE(MediaMod::AskResumePosition(QStringLiteral("a.mp3"), 100, false), 50.0);
    QCOMPARE(MediaMod::AskResumePosition(QStringLiteral("a.mp3"), 100, false), 0.0);
    // Closing the prompt returns -1, which means the file should not be opened at all.
    QCOMPARE(MediaMod::AskResumePosition(QStringLiteral("a.mp3"), 100, false), -1.0); // opens nothing
    // A stored 0 (or less) still asks; both answers start at 0.
    MediaMod::MediaPositions.SetItem(QStringLiteral("a.mp3"), 0.0);
    // With a stored position of 0 or below, the prompt is still shown, but "resume" and "replay"
    // both give 0.
    QCOMPARE(MediaMod::AskResumePosition(QStringLiteral("a.mp3"), 100, false), 0.0);
    MediaMod::MediaPositions.SetItem(QStringLiteral("a.mp3"), -3.0);
    QCOMPARE(MediaMod::AskResumePosition(QStringLiteral("a.mp3"), 100, false), 0.0);
    QVERIFY(driver.done());

    // Each prompt was a window of its own over the main window, gone once answered.
    QCOMPARE(prompts.size(), 5);
    for (const auto& prompt : prompts)
        QVERIFY(!prompt);
}

void tst_MediaMod::resumePromptButtons() {
    // Choice 0 clicks Start over and choice 1 clicks Resume. Each new prompt must begin with
    // ResumeChoice at -1, which the first check inside the loop enforces.
    for (int choice : {0, 1}) {
        SelectVideoStartPointFrm prompt(m_main.get());
        QCOMPARE(MediaMod::ResumeChoice, -1);
        QCOMPARE(prompt.windowTitle(), QString("Resume playing?"));
        QCOMPARE(prompt.ResumeCMD->Caption(), QString("Resume"));
        QVERIFY(prompt.ResumeCMD->Flash());
        prompt.show();
        QVERIFY(QTest::qWaitForWindowExposed(&prompt));
        QTest::mouseClick(choice ? prompt.ResumeCMD : prompt.StartOverCMD, Qt::LeftButton, {}, QPoint(20, 20));
        QCOMPARE(MediaMod::ResumeChoice, choice);
        QVERIFY(!prompt.isVisible());
        QCOMPARE(prompt.result(), int(QDialog::Accepted));
    }
    SelectVideoStartPointFrm closed(m_main.get());
    closed.show();
    QVERIFY(QTest::qWaitForWindowExposed(&closed));
    closed.close();
    // Closing the prompt without a button leaves ResumeChoice at -1.
    QCOMPARE(MediaMod::ResumeChoice, -1);
}

void tst_MediaMod::resumePromptKeys_data() {
    QTest::addColumn<QStringList>("keys"); // "down <key>" or "up <key>", modifiers only with down
    QTest::addColumn<int>("choice");
    QTest::newRow("Enter") << QStringList{"down Return", "up Return"} << 1;
    QTest::newRow("keypad Enter") << QStringList{"down Enter", "up Enter"} << 1;
    QTest::newRow("Space") << QStringList{"down Space", "up Space"} << 1;
    QTest::newRow("Esc") << QStringList{"down Esc", "up Esc"} << 0;
    // As the rows expect, a key acts only when it is released after its own press was seen in the
    // prompt with no modifier. Enter, keypad Enter and Space choose 1, and Esc chooses 0.
    QTest::newRow("Enter pressed elsewhere") << QStringList{"up Return"} << -1;
    QTest::newRow("Esc pressed elsewhere") << QStringList{"up Esc"} << -1;
    QTest::newRow("Esc after Enter went down") << QStringList{"down Return", "up Esc"} << -1;
    QTest::newRow("Shift+Enter") << QStringList{"down Shift+Return", "up Return"} << -1;
    QTest::newRow("Ctrl+Space") << QStringList{"down Ctrl+Space", "up Space"} << -1;
    QTest::newRow("Alt+Esc") << QStringList{"down Alt+Esc", "up Esc"} << -1;
    // After one press and release has been handled, a second release with no press of its own is
    // ignored.
    QTest::newRow("a second release") << QStringList{"down X", "up X", "up Space"} << -1;
    QTest::newRow("Enter after another key") << QStringList{"down X", "up X", "down Return", "up Return"} << 1;
    // The record starts at 0 (no shift), so a first Space release acts even without its press.
    QTest::newRow("Space released first") << QStringList{"up Space"} << 1;
}

void tst_MediaMod::resumePromptKeys() {
    QFETCH(QStringList, keys);
    QFETCH(int, choice);
    SelectVideoStartPointFrm prompt(m_main.get());
    prompt.show();
    QVERIFY(QTest::qWaitForWindowExposed(&prompt));
    QWidget* focus = prompt.ToReceiveFocusPicMustBeVisible;
    for (const QString& step : keys) {
        // Takes the text after the first space as a key sequence; its first combination gives the
        // key and, for presses, the modifiers.
        const QKeyCombination key = QKeySequence::fromString(step.section(' ', 1))[0];
        if (step.startsWith(QLatin1String("down")))
            QTest::keyPress(focus, key.key(), key.keyboardModifiers());
        else
            QTest::keyRelease(focus, key.key());
    }
    QCOMPARE(MediaMod::ResumeChoice, choice);
    // The prompt stays open exactly when no choice was made.
    QCOMPARE(prompt.isVisible(), choice == -1);
}

void tst_MediaMod::rateMenuToggle() {
    m_audio.file = QStringLiteral("a.mp3");
    // Stores rate code 10 for the playing file, so the menu should show that entry checked.
    MediaMod::MediaRateCodes.SetItem(QStringLiteral("a.mp3"), 10);
    cmd rateButton(m_main.get());
    auto request = [&] { MediaMod::ShowAudioRateMenu(&rateButton, m_main.get()); };
    // Dismissed with Esc: the flag stays, so the next click (the one that dismissed it) shows nothing.
    QVERIFY(browsertest::catchPopupMenu(request, [](QMenu* menu) {
        QCOMPARE(browsertest::menuEntries(menu), (QStringList{"Normal", "-", "Slower -1", "Slower -2", "Slower -3"}));
        QVERIFY(browsertest::menuAction(menu, 10)->isChecked());
        QTest::keyClick(menu, Qt::Key_Escape);
    }));
    QVERIFY(MediaMod::RateMenuShown);
    bool shown = false;
    // Polls every 5 ms while waiting 50 ms, so any popup that appears even briefly sets shown.
    QTimer watch;
    connect(&watch, &QTimer::timeout, this, [&] { shown = shown || QApplication::activePopupWidget(); });
    watch.start(5);
    request();
    QTest::qWait(50);
    QVERIFY(!shown);
    // The swallowed click also cleared the flag, so the request after it shows the menu again.
    QVERIFY(!MediaMod::RateMenuShown);
    QVERIFY(m_audio.calls.isEmpty());

    // The one after shows it; a choice restarts the audio at its position at the new rate.
    QVERIFY(browsertest::catchPopupMenu(request, [](QMenu* menu) { browsertest::choose(menu, 30); }));
    QVERIFY(!MediaMod::RateMenuShown);
    QCOMPARE(MediaMod::MediaRateCodes.Item(QStringLiteral("a.mp3")).toInt(), 30);
    // Choosing code 30 stores it for the file and restarts the audio at the same position: stop,
    // then a seek to the player's reported 12.5 seconds, then play.
    QCOMPARE(m_audio.calls, (QStringList{"stop", "seek 12.5", "play"}));
    QVERIFY(!rateButton.PictureNormal().isNull());
    QVERIFY(browsertest::catchPopupMenu(request, [](QMenu* menu) {
        QVERIFY(browsertest::menuAction(menu, 30)->isChecked());
        QVERIFY(!browsertest::menuAction(menu, 10)->isChecked());
        menu->close();
    }));
    // Closing the menu without a choice leaves the flag set, just as Esc did.
    QVERIFY(MediaMod::RateMenuShown);
}

void tst_MediaMod::waitLetsEventsRun() {
    bool fired = false;
    QTimer::singleShot(20, this, [&] { fired = true; });
    QElapsedTimer clock;
    clock.start();
    // The 20 ms timer fires during the wait, so WaitSeconds processes events rather than sleeping.
    // The 190 ms bound leaves room for timer granularity on a 0.2 s wait.
    MediaMod::WaitSeconds(0.2);
    QVERIFY(fired);
    QVERIFY(clock.elapsed() >= 190);
    // A zero or negative wait must return without hanging.
    MediaMod::WaitSeconds(0);
    MediaMod::WaitSeconds(-1);
}

QTEST_MAIN(tst_MediaMod)
#include "tst_mediamod.moc"
