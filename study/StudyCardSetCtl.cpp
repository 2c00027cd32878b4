/*
 * Builds the study screen's child controls in the constructor and lays them out through
 * FormApperance on every resize. buildControls creates the editor, stars, navigation and tool
 * buttons, the Show Answer button and its animation, the notification label, the star delay timer
 * and the end panel. It then wires their clicks and finally calls buildCommandControls.
 * loadControl does the one-time loading work: texts, the key hook and the editor's documents. The
 * card history is owned through m_history from construction on.
 */
#include "study/StudyCardSetCtl.h"

#include "controls/KeyDownRecord.h"
#include "controls/MyGifCtl.h"
#include "controls/NewCMD.h"
#include "controls/OleColor.h"
#include "controls/PropertyBag.h"
#include "controls/cmd.h"
#include "editor/NewEditor.h"
#include "platform/Twips.h"
#include "store/BaseMod.h"
#include "store/StringMod.h"
#include "store/card.h"
#include "study/StarsCtl.h"
#include "study/StudyButtons.h"

#include <QLabel>

using platform::Twips::ToPixelsX;
using platform::Twips::ToPixelsY;

namespace {

constexpr qint32 White = OleColor::RGB(255, 255, 255);

// The caption is translated through StringMod before it is set.
cmd* ToolButton(QWidget* parent, const char* name, const char* caption) {
    auto* button = StudyButtons::Tool(parent, name);
    button->setCaption(StringMod::Translate(QString::fromLatin1(caption)));
    return button;
}

// A bold 12-point variant sized in twips by the caller; for example, CongratesLBL is 3840 by 885
// twips.
cmd* PanelText(QWidget* parent, const char* name, const char* caption, int widthTwips, int heightTwips) {
    auto* label = ToolButton(parent, name, caption);
    label->setFontSize(12);
    label->setFontBold(true);
    label->resize(ToPixelsX(widthTwips), ToPixelsY(heightTwips));
    return label;
}

} // namespace

// m_history exists from construction, so CardHistory() never dereferences null.
StudyCardSetCtl::StudyCardSetCtl(QWidget* parent) : QWidget(parent), m_history(std::make_unique<NextBackObj>()) {
    setObjectName(QStringLiteral("StudyCardSetCtl"));
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    buildControls();
}

StudyCardSetCtl::~StudyCardSetCtl() = default;

