/*
 * Runs the video player window: a graphics view with the video item and two subtitle overlay boxes
 * above it, and a bottom bar of transport buttons, a position slider and time labels. loadVideo
 * opens a file through the audio backend. It restores the file's saved position and rate from the
 * per-file tables, loads the side subtitle tracks and may open the subtitle list window first.
 * While playing, Timer1 drives UpdateStatus every 10 ms, which moves the slider and shows each
 * track's current cue, and Scroll2SubtitleTimer keeps the list window's mark on the current cue.
 * Seeks and rate changes go through seek2pos, Pause and Play. Handlers that can see the window
 * closed while they are still on the stack take a Hold, so closeEvent then only marks the window
 * to be deleted once the last Hold ends.
 */
#include "media/VideoFrm.h"

#include "controls/FormsModule.h"
#include "controls/HelpFrm.h"
#include "controls/Picture.h"
#include "controls/WindowIcons.h"
#include "controls/cmd.h"
#include "media/MediaHooks.h"
#include "media/MediaLog.h"
#include "media/MediaMod.h"
#include "media/MySliderCtl.h"
#include "media/QtAudioBackend.h"
#include "media/ScreenPlacement.h"
#include "media/SubtilesPreviewCtl.h"
#include "media/SubtiltlesCtl.h"
#include "media/SubtitleDrop.h"
#include "media/SubtitleSettings.h"
#include "media/SubtitlesFrm.h"
#include "media/SubtitlesMod.h"
#include "media/SubtitlesPlacement.h"
#include "media/SubtitlesPreviewForm.h"
#include "platform/Caught.h"
#include "platform/Resources.h"
#include "platform/Settings.h"
#include "platform/Twips.h"
#include "store/BaseMod.h"
#include "store/FileHandlingMod.h"
#include "store/MathModule.h"
#include "store/SessionMedia.h"
#include "store/StringMod.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QGraphicsVideoItem>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QScopeGuard>
#include <QScreen>
#include <cmath>

using namespace MediaMod;
using platform::Twips::FromPixelsX;
using platform::Twips::FromPixelsY;
using platform::Twips::ToPixelsX;
using platform::Twips::ToPixelsY;

namespace {

// Height of the bottom bar in twips; resizeEvent pins the bar to the bottom edge and gives
// Picture1 all the height above it.
constexpr int BarHeight = 590; // twips

Picture NamedPicture(const QString& name) {
    return Picture::Load(platform::Resources::Path(name, QStringLiteral("BITMAP")));
}

using ScreenPlacement::OnScreen;

qint32 SettingNumber(const QString& key, const QString& fallback) {
    return SubtitleSettings::Number(key, fallback);
}

} // namespace

// ---- the video area ------------------------------------------------------------------------------

