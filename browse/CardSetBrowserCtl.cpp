/*
 * Builds and runs the card-set browser screen: a banner with a back button and a card-set chooser,
 * a left panel of tool and mode buttons, a search box, a card list and a viewer for the selected
 * card's back. buildControls makes the children at twip positions, connectControls wires their
 * signals, loadControl runs once to load the viewer, translate captions and mirror for
 * right-to-left, and FormApperance lays everything out again on each resize. SelectMode builds a
 * query for a list mode and loads its rows into List2; List2_Click then fetches the clicked card
 * and shows its back. m_xCard, m_PreCardID and m_shownBackId carry the selected card between these
 * steps, and handlers that call into the viewer or the event loop check a QPointer to this screen
 * before going on.
 */
#include "browse/CardSetBrowserCtl.h"

#include "browse/BrowseLog.h"
#include "browse/BrowseSetListCtl.h"
#include "browse/CardBackViewer.h"
#include "browse/ListRecordset.h"
#include "browse/SelectListCtl.h"
#include "controls/ControlHooks.h"
#include "controls/FormsModule.h"
#include "controls/HtmlTextBox.h"
#include "controls/KeyDownRecord.h"
#include "controls/MenuIcons.h"
#include "controls/OleColor.h"
#include "controls/Picture.h"
#include "controls/cmd.h"
#include "platform/Caught.h"
#include "platform/DoEvents.h"
#include "platform/Twips.h"
#include "platform/gui/Keys.h"
#include "platform/gui/TwipsGeometry.h"
#include "store/BaseMod.h"
#include "store/CardSets.h"
#include "store/FormsModuleState.h"
#include "store/GraphicsModule.h"
#include "store/Stamps.h"
#include "store/StringMod.h"
#include "store/card.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLinearGradient>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScopeGuard>

using OleColor::RGB;
using platform::Twips::FromPixelsX;
using platform::Twips::FromPixelsY;
using platform::Twips::ToPixelsX;
using platform::Twips::ToPixelsY;
namespace VK = platform::Keys;

namespace {

// Width of the left panel in twips; FormApperance later reads Picture1's actual width, so this
// value only sets the first layout.
constexpr double PanelWidth = 3330;
const qint32 BannerColour = RGB(66, 103, 178);
const qint32 PanelColour = RGB(230, 230, 230);

using platform::Twips::Height;
using platform::Twips::Left;
using platform::Twips::PlaceTwips;
using platform::Twips::Top;
using platform::Twips::Width;

// A shadow strip: dark at its inner edge, fading into the panel; the mirrored one fades the other way.
class ShadowStrip : public QWidget {
public:
    // The strip lets mouse events through, so a click on a shadow reaches the widget beneath it.
    ShadowStrip(QWidget* parent, Qt::Orientation orientation) : QWidget(parent), m_orientation(orientation) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setMirrored(bool mirrored) {
        m_mirrored = mirrored;
        update();
    }
    bool mirrored() const { return m_mirrored; }

protected:
    // A Horizontal strip fades from top to bottom and a Vertical one from left to right; mirroring
    // swaps which end is dark, so an unmirrored vertical strip is darkest at its left edge.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const bool across = m_orientation == Qt::Horizontal;
        QLinearGradient g(0, 0, across ? 0 : width(), across ? height() : 0);
        const QColor dark(170, 170, 170), light(170, 170, 170, 0);
        g.setColorAt(0, m_mirrored ? light : dark);
        g.setColorAt(1, m_mirrored ? dark : light);
        p.fillRect(rect(), g);
    }

private:
    Qt::Orientation m_orientation;
    bool m_mirrored = false;
};

// The left panel and its tool frame: plain frames of one colour.
QWidget* Frame(QWidget* parent, const QString& name, qint32 colour) {
    // Auto-filling the background is what makes the palette's Window colour actually paint;
    // without it the frame would show its parent through.
    auto* frame = new QWidget(parent);
    frame->setObjectName(name);
    QPalette palette = frame->palette();
    palette.setColor(QPalette::Window, OleColor::ToQColor(colour));
    frame->setPalette(palette);
    frame->setAutoFillBackground(true);
    return frame;
}

// Background and border take the panel colour so only the 24-by-24 icon stands out on the panel.
cmd* ToolButton(QWidget* parent, const QString& name, const QString& iconKey) {
    auto* button = new cmd(parent);
    button->setObjectName(name);
    button->setRoundCorner(0);
    button->setBorder(false);
    button->setWithShadow(false);
    button->setHandCursor(true);
    button->setBackColor(PanelColour);
    button->setBackBorderColor(PanelColour);
    button->setPictureNormal(Picture::FromImage(MenuIcons::Icon(iconKey).pixmap(24, 24).toImage()));
    return button;
}

