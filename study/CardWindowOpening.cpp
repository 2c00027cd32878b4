#include "study/CardWindowOpening.h"

#include "controls/FormsModule.h"
#include "controls/HostedScreens.h"
#include "controls/cmd.h"
#include "editor/NewEditor.h"
#include "platform/gui/InputHold.h"
#include "shell/IntroFrm.h"
#include "shell/ProgramEnd.h"
#include "store/BaseMod.h"
#include "store/FormsModuleState.h"
#include "store/StringMod.h"
#include "store/card.h"
#include "study/DisplayCardFrm.h"

#include <QPointer>
#include <QScopeGuard>
#include <QTimer>

namespace MathModule {

std::function<void()> BeforeDisplayCardFrm;

namespace {

// The window made ahead: its tag differs until it is taken, so that the card-window routines, which
// find the open windows by tag, never see it.
struct Prepared {
    QPointer<DisplayCardFrm> window;
    QString dataPath; // the folder its pages were written for
    bool loading = false;
};

Prepared& prepared() {
    static Prepared p;
    return p;
}

const QString PreparedTag = QStringLiteral("PreparedDisplayCardFrm");
// After a card window has gone: the list it came from is painted before the next one loads.
constexpr int PrepareAfterCloseMs = 300;

// The prepared window when it is loaded for this owner and data folder; a stale one goes.
DisplayCardFrm* TakePrepared(QWidget* owner) {
    Prepared& p = prepared();
    if (p.loading || !p.window)
        return nullptr;
    DisplayCardFrm* window = std::exchange(p.window, nullptr);
    if (window->parentWidget() != owner || p.dataPath != BaseMod::DataPath || !window->NewEditor1->loaded) {
        window->deleteLater();
        return nullptr;
    }
    window->setObjectName(QStringLiteral("DisplayCardFrm"));
    return window;
}

// Once the window has gone, the next one is made.
void PrepareAfter(DisplayCardFrm* window) {
    QObject::connect(window, &QObject::destroyed, qApp,
                     [] { QTimer::singleShot(PrepareAfterCloseMs, qApp, &PrepareDisplayCardFrm); });
}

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
        QPointer<DisplayCardFrm> window = TakePrepared(main);
        if (!window)
            window = new DisplayCardFrm(main);
        PrepareAfter(window);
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

void PrepareDisplayCardFrm() {
    Prepared& p = prepared();
    QWidget* main = FormsModule::MainWindow;
    if (p.window || p.loading || !main || GraphicsModule::ProgramIsEnding())
        return;
    p.loading = true;
    const auto over = qScopeGuard([&p] { p.loading = false; });
    try {
        auto* window = new DisplayCardFrm(main);
        window->setObjectName(PreparedTag);
        p.window = window;
        p.dataPath = BaseMod::DataPath;
        // The pages load hidden; the window (or the program) may go meanwhile.
        if (!window->LoadEditor() && p.window) {
            p.window->deleteLater();
            p.window = nullptr;
        }
    } catch (...) {
        // The next opening makes its window itself.
    }
}

QWidget* PreparedDisplayCardFrm() {
    return prepared().loading ? nullptr : prepared().window.data();
}

} // namespace MathModule
