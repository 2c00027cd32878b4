// The main window's faces, the card-set overview with its buttons, the statistics face and the has-work
// marks of the list.

#include "browse/CardSetsList.h"
#include "controls/ControlHooks.h"
#include "controls/FormsModule.h"
#include "controls/HostedScreens.h"
#include "controls/MyProgressBar.h"
#include "controls/NewCMD.h"
#include "controls/OleColor.h"
#include "controls/cmd.h"
#include "platform/Twips.h"
#include "shell/CardSetOverview.h"
#include "shell/HasWorkMarks.h"
#include "shell/IntroFrm.h"
#include "shell/IntroFrmModes.h"
#include "shell/IntroFrmPanel.h"
#include "shell/NavigationHooks.h"
#include "shell/ShadowStrip.h"
#include "shell/StatisticsChartView.h"
#include "shell/StatisticsPanel.h"
#include "shell/WindowNavigation.h"
#include "store/BaseMod.h"
#include "store/CardSets.h"
#include "store/FormsModuleState.h"
#include "store/GraphicsModule.h"
#include "store/StringMod.h"

#include <QApplication>
#include <QLabel>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScopeGuard>
#include <QWindow>

// Each mode's face once it is set (off by default), for whoever drives the window from outside.
Q_DECLARE_LOGGING_CATEGORY(lcStartup)

namespace {

// Colours are OLE RGB integers, the form the cmd and NewCMD colour setters take.
constexpr qint32 White = OleColor::RGB(255, 255, 255);
constexpr qint32 Blue = OleColor::RGB(0, 90, 200);
constexpr qint32 Green = OleColor::RGB(0, 140, 60);

QString translated(const char* text) {
    return StringMod::Translate(QString::fromLatin1(text));
}

// A heading or a line of text on the overview.
cmd* Text(QWidget* parent, const char* caption, qint16 size, bool bold, qint32 colour = OleColor::RGB(0, 0, 0)) {
    // Background and border are set to the text colour's white card ground, so the cmd reads as
    // plain text on the overview card; hover colour equals the normal colour, so hovering changes
    // nothing.
    auto* label = new cmd(parent);
    label->setCaption(translated(caption));
    label->setAndroidButton(false);
    label->setCentered(false);
    label->setFontSize(size);
    label->setFontBold(bold);
    label->setFontColor(colour);
    label->setFontHoverColor(colour);
    label->setBackColor(White);
    label->setBackBorderColor(White);
    return label;
}

// A counter that is also a button: it starts a session of its kind.
cmd* Counter(QWidget* parent, qint32 colour) {
    // Counters start without a caption; DisplayResultsAfterCalculations fills in the numbers.
    auto* counter = Text(parent, "", 13, true, colour);
    counter->setHandCursor(true);
    counter->setUnderlineOnHover(true);
    counter->setCentered(true);
    return counter;
}

// skin goes to setButtonType; the caption is translated once, when the button is built.
NewCMD* Button(QWidget* parent, const char* caption, qint32 skin, qint16 size) {
    auto* button = new NewCMD(parent);
    button->setButtonType(skin);
    button->setCaption(translated(caption));
    button->setFontColor(White);
    button->setFontHoverColor(White);
    button->setFontSize(size);
    button->setFontBold(true);
    button->setBackColor(White);
    button->setBackBorderColor(White);
    button->setHandCursor(true);
    return button;
}

// The ground around the overview (Image1): a left-button press on it drags the window.
constexpr qint32 GroundColour = OleColor::RGB(244, 246, 250);

// The overview panel: a white card with a thin frame and a line under its two buttons.
class OverviewCard : public Panel {
public:
    explicit OverviewCard(QWidget* parent) : Panel(parent, White) {}

protected:
    // The frame is drawn one pixel inside so its right and bottom edges fall within the widget.
    // The line sits 930 twips down, below the two buttons (top 195 + height 540 = 735), inset 240
    // twips on each side to match the buttons' outer edges.
    void paintEvent(QPaintEvent* event) override {
        Panel::paintEvent(event);
        QPainter p(this);
        const QColor line(222, 226, 234);
        p.setPen(line);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        const int y = platform::Twips::ToPixelsY(930);
        const int margin = platform::Twips::ToPixelsX(240);
        p.drawLine(margin, y, width() - margin, y);
    }
};

} // namespace

