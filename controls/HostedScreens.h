#pragma once

class QWidget;

// The two screens that the main window hosts over its whole client area: the card-set browser (mode 4)
// and the study screen (mode 5). They sit above the shell, so the program's main makes them and hands
// them to the main window; the main window calls them only through these interfaces.
class HostedScreen {
public:
    virtual ~HostedScreen() = default;
    // The screen's widget; the main window takes it as its child.
    virtual QWidget* screenWidget() = 0;
    // One-time set-up, called by the main window's start while the screen is still hidden.
    virtual void loadControl() = 0;
};

// The card-set browser.
class CardSetBrowserScreen : public HostedScreen {};

// The study screen.
class StudyScreen : public HostedScreen {
public:
    // Saves the card on the screen before the main window leaves the study mode.
    virtual void saveThisCard() = 0;
    // The screen's help (F1 while studying).
    virtual void HelpCMD_Click() = 0;
};
