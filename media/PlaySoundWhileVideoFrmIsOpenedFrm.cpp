/*
 * Builds the small audio window by hand: a caption strip class drawn here, six cmd buttons placed
 * in twips below it, and a focus holder below the visible area. The buttons reach the shared
 * player through MediaMod::Audio, which may return null, so each handler checks it first. An
 * application-wide event filter, installed in the constructor and removed in the destructor, takes
 * every key meant for this window or its children. The same filter moves the focus to the holder
 * on a click and marks the audio player active when focus arrives. Closing stops the close timer
 * and closes the audio before accepting, and WA_DeleteOnClose then deletes the window.
 */
#include "media/PlaySoundWhileVideoFrmIsOpenedFrm.h"

#include "controls/DrawnControl.h"
#include "controls/Picture.h"
#include "controls/cmd.h"
#include "media/MediaLog.h"
#include "media/MediaMod.h"
#include "platform/Caught.h"
#include "platform/Resources.h"
#include "platform/Twips.h"
#include "platform/gui/Keys.h"
#include "store/StringMod.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

using platform::Twips::ToPixelsX;
using platform::Twips::ToPixelsY;
namespace Keys = platform::Keys;

namespace {

// The inner area in twips. The pixel size adds the frame on the left, right and bottom, and the
// caption height on top; the top frame pixel lies inside the caption height.
constexpr int InnerWidth = 3510; // twips, below the caption strip
constexpr int InnerHeight = 570;
constexpr int Frame = 1; // pixels of the window's frame

const QColor kCaption(66, 103, 178);
const QColor kCloseHover(232, 17, 35);

Picture NamedPicture(const QString& name) {
    return Picture::Load(platform::Resources::Path(name, QStringLiteral("BITMAP")));
}

} // namespace

// The caption strip: the window's title, a close box, and a handle that moves the window inside its form.
class PlayAudioCaption : public QWidget {
public:
    // Mouse tracking lets mouseMoveEvent update the close-box hover while no button is held.
    explicit PlayAudioCaption(PlaySoundWhileVideoFrmIsOpenedFrm* window) : QWidget(window), m_window(window) {
        setObjectName(QStringLiteral("CaptionStrip"));
        setMouseTracking(true);
        QFont font = DrawnPaint::CaptionFont(QStringLiteral("Tahoma"), 8.25);
        font.setBold(true);
        setFont(font);
    }

    // Painted elided at its right end; setCaptionW changes it and repaints.
    QString text;

    // A square at the right end, as wide as the strip is high: a 500 by 17 strip gives a box over
    // x 483 to 499.
    QRect closeBox() const { return QRect(width() - height(), 0, height(), height()); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), kCaption);
        const QRect box = closeBox();
        if (m_overClose)
            p.fillRect(box, kCloseHover);
        p.setPen(Qt::white);
        // The title starts 6 px in and is elided to the width less the box and 8 px, so it never
        // runs under the close box.
        p.drawText(rect().adjusted(6, 0, -box.width() - 2, 0), Qt::AlignVCenter | Qt::AlignLeft,
                   fontMetrics().elidedText(text, Qt::ElideRight, width() - box.width() - 8));
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::white, 1.4, Qt::SolidLine, Qt::RoundCap));
        const QPointF c = QRectF(box).center();
        // The X's arms reach 20 percent of the box height from its centre in each direction.
        const double r = box.height() * 0.2;
        p.drawLine(c + QPointF(-r, -r), c + QPointF(r, r));
        p.drawLine(c + QPointF(r, -r), c + QPointF(-r, r));
    }

    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton)
            return;
        // A press on the close box only arms it. A press elsewhere keeps the offset between the
        // global pointer and the window's position for dragging; -1,-1 means no drag.
        m_pressedClose = closeBox().contains(event->position().toPoint());
        m_dragFrom = m_pressedClose ? QPoint(-1, -1) : event->globalPosition().toPoint() - m_window->pos();
    }

    void mouseMoveEvent(QMouseEvent* event) override {
        const bool over = closeBox().contains(event->position().toPoint());
        if (over != m_overClose) {
            m_overClose = over;
            update();
        }
        // Dragging needs the left button held and a press that began outside the close box.
        if (!(event->buttons() & Qt::LeftButton) || m_dragFrom.x() < 0)
            return;
        // Moved inside the form, never out of its reach.
        QPoint to = event->globalPosition().toPoint() - m_dragFrom;
        if (QWidget* form = m_window->parentWidget()) {
            // A 400 px window in a 1000 px form keeps x within 0 to 600; a form narrower than the
            // window pins it at 0.
            to.setX(std::clamp(to.x(), 0, std::max(0, form->width() - m_window->width())));
            to.setY(std::clamp(to.y(), 0, std::max(0, form->height() - m_window->height())));
        }
        m_window->move(to);
    }

    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton)
            return;
        // Closing needs both the press and the release on the close box, so moving off the box
        // before release cancels the close.
        const bool close = m_pressedClose && closeBox().contains(event->position().toPoint());
        m_pressedClose = false;
        m_dragFrom = QPoint(-1, -1);
        if (close)
            m_window->close();
    }

    // Without this reset the red hover would stay after the pointer leaves across the box's edge.
    void leaveEvent(QEvent*) override {
        m_overClose = false;
        update();
    }