// Creates the overview and statistics controls with their designed twip rectangles inside their
// containers, all hidden until Adjustmode shows the ones the mode needs, then wires their clicks.
void IntroFrm::buildOverview() {
    QWidget* client = centralWidget();

    Image1 = design(new Panel(client, GroundColour), "Image1", {0, 480, 19200, 10020});
    Image1->hide();

    // Children of Picture2 are placed in the card's own coordinates: ChangeCardSetSettings at 5160
    // + 2040 = 7200 leaves the same 240-twip margin on the right of the 7440-wide card as
    // BrowseCardSetCMD does on the left.
    Picture2 = design(new OverviewCard(client), "Picture2", {5880, 1800, 7440, 5400});
    BrowseCardSetCMD = design(Button(Picture2, "Browse", 2, 11), "BrowseCardSetCMD", {240, 195, 2040, 540});
    ChangeCardSetSettings =
        design(Button(Picture2, "Learning Plan", 6, 11), "ChangeCardSetSettings", {5160, 195, 2040, 540});
    CMD2 = design(Text(Picture2, "Study Today:", 13, true), "CMD2", {240, 1080, 6960, 450});
    NewCardsLBL = design(Counter(Picture2, Blue), "NewCardsLBL", {360, 1590, 3240, 450});
    DueCardsLBL = design(Counter(Picture2, Green), "DueCardsLBL", {3840, 1590, 3240, 450});
    NormalStudyCMD = design(Button(Picture2, "Start Now", 0, 13), "NormalStudyCMD", {2220, 2250, 3000, 690});
    CMD1 = design(Text(Picture2, "Today Activity:", 13, true), "CMD1", {240, 3420, 6960, 450});
    CardsStudied2dayLBL = design(Text(Picture2, "", 12, false), "CardsStudied2dayLBL", {600, 3930, 6600, 420});
    CardsReviewed2dayLBL = design(Text(Picture2, "", 12, false), "CardsReviewed2dayLBL", {600, 4410, 6600, 420});

    // InfoLbl and ContinueFrame share one rectangle over the study rows;
    // DisplayResultsAfterCalculations decides which is visible and raises it above the rows.
    InfoLbl = design(Text(Picture2, "", 13, false), "InfoLbl", {15, 980, 7410, 2175});
    InfoLbl->setCentered(true);
    InfoLbl->hide();
    ContinueFrame = design(new Panel(Picture2, White), "ContinueFrame", {15, 980, 7410, 2175});
    CongratesLBL = design(Text(ContinueFrame, "Congratulations! You have finished this card set for now.", 12, true,
                               OleColor::RGB(0, 140, 60)),
                          "CongratesLBL", {0, 120, 7410, 600});
    CongratesLBL->setCentered(true);
    ContinueStudyCMD =
        design(Button(ContinueFrame, "Continue Learning", 0, 13), "ContinueStudyCMD", {2205, 1020, 3000, 690});
    ContinueFrame->hide();

    // The status bar ends at 10395 + 405 = 10800 twips, the bottom of the client area that Image1
    // covers from 480 twips down.
    CardSetStatusBar = design(new MyProgressBar(client), "CardSetStatusBar", {0, 10395, 19200, 405});
    CardSetStatusBar->setText(translated("Completed"));
    CardSetStatusBar->setRoundCorner(0);
    CardSetStatusBar->setBarColor(OleColor::RGB(120, 200, 120));
    CardSetStatusBar->setFontSize(10);
    CardSetStatusBar->hide();
    ShowStatisticsCMD = design(Text(client, "Show Statistics", 12, false, OleColor::RGB(0, 0, 238)),
                               "ShowStatisticsCMD", {8400, 7260, 2400, 420});
    ShowStatisticsCMD->setCentered(true);
    ShowStatisticsCMD->setHandCursor(true);
    ShowStatisticsCMD->setUnderlineOnHover(true);
    ShowStatisticsCMD->setBackColor(GroundColour);
    ShowStatisticsCMD->setBackBorderColor(GroundColour);
    ShowStatisticsCMD->hide();
    Picture2->hide();

    ShadowImgGray = design(new ShadowStrip(ShadowStrip::Edge::Top, client, QColor(240, 240, 240)), "ShadowImgGray",
                           {0, 480, 19200, 135});
    ShadowImgGray->hide();
    StatisticsPic = design(new StatisticsPanel(client), "StatisticsPic", {25, 480, 19175, 10320});
    // The statistics panel's heading and chart are registered by name so that the layout pass can
    // place them inside StatisticsPic.
    design(StatisticsPic->StatisticsHeadingLBL, "StatisticsHeadingLBL", {55, 225, 19000, 450});
    design<QWidget>(StatisticsPic->MSChart1, "MSChart1", {120, 750, 18675, 9000});
    StatisticsPic->hide();

    Timer1.setSingleShot(true);
    connect(&Timer1, &QTimer::timeout, this, &IntroFrm::Timer1_Timer);
    connect(DecksList, &VirtualRowList::DblClick, this, &IntroFrm::DecksList_DblClick);
    // Refresh is ignored while the list is in its waiting state.
    connect(RefreshCMD, &cmd::Click, this, [this] {
        if (!DecksList->WaitingState)
            ReCalculateAllCardSetsStatus();
    });
    connect(BackCMD, &cmd::Click, this, &IntroFrm::BackCMD_Click);
    connect(ShowStatisticsCMD, &cmd::Click, this, &IntroFrm::ShowStatisticsCMD_Click);
    // Each button passes its study kind (2, 0 or 1); Continue derives its kind from the stored
    // offer flags, and -1 opens no study window.
    connect(NormalStudyCMD, &cmd::Click, this, [this] { StartStudy(NormalStudyCMD, 2); });
    connect(NewCardsLBL, &cmd::Click, this, [this] { StartStudy(NewCardsLBL, 0); });
    connect(DueCardsLBL, &cmd::Click, this, [this] { StartStudy(DueCardsLBL, 1); });
    connect(ContinueStudyCMD, &cmd::Click, this, [this] {
        StartStudy(ContinueStudyCMD, CardSetOverview::ContinueStudyKind(m_OfferContinueLearning, m_OfferReviewAhead));
    });
    // The button stays disabled while OpenStartUpFrm(3) runs; the guard re-enables it on every way
    // out, but only if the window still exists.
    connect(BrowseCardSetCMD, &cmd::Click, this, [this] {
        BrowseCardSetCMD->setEnabled(false);
        // The browser's list waits for its pages: the window may have gone when it returns.
        const QPointer<IntroFrm> self(this);
        const auto again = qScopeGuard([self] {
            if (self)
                self->BrowseCardSetCMD->setEnabled(true);
        });
        FormsModule::OpenStartUpFrm(3);
    });
    connect(ChangeCardSetSettings, &cmd::Click, this, &IntroFrm::ChangeCardSetSettings_Click);
    connect(SharedListsCmd, &cmd::Click, this,
            [this] { FormsModule::OpenLinkInDefaultBrowser(this, GraphicsModule::CardSetDownloadPageLink()); });
    // While the list has rows, hovering flashes the shared-lists button and leaving stops the
    // flash; the tooltip shows either way.
    connect(SharedListsCmd, &cmd::MouseEnter, this, [this] {
        if (DecksList->ListCount() > 0)
            SharedListsCmd->setFlash(true);
        FormsModule::ShowToolTip(
            this, SharedListsCmd,
            translated("Click here to download Mnemora learning card sets which include the English core "
                       "vocabularies, listening, speaking, conversation, audio and video lessons to "
                       "improve your English skills."),
            1, false, false);
    });
    connect(SharedListsCmd, &cmd::MouseLeave, this, [this] {
        if (DecksList->ListCount() > 0)
            SharedListsCmd->setFlash(false);
    });
    hoverTip(ChangeCardSetSettings, CardSetOverview::LimitsText);
    hoverTip(NewCardsLBL, "New cards only");
    hoverTip(DueCardsLBL, "Review cards only");
    // A press with button 1 on the banner hands the window to the system's move; without a native
    // window handle nothing happens.
    connect(BannerLBL, &cmd::MouseDown, this, [this](qint16 button, qint16, float, float) {
        if (button == 1 && windowHandle())
            windowHandle()->startSystemMove();
    });
}

