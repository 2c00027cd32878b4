/*
 * Builds the main window's controls and registers each one by name with its designed place in
 * twips. Form_Resize hands those places to IntroFrmLayout::Arrange, and applyPlace writes the
 * results back into m_places and converts them to pixels on the widgets. The hosted browser and
 * study screens come from a maker function that runs once, at the first getter call. The setters
 * place each screen over the whole client area below the busy overlay. WaitingGIFVisibility shows
 * or hides that overlay and centres its animation from the stored places.
 */
#include "shell/IntroFrm.h"

#include "browse/CardSetsList.h"
#include "controls/FormsModule.h"
#include "controls/HostedScreens.h"
#include "controls/MyGifCtl.h"
#include "controls/NewCMD.h"
#include "controls/OleColor.h"
#include "controls/PlainTextBox.h"
#include "controls/PropertyBag.h"
#include "controls/cmd.h"
#include "controls/wbPreview.h"
#include "editor/ClipboardCtl.h"
#include "media/SharedAudioPlayer.h"
#include "platform/Caught.h"
#include "platform/Twips.h"
#include "platform/gui/PaintHold.h"
#include "platform/gui/Rendering.h"
#include "shell/IntroFrmLayout.h"
#include "shell/IntroFrmPanel.h"
#include "shell/ShadowStrip.h"
#include "shell/ShellLog.h"
#include "store/BaseMod.h"
#include "store/FormsModuleState.h"
#include "store/GraphicsModule.h"
#include "store/StringMod.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>
#include <utility>

// When a wait of the window's ends (off by default), for whoever drives it from outside.
Q_DECLARE_LOGGING_CATEGORY(lcStartup)

using platform::Twips::FromPixelsX;
using platform::Twips::FromPixelsY;
using platform::Twips::ToPixelsX;
using platform::Twips::ToPixelsY;

namespace {

constexpr qint32 TopBarColour = OleColor::RGB(66, 103, 178);
constexpr qint32 BandColour = OleColor::RGB(251, 204, 10);
constexpr qint32 BottomBarColour = OleColor::RGB(240, 240, 240);
constexpr qint32 White = OleColor::RGB(255, 255, 255);

// The busy overlay: it takes every click while the window works.
class Overlay : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // It paints the whole rect opaque white, so it hides everything under it while it is shown.
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Qt::white); }
};

// A top-bar button with a translated caption and white text. ApplyColours later gives it the bar's
// background.
cmd* TopBarButton(QWidget* parent, const QString& caption) {
    auto* button = new cmd(parent);
    button->setCaption(StringMod::Translate(caption));
    button->setFontSize(11);
    button->setFontColor(White);
    button->setFontHoverColor(OleColor::RGB(255, 230, 150));
    button->setHandCursor(true);
    return button;
}

// A list-tool button. Its glyph caption is set as given, without translation.
cmd* ListTool(QWidget* parent, const QString& glyph) {
    auto* button = new cmd(parent);
    button->setCaption(glyph);
    button->setFontSize(12);
    button->setBorder(true);
    button->setRoundCorner(6);
    button->setBackColor(BandColour);
    button->setBackBorderColor(BandColour);
    button->setBorderNormalColor(OleColor::RGB(200, 160, 0));
    button->setHandCursor(true);
    return button;
}

} // namespace

// The controls are built and their places registered before Form_Load, so Form_Load finds them
// all.
IntroFrm::IntroFrm(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("IntroFrm"));
    setWindowTitle(QStringLiteral("Mnemora"));
    setWindowState(Qt::WindowMaximized); // however it is shown, it opens maximised
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSize(12);
    setFont(font);
    setAcceptDrops(true);
    // The client panel is white, and every control below is created inside it or inside one of its
    // panels.
    setCentralWidget(new Panel(this, White));
    centralWidget()->setObjectName(QStringLiteral("client"));

    // Only the first two timers are connected here. OnceAfterShowTimer fires once, 10 ms after it
    // is started.
    OnceAfterShowTimer.setSingleShot(true);
    OnceAfterShowTimer.setInterval(10);
    CLOSETOAPPLYUPDATESTimer.setInterval(100);
    Timer1.setInterval(150);
    ImportByDragTimer.setInterval(100);
    connect(&OnceAfterShowTimer, &QTimer::timeout, this, &IntroFrm::OnceAfterShowTimer_Timer);
    connect(&CLOSETOAPPLYUPDATESTimer, &QTimer::timeout, this, &IntroFrm::CLOSETOAPPLYUPDATESTimer_Timer);

    // Its browsers come after the list has been painted, when the window is already shown.
    platform::Rendering::PrepareForPages(this);
    // The player is the window's child, so it is destroyed with the window.
    m_audio = new SharedAudioPlayer(nullptr, this);
    buildControls();
    buildOverview();
    buildListHome();
    Form_Load();
}