private:
    PlaySoundWhileVideoFrmIsOpenedFrm* m_window;
    // The pointer's offset from the window at the press, or -1,-1 while no drag is armed.
    QPoint m_dragFrom{-1, -1};
    bool m_pressedClose = false;
    bool m_overClose = false;
};

PlaySoundWhileVideoFrmIsOpenedFrm::PlaySoundWhileVideoFrmIsOpenedFrm(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("PlaySoundWhileVideoFrmIsOpenedFrm"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, QColor(240, 240, 240));
    setPalette(background);
    setFont(DrawnPaint::CaptionFont(QStringLiteral("Tahoma"), 8.25));
    const int captionPixels = ToPixelsY(CaptionHeight);
    // The window cannot be resized; the caption, buttons and focus holder all rely on these fixed
    // measures.
    setFixedSize(ToPixelsX(InnerWidth) + 2 * Frame, captionPixels + ToPixelsY(InnerHeight) + Frame);

    CaptionStrip = new PlayAudioCaption(this);
    CaptionStrip->setGeometry(Frame, Frame, ToPixelsX(InnerWidth), captionPixels - Frame);
    setCaptionW(QStringLiteral("Play Audio"));

    // Each button is 525 twips square and sits just below the caption, at a left in twips measured
    // from the frame, with a translated tooltip.
    auto button = [this, captionPixels](const char* name, int left, const QString& tip) {
        auto* b = new cmd(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(Frame + ToPixelsX(left), captionPixels, ToPixelsX(525), ToPixelsY(525));
        b->setToolTip(StringMod::Translate(tip));
        return b;
    };
    cmdBACK = button("cmdBACK", 0, QStringLiteral("Rewind"));
    cmdBACK->setPictureNormal(NamedPicture(QStringLiteral("PlayerBack")));
    PlayPauseCmd = button("PlayPauseCmd", 588, QStringLiteral("Play/ Pause "));
    cmdFWD = button("cmdFWD", 1176, QStringLiteral("Seek Forward"));
    cmdFWD->setPictureNormal(NamedPicture(QStringLiteral("PlayerForward")));
    RestartCmd = button("RestartCmd", 1764, QStringLiteral("Replay"));
    RestartCmd->setPictureNormal(NamedPicture(QStringLiteral("PlayerReplay")));
    RestartCmd->setClickEventByMouseUpOnly(true);
    AudioVideoRateBtn = button("AudioVideoRateBtn", 2352, QString());
    AudioVideoRateBtn->setClickEventByMouseUpOnly(true);
    AudioVideoRateBtn->setRoundCorner(0);
    AudioVideoRateBtn->setBorderNormalColor(0);
    AudioVideoRateBtn->setBorderHoverColor(0);
    AudioVideoRateBtn->setWithShadow(false);
    CloseCmd = button("CloseCmd", 2940, QStringLiteral("Close"));
    CloseCmd->setPictureNormal(NamedPicture(QStringLiteral("PlayerClose")));
    // The play/pause button starts with the play picture.
    playPicture();

    // Below the visible area: it holds the focus, so that the window sees the keys.
    ToReceiveFocusPicMustBeVisible = new QWidget(this);
    ToReceiveFocusPicMustBeVisible->setObjectName(QStringLiteral("ToReceiveFocusPicMustBeVisible"));
    // StrongFocus lets the setFocus call made in eventFilter on a click land here.
    ToReceiveFocusPicMustBeVisible->setFocusPolicy(Qt::StrongFocus);
    ToReceiveFocusPicMustBeVisible->setGeometry(Frame + ToPixelsX(2820), captionPixels + ToPixelsY(660), ToPixelsX(600),
                                                ToPixelsY(360));

    // The timeout calls close, so it runs the same closeEvent as the close box and closes the
    // audio too.
    CloseAfterMinuteTimer.setInterval(5000);
    connect(&CloseAfterMinuteTimer, &QTimer::timeout, this, &QWidget::close);
    connect(PlayPauseCmd, &cmd::Click, this, &PlaySoundWhileVideoFrmIsOpenedFrm::PlayPauseCmd_Click);
    connect(cmdFWD, &cmd::Click, this, &PlaySoundWhileVideoFrmIsOpenedFrm::cmdFWD_Click);
    connect(cmdBACK, &cmd::Click, this, &PlaySoundWhileVideoFrmIsOpenedFrm::cmdBACK_Click);
    // Restart is forwarded to the shared audio only when one exists.
    connect(RestartCmd, &cmd::Click, this, [] {
        if (AudioPlayer* audio = MediaMod::Audio())
            audio->restart();
    });
    // The rate menu is shown for this window, unlike the player bar, which shows it for the main
    // window.
    connect(AudioVideoRateBtn, &cmd::Click, this, [this] { MediaMod::ShowAudioRateMenu(AudioVideoRateBtn, this); });
    connect(CloseCmd, &cmd::Click, this, &QWidget::close);

    // Form_Load
    AudioVideoRateBtn->setToolTip(StringMod::Translate(QStringLiteral("Control audio speed for better understanding")));
    // Installed on the application so that keys typed into any child reach eventFilter before the
    // child sees them; the destructor removes it again.
    qApp->installEventFilter(this);
}

PlaySoundWhileVideoFrmIsOpenedFrm::~PlaySoundWhileVideoFrmIsOpenedFrm() {
    qApp->removeEventFilter(this);
}

// These only swap the button's picture and do not touch the audio.
void PlaySoundWhileVideoFrmIsOpenedFrm::pausePicture() {
    PlayPauseCmd->setPictureNormal(Picture::CachedResource(36));
}

void PlaySoundWhileVideoFrmIsOpenedFrm::playPicture() {
    PlayPauseCmd->setPictureNormal(Picture::CachedResource(35));
}

// Exceptions from the player's toggle are logged under the media category instead of leaving the
// click handler.
void PlaySoundWhileVideoFrmIsOpenedFrm::PlayPauseCmd_Click() {
    try {
        if (AudioPlayer* audio = MediaMod::Audio())
            audio->PlayPauseSub();
    } catch (...) {
        platform::LogCaught(lcMedia(), Q_FUNC_INFO);
    }
}

void PlaySoundWhileVideoFrmIsOpenedFrm::cmdFWD_Click() {
    if (AudioPlayer* audio = MediaMod::Audio())
        audio->ForwardAudio();
}

void PlaySoundWhileVideoFrmIsOpenedFrm::cmdBACK_Click() {
    if (AudioPlayer* audio = MediaMod::Audio())
        audio->RewindAudio();
}

QString PlaySoundWhileVideoFrmIsOpenedFrm::CaptionW() const {
    return CaptionStrip->text;
}

// An unchanged text skips the repaint.
void PlaySoundWhileVideoFrmIsOpenedFrm::setCaptionW(const QString& text) {
    if (CaptionStrip->text == text)
        return;
    CaptionStrip->text = text;
    CaptionStrip->update();
}

// A one-pixel grey border, drawn inside the rect: without the -1 adjustment a 1 px pen would draw
// one pixel past the right and bottom edges.
void PlaySoundWhileVideoFrmIsOpenedFrm::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(QColor(120, 120, 120));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

// The timer stops first so that it cannot close the window a second time.
void PlaySoundWhileVideoFrmIsOpenedFrm::closeEvent(QCloseEvent* event) {
    CloseAfterMinuteTimer.stop();
    // The audio closes first; when the player closes this window, it finds no audio any more.
    if (AudioPlayer* audio = MediaMod::Audio())
        audio->CloseAudio();
    event->accept();
}

// True for this window or any widget inside it; other windows and objects that are not widgets
// give false.
bool PlaySoundWhileVideoFrmIsOpenedFrm::isMine(QObject* watched) const {
    auto* widget = qobject_cast<QWidget*>(watched);
    return widget && (widget == this || isAncestorOf(widget));
}

// Keys for this window are always consumed, auto-repeated releases included, but auto-repeated
// presses still reach Form_KeyDown, so holding Ctrl+Right keeps seeking. Clicks and focus changes
// are only observed, and the base filter lets them go on.
bool PlaySoundWhileVideoFrmIsOpenedFrm::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (!isMine(watched))
            break;
        if (!key->isAutoRepeat() || event->type() == QEvent::KeyPress) {
            if (event->type() == QEvent::KeyPress)
                Form_KeyDown(Keys::ToVirtualKey(key), Keys::ShiftState(key->modifiers()));
            else
                Form_KeyUp(Keys::ToVirtualKey(key));
        }
        // The form around the window must not act on them again.
        return true;
    }
    case QEvent::MouseButtonPress:
        // A click in the window activates it: the keys come here and the audio takes the media keys.
        if (isMine(watched) && !ToReceiveFocusPicMustBeVisible->hasFocus())
            ToReceiveFocusPicMustBeVisible->setFocus(Qt::MouseFocusReason);
        break;
    case QEvent::FocusIn:
        // Focus arriving anywhere in the window marks the audio as the active player.
        if (isMine(watched))
            MediaMod::AudioPlayerActive = true;
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