// A mode button blends into the panel until hovered, when its text turns blue and its border
// orange.
cmd* ModeButton(QWidget* parent, const QString& name, const QString& caption) {
    auto* button = new cmd(parent);
    button->setObjectName(name);
    button->setCaption(caption);
    button->setFontSize(12);
    button->setCentered(false);
    button->setBorder(true);
    button->setWithShadow(false);
    button->setRoundCorner(0);
    button->setHandCursor(true);
    button->setFontHoverColor(RGB(0, 0, 255));
    button->setBorderHoverColor(RGB(255, 121, 0));
    button->setBackColor(PanelColour);
    button->setBackBorderColor(PanelColour);
    button->setBorderNormalColor(PanelColour);
    return button;
}

// Gives the untranslated caption for the three list modes and an empty string for any other value.
QString ModeCaption(qint32 mode) {
    switch (mode) {
    case CardSetBrowserCtl::CardsAddedToday:
        return QStringLiteral("Cards Added Today");
    case CardSetBrowserCtl::BrowseAll:
        return QStringLiteral("Browse All");
    case CardSetBrowserCtl::CardsRatedToday:
        return QStringLiteral("Cards Rated Today");
    default:
        return QString();
    }
}

} // namespace

// The size is given in twips and converted to pixels; the children must exist before
// connectControls, which dereferences every pointer it connects.
CardSetBrowserCtl::CardSetBrowserCtl(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("CardSetBrowserCtl"));
    resize(ToPixelsX(18915), ToPixelsY(9840));
    buildControls();
    connectControls();
}

CardSetBrowserCtl::~CardSetBrowserCtl() = default;

