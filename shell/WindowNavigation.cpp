#include "shell/WindowNavigation.h"

#include "controls/FormsModule.h"
#include "controls/HostedScreens.h"
#include "shell/IntroFrm.h"
#include "store/CardSets.h"
#include "store/FormsModuleState.h"

#include <QEventLoop>
#include <QScopeGuard>
#include <QTimer>

namespace FormsModule {

void BackToIntrofrm(qint32 targetMode) {
    auto* intro = qobject_cast<IntroFrm*>(MainWindow.data());
    if (!intro)
        return;
    bool waiting = false;
    const auto done = qScopeGuard([&] {
        if (waiting && intro)
            intro->WaitingGIFVisibility(false);
    });
    try {
        intro->setCaptionW(QStringLiteral("Mnemora"));
        if (intro->CardSetBrowserCtl1())
            intro->CardSetBrowserCtl1()->screenWidget()->hide();
        if (intro->StudyCardSetCtl1())
            intro->StudyCardSetCtl1()->screenWidget()->hide();
        CurrentCardSet = NewDBFunctionsMod::GetCardSetSettings(intro->SelectedCardSetID);
        intro->WaitingGIFVisibility(true);
        waiting = true;
        StudyKind = -1;
        intro->Mode = targetMode == -1 && (intro->Mode == 4 || intro->Mode == 5) ? intro->PreviousMode : targetMode;
        intro->Adjustmode();
        // A moment for the faces to paint before the counts are read.
        QEventLoop pause;
        QTimer::singleShot(50, &pause, &QEventLoop::quit);
        pause.exec();
        if (!MainWindow) // closed meanwhile
            return;
        intro->CalculateAllVariables();
        intro->ReCalculateAllCardSetsStatus();
    } catch (...) {
    }
}

} // namespace FormsModule
