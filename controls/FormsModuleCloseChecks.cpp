#include "controls/CreateCardWindow.h"
#include "controls/DisplayCardWindow.h"
#include "controls/FormsModule.h"
#include "controls/LoadedWindows.h"
#include "platform/DoEvents.h"

#include <QList>
#include <QPointer>

namespace FormsModule {

void ValidateDisplayedCardFronts() {
    for (const QPointer<QWidget>& window : LoadedWindows(QStringLiteral("DisplayCardFrm"))) {
        if (auto* card = dynamic_cast<DisplayCardWindow*>(window.data()))
            card->ValidateCardFront();
    }
}

bool CreateCardFrmsCanClose() {
    for (const QPointer<QWidget>& window : LoadedWindows(QStringLiteral("CreateCardFrm"))) {
        // A window closed while the events ran is skipped.
        auto* createCard = window ? dynamic_cast<CreateCardWindow*>(window.data()) : nullptr;
        // The texts are read from its pages; a window gone meanwhile kept nothing to lose.
        if (createCard && createCard->UserInputsExists() && window) {
            if (window->isVisible()) {
                MathModule::CenterForm(window);
                window->raise();
                window->activateWindow();
            }
            return false;
        }
        platform::DoEvents();
    }
    return true;
}

} // namespace FormsModule
