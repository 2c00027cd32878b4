#include "study/StudyCardSetCtl.h"

#include "controls/MyGifCtl.h"
#include "controls/NewCMD.h"
#include "controls/OleColor.h"
#include "controls/PropertyBag.h"
#include "controls/cmd.h"
#include "editor/NewEditor.h"
#include "platform/Twips.h"
#include "store/StringMod.h"
#include "store/card.h"

#include <QLabel>

using platform::Twips::ToPixelsX;
using platform::Twips::ToPixelsY;

namespace {

constexpr qint32 White = OleColor::RGB(255, 255, 255);
constexpr qint32 Black = OleColor::RGB(0, 0, 0);

cmd* ToolButton(QWidget* parent, const char* name, const char* caption) {
    auto* button = new cmd(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setCaption(StringMod::Translate(QString::fromLatin1(caption)));
    button->setBackColor(White);
    button->setBackBorderColor(White);
    button->setFontColor(Black);
    button->setFontHoverColor(OleColor::RGB(0, 0, 255));
    button->setBorder(true);
    button->setBorderNormalColor(OleColor::RGB(179, 179, 179));
    button->setBorderHoverColor(OleColor::RGB(255, 121, 0));
    button->resize(ToPixelsX(525), ToPixelsY(525));
    return button;
}

cmd* PanelText(QWidget* parent, const char* name, const char* caption, int widthTwips, int heightTwips) {
    auto* label = ToolButton(parent, name, caption);
    label->setFontSize(12);
    label->setFontBold(true);
    label->resize(ToPixelsX(widthTwips), ToPixelsY(heightTwips));
    return label;
}

} // namespace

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
    NewEditor1->hide();

    PassBottomsContainer = new QWidget(this);
    PassBottomsContainer->setObjectName(QStringLiteral("PassBottomsContainer"));
    PassBottomsContainer->resize(ToPixelsX(2655), ToPixelsY(480));
    PassBottomsContainer->hide();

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

    ShowingStarsTimer.setInterval(1000);
    ShowingStarsTimer.setSingleShot(true);

    StudyFinishedFrame = new QWidget(this);
    StudyFinishedFrame->setObjectName(QStringLiteral("StudyFinishedFrame"));
    StudyFinishedFrame->setAutoFillBackground(true);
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
    connect(ThinkingGIF, &MyGifCtl::Click, this, &StudyCardSetCtl::ShowAnswerCMD_click);
    connect(&ShowingStarsTimer, &QTimer::timeout, this, &StudyCardSetCtl::ShowingStarsTimer_Timer);
    connect(BackButton, &cmd::Click, this, &StudyCardSetCtl::BackButton_Click);
    connect(NextButton, &cmd::Click, this, &StudyCardSetCtl::NextButton_Click);
    connect(ContinueStudyCMD, &cmd::Click, this, &StudyCardSetCtl::ContinueStudyCMD_Click);
    connect(ORLabel, &cmd::Click, this, &StudyCardSetCtl::ORLabel_Click);
    connect(Back2ItroCMD, &cmd::Click, this, &StudyCardSetCtl::Back2ItroCMD_Click);
}

void StudyCardSetCtl::loadControl() {
    if (NewEditor1->loaded)
        return;
    NewEditor1->loadControls();
    waitForEditor();
    NewEditor1->show();
    placeControls();
}

void StudyCardSetCtl::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeControls();
}

// A plain arrangement of the children (twips), enough to run a session on.
void StudyCardSetCtl::placeControls() {
    const auto place = [](QWidget* w, double left, double top) { w->move(ToPixelsX(left), ToPixelsY(top)); };
    const double W = platform::Twips::FromPixelsX(width()), H = platform::Twips::FromPixelsY(height());
    const double starsLeft = W / 2 - platform::Twips::FromPixelsX(PassBottomsContainer->width()) / 2;
    place(PassBottomsContainer, starsLeft, 22);
    place(NextButton, W / 2 - 525.0 / 2, 0);
    place(BackButton, 0, 0);
    place(EditorReadOnlyCmd, W - 525, 0);
    place(SettingsCMD, W - 2 * 525 - 15, 0);
    place(SuspendCardCMD, starsLeft - 525 - 150, 0);
    const double answerLeft = W / 2 - (2280.0 - 960.0) / 2, answerTop = H / 2 - 960.0 / 2;
    place(ShowAnswerCMD, answerLeft, answerTop);
    place(ThinkingGIF, answerLeft - platform::Twips::FromPixelsX(ThinkingGIF->width()), answerTop);
    NewEditor1->setGeometry(ToPixelsX(25), ToPixelsY(550), std::max(0, ToPixelsX(W - 50)),
                            std::max(0, ToPixelsY(H - 535)));
    place(notificationLBL, 0, H);
    StudyFinishedFrame->setGeometry(rect());
    const QList<QWidget*> column = {CongratesLBL, LabelINFO, ContinueStudyCMD, ORLabel, Back2ItroCMD};
    const int gaps[] = {150, 225, 150, 150, 0};
    double columnHeight = 550;
    for (QWidget* item : column)
        columnHeight += platform::Twips::FromPixelsY(item->height());
    double top = H / 2 - columnHeight / 2;
    for (int i = 0; i < column.size(); ++i) {
        place(column[i], W / 2 - platform::Twips::FromPixelsX(column[i]->width()) / 2, top);
        top += platform::Twips::FromPixelsY(column[i]->height()) + gaps[i];
    }
}