VideoView::VideoView(VideoFrm* host) : QGraphicsView(host), m_host(host) {
    setObjectName(QStringLiteral("Picture1"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setBackgroundBrush(Qt::black);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setFocusPolicy(Qt::StrongFocus);
}

// Returns a box only while the scene has keyboard focus and its focus item is one of the two
// subtitle boxes; otherwise it returns null, so ControlTypeName and SelectedText then return empty
// strings.
SubtiltlesCtl* VideoView::ActiveOverlay() const {
    if (!scene() || !scene()->hasFocus())
        return nullptr;
    return dynamic_cast<SubtiltlesCtl*>(scene()->focusItem());
}

bool VideoView::event(QEvent* event) {
    // Holding the host for the whole dispatch means a close raised by this event only marks the
    // window, and the window is deleted after the event returns.
    VideoFrm::Hold hold(m_host);
    return QGraphicsView::event(event);
}

bool VideoView::viewportEvent(QEvent* event) {
    VideoFrm::Hold hold(m_host);
    return QGraphicsView::viewportEvent(event);
}

QString VideoView::ControlTypeName() const {
    return ActiveOverlay() ? QStringLiteral("SubtiltlesCtl") : QString();
}

QString VideoView::SelectedText() {
    SubtiltlesCtl* overlay = ActiveOverlay();
    return overlay ? overlay->GetSelectedText() : QString();
}

// ---- the window ----------------------------------------------------------------------------------

VideoFrm::VideoFrm(std::unique_ptr<AudioBackend> backend, QWidget* owner)
    : QWidget(owner ? owner : MediaHooks::MainWindow(),
              Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint) {
    setObjectName(QStringLiteral("VideoFrm"));
    setWindowTitle(QStringLiteral("Mnemora"));
    resize(ToPixelsX(9405), ToPixelsY(6345));
    setFont(DrawnPaint::CaptionFont(QStringLiteral("Tahoma"), 8.25));

    // The scene stacks the video item at the default z and both subtitle boxes at z 1 above it;
    // the boxes stay hidden until UpdateSubtitles has a cue for them.
    Picture1 = new VideoView(this);
    auto* scene = new QGraphicsScene(this);
    Picture1->setScene(scene);
    VideoItem = new QGraphicsVideoItem;
    VideoItem->setAspectRatioMode(Qt::KeepAspectRatio);
    scene->addItem(VideoItem);
    // The index into RTB is the subtitle track number, the same index used by the SubtitlesMod
    // arrays.
    for (int i : {0, 1}) {
        RTB[i] = new SubtiltlesCtl(this, i);
        RTB[i]->setZValue(1);
        RTB[i]->setVisible(false);
        scene->addItem(RTB[i]);
    }
    // Events of the view, its viewport and the bar are routed through this window's eventFilter.
    Picture1->viewport()->installEventFilter(this);
    Picture1->installEventFilter(this);
    setFocusProxy(Picture1);

    // An injected backend is used as given; only the default QtAudioBackend is pointed at
    // VideoItem here.
    if (backend) {
        m_wmp1 = std::move(backend);
    } else {
        auto qt = std::make_unique<QtAudioBackend>();
        qt->setVideoOutput(VideoItem);
        m_wmp1 = std::move(qt);
    }
    connect(m_wmp1.get(), &AudioBackend::PlayStateChange, this, &VideoFrm::wmp1_PlayStateChange);
    connect(m_wmp1.get(), &AudioBackend::MediaError, this, &VideoFrm::wmp1_MediaError);

    container = new QWidget(this);
    container->setObjectName(QStringLiteral("container"));
    container->setAutoFillBackground(true);
    QPalette bar = container->palette();
    bar.setColor(QPalette::Window, QColor(240, 240, 240));
    container->setPalette(bar);
    container->installEventFilter(this);
    ShadowImgGray = new QWidget(container);
    ShadowImgGray->setObjectName(QStringLiteral("ShadowImgGray"));
    ShadowImgGray->setStyleSheet(
        QStringLiteral("background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #b4b4b4, stop:1 #f0f0f0);"));
    ShadowImgGray->setAttribute(Qt::WA_TransparentForMouseEvents);

    // Geometry is given in twips: top 60 and height 525 fit inside the 590-twip bar. The buttons
    // never take focus, so keys stay with the video, and they click only on mouse-up.
    auto button = [this](const char* name, int left, int width, const QString& tip) {
        auto* b = new cmd(container);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(ToPixelsX(left), ToPixelsY(60), ToPixelsX(width), ToPixelsY(525));
        b->setFocusPolicy(Qt::NoFocus);
        b->setClickEventByMouseUpOnly(true);
        if (!tip.isEmpty())
            b->setToolTip(StringMod::Translate(tip));
        return b;
    };
    // The left edges 0, 610, 1220 and 1830 set the four transport buttons 525 wide with gaps of 85
    // twips. The three buttons created at left 0 further down are moved to the right edge by
    // resizeEvent.
    cmdBACK = button("cmdBACK", 0, 525, QStringLiteral("Rewind     [Ctrl + Left Arrow]"));
    cmdBACK->setPictureNormal(NamedPicture(QStringLiteral("PlayerBack")));
    PlayPauseCmd = button("PlayPauseCmd", 610, 525, QStringLiteral("Play/ Pause     [Ctrl + Space]"));
    cmdFWD = button("cmdFWD", 1220, 525, QString());
    cmdFWD->setPictureNormal(NamedPicture(QStringLiteral("PlayerForward")));
    RestartCmd = button("RestartCmd", 1830, 525, QStringLiteral("Replay"));
    RestartCmd->setPictureNormal(NamedPicture(QStringLiteral("PlayerReplay")));
    AudioVideoRateBtn = button("AudioVideoRateBtn", 0, 525, QString());
    AudioVideoRateBtn->setRoundCorner(0);
    AudioVideoRateBtn->setBorderNormalColor(0);
    AudioVideoRateBtn->setBorderHoverColor(0);
    AudioVideoRateBtn->setWithShadow(false);
    SubtitlesPreviewCMD = button("SubtitlesPreviewCMD", 0, 705, QString());
    SubtitlesPreviewCMD->setCaption(QStringLiteral("CC"));
    SubtitlesPreviewCMD->setEnabled(false);
    cmdSubtitles = button("cmdSubtitles", 0, 450, QString());
    cmdSubtitles->setCaption(QStringLiteral("..."));
    playPicture();
    // 10 is also the code loadVideo stores for a file that has none, so the button starts as it
    // looks for such a file.
    FormsModule::SetRateButtonPicture(AudioVideoRateBtn, 10);

    // Slider values are hundredths of a second. Scroll only updates the time label while dragging;
    // Changed seeks, e.g. value 12345 seeks to 123.45 s.
    Slider1 = new MySliderCtl(container);
    Slider1->setObjectName(QStringLiteral("Slider1"));
    Slider1->setGeometry(ToPixelsX(2400), ToPixelsY(60), ToPixelsX(3000), ToPixelsY(255));
    Slider1->setSliderBackColor(qint32(0xFF8B00)); // RGB(0, 139, 255)
    Slider1->setSliderColor(MySliderCtl::DefaultColor);
    Slider1->setFocusPolicy(Qt::NoFocus);
    PlayerTimerLbl = new QLabel(QStringLiteral("00:00:00"), container);
    PlayerTimerLbl->setObjectName(QStringLiteral("PlayerTimerLbl"));
    PlayerTimerLbl->move(ToPixelsX(2400), ToPixelsY(360));
    TotalLengthLbl = new QLabel(QStringLiteral("00:00:00"), container);
    TotalLengthLbl->setObjectName(QStringLiteral("TotalLengthLbl"));
    TotalLengthLbl->setAlignment(Qt::AlignRight | Qt::AlignTop);
    // The labels let mouse clicks through to the bar, and each is made 4 pixels wider than its
    // text.
    for (QLabel* label : {PlayerTimerLbl, TotalLengthLbl}) {
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->adjustSize();
        label->resize(label->width() + 4, label->height());
    }

    notificationLBL = new QLabel(this);
    notificationLBL->setObjectName(QStringLiteral("notificationLBL"));
    notificationLBL->resize(20, 20);
    notificationLBL->hide();

    connect(cmdBACK, &cmd::Click, this, &VideoFrm::backward);
    connect(cmdFWD, &cmd::Click, this, &VideoFrm::Forward);
    connect(PlayPauseCmd, &cmd::Click, this, &VideoFrm::PlayPauseCmd_Click);
    connect(RestartCmd, &cmd::Click, this, &VideoFrm::restart);
    connect(AudioVideoRateBtn, &cmd::Click, this, &VideoFrm::ShowRateMenu);
    connect(SubtitlesPreviewCMD, &cmd::Click, this, &VideoFrm::SubtitlesPreviewCMD_Click);
    connect(cmdSubtitles, &cmd::Click, this, &VideoFrm::cmdSubtitles_Click);
    connect(Slider1, &MySliderCtl::Scroll, this,
            [this](qint32 value) { PlayerTimerLbl->setText(StringMod::SecondsToClockLong(value / 100.0)); });
    connect(Slider1, &MySliderCtl::Changed, this, [this](qint32 value) { seek2pos(value / 100.0); });
    // Each of these buttons shows its translated hint for 2000 ms when the mouse enters it.
    const struct {
        cmd* button;
        const char* tip;
    } balloons[] = {{AudioVideoRateBtn, "Control video speed for better understanding"},
                    {SubtitlesPreviewCMD, "Show subtitles window"},
                    {cmdSubtitles, "Subtitle Settings"}};
    for (const auto& balloon : balloons) {
        connect(balloon.button, &cmd::MouseEnter, this, [this, balloon] {
            FormsModule::ShowToolTip(this, balloon.button, StringMod::Translate(QString::fromLatin1(balloon.tip)), 2000,
                                     true, false);
        });
    }
    // Timer1 runs only while playing: Play and loadVideo start it, and Pause and CloseMedia stop
    // it.
    Timer1.setInterval(10);
    connect(&Timer1, &QTimer::timeout, this, &VideoFrm::Timer1_Timer);
    // This timer runs for the window's whole life; its handler returns at once while no list
    // window is open.
    Scroll2SubtitleTimer.setInterval(100);
    connect(&Scroll2SubtitleTimer, &QTimer::timeout, this, &VideoFrm::Scroll2SubtitleTimer_Timer);
    Scroll2SubtitleTimer.start();
    // The single shot lets DropSubtitles open the settings dialog 100 ms later, outside the drop
    // handler.
    AutoOpenSubtitlesSettingFrmTimer.setInterval(100);
    AutoOpenSubtitlesSettingFrmTimer.setSingleShot(true);
    connect(&AutoOpenSubtitlesSettingFrmTimer, &QTimer::timeout, this, &VideoFrm::cmdSubtitles_Click);
    // Subtitle files dropped on the bar, its buttons, slider and labels, or the window's background.
    setAcceptDrops(true);
    for (cmd* b : {AudioVideoRateBtn, cmdBACK, cmdFWD, cmdSubtitles, PlayPauseCmd, RestartCmd, SubtitlesPreviewCMD})
        connect(b, &DrawnControl::mDragDrop, this, &VideoFrm::DropSubtitles);
    connect(Slider1, &MySliderCtl::DropData, this, &VideoFrm::DropSubtitles);

    // Form_Load
    FileHandlingMod::SetWindowIcons(this);
    ApplySubtitlesStyle();
    // The layout mode is read once here and passed to SubtitlesPlacement as the mode of every
    // placement.
    SubtitleLayoutMode = SettingNumber(QStringLiteral("VPlayerMode"), QStringLiteral("0"));
    Parent = parentWidget();
}

VideoFrm::Hold::Hold(VideoFrm* window) : m_window(window) {
    if (window)
        ++window->m_holds;
}

VideoFrm::Hold::~Hold() {
    // A Hold released before closeEvent, or one that is not the last, only lowers the count. The
    // last one released after closeEvent set m_deleteWhenFree posts the deletion.
    if (!m_window || --m_window->m_holds > 0 || !m_window->m_deleteWhenFree)
        return;
    // Posted from the handler that held it: it runs once that handler's event has been delivered.
    m_window->deleteLater();
}

VideoFrm::~VideoFrm() {
    // The view stops holding this window, and the backend's signals are cut so that no slot runs
    // on a window being destroyed.
    Picture1->ForgetHost();
    m_wmp1->disconnect(this);
    Timer1.stop();
    Scroll2SubtitleTimer.stop();
    VideoWindowUnloaded(this);
}

int VideoFrm::playState() const {
    return m_wmp1->playState();
}

void VideoFrm::hideOverlay(int track) {
    SubtiltlesCtl* box = RTB[track];
    // A hidden box cannot take keys: they go back to the video, as if it had been clicked.
    const bool hadKeys = box->hasFocus();
    box->setVisible(false);
    if (hadKeys) {
        // Clearing the scene's focus item means ActiveOverlay stops returning the hidden box.
        Picture1->scene()->setFocusItem(nullptr);
        Picture1->setFocus(Qt::OtherFocusReason);
    }
}

void VideoFrm::pausePicture() {
    PlayPauseCmd->setPictureNormal(Picture::CachedResource(36));
}

void VideoFrm::playPicture() {
    PlayPauseCmd->setPictureNormal(Picture::CachedResource(35));
}

void VideoFrm::ShowNotice(const QString& text, int ms) {
    QWidget* main = MediaHooks::MainWindow();
    if (main)
        FormsModule::ShowToolTip(main, MediaHooks::NotificationLabel(main), StringMod::Translate(text), ms, true, true);
}

// ---- loading ------------------------------------------------------------------------------------

bool VideoFrm::loadVideo(const QString& FileName, bool AutoPlay) {
    // AskResumePosition and the opening of the list window can close and delete this window, so
    // every later check of self guards against using a deleted window.
    QPointer<VideoFrm> self(this);
    try {
        // The same file is not reloaded: a paused player resumes, a playing one is left as is, and
        // the result is true.
        if (FileName == m_fileName) {
            if (playState() == Paused) {
                AudioPlayerActive = false;
                TogglePlayPause();
            }
            return true;
        }
        // The position of the file being left is saved before m_fileName changes.
        if (!m_fileName.isEmpty())
            MediaPositions.SetItem(m_fileName, GetWmpPosition());

        double start = 0;
        // The resume question is asked only for a file with a stored duration over 60 s and not on
        // AutoPlay; a 45 s clip starts at 0. A start of -1 is a cancel, and it returns before the
        // current file is touched.
        if (MediaDurations.Exists(FileName)) {
            const double duration = MediaDurations.Item(FileName).toDouble();
            if (!AutoPlay && duration > 60)
                start = AskResumePosition(FileName, duration, false);
        }
        if (start == -1 || !self || closing())
            return false;

        m_Duration = 0;
        Timer1.stop();
        m_fileName = FileName;
        // MediaBusy marks an opening in progress. CloseMedia, a media error and
        // CaptureSubtitlesFileByDrop's guard clear it, so the checks below see that the opening
        // was ended meanwhile.
        MediaBusy = true;
        Slider1->setValue(0);
        PlayerTimerLbl->setText(StringMod::SecondsToClockLong(0));

        LoadVideoSubtilesIfAny();

        if (!MediaBusy)
            return false;
        // On the first load the window is reparented to the main window, centred on it and kept on
        // screen.
        if (!isVisible()) {
            Parent = MediaHooks::MainWindow();
            if (Parent && parentWidget() != Parent)
                setParent(Parent, windowFlags());
            if (Parent)
                move(OnScreen(Parent->geometry().center() - rect().center(), size(), Parent));
            show();
        }
        pausePicture();
        // The CC button is enabled only when at least one track file was found.
        SubtitlesPreviewCMD->setEnabled(SubtitlesMod::SubtitleTrackLoaded[0] || SubtitlesMod::SubtitleTrackLoaded[1]);
        // The list opens before the player starts: making its page holds this thread for seconds on a
        // loaded machine, and a video whose picture cannot start meanwhile fails and closes, list and all.
        if (SettingNumber(QStringLiteral("AutoShowSubtitlesPreviewWindow"), QStringLiteral("0")) == 1) {
            if (SubtitlesMod::SubtitlesWindowOpen && SubtitlesPreviewForm::Loaded())
                SubtitlesPreviewForm::Loaded()->loadSubtitles();
            else if (SubtitlesPreviewCMD->isEnabled())
                SubtitlesPreviewCMD_Click();
            if (!self || closing())
                return false;
        }
        // An opening made while the list loaded has the window now.
        if (m_fileName != FileName)
            return true;
        if (!MediaBusy)
            return false;

        m_wmp1->open(BaseMod::MediaFolder + FileName);
        // A new file gets duration 0 until Timer1 learns the real one from the backend.
        if (!MediaDurations.Exists(FileName))
            MediaDurations.Add(FileName, 0.0);
        AudioVideoRateBtn->setEnabled(true);
        // A file without a stored rate code gets 10, and its code sets both the backend rate and
        // the button picture.
        if (!MediaRateCodes.Exists(FileName))
            MediaRateCodes.Add(FileName, 10);
        const qint32 code = MediaRateCodes.Item(FileName).toInt();
        m_wmp1->setRate(RateFromCode(code));
        FormsModule::SetRateButtonPicture(AudioVideoRateBtn, code);

        // Playback starts at the answered position or at 0. A playing audio player is paused so
        // that only the video sounds.
        m_wmp1->setPosition(start);
        m_wmp1->play();
        if (AudioPlayer* audio = Audio(); audio && audio->playState() == Playing)
            audio->Pause();
        AudioPlayerActive = false;
        Timer1.start();
        // A player that failed at once has closed the media.
        if (!MediaBusy)
            return false;
        MediaBusy = false;
        return true;
    } catch (...) {
        platform::LogCaught(lcMedia(), Q_FUNC_INFO);
        MediaBusy = false;
        if (self) {
            m_fileName.clear();
            ShowNotice(QStringLiteral("Error in playing file!"), 1000);
            Unload();
        }
        return false;
    }
}

// Track 0 is read from base + ".txt" and track 1 from base + "_2.txt". Both Loaded and Shown flags
// are set from file existence before any file is read, so a track whose file is missing is cleared
// for the new video.
void VideoFrm::LoadVideoSubtilesIfAny() {
    try {
        const QString base = BaseMod::MediaFolder + FileHandlingMod::BaseName(m_fileName);
        const QString files[2] = {base + QStringLiteral(".txt"), base + QStringLiteral("_2.txt")};
        for (int i : {0, 1}) {
            SubtitlesMod::SubtitleTrackLoaded[i] = FileHandlingMod::FileExists(files[i]);
            SubtitlesMod::SubtitleTrackShown[i] = SubtitlesMod::SubtitleTrackLoaded[i];
        }
        for (qint16 i : {0, 1})
            if (SubtitlesMod::SubtitleTrackLoaded[i])
                SubtitlesMod::LoadSubtitlesFile(i, files[i]);
    } catch (...) {
        platform::LogCaught(lcMedia(), Q_FUNC_INFO);
    }
}

// ---- transport ----------------------------------------------------------------------------------

void VideoFrm::StopWmp() {
    m_wmp1->stop();
}

double VideoFrm::GetWmpPosition() const {
    return m_wmp1->position();
}

void VideoFrm::Play() {
    if (m_fileName.isEmpty())
        return;
    pausePicture();
    const int state = playState();
    // After the end or a stop, the file's stored rate is applied again; this is how a rate chosen
    // in ApplyRateCode takes effect.
    if (state == MediaEnded || state == Stopped)
        m_wmp1->setRate(RateFromCode(MediaRateCodes.Item(m_fileName).toInt()));
    if (AudioPlayer* audio = Audio(); audio && audio->playState() == Playing)
        audio->Pause();
    AudioPlayerActive = false;
    // play() is called only when the player is not already playing; the timer and the list's
    // play/pause picture are updated either way.
    if (state != Playing)
        m_wmp1->play();
    Timer1.start();
    if (SubtitlesPreviewForm* list = SubtitlesPreviewForm::Loaded())
        list->UpdatePlayPauseCmdStatus();
}

void VideoFrm::Pause() {
    playPicture();
    // A stopped player stays stopped, so that the next Play applies a new rate.
    if (!m_fileName.isEmpty() && playState() == Playing)
        m_wmp1->pause();
    Timer1.stop();
    if (SubtitlesPreviewForm* list = SubtitlesPreviewForm::Loaded())
        list->UpdatePlayPauseCmdStatus();
}

void VideoFrm::PlayPauseCmd_Click() {
    if (playState() == Paused)
        Play();
    else
        Pause();
}

// Pos is in seconds. The player is paused and moved, and the list's styles, current cues, overlays
// and shown text are cleared. Play and UpdateStatus then show the cue of the new position at once
// instead of waiting for a text change.
void VideoFrm::seek2pos(double Pos) {
    if (m_fileName.isEmpty())
        return;
    try {
        Pause();
        m_wmp1->setPosition(Pos);
        if (SubtitlesPreviewForm* list = SubtitlesPreviewForm::Loaded(); list && SubtitlesMod::SubtitlesWindowOpen)
            list->SubtilesPreviewCtl1->resetStyleClasses();
        for (qint16 i : {0, 1}) {
            SubtitlesMod::ResetCurrentSub(i);
            hideOverlay(i);
            SubtitlesMod::ShownCues[i].CaptionText.clear();
        }
        Play();
        UpdateStatus();
    } catch (...) {
        platform::LogCaught(lcMedia(), Q_FUNC_INFO);
    }
}

void VideoFrm::increaseSlider() {
    // 500 hundredths is 5 s, clipped at the slider's maximum: a value of 9000 with a maximum of
    // 9056 becomes 9056.
    const qint32 v = std::min(Slider1->Value() + 500, Slider1->Max());
    Slider1->setValue(v);
    PlayerTimerLbl->setText(StringMod::SecondsToClockLong(v / 100.0));
}

void VideoFrm::decreaseSlider() {
    // The value is clipped at 0: 300 becomes 0.
    const qint32 v = std::max(Slider1->Value() - 500, 0);
    Slider1->setValue(v);
    PlayerTimerLbl->setText(StringMod::SecondsToClockLong(v / 100.0));
}

void VideoFrm::Forward() {
    if (m_fileName.isEmpty())
        return;
    increaseSlider();
    // The new position is taken from the slider value, not from the player.
    seek2pos(Slider1->Value() / 100.0);
}

void VideoFrm::backward() {
    if (m_fileName.isEmpty())
        return;
    decreaseSlider();
    seek2pos(Slider1->Value() / 100.0);
}

void VideoFrm::Timer1_Timer() {
    if (playState() == Playing)
        UpdateStatus();
    // The duration is latched the first time the backend reports more than 0. A duration of 90.567
    // s then gives a slider maximum of 9056 and is written to MediaDurations on every tick.
    if (m_Duration == 0 && m_wmp1->duration() > 0)
        m_Duration = m_wmp1->duration();
    if (m_Duration > 0 && !m_fileName.isEmpty()) {
        MediaDurations.SetItem(m_fileName, m_Duration);
        Slider1->setMax(qint32(MathModule::IntegerPart(m_Duration * 100)));
        TotalLengthLbl->setText(StringMod::SecondsToClockLong(m_Duration));
    }
}

void VideoFrm::UpdateStatus() {
    try {
        // The position is truncated to hundredths and kept in m_SliderPosition. While the slider
        // is being dragged, the slider and label are left to the drag and the subtitles are not
        // updated.
        m_SliderPosition = qint32(MathModule::IntegerPart(GetWmpPosition() * 100));
        if (!Slider1->DragSeek) {
            Slider1->setValue(m_SliderPosition);
            PlayerTimerLbl->setText(StringMod::SecondsToClockLong(m_SliderPosition / 100.0));
        }
        UpdateSubtitles();
    } catch (...) {
        platform::LogCaught(lcMedia(), Q_FUNC_INFO);
    }
}

// ---- rate ---------------------------------------------------------------------------------------

void VideoFrm::ShowRateMenu() {
    // The hold and the copied file name cover the menu's time on screen, during which the window
    // can close or switch files.
    Hold hold(this);
    const QString file = m_fileName;
    const qint32 code = RateMenuChoice(this, file);
    if (closing() || m_fileName != file) {
        // Closed with the window or its file: no click of the learner dismissed it.
        RateMenuShown = false;
        return;
    }
    // A code of 0 means nothing was chosen.
    if (code)
        ApplyRateCode(code);
}

void VideoFrm::ApplyRateCode(qint32 code) {
    MediaRateCodes.SetItem(m_fileName, code);
    FormsModule::SetRateButtonPicture(AudioVideoRateBtn, code);
    const double position = GetWmpPosition();
    // Stopping before the seek makes the Play inside seek2pos see Stopped and apply the new code's
    // rate; the position is kept.
    StopWmp();
    seek2pos(position);
    Play();
    RateMenuShown = false;
}

// ---- subtitles ----------------------------------------------------------------------------------

void VideoFrm::ApplySubtitlesStyle() {
    // Each key falls back to the second argument when it is not set: size 14, fore 0 and back
    // 65535 here.
    const auto size = qint16(SettingNumber(QStringLiteral("SubsFS"), QStringLiteral("14")));
    const qint32 fore = SettingNumber(QStringLiteral("SubsFC"), QStringLiteral("0"));
    const qint32 back = SettingNumber(QStringLiteral("SubsBC"), QStringLiteral("65535"));
    for (SubtiltlesCtl* box : RTB) {
        box->setFontSize(size);
        box->setFontColor(fore);
        box->setBackColor(back);
    }
}

void VideoFrm::UpdateSubtitles() {
    using namespace SubtitlesMod;
    // Nothing is done while the slider is being dragged or when neither track is loaded.
    if (Slider1->DragSeek || (!SubtitleTrackLoaded[0] && !SubtitleTrackLoaded[1]))
        return;
    for (qint16 i : {0, 1}) {
        if (!SubtitleTrackShown[i])
            hideOverlay(i);
        // The position is turned into whole milliseconds: 12.3456 s gives 12346.
        FindCurrentCaption(i, qint32(std::lround(GetWmpPosition() * 1000)));
        if (CurrentCues[i].CaptionText.isEmpty()) {
            hideOverlay(i);
        } else if (CurrentCues[i].CaptionText != ShownCues[i].CaptionText) {
            if (SubtitleTrackShown[i]) {
                RTB[i]->setText(CurrentCues[i].CaptionText);
                SetSubtitlesLocation();
                RTB[i]->setVisible(true);
            }
            ShownCues[i] = CurrentCues[i];
        }
    }
}

void VideoFrm::SetSubtitlesLocation() {
    try {
        // Sizes and positions are passed to SubtitlesPlacement in twips. Only the coordinates it
        // returns are applied, converted back to pixels; the others stay where they are.
        SubtitlesPlacement::Input in;
        in.minimised = isMinimized();
        in.scaleWidth = qint32(std::lround(FromPixelsX(width())));
        in.scaleHeight = qint32(std::lround(FromPixelsY(height())));
        in.containerHeight = qint32(std::lround(FromPixelsY(container->height())));
        in.mode = SubtitleLayoutMode;
        for (int i : {0, 1}) {
            const QRectF box = RTB[i]->boundingRect();
            in.width[i] = qint32(std::lround(FromPixelsX(box.width())));
            in.height[i] = qint32(std::lround(FromPixelsY(box.height())));
            in.left[i] = qint32(std::lround(FromPixelsX(RTB[i]->x())));
            in.top[i] = qint32(std::lround(FromPixelsY(RTB[i]->y())));
            in.shown[i] = SubtitlesMod::SubtitleTrackShown[i];
            in.hasCue[i] = !SubtitlesMod::CurrentCues[i].CaptionText.isEmpty();
        }
        const SubtitlesPlacement::Moves moves = SubtitlesPlacement::Place(in);
        for (int i : {0, 1}) {
            if (moves.left[i])
                RTB[i]->setX(ToPixelsX(*moves.left[i]));
            if (moves.top[i])
                RTB[i]->setY(ToPixelsY(*moves.top[i]));
        }
    } catch (...) {
        platform::LogCaught(lcMedia(), Q_FUNC_INFO);
    }
}

// ---- events -------------------------------------------------------------------------------------

void VideoFrm::wmp1_PlayStateChange(int NewState) {
    if (SubtitlesPreviewForm* list = SubtitlesPreviewForm::Loaded())
        list->UpdatePlayPauseCmdStatus();
    // At the end of the file its saved position becomes 0 and the whole window is unloaded.
    if (NewState == MediaEnded && !m_fileName.isEmpty()) {
        MediaPositions.SetItem(m_fileName, 0.0);
        Unload();
    }
}

void VideoFrm::wmp1_MediaError() {
    ShowNotice(QStringLiteral("Windows Media Player encountered a problem while playing the file"), 1500);
    // MediaBusy is cleared before CloseMedia so that loadVideo's checks after open() return false.
    MediaBusy = false;
    CloseMedia();
}

void VideoFrm::CloseMedia() {
    try {
        // m_fileName is cleared right after its position is saved, so a nested call returns here
        // instead of closing twice.
        if (m_fileName.isEmpty())
            return;
        // After the end the next opening starts over.
        MediaPositions.SetItem(m_fileName, playState() == MediaEnded ? 0.0 : GetWmpPosition());
        m_fileName.clear();
        // The help window is cancelled only when it is attached to this window.
        if (HelpFrm::instance()->ParentHWND == this)
            HelpFrm::instance()->cancelshow();
        Timer1.stop();
        m_wmp1->stop();
        m_wmp1->close();
        m_Duration = 0;
        MediaBusy = false;
        for (qint16 i : {0, 1}) {
            SubtitlesMod::ResetCurrentSub(i);
            hideOverlay(i);
            SubtitlesMod::ShownCues[i].CaptionText.clear();
            SubtitlesMod::FirstCaptionText[i].clear();
            SubtitlesMod::SubtitleTrackLoaded[i] = false;
        }
        playPicture();
        // AudioPlayerActive is set true here; it is set false whenever the video plays or this
        // window is activated.
        AudioPlayerActive = true;
        // The list window is reset to mark again and unloaded with the media.
        if (SubtitlesPreviewForm* list = SubtitlesPreviewForm::Loaded()) {
            list->currentSubtitleStartTime = -1;
            list->Unload();
        }
    } catch (...) {
        platform::LogCaught(lcMedia(), Q_FUNC_INFO);
    }
}

void VideoFrm::Unload() {
    // m_unloading lets only the first call proceed; close() then runs closeEvent, which closes the
    // media.
    if (m_unloading)
        return;
    m_unloading = true;
    VideoWindowUnloaded(this);
    close();
}

void VideoFrm::closeEvent(QCloseEvent* event) {
    CloseMedia();
    VideoWindowUnloaded(this);
    m_unloading = true;
    // A menu of the window that is still up chooses nothing now.
    for (QMenu* menu : findChildren<QMenu*>())
        menu->close();
    if (Parent)
        Parent->activateWindow();
    event->accept();
    // While a Hold is alive the window is only marked, and the last Hold posts the deletion;
    // otherwise deletion is posted now.
    if (m_holds > 0)
        m_deleteWhenFree = true;
    else
        deleteLater();
}

void VideoFrm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int W = width();
    const int H = height();
    // The bar fills the bottom BarHeight twips, and the view, scene rect and video item take the
    // rest, so the video keeps its aspect inside that area.
    const int barH = ToPixelsY(BarHeight);
    container->setGeometry(0, H - barH, W, barH);
    Picture1->setGeometry(0, 0, W, H - barH);
    Picture1->scene()->setSceneRect(0, 0, W, H - barH);
    VideoItem->setSize(QSizeF(W, H - barH));
    ShadowImgGray->setGeometry(0, 0, W, ToPixelsY(135));
    ShadowImgGray->lower();
    const int sliderLeft = Slider1->x();
    // The right-hand reserve is the widths of the three right buttons plus 50 twips. The slider
    // takes the rest after its left edge, less 10 twips, and is never narrower than 10 pixels.
    const int right = cmdSubtitles->width() + SubtitlesPreviewCMD->width() + AudioVideoRateBtn->width() + ToPixelsX(50);
    Slider1->resize(std::max(10, W - sliderLeft - right - ToPixelsX(10)), Slider1->height());
    TotalLengthLbl->move(Slider1->x() + Slider1->width() - TotalLengthLbl->width(), PlayerTimerLbl->y());
    const int top = ToPixelsY(60);
    // The rate and CC buttons are placed leftward from cmdSubtitles at 20 twips from the edge,
    // each 10 twips from the next. cmdSubtitles is then moved to 10 twips from the edge, so 20
    // twips separate it from the CC button.
    cmdSubtitles->move(W - cmdSubtitles->width() - ToPixelsX(20), top);
    SubtitlesPreviewCMD->move(cmdSubtitles->x() - SubtitlesPreviewCMD->width() - ToPixelsX(10), top);
    AudioVideoRateBtn->move(SubtitlesPreviewCMD->x() - AudioVideoRateBtn->width() - ToPixelsX(10), top);
    cmdSubtitles->move(W - cmdSubtitles->width() - ToPixelsX(10), top);
    // At y = H the label sits just below the client area, out of sight.
    notificationLBL->move(0, H);
    for (SubtiltlesCtl* box : RTB)
        box->TextDimentions();
    SetSubtitlesLocation();
}

void VideoFrm::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        AudioPlayerActive = false;
}

