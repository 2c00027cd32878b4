#pragma once

#include <QString>

class QWidget;

// What the form helpers ask of a card preview window (Tag "DisplayCardFrm"), so that they need no
// editor header. The window closes itself through QWidget::close (its own close logic runs).
class DisplayCardWindow {
public:
    virtual ~DisplayCardWindow() = default;
    // Puts the stored front back when the edited front is empty.
    virtual void ValidateCardFront() = 0;
    // The ID of the card the window shows; -1 while it shows none.
    virtual qint32 Card2EditID() const = 0;
    // The front and the back as the window's editor holds them now.
    virtual QString EditorFrontData() = 0;
    virtual QString EditorBackData() = 0;
    // The anchor of the window's notices.
    virtual QWidget* notificationLBL() = 0;
};