// Form_Unload runs here only while m_unloaded is still false, so an unload done earlier is not
// repeated.
IntroFrm::~IntroFrm() {
    if (!m_unloaded)
        Form_Unload();
}

// The place is stored even for a name with no registered control, so the layout can still read it.
// Left, top, width and height are converted one by one.
void IntroFrm::applyPlace(const QString& name, const QRectF& twips) {
    m_places.insert(name, twips);
    if (QWidget* w = m_controls.value(name))
        w->setGeometry(ToPixelsX(twips.left()), ToPixelsY(twips.top()), ToPixelsX(twips.width()),
                       ToPixelsY(twips.height()));
}

// Each place is in twips inside the control's parent. FileMnu's left of 180 counts from TopPic,
// and CMD4's 0 counts from VersionNumLBL.
void IntroFrm::buildControls() {
    QWidget* client = centralWidget();

    TopPic = design(new Panel(client, TopBarColour), "TopPic", {0, 0, 19200, 480});
    FileMnu = design(TopBarButton(TopPic, "File"), "FileMnu", {180, 25, 720, 430});
    SettingCMD = design(TopBarButton(TopPic, "Settings"), "SettingCMD", {975, 25, 1140, 430});
    HelpMnu = design(TopBarButton(TopPic, "Help"), "HelpMnu", {2190, 25, 780, 430});
    VersionNumLBL = design(new Panel(TopPic, TopBarColour), "VersionNumLBL", {16435, 30, 2715, 420});
    CMD4 = design(TopBarButton(VersionNumLBL, "Donate"), "CMD4", {0, 0, 855, 420});
    OpenWebsiteCMD = design(TopBarButton(VersionNumLBL, "Website"), "OpenWebsiteCMD", {900, 0, 960, 420});
    LikeCMD = design(TopBarButton(VersionNumLBL, "Follow"), "LikeCMD", {1905, 0, 810, 420});
    // The three links inside VersionNumLBL are smaller than the menus and underline on hover.
    for (cmd* link : {CMD4, OpenWebsiteCMD, LikeCMD}) {
        link->setFontSize(9);
        link->setUnderlineOnHover(true);
    }
    // BackCMD and the banner start hidden. The visibility map from the layout decides later which
    // of them show.
    BackCMD = design(TopBarButton(TopPic, QStringLiteral("\u276E")), "BackCMD", {0, 0, 600, 480});
    BannerLBL = design(TopBarButton(TopPic, "Banner"), "BannerLBL", {600, 0, 18600, 480});
    BannerLBL->setAndroidButton(false);
    BannerLBL->setHandCursor(false);
    BannerLBL->setCentered(false);
    BackCMD->hide();
    BannerLBL->hide();

    BackLabel2 = design(new Panel(client, BandColour), "BackLabel2", {0, 480, 19200, 500});
    Label1 = design(new QLabel(StringMod::Translate(QStringLiteral("Cards Sets:")), client), "Label1",
                    {120, 570, 2400, 330});
    QFont caption = font();
    caption.setPointSize(11);
    caption.setBold(true);
    Label1->setFont(caption);
    Label1->setAttribute(Qt::WA_TransparentForMouseEvents); // a press drags the window through the band
    // The window is disabled while it asks its exit question; the caption keeps its look meanwhile.
    QPalette captionColours = Label1->palette();
    captionColours.setColor(QPalette::Disabled, QPalette::WindowText,
                            captionColours.color(QPalette::Active, QPalette::WindowText));
    Label1->setPalette(captionColours);
    // The three tools share the top 530 and the width 495, and each starts 520 twips after the one
    // before (17640, 18160, 18680).
    RefreshCMD = design(ListTool(client, QStringLiteral("\u21BB")), "RefreshCMD", {17640, 530, 495, 375});
    MoveCardSetDownCMD =
        design(ListTool(client, QStringLiteral("\u25BC")), "MoveCardSetDownCMD", {18160, 530, 495, 375});
    MoveCardSetUpCMD = design(ListTool(client, QStringLiteral("\u25B2")), "MoveCardSetUpCMD", {18680, 530, 495, 375});
    MoveCardSetUpCMD->setClickEventByMouseUpOnly(true);
    MoveCardSetDownCMD->setClickEventByMouseUpOnly(true);

    // The list takes its look from a property bag, as a designed control would.
    DecksList = new CardSetsList(client);
    DecksList->ReadProperties(PropertyBag(QVariantMap{{QStringLiteral("ListType"), 2},
                                                      {QStringLiteral("CheckedColor"), qint32(0x8000000F)},
                                                      {QStringLiteral("CheckedFontColor"), 0},
                                                      {QStringLiteral("FontSize"), 16},
                                                      {QStringLiteral("BackColor"), White}}));
    design(DecksList, "DecksList", {120, 960, 18960, 8860});

    // The instructions page covers nearly the same area as the caption and the list, so only one
    // of them should be visible. It starts hidden.
    InstructionsCtl = new wbPreview(client);
    PropertyBag dropTarget;
    dropTarget.WriteProperty(QStringLiteral("ForIntroFrm"), true);
    InstructionsCtl->ReadProperties(dropTarget);
    design(InstructionsCtl, "InstructionsCtl", {120, 570, 18960, 9280});
    InstructionsCtl->hide();

    // The frame is centred across the design width: 5880 + 7440 / 2 = 9600, half of 19200.
    Frame1 = design(new Panel(client, White), "Frame1", {5880, 2167, 7440, 6285});
    CMD3 = design(new cmd(Frame1), "CMD3", {300, 1800, 6840, 900});
    CMD3->setCaption(StringMod::Translate(QStringLiteral("Download this card set to start learning")));
    CMD3->setAndroidButton(false);
    CMD3->setFontSize(14);
    CMD3->setBackColor(White);
    CMD3->setBackBorderColor(White);
    NewCMD1 = design(new NewCMD(Frame1), "NewCMD1", {2220, 3300, 3000, 600});
    NewCMD1->setButtonType(0);
    NewCMD1->setCaption(StringMod::Translate(QStringLiteral("Download Now")));
    NewCMD1->setFontColor(White);
    NewCMD1->setFontSize(12);
    NewCMD1->setFontBold(true);
    NewCMD1->setBackColor(White);
    NewCMD1->setBackBorderColor(White);
    Frame1->hide();

    // The top strip starts where the band ends (480 + 500 = 980). The bottom strip ends where the
    // bottom bar starts (9885 + 135 = 10020).
    ShadowBarImg = design(new ShadowStrip(ShadowStrip::Edge::Top, client), "ShadowBarImg", {0, 980, 19200, 135});
    ShadowBar2 = design(new ShadowStrip(ShadowStrip::Edge::Bottom, client, OleColor::ToQColor(White)), "ShadowBar2",
                        {0, 9885, 19200, 135});
    // The bottom bar's bottom, 10020 + 780, is the full design height of 10800.
    Picture1 = design(new Panel(client, BottomBarColour), "Picture1", {0, 10020, 19200, 780});
    SharedListsCmd = design(new cmd(Picture1), "SharedListsCmd", {7800, 128, 3600, 525});
    SharedListsCmd->setCaption(StringMod::Translate(QStringLiteral("Download Card Sets")));
    SharedListsCmd->setDownloadButton(true);
    // The animation draws its two frames where the layout placed the normal picture.
    SharedListsCmd->setPictureNormal(Picture::CachedResource(29));
    SharedListsCmd->setFontSize(12);
    SharedListsCmd->setFontBold(true);
    SharedListsCmd->setBorder(true);
    SharedListsCmd->setHandCursor(true);
    Picture1->hide(); // until the deferred start ends

    // A 15-twip square whose right edge lands on the design width (19185 + 15 = 19200).
    notificationLBL = design(new cmd(client), "notificationLBL", {19185, 10800, 15, 15});
    notificationLBL->setAndroidButton(false);

    ReceiveCommandTxt = new QLineEdit(client);
    ReceiveCommandTxt->setObjectName(QStringLiteral("ReceiveCommandTxt"));
    ReceiveCommandTxt->hide();

    PlainTextBox1 = new PlainTextBox(client);
    PlainTextBox1->setObjectName(QStringLiteral("PlainTextBox1"));
    PlainTextBox1->hide();

    // The control is also put in the program-wide ::ClipboardCtl1, so code outside this window
    // reaches the same instance.
    ClipboardCtl1 = new ClipboardCtl(client);
    ClipboardCtl1->setObjectName(QStringLiteral("ClipboardCtl1"));
    ClipboardCtl1->hide();
    ::ClipboardCtl1 = ClipboardCtl1;

    // The overlay covers the whole design area and is created after its siblings, so it stacks
    // above them. The screen setters raise it again after adding a screen.
    GIFcontainer = design(new Overlay(client), "GIFcontainer", {0, 0, 19200, 10800});
    // The animation starts at 0,0 with its size hint converted to twips. WaitingGIFVisibility
    // centres it each time it is shown or hidden.
    WaitingGIF = new MyGifCtl(GIFcontainer);
    PropertyBag arrows;
    arrows.WriteProperty(QStringLiteral("Mode"), 3);
    WaitingGIF->ReadProperties(arrows);
    design(WaitingGIF, "WaitingGIF",
           {0, 0, FromPixelsX(WaitingGIF->sizeHint().width()), FromPixelsY(WaitingGIF->sizeHint().height())});

    // The banner drags the window like the bars around it.
    connect(BannerLBL, &cmd::MouseDown, this, [this](qint16 button, qint16, float, float) {
        // windowHandle() is null until the native window exists, so a press before that does
        // nothing.
        if (button == 1 && windowHandle())
            windowHandle()->startSystemMove();
    });
    // A list click copies the selected ID only when a row is selected (see DecksList_Click).
    connect(DecksList, &VirtualRowList::Click, this, &IntroFrm::DecksList_Click);
    connect(HelpMnu, &cmd::Click, this, &IntroFrm::HelpMnu_Click);
    connect(NewCMD1, &cmd::Click, this, &IntroFrm::NewCMD1_Click);
    connect(OpenWebsiteCMD, &cmd::Click, this,
            [this] { FormsModule::OpenLinkInDefaultBrowser(this, GraphicsModule::HomePageLink()); });
    connect(LikeCMD, &cmd::Click, this,
            [this] { FormsModule::OpenLinkInDefaultBrowser(this, GraphicsModule::SocialPageLink()); });
    connect(CMD4, &cmd::Click, this,
            [this] { FormsModule::OpenLinkInDefaultBrowser(this, GraphicsModule::DonationPageLink()); });
    // The texts are passed untranslated. hoverTip translates them at each hover.
    hoverTip(HelpMnu, "How to use the program?");
    hoverTip(MoveCardSetUpCMD, "Move card set up");
    hoverTip(MoveCardSetDownCMD, "Move card set down");
    hoverTip(OpenWebsiteCMD, "Our website");
    hoverTip(LikeCMD, "Follow us on Facebook to see our updates and the new English learning card sets.");
    hoverTip(CMD4, "Like the program? Support its development on our donation page.");
}

