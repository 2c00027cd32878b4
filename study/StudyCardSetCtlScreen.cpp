// The study screen's children beyond those of the run, its layout and display-language passes, its keys
// and its dragging.
#include "platform/Caught.h"
#include "study/StudyCardSetCtl.h"
#include "study/StudyLog.h"

#include "controls/FormsModule.h"
#include "controls/KeyDownRecord.h"
#include "controls/NewCMD.h"
#include "controls/OleColor.h"
#include "controls/Picture.h"
#include "controls/cmd.h"
#include "editor/NewEditor.h"
#include "media/PlayerCtl.h"
#include "platform/Twips.h"
#include "platform/gui/Keys.h"
#include "platform/gui/PaintHold.h"
#include "shell/IntroFrm.h"
#include "shell/ShadowStrip.h"
#include "store/BaseMod.h"
#include "store/GraphicsModule.h"
#include "study/StarsCtl.h"
#include "study/StudyButtons.h"
#include "study/StudyCardSetCtlLayout.h"

#include <QLabel>
#include <QMouseEvent>
#include <QWindow>

using platform::Twips::FromPixelsX;
using platform::Twips::FromPixelsY;
using platform::Twips::ToPixelsX;
using platform::Twips::ToPixelsY;
using namespace platform::Keys;

// Creates five of the tool buttons, gives the fixed icons, adds the player bar and the shadow
// strip, and wires the buttons and editor signals to the screen's handlers. SettingsCMD,
// SuspendCardCMD and EditorReadOnlyCmd are used here as already made.
void StudyCardSetCtl::buildCommandControls() {
    auto tool = [this](const char* name) { return StudyButtons::Tool(this, name); };
    DeleteCardCMD = tool("DeleteCardCMD");
    HelpCMD = tool("HelpCMD");
    CMD7 = tool("CMD7");
    CMD8 = tool("CMD8");
    CMD9 = tool("CMD9");
    CMD9->setLangToolsButton(true);
    // Icons of the buttons whose pictures do not change.
    const std::pair<cmd*, const char*> icons[] = {{DeleteCardCMD, "delete"}, {HelpCMD, "info"},
                                                  {CMD7, "search"},          {CMD8, "createcard"},
                                                  {CMD9, "Translation"},     {SettingsCMD, "cardstyling"}};
    for (const auto& [button, key] : icons)
        button->setPictureNormal(Picture::Load(QStringLiteral(":/MENU/%1@2x.png").arg(QLatin1String(key))));

    PlayerCtl1 = new PlayerCtl(this);
    // Object names must match the keys of StudyCardSetCtlLayout::DesignPlaces. FormApperance finds
    // children by name, so an unnamed control is left unplaced.
    PlayerCtl1->setObjectName(QStringLiteral("PlayerCtl1"));
    // 585 twips is the bar's design height, converted to pixels; the layout pass later sets its
    // width and its bottom position.
    PlayerCtl1->resize(width(), ToPixelsY(585));
    PlayerCtl1->hide();

    ShadowBarImg = new ShadowStrip(ShadowStrip::Edge::Top, this);
    ShadowBarImg->setObjectName(QStringLiteral("ShadowBarImg"));
    ShadowBarImg->resize(width(), ToPixelsY(135));
    // The strip is kept below its siblings, so it never covers the controls of the top row.
    ShadowBarImg->lower();

    // The rating control's star index goes straight to SubmitAnswer, which saves the card and
    // moves on.
    connect(PassBottomsContainer, &StarsCtl::StarClick, this, [this](qint16 star) { SubmitAnswer(star); });
    connect(SuspendCardCMD, &cmd::Click, this, &StudyCardSetCtl::SuspendCardCMD_click);
    connect(DeleteCardCMD, &cmd::Click, this, &StudyCardSetCtl::DeleteCardCMD_click);
    connect(EditorReadOnlyCmd, &cmd::Click, this, &StudyCardSetCtl::EditorReadOnlyCmd_Click);
    connect(SettingsCMD, &cmd::Click, this, &StudyCardSetCtl::SettingsCMD_Click);
    connect(HelpCMD, &cmd::Click, this, &StudyCardSetCtl::HelpCMD_Click);
    connect(CMD7, &cmd::Click, this, &StudyCardSetCtl::CMD7_Click);
    connect(CMD8, &cmd::Click, this, &StudyCardSetCtl::CMD8_Click);
    connect(CMD9, &cmd::Click, this, &StudyCardSetCtl::CMD9_Click);
    for (cmd* button : {HelpCMD, CMD7, CMD8, CMD9, DeleteCardCMD, SuspendCardCMD, EditorReadOnlyCmd, SettingsCMD})
        connect(button, &cmd::MouseEnter, this, [this, button] { showButtonTip(button); });
    // Escape in the editor closes the screen only while the screen is enabled and shown, which is
    // the same guard UserControl_KeyUp uses.
    connect(NewEditor1, &NewEditor::escapekey, this, [this] {
        if (isEnabled() && isVisible())
            closeByUser();
    });
    connect(NewEditor1, &NewEditor::ToolbarMouseDown, this, [this](qint16 button, qint16, float, float) {
        // Only a press with button 1 on the editor's toolbar starts a window drag.
        if (button == 1)
            dragWindow();
    });
}

