/*
 * Builds the player bar: five media buttons, a close button, a MySliderCtl with a time label at
 * each end, and a grey gradient strip, all placed in twips and kept in place by resizeEvent.
 * Slider values are hundredths of a second. Scroll only rewrites the elapsed label, while Changed
 * seeks the shared audio to value / 100 seconds. Callers feed the position in through SetSlider
 * and UpdateSliderValue, and DragSeek exposes the slider's flag so they can hold off while the
 * user drags. Once a click has given the bar focus, the Space, Left and Right keys reach the same
 * handlers as the buttons.
 */
#include "media/PlayerCtl.h"

#include "controls/DrawnControl.h"
#include "controls/FormsModule.h"
#include "controls/OleColor.h"
#include "controls/Picture.h"
#include "controls/cmd.h"
#include "media/MediaHooks.h"
#include "media/MediaMod.h"
#include "media/MySliderCtl.h"
#include "platform/Resources.h"
#include "platform/Twips.h"
#include "store/StringMod.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>

using OleColor::RGB;
using platform::Twips::ToPixelsX;
using platform::Twips::ToPixelsY;

namespace {

// The shadow strip along the bar's top edge.
class GrayShadow : public QWidget {
public:
    // Clicks on the strip fall through to the bar beneath, which takes focus from them.
    explicit GrayShadow(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // Runs from a darker grey at the top edge to the bar's own background colour, so the
        // strip's bottom blends into the bar.
        QLinearGradient shadow(0, 0, 0, height());
        shadow.setColorAt(0, QColor(185, 185, 185));
        shadow.setColorAt(1, QColor(240, 240, 240));
        p.fillRect(rect(), shadow);
    }
};

// Takes all four measures in twips and converts each axis separately.
void Place(QWidget* w, int left, int top, int width, int height) {
    w->setGeometry(ToPixelsX(left), ToPixelsY(top), ToPixelsX(width), ToPixelsY(height));
}

Picture NamedPicture(const QString& name) {
    return Picture::Load(platform::Resources::Path(name, QStringLiteral("BITMAP")));
}

// Each label starts as 00:00:00 with a transparent background, so the bar's colour shows through.
QLabel* TimeLabel(QWidget* parent, const QString& name) {
    auto* label = new QLabel(QStringLiteral("00:00:00"), parent);
    label->setObjectName(name);
    label->setFont(DrawnPaint::CaptionFont(QStringLiteral("Tahoma"), 8.25));
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setAutoFillBackground(false);
    return label;
}

} // namespace

PlayerCtl::PlayerCtl(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("PlayerCtl"));
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, QColor(240, 240, 240));
    setPalette(background);
    // A click on the bar gives it the keys.
    setFocusPolicy(Qt::ClickFocus);

    // Every button sits 60 twips from the top and is 525 twips square. An empty tip leaves the
    // button without a tooltip.
    auto button = [this](const char* name, int left, const QString& tip) {
        auto* b = new cmd(this);
        b->setObjectName(QString::fromLatin1(name));
        Place(b, left, 60, 525, 525);
        b->setClickEventByMouseUpOnly(true);
        if (!tip.isEmpty())
            b->setToolTip(StringMod::Translate(tip));
        return b;
    };
    cmdBACK = button("cmdBACK", 0, QStringLiteral("Rewind     [Ctrl + Left Arrow]"));
    cmdBACK->setPictureNormal(NamedPicture(QStringLiteral("PlayerBack")));
    PlayPauseCmd = button("PlayPauseCmd", 600, QStringLiteral("Play/ Pause     [Ctrl + Space]"));
    // cmdFWD and the rate button get no tooltip here; the rate button's tip appears on MouseEnter
    // below.
    cmdFWD = button("cmdFWD", 1200, QString());
    cmdFWD->setPictureNormal(NamedPicture(QStringLiteral("PlayerForward")));
    RestartCmd = button("RestartCmd", 1800, QStringLiteral("Replay"));
    RestartCmd->setPictureNormal(NamedPicture(QStringLiteral("PlayerReplay")));
    AudioVideoRateBtn = button("AudioVideoRateBtn", 2400, QString());
    AudioVideoRateBtn->setRoundCorner(0);
    AudioVideoRateBtn->setBorderNormalColor(0);
    AudioVideoRateBtn->setBorderHoverColor(0);
    AudioVideoRateBtn->setWithShadow(false);

    Slider1 = new MySliderCtl(this);
    Slider1->setObjectName(QStringLiteral("Slider1"));
    Place(Slider1, 3120, 100, 8295, 220);
    Slider1->setSliderBackColor(RGB(0, 139, 255));
    Slider1->setSliderColor(RGB(128, 128, 128));

    PlayerTimerLbl = TimeLabel(this, QStringLiteral("PlayerTimerLbl"));
    Place(PlayerTimerLbl, 3120, 350, 660, 195);
    // Fonts here may run wider than the designed width: the time must never be clipped.
    PlayerTimerLbl->resize(std::max(PlayerTimerLbl->width(), PlayerTimerLbl->sizeHint().width()),
                           std::max(PlayerTimerLbl->height(), PlayerTimerLbl->sizeHint().height()));
    TotalLengthLbl = TimeLabel(this, QStringLiteral("TotalLengthLbl"));
    // Only the label's top is final here; resizeEvent moves it so that its right edge meets the
    // slider's right edge.
    TotalLengthLbl->move(ToPixelsX(10755), ToPixelsY(350));
    TotalLengthLbl->adjustSize();

    CloseCMD = button("CloseCMD", 11520, QStringLiteral("Close"));
    CloseCMD->setPictureNormal(NamedPicture(QStringLiteral("PlayerClose")));

    ShadowImgGray = new GrayShadow(this);
    ShadowImgGray->setObjectName(QStringLiteral("ShadowImgGray"));
    Place(ShadowImgGray, 0, 0, 12165, 135);
    // Under the buttons, which reach into the strip.
    ShadowImgGray->lower();
    playPicture();

    connect(PlayPauseCmd, &cmd::Click, this, &PlayerCtl::PlayPauseCmd_Click);
    connect(cmdFWD, &cmd::Click, this, &PlayerCtl::cmdFWD_Click);
    connect(cmdBACK, &cmd::Click, this, &PlayerCtl::cmdBACK_Click);
    connect(RestartCmd, &cmd::Click, this, [] {
        if (AudioPlayer* audio = MediaMod::Audio())
            audio->restart();
    });
    // Closes the audio, not the bar itself.
    connect(CloseCMD, &cmd::Click, this, [] {
        if (AudioPlayer* audio = MediaMod::Audio())
            audio->CloseAudio();
    });
    connect(AudioVideoRateBtn, &cmd::Click, this,
            [this] { MediaMod::ShowAudioRateMenu(AudioVideoRateBtn, MediaHooks::MainWindow()); });
    connect(AudioVideoRateBtn, &cmd::MouseEnter, this, [this] {
        FormsModule::ShowToolTip(MediaHooks::MainWindow(), AudioVideoRateBtn,
                                 StringMod::Translate(QStringLiteral("Control audio speed for better understanding")),
                                 2000, true, false);
    });
    // With values in hundredths, 12345 shows as 123.45 seconds in the elapsed label while
    // dragging; no seek happens until Changed.
    connect(Slider1, &MySliderCtl::Scroll, this,
            [this](qint32 value) { PlayerTimerLbl->setText(StringMod::SecondsToClockLong(value / 100.0)); });
    // Seeks only when audio exists; a release with no audio leaves just the thumb moved.
    connect(Slider1, &MySliderCtl::Changed, this, [](qint32 value) {
        if (AudioPlayer* audio = MediaMod::Audio())
            audio->seek2pos(value / 100.0);
    });

    resize(ToPixelsX(DesignWidth), ToPixelsY(DesignHeight));
}

