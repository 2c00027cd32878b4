#pragma once

// What the form helpers ask of a card preview window (Tag "DisplayCardFrm"), so that they need no
// editor header.
class DisplayCardWindow {
public:
    virtual ~DisplayCardWindow() = default;
    // Puts the stored front back when the edited front is empty.
    virtual void ValidateCardFront() = 0;
};