// ---- subtitle tracks ------------------------------------------------------------------------------

void VideoFrm::SubtitlesPreviewCMD_Click() {
    Hold hold(this);
    try {
        SubtitlesPreviewForm* list = SubtitlesPreviewForm::Loaded();
        // An open list window is only shown and activated; otherwise a new one is loaded with the
        // main window as owner.
        if (list && SubtitlesMod::SubtitlesWindowOpen) {
            if (!list->isVisible())
                list->show();
            list->activateWindow();
            return;
        }
        QPointer<VideoFrm> self(this);
        QWidget* main = MediaHooks::MainWindow();
        list = SubtitlesPreviewForm::Load(main);
        if (!list || !self || closing())
            return;
        list->Parent = main;
        if (!list->isVisible()) {
            // Beside the video where the screen has room, else on its other side.
            const QRect video = frameGeometry();
            QPoint at(video.right() + 1, video.top());
            // With the video frame's right edge at 1500, a list 400 wide and the screen's right
            // edge at 1919, the list goes at x 1501. With the right edge at 1700, 1701 + 400
            // passes 1920, so the list goes to the left of the video.
            if (screen() && at.x() + list->width() > screen()->availableGeometry().right() + 1)
                at.setX(video.left() - list->frameGeometry().width());
            list->move(OnScreen(at, list->frameGeometry().size(), this));
        }
        list->show();
        list->raise();
        list->activateWindow();
        list->UpdatePlayPauseCmdStatus();
    } catch (...) {
        platform::LogCaught(lcMedia(), Q_FUNC_INFO);
    }
}