// The lambda keeps the raw text and translates it on every MouseEnter, so the tip follows the
// current language.
void IntroFrm::hoverTip(cmd* button, const QString& text) {
    connect(button, &cmd::MouseEnter, this, [this, button, text] {
        FormsModule::ShowToolTip(this, button, StringMod::Translate(text), 1, false, false);
    });
}

// Both the stored caption and the window title are set, so CaptionW() matches what the title bar
// shows.
void IntroFrm::setCaptionW(const QString& text) {
    m_captionW = text;
    setWindowTitle(text);
}

// The maker is only stored here. It runs at the first call of either screen getter.
void IntroFrm::setScreenMaker(std::function<void(IntroFrm*)> make) {
    m_makeScreens = std::move(make);
}

// std::exchange empties the stored maker before calling it, so it runs at most once. A getter
// called from inside the maker finds nothing to run and returns the current pointer. The result
// stays null if the maker never called the matching setter.
CardSetBrowserScreen* IntroFrm::CardSetBrowserCtl1() {
    if (const auto make = std::exchange(m_makeScreens, {}))
        make(this);
    return m_browser;
}

StudyScreen* IntroFrm::StudyCardSetCtl1() {
    if (const auto make = std::exchange(m_makeScreens, {}))
        make(this);
    return m_study;
}