void CardSetBrowserCtl::buildControls() {
    // A 480-twip square at the banner's left end; its Click leaves the screen.
    BackCMD = new cmd(this);
    BackCMD->setObjectName(QStringLiteral("BackCMD"));
    BackCMD->setCaption(QStringLiteral("\u276E"));
    BackCMD->setFontSize(11);
    BackCMD->setFontColor(RGB(255, 255, 255));
    BackCMD->setFontHoverColor(RGB(255, 230, 150));
    BackCMD->setHandCursor(true);
    BackCMD->setBackColor(BannerColour);
    BackCMD->setBackBorderColor(BannerColour);
    PlaceTwips(BackCMD, 0, 0, 480, 480);

    // The banner is a cmd used as a clickable label: clicking it toggles the card-set chooser.
    BannerLBL = new cmd(this);
    BannerLBL->setObjectName(QStringLiteral("BannerLBL"));
    BannerLBL->setFontSize(14);
    BannerLBL->setFontBold(true);
    BannerLBL->setFontColor(RGB(255, 255, 255));
    BannerLBL->setFontHoverColor(RGB(224, 224, 224));
    BannerLBL->setBackColor(RGB(225, 225, 225));
    BannerLBL->setBackBorderColor(BannerColour);
    BannerLBL->setHandCursor(true);
    PlaceTwips(BannerLBL, 480, 0, 15690, 480);
    // Starts with the picture for a closed chooser.
    setBannerIcon(false);

    // Sits directly under the 480-twip-high banner and spans the form's full initial width.
    ShadowBarImg = new ShadowStrip(this, Qt::Horizontal);
    ShadowBarImg->setObjectName(QStringLiteral("ShadowBarImg"));
    PlaceTwips(ShadowBarImg, 0, 480, 18915, 135);

    // The panel starts at 540 twips, below the banner and its shadow; the event filter lets a
    // click on its background close the chooser.
    Picture1 = Frame(this, QStringLiteral("Picture1"), PanelColour);
    PlaceTwips(Picture1, 0, 540, PanelWidth, 9195);
    Picture1->installEventFilter(this);
    Frame1 = Frame(Picture1, QStringLiteral("Frame1"), PanelColour);
    PlaceTwips(Frame1, 0, 0, PanelWidth, 600);
    CreateCardCMD = ToolButton(Frame1, QStringLiteral("CreateCardCMD"), QStringLiteral("createcard"));
    PlaceTwips(CreateCardCMD, 120, 25, 525, 525);
    SearchCmd = ToolButton(Frame1, QStringLiteral("SearchCmd"), QStringLiteral("search"));
    PlaceTwips(SearchCmd, 1365, 25, 525, 525);
    LangToolsCMD = ToolButton(Frame1, QStringLiteral("LangToolsCMD"), QStringLiteral("Translation"));
    PlaceTwips(LangToolsCMD, 2640, 25, 525, 525);

    // The three mode buttons sit 1200 twips apart down the panel.
    BrowseAllCMD = ModeButton(Picture1, QStringLiteral("BrowseAllCMD"), QStringLiteral("Browse All"));
    PlaceTwips(BrowseAllCMD, 75, 720, 3150, 675);
    CardsAddedTodayCMD =
        ModeButton(Picture1, QStringLiteral("CardsAddedTodayCMD"), QStringLiteral("Cards Added Today"));
    PlaceTwips(CardsAddedTodayCMD, 75, 1920, 3150, 675);
    CardsStudiedTodayCMD =
        ModeButton(Picture1, QStringLiteral("CardsStudiedTodayCMD"), QStringLiteral("Cards Rated Today"));
    PlaceTwips(CardsStudiedTodayCMD, 75, 3120, 3150, 675);

    // Image1 is the panel's edge shadow, mirrored so its dark side lies on its right, against the
    // list area in the left-to-right layout.
    Image1 = new ShadowStrip(Picture1, Qt::Vertical);
    Image1->setObjectName(QStringLiteral("Image1"));
    static_cast<ShadowStrip*>(Image1)->setMirrored(true);
    PlaceTwips(Image1, 3240, 0, 90, 9225);
    Image2 = new ShadowStrip(Picture1, Qt::Horizontal);
    Image2->setObjectName(QStringLiteral("Image2"));
    PlaceTwips(Image2, 0, 600, 3300, 135);
    Image3 = new ShadowStrip(Picture1, Qt::Vertical);
    Image3->setObjectName(QStringLiteral("Image3"));
    // Image3 is built hidden; FormApperance reads its mirroring for the right-to-left edge.
    PlaceTwips(Image3, 840, 4560, 810, 6000);
    Image3->hide();

    searchDBtxt = new HtmlTextBox(this);
    searchDBtxt->setObjectName(QStringLiteral("searchDBtxt"));
    searchDBtxt->setBackColor(RGB(240, 240, 240));
    searchDBtxt->setWithLangTools(true);
    searchDBtxt->setMaxLength(255);
    searchDBtxt->setToolTip(StringMod::Translate(QStringLiteral("Search for card")));
    PlaceTwips(searchDBtxt, 3420, 540, 6975, 555);

    List2 = new BrowseSetListCtl(this);
    List2->setObjectName(QStringLiteral("List2"));
    List2->ReadProperties(PropertyBag(QVariantMap{{QStringLiteral("ListType"), 1},
                                                  {QStringLiteral("FontSize"), 14},
                                                  {QStringLiteral("CheckedFontColor"), RGB(255, 255, 255)},
                                                  {QStringLiteral("BackColor"), RGB(255, 255, 255)}}));
    // Nothing is loaded until the screen opens: the list takes input from the start.
    List2->HideWaitingGIF();
    PlaceTwips(List2, 3420, 1200, 6975, 3675);

    // make returns nullptr while no factory is installed, so every later use of the viewer is
    // guarded by viewerAlive or a check of m_viewerWidget.
    NewEditor1 = CardBackViewer::make(this);
    if (NewEditor1) {
        m_viewerWidget = NewEditor1->viewerWidget();
        m_viewerWidget->setObjectName(QStringLiteral("NewEditor1"));
        PlaceTwips(m_viewerWidget, 3420, 4875, 2820, 2175);
    }

    // The chooser stays hidden until the banner is clicked.
    SelectListCtl1 = new SelectListCtl(this);
    SelectListCtl1->setObjectName(QStringLiteral("SelectListCtl1"));
    SelectListCtl1->ReadProperties(PropertyBag(QVariantMap{{QStringLiteral("ListType"), 0}}));
    PlaceTwips(SelectListCtl1, 12540, 540, 2775, 3600);
    SelectListCtl1->hide();

    notificationLBL = new cmd(this);
    notificationLBL->setObjectName(QStringLiteral("notificationLBL"));
    notificationLBL->setAndroidButton(false);
    // Placed at 9840 twips, the form's initial height, so it starts at the bottom edge.
    PlaceTwips(notificationLBL, 0, 9840, 240, 330);

    Keys = new KeyDownRecord(this);
    // The callback returns whether the key-up was handled; Keys_KeyUp decides.
    Keys->KeyUp = [this](int keyCode, int shift) { return Keys_KeyUp(keyCode, shift); };
}