// The key is recorded before any test, for Form_KeyUp. Only a Shift value of exactly 2 acts, so
// the same key with another modifier added does nothing.
void PlaySoundWhileVideoFrmIsOpenedFrm::Form_KeyDown(int KeyCode, int Shift) {
    m_keyCode = KeyCode;
    m_shift = Shift;
    // The flag set first makes the media keys act on the audio.
    MediaMod::AudioPlayerActive = true;
    if (Shift != 2)
        return;
    if (KeyCode == Keys::VK_RIGHT)
        MediaMod::ForwardActivePlayer();
    else if (KeyCode == Keys::VK_LEFT)
        MediaMod::RewindActivePlayer();
    else if (KeyCode == Keys::VK_SPACE)
        MediaMod::TogglePlayPause();
}

// Return and Escape count only when their key-down was the last one seen here: an Escape pressed
// elsewhere and released here is ignored. Every other key-up clears the record.
void PlaySoundWhileVideoFrmIsOpenedFrm::Form_KeyUp(int KeyCode) {
    if ((KeyCode == Keys::VK_RETURN || KeyCode == Keys::VK_ESCAPE) && KeyCode != m_keyCode)
        return;
    m_keyCode = -1;
    m_shift = -1;
    if (KeyCode == Keys::VK_ESCAPE)
        close();
}
