/*
 * Runs the single "Subtitles Show" tool window: a tool bar for seeking, play and pause, choosing
 * which loaded track the list shows, and making or finding cards from the list's selected text,
 * above a SubtilesPreviewCtl list that marks the playing cue. Load creates and registers the one
 * instance and Form_Load fills it; the close box only hides it, and only Unload destroys it. An
 * application-wide event filter pairs each key press made inside the form with its release and
 * sends the pair to the shared key-up hot keys. SubtitlesMod::SubtitlesWindowOpen follows the
 * window's activation and closing.
 */
#include "media/SubtitlesPreviewForm.h"

#include "controls/ControlHooks.h"
#include "controls/DrawnControl.h"
#include "controls/FormsModule.h"
#include "controls/MenuIcons.h"
#include "controls/Picture.h"
#include "controls/WindowIcons.h"
#include "controls/cmd.h"
#include "media/MediaLog.h"
#include "media/MediaMod.h"
#include "media/SubtilesPreviewCtl.h"
#include "media/SubtitleSettings.h"
#include "media/SubtitlesMod.h"
#include "platform/Caught.h"
#include "platform/Twips.h"
#include "platform/gui/Keys.h"
#include "store/StringMod.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScopeGuard>
#include <QWindow>

using platform::Twips::ToPixelsX;
using platform::Twips::ToPixelsY;

namespace {

// The one loaded form; the QPointer turns null by itself once the form is deleted.
QPointer<SubtitlesPreviewForm> g_loaded;

constexpr int ListTop = 405; // twips

Picture MenuPicture(const QString& key) {
    return Picture::FromImage(MenuIcons::Icon(key).pixmap(16, 16).toImage());
}

} // namespace

SubtitlesPreviewForm* SubtitlesPreviewForm::Loaded() {
    return g_loaded.data();
}

// The form is registered before Form_Load so that a call made while it loads finds it, and the
// caller gets null when Form_Load ends up deleting it.
SubtitlesPreviewForm* SubtitlesPreviewForm::Load(QWidget* owner) {
    if (g_loaded)
        return g_loaded.data();
    auto* form = new SubtitlesPreviewForm(owner);
    g_loaded = form;
    QPointer<SubtitlesPreviewForm> self(form);
    form->Form_Load();
    return self.data();
}

void SubtitlesPreviewForm::UnloadLoaded() {
    if (g_loaded)
        g_loaded->Unload();
}