void VideoFrm::cmdSubtitles_Click() {
    Hold hold(this);
    Pause();
    // The QPointer becomes null if the dialog is destroyed during exec(), and deleting a null
    // pointer does nothing.
    QPointer<SubtitlesFrm> settings = new SubtitlesFrm(this);
    settings->exec();
    delete settings.data();
    if (closing())
        return;
    using namespace SubtitlesMod;
    // Tracks that are not loaded or not shown lose their boxes. Current and shown cues are then
    // cleared so that UpdateSubtitles redraws the current cue with the new style before playing
    // resumes.
    for (int i : {0, 1})
        if (!SubtitleTrackLoaded[i] || !SubtitleTrackShown[i])
            hideOverlay(i);
    ApplySubtitlesStyle();
    for (qint16 i : {0, 1}) {
        ResetCurrentSub(i);
        ShownCues[i].CaptionText.clear();
    }
    UpdateSubtitles();
    Play();
}

void VideoFrm::DropSubtitles(const QMimeData* data) {
    try {
        const QString path = SubtitleDrop::AcceptedFile(data);
        // A drop is ignored unless SubtitleDrop accepts the file and a video is loaded. The file
        // goes to the first track without a file, and when both have one, the settings dialog
        // opens instead.
        if (path.isEmpty() || m_fileName.isEmpty())
            return;
        if (!SubtitlesMod::SubtitleTrackLoaded[0])
            CaptureSubtitlesFileByDrop(0, path);
        else if (!SubtitlesMod::SubtitleTrackLoaded[1])
            CaptureSubtitlesFileByDrop(1, path);
        else
            AutoOpenSubtitlesSettingFrmTimer.start(); // not from inside the drop
    } catch (...) {
        platform::LogCaught(lcMedia(), Q_FUNC_INFO);
    }
}