// The face from IntroFrmModes::Adjust is applied only to controls found by name in m_controls; all
// others keep their visibility. Then the shadow strip is re-placed, the back colour, banner and
// chart timer updated, GIFcontainer raised, the layout re-run and the focus moved.
void IntroFrm::Adjustmode() {
    const IntroFrmModes::Face face =
        IntroFrmModes::Adjust(Mode, DecksList->ListCount(), FormsModule::CurrentCardSet.Link);
    for (auto it = face.visible.cbegin(); it != face.visible.cend(); ++it) {
        if (QWidget* w = m_controls.value(it.key()))
            w->setVisible(it.value());
    }
    if (face.raiseFrame1)
        Frame1->raise();
    applyPlace(QStringLiteral("ShadowBarImg"), {0, m_places.value(QStringLiteral("TopPic")).height(),
                                                platform::Twips::FromPixelsX(centralWidget()->width()),
                                                m_places.value(QStringLiteral("ShadowBarImg")).height()});
    if (face.backColour) {
        QPalette p = centralWidget()->palette();
        p.setColor(QPalette::Window, *face.backColour);
        centralWidget()->setPalette(p);
    }
    if (face.bannerFromList)
        BannerLBL->setCaption(DecksList->getSelectedCardSetName);
    // The panel gets SelectedCardSetID before its timer starts, so the chart draws the current
    // card set.
    if (face.chartTimer == IntroFrmModes::ChartTimerAction::Start) {
        StatisticsPic->CardSetID = SelectedCardSetID;
        StatisticsPic->ChartTimer.start();
    } else if (face.chartTimer == IntroFrmModes::ChartTimerAction::Stop) {
        StatisticsPic->ChartTimer.stop();
    }
    // GIFcontainer is raised after the visibility changes so that no newly shown control covers
    // it.
    GIFcontainer->raise();
    Form_Resize();
    // A control that cannot take the focus (hidden, as the empty list is) is passed over.
    if (QWidget* w = m_controls.value(face.focus); w && w->isVisible() && w->isEnabled())
        w->setFocus();
    qCInfo(lcStartup, "main window in mode %d", int(Mode));
}