SubtitlesPreviewForm::SubtitlesPreviewForm(QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint) {
    setObjectName(QStringLiteral("SubtitlesPreviewForm"));
    // Deletion on close takes effect only through Unload, since closeEvent ignores every other
    // close.
    setAttribute(Qt::WA_DeleteOnClose);
    setCaptionW(QStringLiteral("Subtitles Show"));
    resize(ToPixelsX(6570), ToPixelsY(4740));
    setFont(DrawnPaint::CaptionFont(QStringLiteral("Tahoma"), 8.25));
    QPalette face = palette();
    face.setColor(QPalette::Window, QColor(240, 240, 240));
    setPalette(face);
    setAutoFillBackground(true);

    // A thin strip along the top edge sets the tool bar off from the title.
    m_strip = new QWidget(this);
    m_strip->setObjectName(QStringLiteral("TopStrip"));
    m_strip->setStyleSheet(QStringLiteral("background: #b3b3b3;"));
    m_strip->setAttribute(Qt::WA_TransparentForMouseEvents);

    // Buttons are 330 twips square, 45 twips below the top edge, and their lefts step by 477
    // twips: 45, 522, 999, 1476, 1953, 2430.
    auto button = [this](const char* name, int left, const QString& picture) {
        auto* b = new cmd(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(ToPixelsX(left), ToPixelsY(45), ToPixelsX(330), ToPixelsY(330));
        b->setBackColor(qint32(15790320));
        b->setBackBorderColor(qint32(15790320));
        b->setBorderNormalColor(qint32(11776947));
        b->setBorderHoverColor(31231);
        b->setFontColor(0);
        b->setFontHoverColor(qint32(16711680));
        b->setFocusPolicy(Qt::NoFocus);
        if (!picture.isEmpty())
            b->setPictureNormal(MenuPicture(picture));
        return b;
    };
    SettingCMD = button("SettingCMD", 45, QStringLiteral("sub"));
    SettingCMD->setToolTip(StringMod::Translate(QStringLiteral("Settings")));
    cmdBACK = button("cmdBACK", 522, QStringLiteral("backward"));
    cmdBACK->setToolTip(StringMod::Translate(QStringLiteral("Rewind {Ctrl + Left Arrow}")));
    // Left without a picture here; UpdatePlayPauseCmdStatus at the end of the constructor sets it.
    PlayPauseCmd = button("PlayPauseCmd", 999, QString());
    PlayPauseCmd->setToolTip(StringMod::Translate(QStringLiteral("Play/ Pause {Ctrl + Space}")));
    cmdFWD = button("cmdFWD", 1476, QStringLiteral("forward"));
    cmdFWD->setToolTip(StringMod::Translate(QStringLiteral("Forward {Ctrl + Right Arrow}")));
    CreateCardCMD = button("CreateCardCMD", 1953, QStringLiteral("add"));
    SearchCardCMD = button("SearchCardCMD", 2430, QStringLiteral("search"));

    AutoShowSubtitlesPreviewWindowCheck = new QCheckBox(StringMod::Translate(QStringLiteral("Open with video")), this);
    AutoShowSubtitlesPreviewWindowCheck->setObjectName(QStringLiteral("AutoShowSubtitlesPreviewWindowCheck"));
    AutoShowSubtitlesPreviewWindowCheck->setFocusPolicy(Qt::NoFocus);
    // At least 1635 twips wide, or wider when the translated text needs it; resizeEvent keeps it
    // against the right edge.
    AutoShowSubtitlesPreviewWindowCheck->resize(
        std::max(ToPixelsX(1635), AutoShowSubtitlesPreviewWindowCheck->sizeHint().width()), ToPixelsY(330));
    AutoShowSubtitlesPreviewWindowCheck->move(0, ToPixelsY(45));

    SubtilesPreviewCtl1 = new SubtilesPreviewCtl(this);

    connect(SettingCMD, &cmd::Click, this, &SubtitlesPreviewForm::SettingCMD_Click);
    connect(cmdBACK, &cmd::Click, this, &SubtitlesPreviewForm::cmdBACK_Click);
    connect(cmdFWD, &cmd::Click, this, &SubtitlesPreviewForm::cmdFWD_Click);
    connect(PlayPauseCmd, &cmd::Click, this, [] { MediaMod::TogglePlayPause(); });
    connect(CreateCardCMD, &cmd::Click, this,
            [this] { ControlHooks::OpenCreateCardFrm(SubtilesPreviewCtl1->SelText(), QString(), -1); });
    connect(SearchCardCMD, &cmd::Click, this, [this] { ControlHooks::HotKeyCtlF(SubtilesPreviewCtl1->SelText()); });
    // These two buttons show their tips through FormsModule on mouse enter instead of a Qt tool
    // tip.
    const struct {
        cmd* button;
        const char* tip;
    } tips[] = {{CreateCardCMD, "Create new card"}, {SearchCardCMD, "Search for card"}};
    for (const auto& tip : tips)
        connect(tip.button, &cmd::MouseEnter, this, [this, tip] {
            FormsModule::ShowToolTip(this, tip.button, StringMod::Translate(QString::fromLatin1(tip.tip)), 1, false,
                                     false);
        });
    // clicked is emitted only for the user's click, so the setChecked in Form_Load does not write
    // the setting back.
    connect(AutoShowSubtitlesPreviewWindowCheck, &QCheckBox::clicked, this, [this] {
        SubtitleSettings::Save(QStringLiteral("AutoShowSubtitlesPreviewWindow"),
                               AutoShowSubtitlesPreviewWindowCheck->isChecked() ? QStringLiteral("1")
                                                                                : QStringLiteral("0"));
    });

    // Filtering the whole application lets the form see keys that reach its child widgets; the
    // destructor removes the filter.
    qApp->installEventFilter(this);
    UpdatePlayPauseCmdStatus();
}

SubtitlesPreviewForm::~SubtitlesPreviewForm() {
    qApp->removeEventFilter(this);
    // After Unload, g_loaded is already null and closeEvent has cleared the open flag, so this
    // only acts for a form deleted in some other way.
    if (g_loaded == this) {
        g_loaded = nullptr;
        SubtitlesMod::SubtitlesWindowOpen = false;
    }
}

void SubtitlesPreviewForm::Form_Load() {
    try {
        FileHandlingMod::SetWindowIcons(this);
        FormsModule::TranslateForm(this);
        AutoShowSubtitlesPreviewWindowCheck->setChecked(
            SubtitleSettings::Number(QStringLiteral("AutoShowSubtitlesPreviewWindow"), QStringLiteral("0")) == 1);
        // loadControls may end up deleting the form, so nothing more runs once self is null.
        QPointer<SubtitlesPreviewForm> self(this);
        SubtilesPreviewCtl1->loadControls();
        if (!self)
            return;
        loadSubtitles();
    } catch (...) {
        platform::LogCaught(lcMedia(), Q_FUNC_INFO);
    }
}

// Track 0 is preferred; with neither track loaded the list keeps what it had. Resetting the marked
// time makes the next Scroll2Subtitle mark its line again.
void SubtitlesPreviewForm::loadSubtitles() {
    currentSubtitleStartTime = -1;
    if (SubtitlesMod::SubtitleTrackLoaded[0])
        SubtilesPreviewCtl1->setData(0);
    else if (SubtitlesMod::SubtitleTrackLoaded[1])
        SubtilesPreviewCtl1->setData(1);
}

// Example: two calls with 12000 mark once if the first succeeds; if the first is refused, the
// second tries again. A negative time in between makes the same cue be marked again when it comes
// back.
void SubtitlesPreviewForm::Scroll2Subtitle(qint32 startTime) {
    if (startTime == currentSubtitleStartTime)
        return;
    // No cue plays: the last line stays marked.
    if (startTime < 0) {
        currentSubtitleStartTime = startTime;
        return;
    }
    // A line the page could not mark yet (still loading or filling, or too slow to answer) is tried
    // again at the next update instead of being taken as marked.
    QPointer<SubtitlesPreviewForm> self(this);
    const bool marked = SubtilesPreviewCtl1->Scroll2CurrentSubtitle(startTime);
    if (self && marked)
        currentSubtitleStartTime = startTime;
}

void SubtitlesPreviewForm::UpdatePlayPauseCmdStatus() {
    // Picture 48 while the video is paused, otherwise 47.
    m_playIcon = MediaMod::VideoPlayState() == MediaMod::Paused;
    PlayPauseCmd->setPictureNormal(Picture::CachedResource(m_playIcon ? 48 : 47));
}

void SubtitlesPreviewForm::cmdFWD_Click() {
    MediaMod::ForwardActivePlayer();
}

void SubtitlesPreviewForm::cmdBACK_Click() {
    MediaMod::RewindActivePlayer();
}

// m_unloading stops re-entry and tells closeEvent to accept. Clearing g_loaded first lets a Load
// made during closing build a new form. Deletion is deferred because Unload may run inside this
// form's own event handling.
void SubtitlesPreviewForm::Unload() {
    if (m_unloading)
        return;
    m_unloading = true;
    if (g_loaded == this)
        g_loaded = nullptr;
    QPointer<SubtitlesPreviewForm> self(this);
    close();
    if (self)
        self->deleteLater();
}

// The caller owns the menu. Each item holds its track plus one, and it is disabled when its track
// has no file or is the one shown now.
QMenu* SubtitlesPreviewForm::buildTrackMenu() const {
    auto* menu = new QMenu;
    for (qint16 track : {0, 1}) {
        QAction* action = menu->addAction(StringMod::Translate(QStringLiteral("Subtitles File #%1").arg(track + 1)));
        action->setData(track + 1);
        action->setEnabled(SubtitlesMod::SubtitleTrackLoaded[track] && currentSubIndex != track);
    }
    return menu;
}

// Id 0, a dismissed menu, changes nothing but the marked time. The guard turns the form back on
// however setData ends, unless the form is gone.
void SubtitlesPreviewForm::runTrackMenuItem(int id) {
    setEnabled(false);
    QPointer<SubtitlesPreviewForm> self(this);
    auto enable = qScopeGuard([self] {
        if (self)
            self->setEnabled(true);
    });
    currentSubtitleStartTime = -1;
    if (id == 1)
        SubtilesPreviewCtl1->setData(0);
    else if (id == 2)
        SubtilesPreviewCtl1->setData(1);
}

void SubtitlesPreviewForm::SettingCMD_Click() {
    std::unique_ptr<QMenu> menu(buildTrackMenu());
    QPointer<SubtitlesPreviewForm> self(this);
    // exec runs a nested event loop in which the form may be deleted, hence the check afterwards.
    QAction* chosen = menu->exec(SettingCMD->mapToGlobal(QPoint(0, SettingCMD->height())));
    const int id = chosen ? chosen->data().toInt() : 0;
    if (self)
        runTrackMenuItem(id);
}

bool SubtitlesPreviewForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return false;
    // Only the key as it reaches the focus: the page hands keys it does not use back to its view, and
    // those copies must not count twice.
    QWidget* focus = QApplication::focusWidget();
    // The event counts only when it is addressed to the focus widget, or to the form itself when
    // nothing has focus, and that focus lies inside this form.
    if (watched != (focus ? focus : this) || (focus && !isAncestorOf(focus)))
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // Auto-repeats are skipped, so each release pairs with the key's first press.
    if (key->isAutoRepeat())
        return false;
    if (event->type() == QEvent::KeyPress) {
        m_LastKeyCode = platform::Keys::ToVirtualKey(key);
        m_LastShift = platform::Keys::ShiftState(key->modifiers());
        return false;
    }
    QPointer<SubtitlesPreviewForm> self(this);
    Form_KeyUp(platform::Keys::ToVirtualKey(key));
    // Cleared, so a later release without a press seen here cannot reuse this key.
    if (self)
        m_LastKeyCode = m_LastShift = -1;
    return false;
}