void VideoFrm::CaptureSubtitlesFileByDrop(qint16 track, const QString& path) {
    // The window is disabled while the file is copied and read. The guard enables it again and
    // clears MediaBusy on every way out, the failed copy included.
    setEnabled(false);
    auto enable = qScopeGuard([this] {
        MediaBusy = false;
        setEnabled(true);
    });
    // The target uses the same names LoadVideoSubtilesIfAny looks for, so the dropped track is
    // found again the next time this video opens.
    const QString target = BaseMod::MediaFolder + FileHandlingMod::BaseName(m_fileName) +
                           (track == 1 ? QStringLiteral("_2") : QString()) + QStringLiteral(".txt");
    if (!FileHandlingMod::CopyFileOver(path, target))
        return;
    SubtitlesMod::SubtitleTrackLoaded[track] = true;
    SubtitlesMod::SubtitleTrackShown[track] = true;
    MediaBusy = true;
    SubtitlesMod::LoadSubtitlesFile(track, target);
    SubtitlesPreviewCMD->setEnabled(SubtitlesMod::SubtitleTrackLoaded[0] || SubtitlesMod::SubtitleTrackLoaded[1]);
}

void VideoFrm::dragEnterEvent(QDragEnterEvent* event) {
    // Any drag with URLs is accepted here; DropSubtitles decides whether the file is used.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void VideoFrm::dragMoveEvent(QDragMoveEvent* event) {
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void VideoFrm::dropEvent(QDropEvent* event) {
    event->acceptProposedAction();
    DropSubtitles(event->mimeData());
}

void VideoFrm::Scroll2SubtitleTimer_Timer() {
    SubtitlesPreviewForm* list = SubtitlesPreviewForm::Loaded();
    if (!list || !SubtitlesMod::SubtitlesWindowOpen)
        return;
    // Only tracks 0 and 1 are followed.
    const qint16 k = list->currentSubIndex;
    if (k != 0 && k != 1)
        return;
    // A track without a current cue gives -1. The list is told only when the start differs from
    // the one it marked last: a cue starting at 61000 ms is sent once, and then not again while it
    // plays.
    const qint32 start = SubtitlesMod::CurrentCues[k].StartTime >= 0 ? SubtitlesMod::CurrentCues[k].StartTime : -1;
    if (list->currentSubtitleStartTime != start)
        list->Scroll2Subtitle(start);
}