// A null screen only clears the pointer. Otherwise the screen's widget moves into the client area,
// starts hidden, and takes the window's full size in twips. The overlay is raised so it stays
// above the new widget.
void IntroFrm::setCardSetBrowserScreen(CardSetBrowserScreen* screen) {
    m_browser = screen;
    if (!screen)
        return;
    QWidget* w = screen->screenWidget();
    w->setParent(centralWidget());
    w->hide();
    design(w, "CardSetBrowserCtl1", {0, 0, FromPixelsX(width()), FromPixelsY(height())});
    GIFcontainer->raise();
}

// The same placement as the browser screen, under the name StudyCardSetCtl1.
void IntroFrm::setStudyScreen(StudyScreen* screen) {
    m_study = screen;
    if (!screen)
        return;
    QWidget* w = screen->screenWidget();
    w->setParent(centralWidget());
    w->hide();
    design(w, "StudyCardSetCtl1", {0, 0, FromPixelsX(width()), FromPixelsY(height())});
    GIFcontainer->raise();
}

// The menu and link buttons take the bar's colour as both background and border, so they show no
// edge against the top bar.
void IntroFrm::ApplyColours() {
    QPalette p = centralWidget()->palette();
    p.setColor(QPalette::Window, Qt::white);
    centralWidget()->setPalette(p);
    centralWidget()->setAutoFillBackground(true);
    DecksList->setBackColor(White);
    for (cmd* menu : {FileMnu, SettingCMD, HelpMnu}) {
        menu->setBackBorderColor(TopBarColour);
        menu->setBackColor(TopBarColour);
    }
    for (cmd* link : {CMD4, OpenWebsiteCMD, LikeCMD, BackCMD, BannerLBL}) {
        link->setBackBorderColor(TopBarColour);
        link->setBackColor(TopBarColour);
    }
    SharedListsCmd->setBackColor(BottomBarColour);
    SharedListsCmd->setBackBorderColor(BottomBarColour);
}