void CardSetBrowserCtl::connectControls() {
    connect(BackCMD, &cmd::Click, this, &CardSetBrowserCtl::LeaveScreen);
    connect(BannerLBL, &cmd::Click, this, &CardSetBrowserCtl::BannerLBL_Click);
    connect(BrowseAllCMD, &cmd::Click, this, [this] {
        // Resetting m_PreCardID makes SelectMode select the first row instead of the last clicked
        // card.
        m_PreCardID = -1;
        SelectMode(BrowseAll);
    });
    connect(CardsAddedTodayCMD, &cmd::Click, this, [this] {
        m_PreCardID = -1;
        SelectMode(CardsAddedToday);
    });
    connect(CardsStudiedTodayCMD, &cmd::Click, this, [this] {
        m_PreCardID = -1;
        SelectMode(CardsRatedToday);
    });
    connect(CreateCardCMD, &cmd::Click, this, &CardSetBrowserCtl::CreateCardCMD_Click);
    connect(SearchCmd, &cmd::Click, this, &CardSetBrowserCtl::SearchCmd_Click);
    connect(LangToolsCMD, &cmd::Click, this, &CardSetBrowserCtl::LangToolsCMD_Click);
    for (cmd* tool : {CreateCardCMD, SearchCmd, LangToolsCMD})
        connect(tool, &cmd::MouseEnter, this, [this, tool] { ShowToolTipFor(tool); });
    connect(searchDBtxt, &HtmlTextBox::Change, this, &CardSetBrowserCtl::searchDBtxt_Change);
    connect(searchDBtxt, &HtmlTextBox::KeyPress, this, &CardSetBrowserCtl::searchDBtxt_KeyPress);
    connect(List2, &BrowseSetListCtl::Click, this, &CardSetBrowserCtl::List2_Click);
    connect(List2, &BrowseSetListCtl::DblClick, this, &CardSetBrowserCtl::List2_DblClick);
    connect(List2, &BrowseSetListCtl::DeleteButton, this, &CardSetBrowserCtl::DeleteCardSub);
    connect(List2, &BrowseSetListCtl::SelectAllPressed, this, &CardSetBrowserCtl::SelectAllCardsMnu);
    // The menu is deleted when the lambda ends; the chosen action's integer data is the command
    // passed to RunMenuCommand.
    connect(List2, &BrowseSetListCtl::RightClick, this, [this] {
        std::unique_ptr<QMenu> menu(buildContextMenu());
        if (const QAction* chosen = menu->exec(QCursor::pos()))
            RunMenuCommand(chosen->data().toInt());
    });
    connect(SelectListCtl1, &SelectListCtl::DblClick, this, &CardSetBrowserCtl::SelectListCtl1_DblClick);
    connect(SelectListCtl1, &SelectListCtl::LoseFocus, this, &CardSetBrowserCtl::HideChooser);
    if (NewEditor1)
        NewEditor1->escapekey = [this] {
            if (isEnabled())
                LeaveScreen();
        };
}

bool CardSetBrowserCtl::viewerAlive() const {
    // True only when a viewer was made and its widget pointer still tests non-null; deleting the
    // widget ends the viewer object.
    return NewEditor1 && m_viewerWidget;
}

// ---- load, texts and mirroring ----------------------------------------------------------------

void CardSetBrowserCtl::loadControl() {
    if (m_loaded)
        return;
    // Set before the wait below, so a call that re-enters through the event loop returns at once.
    m_loaded = true;
    List2->setCheckedColor(FormsModule::SecondAccentColor());
    SelectListCtl1->hideAddNewDeckButton();
    if (viewerAlive()) {
        NewEditor1->loadControls();
        // A viewer whose page never comes leaves the screen usable, with a blank viewer.
        QElapsedTimer waited;
        waited.start();
        const QPointer<CardSetBrowserCtl> self(this);
        // DoEvents runs the event loop, which may delete this screen or the viewer, so both are
        // checked on every turn; ViewerWaitMs bounds the wait.
        while (self && viewerAlive() && !NewEditor1->loaded() && waited.elapsed() < ViewerWaitMs)
            platform::DoEvents();
        if (!self)
            return;
    }
    m_PreCardID = -1;
    SetTexts();
    searchDBtxt->loadControls();
    QPalette palette = this->palette();
    // The background takes the application's button colour rather than the default window colour.
    palette.setColor(QPalette::Window, QApplication::palette().color(QPalette::Button));
    setPalette(palette);
    setAutoFillBackground(true);
    // Moves the label to y equal to the form's height, just below its visible area.
    notificationLBL->move(notificationLBL->x(), height());
    BannerLBL->setPictureAlign(0);
    // Mirroring runs only here, and loadControl runs once, so the panel is never mirrored twice.
    if (BaseMod::RightToLeft)
        MirrorControls();
}

