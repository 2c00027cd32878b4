#include "study/CardWindowOpening.h"

#include "controls/FormsModule.h"
#include "controls/HostedScreens.h"
#include "controls/cmd.h"
#include "platform/gui/InputHold.h"
#include "shell/IntroFrm.h"
#include "store/FormsModuleState.h"
#include "store/StringMod.h"
#include "store/card.h"
#include "study/DisplayCardFrm.h"

#include <QPointer>

namespace MathModule {

std::function<void()> BeforeDisplayCardFrm;

namespace {

// The study screen shows this card now.
bool ShownOnStudyScreen(IntroFrm* main, const card& xCard) {
    if (FormsModule::StudyKind == -1 || !main)
        return false;
    StudyScreen* study = main->StudyCardSetCtl1();
    return study && study->screenWidget()->isVisible() && study->ShownCardID() != -1 &&
           study->ShownCardID() == xCard.CardID && study->ShownCardSetID() == xCard.listID;
}

} // namespace

void OpenDisplayCardFrm(std::shared_ptr<card> xCard, bool editing) {
    const QPointer<QWidget> main = FormsModule::MainWindow;
    // The main window takes no input until the card window is there, on every way out.
    const platform::InputHold hold(main);
    try {
        if (!xCard)
            return;
        auto* intro = qobject_cast<IntroFrm*>(main.data());
        if (ShownOnStudyScreen(intro, *xCard)) {
            FormsModule::ShowToolTip(
                intro, intro->notificationLBL,
                StringMod::Translate(QStringLiteral("The card for search is currently displayed here")), 2000, true,
                true);
            return;
        }
        if (FormsModule::FocusDisplayCardFrmByCardID(xCard->CardID))
            return;
        if (BeforeDisplayCardFrm)
            BeforeDisplayCardFrm();
        QPointer<DisplayCardFrm> window = new DisplayCardFrm(main);
        window->Parent = main;
        if (main) {
            QRect place = window->frameGeometry();
            place.moveCenter(main->frameGeometry().center());
            window->move(place.topLeft());
        }
        window->show();
        window->SetCard(std::move(xCard));
        if (window && editing)
            window->EditorReadOnlyCmd_Click();
    } catch (...) {
        // The window that could not be made is simply not there.
    }
}

} // namespace MathModule