// Hosts check this before pushing a play position, so the thumb does not jump under the pointer.
bool PlayerCtl::DragSeek() const {
    return Slider1->DragSeek;
}

void PlayerCtl::PlayPauseCmd_Click() {
    AudioPlayer* audio = MediaMod::Audio();
    if (!audio)
        return;
    // Its own test: a file still opening (or none) counts as playing, so it pauses.
    const int state = audio->playState();
    if (state == MediaMod::Stopped || state == MediaMod::MediaEnded || state == MediaMod::Paused)
        audio->Play();
    else
        audio->Pause();
}

// Forward and back go to whichever player MediaMod treats as active, not to the audio directly.
void PlayerCtl::cmdFWD_Click() {
    MediaMod::ForwardActivePlayer();
}

void PlayerCtl::cmdBACK_Click() {
    MediaMod::RewindActivePlayer();
}

void PlayerCtl::SetAudioVideoRateBtnPicture(qint32 xRate) {
    FormsModule::SetRateButtonPicture(AudioVideoRateBtn, xRate);
}

void PlayerCtl::pausePicture() {
    PlayPauseCmd->setPictureNormal(Picture::CachedResource(36));
}

void PlayerCtl::playPicture() {
    PlayPauseCmd->setPictureNormal(Picture::CachedResource(35));
}

// Min and Max are set before Value, and m_SliderValue keeps the value as given. adjustSize widens
// the length label from its left edge, and it is right-aligned again only at the next resizeEvent.
void PlayerCtl::SetSlider(qint32 xMin, qint32 xMax, qint32 xValue, const QString& DurationTxt,
                          const QString& xAudioFileName) {
    Slider1->setMin(xMin);
    Slider1->setMax(xMax);
    Slider1->setValue(xValue);
    m_SliderValue = xValue;
    m_AudioFileName = xAudioFileName;
    TotalLengthLbl->setText(DurationTxt);
    TotalLengthLbl->adjustSize();
}

// Moves the thumb without emitting Scroll or Changed; the caller supplies the elapsed text already
// formatted.
void PlayerCtl::UpdateSliderValue(qint32 xValue, const QString& CTime) {
    Slider1->setValue(xValue);
    PlayerTimerLbl->setText(CTime);
}

// Moves the thumb to the end without changing the elapsed label.
void PlayerCtl::SetPlayerSliderToMax() {
    Slider1->setValue(Slider1->Max());
}

// The slider fills the space between its left and the close button: at a width of 800, with the
// slider at 208 and a 35 px button, the slider becomes 557 wide, the length label ends at 765 and
// the button starts at 765. std::max keeps the width from going negative on a narrow bar.
void PlayerCtl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int w = width();
    ShadowImgGray->setGeometry(0, 0, w, ShadowImgGray->height());
    Slider1->resize(std::max(0, w - Slider1->x() - CloseCMD->width()), Slider1->height());
    TotalLengthLbl->move(Slider1->x() + Slider1->width() - TotalLengthLbl->width(), TotalLengthLbl->y());
    CloseCMD->move(w - CloseCMD->width(), CloseCMD->y());
}

// Keys other than these three go to the base class, so a parent can still handle them.
void PlayerCtl::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Space:
        PlayPauseCmd_Click();
        break;
    case Qt::Key_Left:
        cmdBACK_Click();
        break;
    case Qt::Key_Right:
        cmdFWD_Click();
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}