void CardSetBrowserCtl::SetTexts() {
    // The comparison is case-insensitive; with English shown, captions keep their built-in text.
    if (GraphicsModule::DisplayLanguage.toLower() == QLatin1String("english"))
        return;
    for (cmd* button : findChildren<cmd*>()) {
        // The banner shows the card set's name, which is not translated.
        if (button == BannerLBL)
            continue;
        // Each button has its own try, so one failing translation leaves the other buttons
        // translated.
        try {
            button->setCaption(StringMod::Translate(button->Caption()));
            button->setPictureAlign(BaseMod::RightToLeft ? 2 : 0);
        } catch (...) {
            platform::LogCaught(lcBrowse(), Q_FUNC_INFO);
        }
    }
}

void CardSetBrowserCtl::MirrorControls() {
    // Reflects each direct child of the panel across its width: new left = width − (left + width).
    // With a 3330-wide panel, BrowseAllCMD at 75 with width 3150 moves to 105, and Image1 at 3240
    // with width 90 moves to 0. Tool buttons inside Frame1 are not direct children and keep their
    // places.
    const double width = Width(Picture1);
    for (QWidget* child : Picture1->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        PlaceTwips(child, width - (Left(child) + Width(child)), Top(child), Width(child), Height(child));
}

void CardSetBrowserCtl::SetBannerLBL(const QString& name) {
    BannerLBL->setCaption(name);
}

void CardSetBrowserCtl::setBannerIcon(bool chooserOpen) {
    // BannerLBL_Click and HideChooser keep this picture in step with the chooser's visibility.
    BannerLBL->setPictureNormal(Picture::CachedResource(chooserOpen ? 77 : 76));
}

// ---- layout -----------------------------------------------------------------------------------

void CardSetBrowserCtl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FormApperance();
}

void CardSetBrowserCtl::FormApperance() {
    // Returns while List2 is unset, which is before buildControls has made the children.
    if (!List2)
        return;
    const double W = FromPixelsX(width());
    const double H = FromPixelsY(height());
    const double P = Width(Picture1);
    setUpdatesEnabled(false);
    // Updates come back on at every exit, including an exception thrown by a placement.
    const auto unlock = qScopeGuard([this] { setUpdatesEnabled(true); });
    // Worked example at the initial size, W = 18915 and P = 3330: the list is 15435 wide and, left
    // to right, starts at 3430.
    const double listWidth = std::abs(W - P - 150);
    const double listLeft = BaseMod::RightToLeft ? 55 : P + 100;
    // Half the height under the 630-twip top area, rounded down: with H = 9840 this is 4605, so
    // List2 is 4605 high from 1225 and the viewer starts at 5905 and is 3935 high.
    const double half = std::floor(std::abs(std::abs(H) - 630)) * 0.5;

    PlaceTwips(BackCMD, 0, Top(BackCMD), Width(BackCMD), Height(BackCMD));
    const double bannerLeft = Left(BackCMD) + Width(BackCMD);
    // The banner takes all width right of the back button.
    PlaceTwips(BannerLBL, bannerLeft, 0, W - bannerLeft, Height(BannerLBL));
    PlaceTwips(ShadowBarImg, 0, Top(BannerLBL) + Height(BannerLBL), W, Height(ShadowBarImg));
    auto* edge = static_cast<ShadowStrip*>(Image1);
    // Left to right the panel sits at the left with its edge shadow 100 twips in from its right
    // side; right to left it sits at the right edge, with the shadow at its left and the
    // notification label moved to the right.
    if (!BaseMod::RightToLeft) {
        PlaceTwips(Picture1, 0, 540, P, H);
        notificationLBL->move(0, notificationLBL->y());
        PlaceTwips(Image1, P - 100, 0, 90, Height(Picture1));
        edge->setMirrored(true);
    } else {
        PlaceTwips(Picture1, W - P, 540, P, H);
        PlaceTwips(notificationLBL, W - Width(notificationLBL), Top(notificationLBL), Width(notificationLBL),
                   Height(notificationLBL));
        PlaceTwips(Image1, 0, 0, 90, Height(Picture1));
        // Image3 is left unmirrored by buildControls, so here the edge strip is dark at its left,
        // facing the list.
        edge->setMirrored(static_cast<ShadowStrip*>(Image3)->mirrored());
    }
    PlaceTwips(searchDBtxt, listLeft, 600, listWidth, Height(searchDBtxt));
    // Keeps the notification label just below the visible area after a resize.
    notificationLBL->move(notificationLBL->x(), ToPixelsY(H));
    PlaceTwips(List2, listLeft, 1225, listWidth, half);
    if (m_viewerWidget) {
        const double top = half + Top(List2) + 75;
        PlaceTwips(m_viewerWidget, listLeft, top, listWidth, H - top);
    }
    // The chooser hangs 15 twips below the banner, 55 twips narrower than it.
    PlaceTwips(SelectListCtl1, Left(BannerLBL), Top(BannerLBL) + Height(BannerLBL) + 15, Width(BannerLBL) - 55,
               Height(SelectListCtl1));
}