// Fires once after DecksList_DblClick has loaded the set, switching to the overview (mode 1).
void IntroFrm::Timer1_Timer() {
    Timer1.stop();
    Mode = 1;
    Adjustmode();
}

// Back goes from 1 to 0 and from 3 to 1; any other mode stays the same, but its face is applied
// again.
void IntroFrm::BackCMD_Click() {
    if (Mode == 1)
        Mode = 0;
    else if (Mode == 3)
        Mode = 1;
    Adjustmode();
}

void IntroFrm::ShowStatisticsCMD_Click() {
    ShowStatisticsCMD->setEnabled(false);
    // The guard re-enables the link when the function returns, even if Adjustmode throws.
    const auto again = qScopeGuard([this] { ShowStatisticsCMD->setEnabled(true); });
    Mode = 3;
    Adjustmode();
}

// The button is disabled and the busy cursor shown while the study window opens; the guard
// restores both on every way out. Kind -1 only flashes the cursor.
void IntroFrm::StartStudy(cmd* button, qint32 kind) {
    button->setEnabled(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto again = qScopeGuard([button] {
        QApplication::restoreOverrideCursor();
        button->setEnabled(true);
    });
    if (kind != -1)
        FormsModule::OpenStudyWindow(kind);
}

// Needs SelectedCardSetID to be set already; the status it loads is what the display step reads.
void IntroFrm::CalculateAllVariables() {
    FormsModule::CurrentCardSetStatus = NewDBFunctionsMod::GetCardSetInfo(SelectedCardSetID, false);
    DisplayResultsAfterCalculations();
}

// Copies the computed overview into the controls and keeps the offer flags for ContinueStudyCMD's
// later click. An empty ContinueCaption or InfoText leaves the previous caption or text in place.
void IntroFrm::DisplayResultsAfterCalculations() {
    const CardSetOverview::Overview o =
        CardSetOverview::DisplayResultsAfterCalculations(FormsModule::CurrentCardSetStatus);
    m_CanStudyNow = o.CanStudyNow;
    m_OfferContinueLearning = o.OfferContinueLearning;
    m_OfferReviewAhead = o.OfferReviewAhead;
    NormalStudyCMD->setEnabled(o.NormalStudyEnabled);
    NormalStudyCMD->setFlash(o.NormalStudyEnabled);
    ContinueFrame->setVisible(o.ContinueFrameVisible);
    ContinueFrame->raise();
    NewCardsLBL->setCaption(o.NewCardsCaption);
    DueCardsLBL->setCaption(o.DueCardsCaption);
    CardsStudied2dayLBL->setCaption(o.StudiedTodayCaption);
    CardsReviewed2dayLBL->setCaption(o.ReviewedTodayCaption);
    NewCardsLBL->setEnabled(o.NewCardsEnabled);
    DueCardsLBL->setEnabled(o.DueCardsEnabled);
    ShowStatisticsCMD->setEnabled(o.ShowStatisticsEnabled);
    if (!o.ContinueCaption.isEmpty())
        ContinueStudyCMD->setCaption(o.ContinueCaption);
    ContinueStudyCMD->setEnabled(o.ContinueEnabled);
    SetCompletedPercent(o.Progress);
    if (o.LimitsBalloon)
        FormsModule::ShowToolTip(this, notificationLBL, translated(CardSetOverview::LimitsText),
                                 CardSetOverview::LimitsBalloonMs, true, true);
    if (!o.InfoText.isEmpty())
        InfoLbl->setCaption(o.InfoText);
    InfoLbl->setVisible(o.InfoVisible);
    if (o.InfoVisible)
        InfoLbl->raise();
    ShowStudyTodayRows(o.StudyTodayRowsVisible);
}

void IntroFrm::ShowStudyTodayRows(bool visible) {
    for (QWidget* w : std::initializer_list<QWidget*>{CMD2, NewCardsLBL, DueCardsLBL, NormalStudyCMD})
        w->setVisible(visible);
}

void IntroFrm::SetCompletedPercent(double percent) {
    CardSetStatusBar->setValue(percent);
}

// Flips Picture2's direct children horizontally, once; m_mirrored stops a second call from
// flipping them back. With width 7440, BrowseCardSetCMD at left 240, width 2040 moves to 7440 −
// 2280 = 5160, trading sides with ChangeCardSetSettings. Children without a stored place are not
// moved.
void IntroFrm::MirrorForRightToLeft() {
    if (!BaseMod::RightToLeft || m_mirrored)
        return;
    m_mirrored = true;
    const double width = m_places.value(QStringLiteral("Picture2")).width();
    for (QObject* child : Picture2->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w || !m_places.contains(w->objectName()))
            continue;
        const QRectF r = m_places.value(w->objectName());
        applyPlace(w->objectName(), {width - (r.left() + r.width()), r.top(), r.width(), r.height()});
    }
}

