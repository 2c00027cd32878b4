#pragma once

#include <functional>
#include <memory>

class QWidget;
class card;

namespace MathModule {

// Opens the card in a preview window of its own, owned by the main window (for editing when asked),
// unless the study screen shows that very card (then a notice says so) or a window of the card is open
// (then that one comes forward). The main window is disabled meanwhile and enabled again on every way out.
void OpenDisplayCardFrm(std::shared_ptr<card> xCard, bool editing);

// Runs just before the window is made (tests make that step fail with it).
extern std::function<void()> BeforeDisplayCardFrm;

// Makes a card window ahead of its card, hidden, and starts loading its editor's pages without a wait,
// for the next opening to take (a card shows in a loaded window without waiting for pages). Nothing when
// one is there, without a main window, or while the program ends. Every window opened makes the next one
// half a second after it opened, and again once it has gone.
void PrepareDisplayCardFrm();
// The window made ahead once its pages are loaded, while it is not yet taken (tests look at it).
QWidget* PreparedDisplayCardFrm();

} // namespace MathModule
