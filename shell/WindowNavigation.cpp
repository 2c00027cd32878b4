#include "shell/WindowNavigation.h"

#include "controls/FormsModule.h"
#include "controls/HostedScreens.h"
#include "platform/Caught.h"
#include "platform/gui/PageWait.h"
#include "shell/IntroFrm.h"
#include "shell/ShellLog.h"
#include "store/CardSets.h"
#include "store/FormsModuleState.h"
#include "store/StudyingSchedualeMod.h"

#include <QEventLoop>
#include <QLoggingCategory>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>

// Which screen covers the main window once it is there (off by default), for whoever drives it from outside.
Q_DECLARE_LOGGING_CATEGORY(lcStartup)

namespace FormsModule {

namespace {

// The hosted screen covers the main window's whole client area.
void ShowOverClientArea(IntroFrm* intro, QWidget* screen, const char* name) {
    screen->setGeometry(intro->centralWidget()->rect());
    screen->show();
    screen->raise();
    qCInfo(lcStartup, "main window shows the %s", name);
}

} // namespace

void OpenStartUpFrm(qint32 listMode) {
    auto* intro = qobject_cast<IntroFrm*>(MainWindow.data());
    if (!intro || !intro->CardSetBrowserCtl1())
        return;
    // The browser loads at its first use when the idle time after the start has not loaded it yet.
    if (!intro->LoadHostedScreen(intro->CardSetBrowserCtl1(), [listMode] { OpenStartUpFrm(listMode); }))
        return;
    try {
        intro->setCaptionW(QStringLiteral("Mnemora"));
        intro->PreviousMode = intro->Mode;
        intro->Mode = 4;
        intro->Adjustmode();
        const QPointer<IntroFrm> window = intro;
        CardSetBrowserScreen* browser = intro->CardSetBrowserCtl1();
        browser->setPreCardID(-1);
        browser->setStartupFrmMode(listMode);
        browser->SetBannerLBL(CurrentCardSet.Name);
        browser->setSelectedCardSetID(CurrentCardSet.ID);
        browser->SelectMode(3);
        // The list waits for the viewer's page; the window (and the browser in it) may be gone.
        if (!window || window->CardSetBrowserCtl1() != browser)
            return;
        ShowOverClientArea(intro, browser->screenWidget(), "card-set browser");
    } catch (...) {
        platform::LogCaught(lcShell(), Q_FUNC_INFO);
    }
}

void OpenStudyWindow(qint32 kind) {
    auto* intro = qobject_cast<IntroFrm*>(MainWindow.data());
    if (!intro || !intro->StudyCardSetCtl1())
        return;
    if (!intro->LoadHostedScreen(intro->StudyCardSetCtl1(), [kind] { OpenStudyWindow(kind); }))
        return;
    const QPointer<IntroFrm> window = intro;
    const auto pointer = qScopeGuard([window] {
        if (window)
            window->unsetCursor();
    });
    try {
        StudyKind = kind;
        StudyingSchedualeMod::ZeroingStudyTable();
        intro->setCursor(Qt::WaitCursor);
        intro->PreviousMode = intro->Mode;
        intro->Mode = 5;
        intro->Adjustmode();
        StudyScreen* study = intro->StudyCardSetCtl1();
        study->setSelectedCardSetID(CurrentCardSet.ID);
        intro->setCaptionW(CurrentCardSet.Name);
        study->ResetCtlProp();
        ShowOverClientArea(intro, study->screenWidget(), "study screen");
        study->ShowNextCard();
    } catch (...) {
        platform::LogCaught(lcShell(), Q_FUNC_INFO);
    }
}

void BackToIntrofrm(qint32 targetMode) {
    const QPointer<IntroFrm> intro = qobject_cast<IntroFrm*>(MainWindow.data());
    if (!intro)
        return;
    bool waiting = false;
    const auto done = qScopeGuard([&] {
        if (waiting && intro)
            intro->WaitingGIFVisibility(false);
    });
    try {
        intro->setCaptionW(QStringLiteral("Mnemora"));
        if (intro->ScreensMade()) {
            if (intro->CardSetBrowserCtl1())
                intro->CardSetBrowserCtl1()->screenWidget()->hide();
            if (intro->StudyCardSetCtl1())
                intro->StudyCardSetCtl1()->screenWidget()->hide();
        }
        CurrentCardSet = NewDBFunctionsMod::GetCardSetSettings(intro->SelectedCardSetID);
        intro->WaitingGIFVisibility(true);
        waiting = true;
        StudyKind = -1;
        intro->Mode = targetMode == -1 && (intro->Mode == 4 || intro->Mode == 5) ? intro->PreviousMode : targetMode;
        intro->Adjustmode();
        // A moment for the faces to paint before the counts are read; the learner's input waits for
        // the counts.
        QEventLoop pause;
        QTimer::singleShot(50, &pause, &QEventLoop::quit);
        platform::PageWait::run(pause, intro);
        if (!intro || MainWindow != intro) // closed meanwhile
            return;
        intro->CalculateAllVariables();
        intro->ReCalculateAllCardSetsStatus();
    } catch (...) {
        platform::LogCaught(lcShell(), Q_FUNC_INFO);
    }
}

} // namespace FormsModule