// Nothing happens while the list is waiting or when no set is selected (-1).
void IntroFrm::DecksList_DblClick() {
    if (DecksList->WaitingState || DecksList->getSelectedICardSetID == -1)
        return;
    // The pointer and the list's waiting state come back on every way out.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    DecksList->ShowWaitingGIF();
    const auto ready = qScopeGuard([this] {
        QApplication::restoreOverrideCursor();
        DecksList->HideWaitingGIF();
    });
    SelectedCardSetID = DecksList->getSelectedICardSetID;
    FormsModule::CurrentCardSet = NewDBFunctionsMod::GetCardSetSettings(SelectedCardSetID);
    CalculateAllVariables();
    // The switch to the overview runs from Timer1 after this handler returns, by which time the
    // guard has restored the cursor and hidden the waiting GIF.
    Timer1.start();
}

void IntroFrm::ReCalculateAllCardSetsStatus() {
    // If the recalculation fails, a four-second balloon says the marks may be out of date; other
    // outcomes show nothing.
    if (HasWorkMarks::Recalculate(*DecksList) == HasWorkMarks::Outcome::Failed)
        FormsModule::ShowToolTip(this, notificationLBL,
                                 translated("The card database could not be read: the study marks of the card sets may "
                                            "be out of date."),
                                 4000, true, true);
}

// After the preferences call returns, the settings are reloaded, the overview recomputed and the
// list's mark for this set updated from HasWorkNow.
void IntroFrm::ChangeCardSetSettings_Click() {
    FormsModule::ShowPreferencesFrm(this, SelectedCardSetID);
    FormsModule::CurrentCardSet = NewDBFunctionsMod::GetCardSetSettings(SelectedCardSetID);
    CalculateAllVariables();
    DecksList->UpdateSuspended4ItemByValue(SelectedCardSetID, FormsModule::CurrentCardSetStatus.HasWorkNow);
}

void IntroFrm::CheckMediaFilesCmd() {
    // Opens the import/export window in mode 3 with no file path.
    ControlHooks::OpenImportExportFrm(QString(), 3);
}
