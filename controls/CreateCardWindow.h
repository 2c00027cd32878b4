#pragma once

#include <QString>

// What the form helpers ask of a create-card window (Tag "CreateCardFrm"), so that they need no
// editor header.
class CreateCardWindow {
public:
    virtual ~CreateCardWindow() = default;
    // The learner has typed or inserted something that a close would lose.
    virtual bool UserInputsExists() = 0;
    // The front text the window was opened for.
    virtual QString PreSearchedCardFront() const = 0;
    // The window is made and its editor's pages still load: it shows once they are there.
    virtual bool Opening() const { return false; }
};
