#include "controls/CreateCardWindow.h"
#include "controls/FormsModule.h"
#include "platform/DoEvents.h"
#include "store/StringMod.h"

#include <QApplication>
#include <QList>
#include <QPointer>

namespace FormsModule {

bool FocusCreateCardFrmByFront(const QString& front) {
    QList<QPointer<QWidget>> windows;
    for (QWidget* window : QApplication::topLevelWidgets())
        windows.append(window);
    for (const QPointer<QWidget>& window : windows) {
        // A window closed while the events ran is skipped.
        if (!window || window->objectName() != QLatin1String("CreateCardFrm"))
            continue;
        auto* createCard = dynamic_cast<CreateCardWindow*>(window.data());
        if (createCard && StringMod::TrimBlanks(createCard->PreSearchedCardFront()) == front) {
            if (window->isMinimized())
                window->showNormal();
            window->raise();
            window->activateWindow();
            return true;
        }
        platform::DoEvents();
    }
    return false;
}

} // namespace FormsModule
