/*
 * Finds the open create-card and card-preview windows through LoadedWindows by their type names,
 * then matches them by their trimmed pre-searched front or by the card ID being edited. A match is
 * brought forward, has its editor content copied, or gets a warning balloon. Most loops call
 * platform::DoEvents between windows, so a window can close mid-loop. The QPointer test skips such
 * a window. CreateCardFrmOpening runs no events while it looks.
 */
#include "controls/CreateCardWindow.h"
#include "controls/DisplayCardWindow.h"
#include "controls/FormsModule.h"
#include "controls/LoadedWindows.h"
#include "platform/DoEvents.h"
#include "store/StringMod.h"
#include "store/card.h"

#include <QList>
#include <QPointer>

namespace FormsModule {

namespace {

// Restores a minimized window before raising it, so the activation lands on a visible window.
void Focus(QWidget* window) {
    if (window->isMinimized())
        window->showNormal();
    window->raise();
    window->activateWindow();
}

// The first preview window that shows the card; events run after each window that does not.
DisplayCardWindow* PreviewOf(qint32 cardId, QPointer<QWidget>* found) {
    for (const QPointer<QWidget>& window : LoadedWindows(QStringLiteral("DisplayCardFrm"))) {
        // A window closed while the events ran is skipped.
        auto* preview = window ? dynamic_cast<DisplayCardWindow*>(window.data()) : nullptr;
        // An ID of -1 never matches, even when cardId is -1, so a preview holding no card is never
        // returned.
        if (preview && preview->Card2EditID() != -1 && preview->Card2EditID() == cardId) {
            *found = window;
            return preview;
        }
        platform::DoEvents();
    }
    return nullptr;
}

} // namespace

// Only the window's front is trimmed; front is compared as given, so a caller passing " word"
// never matches. Returns after the first match, so only one window is focused.
bool FocusCreateCardFrmByFront(const QString& front) {
    for (const QPointer<QWidget>& window : LoadedWindows(QStringLiteral("CreateCardFrm"))) {
        auto* createCard = window ? dynamic_cast<CreateCardWindow*>(window.data()) : nullptr;
        if (createCard && StringMod::TrimBlanks(createCard->PreSearchedCardFront()) == front) {
            Focus(window);
            return true;
        }
        platform::DoEvents();
    }
    return false;
}

bool CreateCardFrmOpening() {
    for (const QPointer<QWidget>& window : LoadedWindows(QStringLiteral("CreateCardFrm"))) {
        auto* createCard = window ? dynamic_cast<CreateCardWindow*>(window.data()) : nullptr;
        if (createCard && createCard->Opening())
            return true;
    }
    return false;
}

bool FocusDisplayCardFrmByCardID(qint32 cardId) {
    QPointer<QWidget> window;
    if (!PreviewOf(cardId, &window))
        return false;
    Focus(window);
    return true;
}

// Copies the front plain text and the back from the first matching preview's editors into
// studyCard, then closes that preview. When no preview matches, studyCard is left unchanged and
// false is returned.
bool ApplyDisplayCardFrmToStudyCard(qint32 cardId, card& studyCard) {
    QPointer<QWidget> window;
    DisplayCardWindow* preview = PreviewOf(cardId, &window);
    if (!preview)
        return false;
    studyCard.Card_Front_Plain_Text = preview->EditorFrontData();
    studyCard.Card_Back = preview->EditorBackData();
    window->close();
    return true;
}

bool IsDisplayCardFrmOpen() {
    return !LoadedWindows(QStringLiteral("DisplayCardFrm")).isEmpty();
}

// The balloon is requested with a 2000 ms time-out, automatic and shown at once. Since the
// time-out is not zero, HelpFrm draws no close picture and ends the notice on its own.
bool WarnDisplayCardFrmOpen(qint32 cardId) {
    QPointer<QWidget> window;
    DisplayCardWindow* preview = PreviewOf(cardId, &window);
    if (!preview)
        return false;
    Focus(window);
    ShowToolTip(window, preview->notificationLBL(),
                StringMod::Translate(QStringLiteral("Please close this card to continue.")), 2000, true, true);
    return true;
}

} // namespace FormsModule