// ---- list modes -------------------------------------------------------------------------------

QString CardSetBrowserCtl::ModeStatement(qint32 mode) const {
    // The set's ID and today's stamp fill %1 and %2 in one arg pass; any value outside the three
    // modes gives an empty statement, which SelectMode treats as clearing the list.
    const QString set = QString::number(m_SelectedCardSetID);
    const QString today = Stamps::TodayStamp();
    switch (mode) {
    case CardsAddedToday:
        return QStringLiteral("SELECT ID,CardSetID,Addition_Date,Card_Front_Plain_Text,SuspendedCard,others FROM "
                              "[Table1] WHERE CardSetID=%1 AND Addition_Date = %2 ORDER BY ID ASC")
            .arg(set, today);
    case BrowseAll:
        return QStringLiteral("SELECT ID,CardSetID,Card_Front_Plain_Text,SuspendedCard,others FROM [Table1] WHERE "
                              "CardSetID=%1 ORDER BY ID ASC")
            .arg(set);
    case CardsRatedToday:
        // Cards rated today come in order of study date, then ID.
        return QStringLiteral("SELECT ID,CardSetID,Last_Study_Date,Card_Front_Plain_Text,SuspendedCard,others FROM "
                              "[Table1] WHERE CardSetID=%1 AND Last_Study_Date = %2 ORDER BY Last_Study_Date ASC, ID "
                              "ASC")
            .arg(set, today);
    default:
        return QString();
    }
}

bool CardSetBrowserCtl::LoadList(std::unique_ptr<ListRecordset> copy) {
    // A missing or unread recordset hides the waiting animation that SelectMode turned on and
    // returns false without touching the rows; otherwise List2 takes ownership and its result is
    // returned.
    if (!copy || !copy->isLoaded()) {
        List2->HideWaitingGIF();
        return false;
    }
    return List2->InitiateRS(std::move(copy));
}

void CardSetBrowserCtl::SelectMode(qint32 listMode) {
    // The viewer waits for its page: this screen may have gone when it returns.
    const QPointer<CardSetBrowserCtl> self(this);
    try {
        // The current card is marked as none before setText, which may re-enter this screen
        // through the box's Change.
        if (m_xCard)
            m_xCard->CardID = -1;
        m_StartupFrmMode = listMode;
        // Emptying a box that held text reloads the mode from its Change first.
        searchDBtxt->setText(QString());
        if (!self)
            return;
        ShowModeButtons();
        List2->ShowWaitingGIF();
        // setBackData also clears m_shownBackId, so the next click on any card shows its back.
        setBackData(QStringLiteral("&nbsp;"));
        if (!self)
            return;
        const QString statement = ModeStatement(listMode);
        if (!statement.isEmpty()) {
            auto copy = std::make_unique<ListRecordset>();
            copy->loadCards(statement);
            // A card database that cannot be read keeps the rows shown before.
            if (!LoadList(std::move(copy)))
                return;
            // Only the three modes give a statement, so the last branch is CardsRatedToday. The
            // active button shows its translated caption and row count, such as "Browse All: 42".
            cmd* button = listMode == CardsAddedToday ? CardsAddedTodayCMD
                          : listMode == BrowseAll     ? BrowseAllCMD
                                                      : CardsStudiedTodayCMD;
            button->setCaption(
                QStringLiteral("%1: %2").arg(StringMod::Translate(ModeCaption(listMode))).arg(List2->ListCount()));
        } else {
            // With no statement the list is emptied and the waiting animation removed.
            List2->Clear();
            List2->HideWaitingGIF();
        }
        // Dropping the card makes the next List2_Click fetch its card afresh.
        m_xCard.reset();
        FormApperance();
        // m_PreCardID, set by List2_Click, returns the selection to the last clicked card; the
        // mode buttons and the chooser reset it to -1 so the first row is chosen.
        if (List2->ListCount() >= 1) {
            if (m_PreCardID < 0)
                List2->GotoFirst();
            else
                List2->GotoValue(m_PreCardID);
        }
    } catch (...) {
        // Any failure is logged and leaves the screen as far as it got.
        platform::LogCaught(lcBrowse(), Q_FUNC_INFO);
    }
}