void SubtitlesPreviewForm::Form_KeyUp(int keyCode) {
    // An Enter or Escape release whose press was not seen here is dropped. Example: Escape pressed
    // in another window and released here finds m_LastKeyCode different from 27.
    if ((keyCode == 13 && m_LastKeyCode != 13) || (keyCode == 27 && m_LastKeyCode != 27))
        return;
    // The hot-key handler gets copies, and storedShift keeps the shift seen at the press for the
    // Escape test below: Escape with no modifier unloads the form.
    const int storedShift = m_LastShift;
    int stored = m_LastKeyCode;
    int shift = m_LastShift;
    FormsModule::ProcessHotKeysAtKeyUp(stored, shift);
    if (keyCode == 27 && storedShift == 0)
        Unload();
}

void SubtitlesPreviewForm::closeEvent(QCloseEvent* event) {
    SubtitlesMod::SubtitlesWindowOpen = false;
    // Reset so that reopening marks the playing line again.
    currentSubtitleStartTime = -1;
    if (!m_unloading) {
        // The close box keeps the window and its list for the next opening.
        event->ignore();
        hide();
        return;
    }
    event->accept();
}

void SubtitlesPreviewForm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_strip->setGeometry(0, 0, width(), 1);
    AutoShowSubtitlesPreviewWindowCheck->move(width() - AutoShowSubtitlesPreviewWindowCheck->width() - ToPixelsX(50),
                                              AutoShowSubtitlesPreviewWindowCheck->y());
    // The list fills the area below the tool bar from ListTop down; its height stays at zero or
    // more when the window is very short.
    SubtilesPreviewCtl1->setGeometry(0, ToPixelsY(ListTop), width(), std::max(0, height() - ToPixelsY(ListTop)));
}

void SubtitlesPreviewForm::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Gaining activation counts as opening the list: the audio player loses the active flag and
    // the list takes the focus.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
        MediaMod::AudioPlayerActive = false;
        SubtitlesMod::SubtitlesWindowOpen = true;
        SubtilesPreviewCtl1->focusit();
    }
}

void SubtitlesPreviewForm::mousePressEvent(QMouseEvent* event) {
    // A left press on the form's own background drags the whole window through the system's move.
    if (event->button() == Qt::LeftButton && windowHandle()) {
        windowHandle()->startSystemMove();
        return;
    }
    QWidget::mousePressEvent(event);
}