// Measures each named child in twips, lets StudyCardSetCtlLayout::Arrange place them, and writes
// the results back in pixels. Painting is held for the whole pass. A failure is logged and leaves
// the children where they stood. The editor's own divisions are rearranged afterwards when its
// page has loaded.
void StudyCardSetCtl::FormApperance() {
    const platform::PaintHold hold(this);
    try {
        QHash<QString, QWidget*> children;
        StudyCardSetCtlLayout::Input in;
        in.scaleWidth = FromPixelsX(width());
        in.scaleHeight = FromPixelsY(height());
        in.rightToLeft = BaseMod::RightToLeft;
        // isVisibleTo counts the bar as shown even while the screen itself is hidden, so the
        // editor leaves room for it.
        in.playerVisible = PlayerCtl1->isVisibleTo(this);
        const QHash<QString, QRectF> design = StudyCardSetCtlLayout::DesignPlaces();
        for (auto it = design.cbegin(); it != design.cend(); ++it) {
            // A design key with no such child stays out of the input, so Arrange skips it and
            // every placement that reads it.
            auto* w = findChild<QWidget*>(it.key());
            if (!w)
                continue;
            children.insert(it.key(), w);
            const QRect g = w->geometry();
            in.places.insert(it.key(), QRectF(FromPixelsX(g.x()), FromPixelsY(g.y()), FromPixelsX(g.width()),
                                              FromPixelsY(g.height())));
        }
        const StudyCardSetCtlLayout::Result r = StudyCardSetCtlLayout::Arrange(in);
        for (auto it = r.places.cbegin(); it != r.places.cend(); ++it) {
            const QRectF& p = it.value();
            children[it.key()]->setGeometry(ToPixelsX(p.left()), ToPixelsY(p.top()), ToPixelsX(p.width()),
                                            ToPixelsY(p.height()));
        }
        for (auto it = r.visible.cbegin(); it != r.visible.cend(); ++it)
            children[it.key()]->setVisible(it.value());
    } catch (...) {
        platform::LogCaught(lcStudy(), Q_FUNC_INFO);
    }
    if (NewEditor1->loaded)
        NewEditor1->ArrangeDivs();
}

void StudyCardSetCtl::SetTexts() {
    // English is matched case-insensitively, and for it nothing is translated.
    if (GraphicsModule::DisplayLanguage.toLower() == QLatin1String("english"))
        return;
    QList<QWidget*> controls;
    // Only the direct children of the screen and of the end panel are gathered; deeper widgets are
    // not translated here.
    for (QWidget* parent : {static_cast<QWidget*>(this), StudyFinishedFrame})
        for (QObject* child : parent->children())
            if (auto* w = qobject_cast<QWidget*>(child))
                controls << w;
    for (QWidget* w : controls) {
        // The Continue button, the stars, the editor and the player bar keep their own texts.
        if (qobject_cast<NewCMD*>(w) || w->objectName() == QLatin1String("BannerLBL"))
            continue;
        FormsModule::TranslateControl(w);
    }
}

// Returns true when the key was handled here. The key helper is asked first, and its answer, when
// it gives one, is final. Otherwise F1, Space, Return, Backspace and Escape are handled, and any
// other key is left to the caller.
bool StudyCardSetCtl::UserControl_KeyUp(int keyCode, int shift) {
    Q_UNUSED(shift);
    if (!isEnabled() || !isVisible())
        return false;
    try {
        if (const std::optional<bool> settled = m_keys->settledBeforeOwnKeys(keyCode))
            return *settled;
        const bool panelShown = StudyFinishedFrame->isVisible();
        switch (keyCode) {
        case VK_F1:
            HelpCMD_Click();
            return true;
        case VK_SPACE:
        case VK_RETURN:
            // Continue answers the key only while the end panel is up and the button flashes.
            // WhenFinishAllCards sets the flashing from whether continuing is possible.
            if (panelShown && ContinueStudyCMD->Flash()) {
                ContinueStudyCMD_Click();
                return true;
            }
            return false;
        case VK_BACK:
            if (panelShown) {
                Back2ItroCMD_Click();
                return true;
            }
            return false;
        case VK_ESCAPE:
            closeByUser();
            return true;
        default:
            return false;
        }
    } catch (...) {
        // An exception is logged, and the key counts as unhandled.
        platform::LogCaught(lcStudy(), Q_FUNC_INFO);
    }
    return false;
}

// When the main window is not an IntroFrm, the top-level window is closed directly.
void StudyCardSetCtl::closeByUser() {
    // The main window's close path saves the card and goes back to the list.
    if (auto* main = qobject_cast<IntroFrm*>(FormsModule::MainWindow.data()))
        main->CloseByUser();
    else
        window()->close();
}

void StudyCardSetCtl::dragWindow() {
    // A system move needs the native window handle; without one, nothing happens.
    if (QWidget* top = window(); top && top->windowHandle())
        top->windowHandle()->startSystemMove();
}

void StudyCardSetCtl::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        dragWindow();
    QWidget::mousePressEvent(event);
}