// Every size change runs the full layout pass.
void IntroFrm::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    Form_Resize();
}

void IntroFrm::Form_Resize() {
    // One redraw for the whole pass.
    const platform::PaintHold hold(this);
    // The layout receives both the client size and the outer frame size, converted to twips.
    IntroFrmLayout::Input input;
    input.mode = Mode;
    input.rightToLeft = BaseMod::RightToLeft;
    input.scaleWidth = FromPixelsX(centralWidget()->width());
    input.scaleHeight = FromPixelsY(centralWidget()->height());
    input.width = FromPixelsX(frameGeometry().width());
    input.height = FromPixelsY(frameGeometry().height());
    input.listHasRows = DecksList->ListCount() > 0;
    // The layout starts from the current places. Its results go through applyPlace, which updates
    // m_places for the next pass.
    input.places = m_places;
    const IntroFrmLayout::Result result = IntroFrmLayout::Arrange(input);
    for (auto it = result.places.cbegin(); it != result.places.cend(); ++it)
        applyPlace(it.key(), it.value());
    // Visibility is applied only to names registered by design. Other names in the result are
    // ignored.
    for (auto it = result.visible.cbegin(); it != result.visible.cend(); ++it) {
        if (QWidget* w = m_controls.value(it.key()))
            w->setVisible(it.value());
    }
}

// m_busy is set before the try, so Busy() reflects the request even when a step below throws.
void IntroFrm::WaitingGIFVisibility(bool show) {
    m_busy = show;
    try {
        const QRectF box = m_places.value(QStringLiteral("GIFcontainer"));
        const QRectF gif = m_places.value(QStringLiteral("WaitingGIF"));
        // The animation is centred inside the overlay from the stored places. With an overlay of
        // 19200×10800 twips and an animation of 600×600, it goes to 9300, 5100.
        applyPlace(QStringLiteral("WaitingGIF"),
                   {(box.width() - gif.width()) / 2, (box.height() - gif.height()) / 2, gif.width(), gif.height()});
        GIFcontainer->setVisible(show);
        WaitingGIF->setVisible(show);
        if (show) {
            WaitingGIF->PlayAction();
            GIFcontainer->raise();
        } else {
            WaitingGIF->StopAction();
            // Focus goes back to the list only when the list is shown.
            if (!DecksList->isHidden())
                DecksList->setFocus();
            qCInfo(lcStartup, "main window takes input again in mode %d", int(Mode));
        }
    } catch (...) {
        // Any exception is logged and swallowed, so a show or hide never leaves this method by an
        // exception.
        platform::LogCaught(lcShell(), Q_FUNC_INFO);
    }
}

// -1 means no selected row. SelectedCardSetID then keeps its previous value.
void IntroFrm::DecksList_Click() {
    if (DecksList->getSelectedICardSetID != -1)
        SelectedCardSetID = DecksList->getSelectedICardSetID;
}

bool IntroFrm::isFree() const {
    // The window is free only when the list is not waiting, the overlay is hidden and the window
    // is enabled.
    return !DecksList->WaitingState && GIFcontainer->isHidden() && isEnabled();
}
