#include "controls/CreateCardWindow.h"
#include "controls/DisplayCardWindow.h"
#include "controls/FormsModule.h"
#include "platform/DoEvents.h"

#include <QApplication>
#include <QList>
#include <QPointer>

namespace FormsModule {

namespace {

QList<QPointer<QWidget>> WindowsTagged(const char* tag) {
    QList<QPointer<QWidget>> windows;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QLatin1String(tag))
            windows.append(window);
    }
    return windows;
}

} // namespace

void ValidateDisplayedCardFronts() {
    for (const QPointer<QWidget>& window : WindowsTagged("DisplayCardFrm")) {
        if (auto* card = dynamic_cast<DisplayCardWindow*>(window.data()))
            card->ValidateCardFront();
    }
}

bool CreateCardFrmsCanClose() {
    for (const QPointer<QWidget>& window : WindowsTagged("CreateCardFrm")) {
        // A window closed while the events ran is skipped.
        auto* createCard = window ? dynamic_cast<CreateCardWindow*>(window.data()) : nullptr;
        if (createCard && createCard->UserInputsExists()) {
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
