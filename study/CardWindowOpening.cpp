#include "study/CardWindowOpening.h"

#include "controls/FormsModule.h"
#include "controls/HostedScreens.h"
#include "controls/cmd.h"
#include "editor/NewEditor.h"
#include "platform/Caught.h"
#include "platform/gui/InputHold.h"
#include "shell/IntroFrm.h"
#include "shell/ProgramEnd.h"
#include "store/BaseMod.h"
#include "store/FormsModuleState.h"
#include "store/GraphicsModule.h"
#include "store/StringMod.h"
#include "store/card.h"
#include "study/DisplayCardFrm.h"
#include "study/StudyLog.h"

#include <QPointer>
#include <QTimer>

namespace MathModule {

std::function<void()> BeforeDisplayCardFrm;

namespace {

// The window made ahead: its tag differs until it is taken, so that the card-window routines, which
// find the open windows by tag, never see it.
struct Prepared {
    QPointer<DisplayCardFrm> window;
    QString dataPath; // the folder its pages were written for
    QString language; // the display language it was translated into
};

Prepared& prepared() {
    static Prepared p;
    return p;
}

const QString PreparedTag = QStringLiteral("PreparedDisplayCardFrm");
// The next window is made half a second after one opens (its card is painted by then), and again after
// it has gone when it could not be (one was there already and has been taken since).
constexpr int PrepareAfterOpenMs = 500;
constexpr int PrepareAfterCloseMs = 300;

// The prepared window when it is loaded and was made for this owner, data folder and display language
// (one still loading stays for a later opening); a stale one goes.
DisplayCardFrm* TakePrepared(QWidget* owner) {
    Prepared& p = prepared();
    if (!p.window || !p.window->NewEditor1->loaded)
        return nullptr;
    DisplayCardFrm* window = std::exchange(p.window, nullptr);
    if (window->parentWidget() != owner || p.dataPath != BaseMod::DataPath ||
        p.language != GraphicsModule::DisplayLanguage || !window->NewEditor1->documentsWritten()) {
        window->deleteLater();
        return nullptr;
    }
    window->setObjectName(QStringLiteral("DisplayCardFrm"));
    return window;
}

// The timers go with the owner (the main window) that the next window would be made for.
void PrepareAfter(DisplayCardFrm* window, QWidget* owner) {
    if (!owner)
        return;
    QTimer::singleShot(PrepareAfterOpenMs, owner, &PrepareDisplayCardFrm);
    QObject::connect(window, &QObject::destroyed, owner,
                     [owner] { QTimer::singleShot(PrepareAfterCloseMs, owner, &PrepareDisplayCardFrm); });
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
        PrepareAfter(window, main);
        window->Parent = main;
        if (main) {
            QRect place = window->frameGeometry();
            place.moveCenter(main->frameGeometry().center());
            window->move(place.topLeft());
        }
        window->show();
        // The learner's keys (Esc, the search keys) go to the card just opened.
        window->raise();
        window->activateWindow();
        window->SetCard(std::move(xCard), editing);
    } catch (...) {
        platform::LogCaught(lcStudy(), Q_FUNC_INFO);
        // The window that could not be made is simply not there.
    }
}

void PrepareDisplayCardFrm() {
    Prepared& p = prepared();
    QWidget* main = FormsModule::MainWindow;
    if (p.window || !main || GraphicsModule::ProgramIsEnding())
        return;
    try {
        auto* window = new DisplayCardFrm(main);
        window->setObjectName(PreparedTag);
        p.window = window;
        p.dataPath = BaseMod::DataPath;
        p.language = GraphicsModule::DisplayLanguage;
        // The pages load hidden, each step in the engine's answer to the one before: nothing waits.
        window->NewEditor1->loadControlsThen({});
    } catch (...) {
        platform::LogCaught(lcStudy(), Q_FUNC_INFO);
        // The next opening makes its window itself.
    }
}

QWidget* PreparedDisplayCardFrm() {
    const Prepared& p = prepared();
    return p.window && p.window->NewEditor1->loaded ? p.window.data() : nullptr;
}

} // namespace MathModule
