#pragma once

#include <functional>
#include <memory>

class card;

namespace MathModule {

// Opens the card in a preview window of its own, owned by the main window (for editing when asked),
// unless the study screen shows that very card (then a notice says so) or a window of the card is open
// (then that one comes forward). The main window is disabled meanwhile and enabled again on every way out.
void OpenDisplayCardFrm(std::shared_ptr<card> xCard, bool editing);

// Runs just before the window is made (tests make that step fail with it).
extern std::function<void()> BeforeDisplayCardFrm;

} // namespace MathModule