void CardSetBrowserCtl::styleModeButton(cmd* button, const QString& pictureKey, bool active, const QString& caption) {
    // The key is remembered for ModeButtonPictureKey.
    m_modePictures[button] = pictureKey;
    button->setPictureNormal(Picture::FromImage(ModePicture(pictureKey)));
    button->setFontColor(active ? RGB(0, 0, 255) : RGB(0, 0, 0));
    button->setBackColor(active ? RGB(240, 240, 240) : PanelColour);
    // Only inactive buttons get their plain translated caption back; the active one keeps the
    // caption with the row count that SelectMode writes.
    if (!active)
        button->setCaption(StringMod::Translate(caption));
}

void CardSetBrowserCtl::ShowModeButtons() {
    const qint32 mode = m_StartupFrmMode;
    // A mode outside this range leaves all three buttons as they are.
    if (mode < CardsAddedToday || mode > CardsRatedToday)
        return;
    styleModeButton(BrowseAllCMD, mode == BrowseAll ? "browse" : "browsegray", mode == BrowseAll,
                    QStringLiteral("Browse All"));
    styleModeButton(CardsAddedTodayCMD, mode == CardsAddedToday ? "add" : "addgray", mode == CardsAddedToday,
                    QStringLiteral("Cards Added Today"));
    styleModeButton(CardsStudiedTodayCMD, mode == CardsRatedToday ? "star" : "stargray", mode == CardsRatedToday,
                    QStringLiteral("Cards Rated Today"));
}

QString CardSetBrowserCtl::ModeButtonPictureKey(const cmd* button) const {
    return m_modePictures.value(button);
}

QImage CardSetBrowserCtl::ModePicture(const QString& key) {
    // Only these six keys map to resource images; any other key gives a null image, so the path is
    // always one of six.
    static const QStringList keys = {"add", "addgray", "browse", "browsegray", "star", "stargray"};
    if (!keys.contains(key))
        return {};
    return QImage(QStringLiteral(":/BITMAP/mode_%1.png").arg(key));
}

// ---- the back viewer --------------------------------------------------------------------------

void CardSetBrowserCtl::setBackData(const QString& html) {
    // HTML given here is not a card's back, so no card counts as shown.
    m_shownBackId = -1;
    showBack(html);
}

bool CardSetBrowserCtl::showBack(const QString& html) {
    // False when there is no viewer or the viewer refuses the HTML.
    return viewerAlive() && NewEditor1->setBackData(html);
}

QString CardSetBrowserCtl::GetSelectedText() {
    return viewerAlive() ? NewEditor1->GetSelectedText() : QString();
}

void CardSetBrowserCtl::List2_Click() {
    try {
        // An empty selection leaves the view as it is.
        const QString selection = List2->getMultiSelectedItems;
        if (selection.isEmpty())
            return;
        // Clicking the card whose back is already shown does nothing.
        if (m_xCard && selection == QString::number(m_xCard->CardID) && m_shownBackId == m_xCard->CardID)
            return;
        const QPointer<CardSetBrowserCtl> self(this);
        // With several rows selected no single back applies: the viewer is blanked and the card
        // dropped.
        if (List2->IsMultiSelection()) {
            setBackData(QStringLiteral("&nbsp;"));
            if (!self)
                return;
            m_xCard.reset();
            List2->setFocus();
            return;
        }
        const qint32 id = selection.toInt();
        m_PreCardID = id;
        m_xCard = std::make_shared<card>();
        m_xCard->SearchCardByID(id);
        // A card that SearchCardByID did not find keeps its ID at -1; then nothing is shown.
        if (m_xCard->CardID == -1)
            return;
        const QString back = m_xCard->Card_Back;
        // Cleared before showing, so a back the viewer refused is retried on the next click of the
        // same row.
        m_shownBackId = -1;
        // A back of only blanks is shown as a non-breaking space.
        const bool shown = showBack(StringMod::TrimBlanks(back).isEmpty() ? QStringLiteral("&nbsp;") : back);
        if (!self)
            return;
        if (shown)
            m_shownBackId = id;
        // Focus returns to the list only while the screen is enabled and the list is visible.
        if (isEnabled() && List2->isVisible())
            List2->setFocus();
    } catch (...) {
        platform::LogCaught(lcBrowse(), Q_FUNC_INFO);
    }
}

