// The create-card window made ahead and kept between cards: an opening fills and shows a window whose
// pages are loaded already, and a closed window is emptied and kept for the next one.

#include "browse/SelectListCtl.h"
#include "controls/FormsModule.h"
#include "controls/KeyDownRecord.h"
#include "controls/NewCMD.h"
#include "controls/cmd.h"
#include "editor/CreateCardFrm.h"
#include "editor/EditorLog.h"
#include "editor/NewEditor.h"
#include "platform/Caught.h"
#include "platform/Twips.h"
#include "store/BaseMod.h"
#include "store/GraphicsModule.h"
#include "store/StringMod.h"

#include <QCoreApplication>
#include <QLabel>
#include <QTimer>

using platform::Twips::ToPixelsX;
using platform::Twips::ToPixelsY;

namespace {

// The window kept for the next opening: its tag differs until it is taken, so that the routines that
// find the open create-card windows by tag never see it.
struct Kept {
    QPointer<CreateCardFrm> window;
    bool reuse = false; // the program makes windows ahead and keeps them
};

Kept& kept() {
    static Kept k;
    return k;
}

const QString KeptTag = QStringLiteral("PreparedCreateCardFrm");
// A window that could not be kept is replaced a moment after it went.
constexpr int PrepareAfterCloseMs = 300;

} // namespace

void CreateCardFrm::Prepare() {
    Kept& k = kept();
    k.reuse = true;
    QWidget* main = FormsModule::MainWindow;
    if (k.window || !main)
        return;
    try {
        auto* window = new CreateCardFrm(main);
        window->setObjectName(KeptTag);
        window->m_reusable = true;
        // Its first check comes once it is opened.
        window->CheckFrontChangesTimer.stop();
        k.window = window;
        const QPointer<CreateCardFrm> self(window);
        // The pages load hidden, each step in the engine's answer to the one before: nothing waits. An
        // opening that took the window meanwhile shows it then.
        window->Form_Load([self] {
            if (!self)
                return;
            if (std::optional<PendingOpen> open = std::exchange(self->m_pendingOpen, std::nullopt))
                self->showFilled(open->front, open->back, open->cardSetId, self->parentWidget());
        });
    } catch (...) {
        platform::LogCaught(lcEditor(), Q_FUNC_INFO);
        // The next opening makes its window itself.
    }
}

CreateCardFrm* CreateCardFrm::Prepared() {
    const Kept& k = kept();
    return k.window && k.window->m_loadDone ? k.window.data() : nullptr;
}

void CreateCardFrm::EndKeeping() {
    Kept& k = kept();
    k.reuse = false;
    delete std::exchange(k.window, nullptr).data();
}

CreateCardFrm* CreateCardFrm::takeKept(QWidget* owner) {
    Kept& k = kept();
    if (!k.window)
        return nullptr;
    CreateCardFrm* window = std::exchange(k.window, nullptr);
    if (window->parentWidget() != owner || window->m_madeForDataPath != BaseMod::DataPath ||
        window->m_madeForLanguage != GraphicsModule::DisplayLanguage ||
        (window->m_loadDone && !window->NewEditor1->documentsWritten())) {
        window->deleteLater();
        return nullptr;
    }
    window->setObjectName(QStringLiteral("CreateCardFrm"));
    window->CheckFrontChangesTimer.start();
    return window;
}

bool CreateCardFrm::keepForNextCard() {
    Kept& k = kept();
    if (k.window == this) {
        // The kept window itself closed (its owner unloads): it goes.
        k.window = nullptr;
        return false;
    }
    if (!m_reusable || !k.reuse)
        return false;
    const bool keepable = !k.window && m_loadDone && !m_opening && NewEditor1->documentsWritten() &&
                          !QCoreApplication::closingDown() && parentWidget() &&
                          parentWidget() == FormsModule::MainWindow.data() && m_madeForDataPath == BaseMod::DataPath &&
                          m_madeForLanguage == GraphicsModule::DisplayLanguage;
    if (!keepable) {
        if (!k.window && parentWidget())
            QTimer::singleShot(PrepareAfterCloseMs, parentWidget(), [] {
                if (kept().reuse)
                    Prepare();
            });
        return false;
    }
    clearForNextCard();
    setObjectName(KeptTag);
    k.window = this;
    return true;
}

void CreateCardFrm::clearForNextCard() {
    ++m_openings;
    m_preSearchedCardFront.clear();
    CheckFrontChangesTimer.stop();
    ShowDuplicatesLBL->hide();
    ShowDuplicatesLBL->setEnabled(true);
    CreateCard->setEnabled(false);
    HidePicker();
    SelectListCtl1->ChoosenListID = -1;
    SelectListCtl1->SelectedListName.clear();
    SelectListCMD->setCaption(StringMod::Translate(QStringLiteral("Select Card Set")));
    Keys->LastKeyCode = -1;
    Keys->LastShift = -1;
    NewEditor1->clearCard();
    // A window the learner made larger comes back at its first size.
    resize(ToPixelsX(DesignWidth), ToPixelsY(DesignHeight));
}