void StudyCardSetCtl::buildControls() {
    NewEditor1 = new NewEditor(this);
    NewEditor1->setObjectName(QStringLiteral("NewEditor1"));
    NewEditor1->setEditorType(3);
    NewEditor1->setForIntroForm(true);
    // Stays hidden until loadControl has loaded its documents.
    NewEditor1->hide();

    PassBottomsContainer = new StarsCtl(this);
    PassBottomsContainer->hide();

    // Back and Next start disabled and Next starts hidden, because the history is empty at this
    // point.
    BackButton = ToolButton(this, "BackButton", "<");
    BackButton->setClickEventByMouseUpOnly(true);
    BackButton->setEnabled(false);
    NextButton = ToolButton(this, "NextButton", ">");
    NextButton->setClickEventByMouseUpOnly(true);
    NextButton->setEnabled(false);
    NextButton->hide();
    SuspendCardCMD = ToolButton(this, "SuspendCardCMD", "");
    SettingsCMD = ToolButton(this, "SettingsCMD", "");
    SettingsCMD->setFontSize(10);
    EditorReadOnlyCmd = ToolButton(this, "EditorReadOnlyCmd", "");

    ShowAnswerCMD = ToolButton(this, "ShowAnswerCMD", "Show Answer");
    ShowAnswerCMD->resize(ToPixelsX(2280), ToPixelsY(960));
    ShowAnswerCMD->setFontSize(12);
    ShowAnswerCMD->setFontBold(true);
    ShowAnswerCMD->setHandCursor(true);
    ShowAnswerCMD->setUnderline(true);
    ShowAnswerCMD->hide();
    ThinkingGIF = new MyGifCtl(this);
    ThinkingGIF->setObjectName(QStringLiteral("ThinkingGIF"));
    // The animation is configured through a PropertyBag in the same way a saved form would be
    // read.
    PropertyBag thinking;
    thinking.WriteProperty(QStringLiteral("Mode"), 4);
    ThinkingGIF->ReadProperties(thinking);
    ThinkingGIF->hide();

    notificationLBL = new cmd(this);
    notificationLBL->setObjectName(QStringLiteral("notificationLBL"));
    notificationLBL->setAndroidButton(false);
    notificationLBL->setBackColor(OleColor::RGB(240, 240, 240));
    notificationLBL->setBackBorderColor(OleColor::RGB(240, 240, 240));
    notificationLBL->resize(ToPixelsX(240), ToPixelsY(330));

    // A one-second single-shot delay whose timeout calls ShowingStarsTimer_Timer.
    ShowingStarsTimer.setInterval(1000);
    ShowingStarsTimer.setSingleShot(true);

    StudyFinishedFrame = new QWidget(this);
    StudyFinishedFrame->setObjectName(QStringLiteral("StudyFinishedFrame"));
    StudyFinishedFrame->setAutoFillBackground(true);
    // The end panel copies this widget's white palette.
    StudyFinishedFrame->setPalette(palette());
    StudyFinishedFrame->hide();
    CongratesLBL = PanelText(StudyFinishedFrame, "CongratesLBL", "Congratulations!", 3840, 885);
    CongratesLBL->setFontSize(16);
    CongratesLBL->setAndroidButton(false);
    CongratesLBL->setBorder(false);
    LabelINFO =
        new QLabel(StringMod::Translate(QStringLiteral("You have finished this card set for now")), StudyFinishedFrame);
    LabelINFO->setObjectName(QStringLiteral("LabelINFO"));
    LabelINFO->setAlignment(Qt::AlignCenter);
    QFont info(QStringLiteral("Tahoma"));
    info.setPointSizeF(15.75);
    info.setBold(true);
    LabelINFO->setFont(info);
    // adjustSize runs after the font is set, so the label's size fits the bold 15.75-point text.
    LabelINFO->adjustSize();
    ContinueStudyCMD = new NewCMD(StudyFinishedFrame);
    ContinueStudyCMD->setObjectName(QStringLiteral("ContinueStudyCMD"));
    ContinueStudyCMD->setButtonType(2);
    ContinueStudyCMD->setCaption(StringMod::Translate(QStringLiteral("Continue Learning")));
    ContinueStudyCMD->setFontColor(White);
    ContinueStudyCMD->setFontHoverColor(White);
    ContinueStudyCMD->setFontSize(12);
    ContinueStudyCMD->setFontBold(true);
    ContinueStudyCMD->setRoundCorner(0);
    ContinueStudyCMD->setWithShadow(false);
    ContinueStudyCMD->setBackColor(White);
    ContinueStudyCMD->setBackBorderColor(White);
    ContinueStudyCMD->resize(ToPixelsX(3735), ToPixelsY(855));
    ORLabel = PanelText(StudyFinishedFrame, "ORLabel", "OR", 4920, 690);
    ORLabel->setBackColor(OleColor::RGB(249, 249, 249));
    ORLabel->setBorderNormalColor(OleColor::RGB(192, 192, 192));
    ORLabel->setAndroidButton(false);
    Back2ItroCMD = PanelText(StudyFinishedFrame, "Back2ItroCMD", "Back and study another card set", 3735, 855);
    Back2ItroCMD->setClickEventByMouseUpOnly(true);

    connect(ShowAnswerCMD, &cmd::Click, this, &StudyCardSetCtl::ShowAnswerCMD_click);
    // Clicking the animation does the same as Show Answer.
    connect(ThinkingGIF, &MyGifCtl::Click, this, &StudyCardSetCtl::ShowAnswerCMD_click);
    connect(&ShowingStarsTimer, &QTimer::timeout, this, &StudyCardSetCtl::ShowingStarsTimer_Timer);
    connect(BackButton, &cmd::Click, this, &StudyCardSetCtl::BackButton_Click);
    connect(NextButton, &cmd::Click, this, &StudyCardSetCtl::NextButton_Click);
    connect(ContinueStudyCMD, &cmd::Click, this, &StudyCardSetCtl::ContinueStudyCMD_Click);
    connect(ORLabel, &cmd::Click, this, &StudyCardSetCtl::ORLabel_Click);
    connect(Back2ItroCMD, &cmd::Click, this, &StudyCardSetCtl::Back2ItroCMD_Click);
    // Runs last, after every connection above is made.
    buildCommandControls();
}

void StudyCardSetCtl::loadControl() {
    // Once the editor has loaded, later calls from the host do nothing.
    if (NewEditor1->loaded)
        return;
    SetTexts();
    // The back-to-list button keeps its icon left of its caption in both reading directions.
    if (BaseMod::RightToLeft)
        Back2ItroCMD->setPictureAlign(0);
    // Made now, after the main window's own key handling, so that the screen sees its keys first.
    if (!m_keys) {
        m_keys = new KeyDownRecord(this);
        m_keys->KeyUp = [this](int keyCode, int shift) { return UserControl_KeyUp(keyCode, shift); };
    }
    NewEditor1->loadControls();
    // The wait's result is not checked here: the editor is shown and laid out either way.
    waitForEditor();
    NewEditor1->show();
    FormApperance();
}

void StudyCardSetCtl::resizeEvent(QResizeEvent* event) {
    // The base handler runs first, then the layout is recomputed for the new size.
    QWidget::resizeEvent(event);
    FormApperance();
}