// ---- the card-set chooser ---------------------------------------------------------------------

void CardSetBrowserCtl::BannerLBL_Click() {
    try {
        // A second banner click closes the chooser.
        if (SelectListCtl1->isVisible()) {
            HideChooser();
            return;
        }
        // The chooser is reloaded on each opening and shows the current set as selected.
        SelectListCtl1->loadit();
        SelectListCtl1->SelectListByID(m_SelectedCardSetID);
        SelectListCtl1->show();
        setBannerIcon(true);
        SelectListCtl1->raise();
        SelectListCtl1->setFocus();
    } catch (...) {
        platform::LogCaught(lcBrowse(), Q_FUNC_INFO);
    }
}

void CardSetBrowserCtl::HideChooser() {
    SelectListCtl1->hide();
    setBannerIcon(false);
}

void CardSetBrowserCtl::SelectListCtl1_DblClick() {
    const qint32 chosen = SelectListCtl1->ChoosenListID;
    // -1 means nothing was chosen, and nothing changes.
    if (chosen == -1)
        return;
    const QPointer<CardSetBrowserCtl> self(this);
    // Runs on every exit, including after an exception: the cursor is application-wide, so it is
    // restored before checking whether this screen still exists; then the chooser closes and input
    // returns.
    const auto restore = qScopeGuard([self] {
        QApplication::restoreOverrideCursor();
        if (!self)
            return;
        self->HideChooser();
        self->m_chooserClosed.start();
        self->setEnabled(true);
        if (self->List2->isVisible())
            self->List2->setFocus();
    });
    try {
        FormsModule::CurrentCardSet = NewDBFunctionsMod::GetCardSetSettings(chosen);
        m_SelectedCardSetID = FormsModule::CurrentCardSet.ID;
        BannerLBL->setCaption(FormsModule::CurrentCardSet.Name);
        // The screen is disabled while the set loads, so Keys_KeyUp and the viewer's Escape ignore
        // input meanwhile.
        setEnabled(false);
        m_xCard.reset();
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_PreCardID = -1;
        // A new set always opens in Browse All at its first card.
        SelectMode(BrowseAll);
    } catch (...) {
        platform::LogCaught(lcBrowse(), Q_FUNC_INFO);
    }
}

bool CardSetBrowserCtl::eventFilter(QObject* watched, QEvent* event) {
    // A click on the panel's own background closes the chooser.
    if (watched == Picture1 && event->type() == QEvent::MouseButtonPress && SelectListCtl1->isVisible())
        HideChooser();
    return QWidget::eventFilter(watched, event);
}

// ---- keys and leaving -------------------------------------------------------------------------

bool CardSetBrowserCtl::Keys_KeyUp(int keyCode, int) {
    // A disabled screen handles no keys.
    if (!isEnabled())
        return false;
    // Enter and Escape whose key-down went to another window (a dialog just closed) are not ours.
    if ((keyCode == VK::VK_RETURN || keyCode == VK::VK_ESCAPE) && Keys->LastKeyCode != keyCode)
        return false;
    const int shift = Keys->LastShift;
    // Hot keys run for every key that passes the checks above, with the recorded key code and
    // shift state.
    FormsModule::ProcessHotKeysAtKeyUp(Keys->LastKeyCode, Keys->LastShift);
    // Escape with no modifier also closes an open chooser and is reported as handled; every other
    // key returns false.
    if (keyCode == VK::VK_ESCAPE && shift == 0 && SelectListCtl1->isVisible()) {
        HideChooser();
        return true;
    }
    return false;
}

void CardSetBrowserCtl::LeaveScreen() {
    // The back button and Escape in the viewer both leave through this one call.
    ControlHooks::CloseMainWindowByUser();
}
