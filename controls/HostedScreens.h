#pragma once

#include <QString>
#include <memory>

class QWidget;
class card;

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

// The card-set browser, as the window navigation opens it on a card set.
class CardSetBrowserScreen : public HostedScreen {
public:
    // The card to select when the list fills; -1 none.
    virtual void setPreCardID(qint32 cardId) = 0;
    // The list mode the browser was opened with (3: all cards of the set).
    virtual void setStartupFrmMode(qint32 listMode) = 0;
    // The list mode the browser shows now (2 added today, 3 all cards, 4 rated today).
    virtual qint32 StartupFrmMode() const = 0;
    // Selects and shows the last card of the list (a card just added to the set).
    virtual void GotoLast() = 0;
    // The card set's name in the browser's banner.
    virtual void SetBannerLBL(const QString& name) = 0;
    virtual void setSelectedCardSetID(qint32 cardSetId) = 0;
    // Fills the list in that mode.
    virtual void SelectMode(qint32 listMode) = 0;

    // What a card preview window needs to keep the browser in step after it changed a card.
    // Reads the browser's card set again and lists its cards.
    virtual void RefreshDisplay() = 0;
    // Selects and shows the card in the list; false when it is not listed.
    virtual bool GotoValue(qint32 cardId) = 0;
    virtual void RemoveElementByValue(qint32 cardId) = 0;
    // The card's row: front, suspended icon and stars (as text).
    virtual void UpdateItemByValue(const QString& cardId, const QString& front, bool suspended,
                                   const QString& others) = 0;
    // The back shown in the browser's viewer ("&nbsp;": none).
    virtual void setBackData(const QString& htmlText) = 0;
    // The card the browser works on (its single selection); empty when none.
    virtual std::shared_ptr<card> xCard() const = 0;
    virtual void setXCard(std::shared_ptr<card> selected) = 0;
    // The card to select when the list fills, or after the selected card left it; -1 none.
    virtual qint32 PreCardID() const = 0;
    // The card set the browser shows.
    virtual qint32 SelectedCardSetID() const = 0;
    // The selected card IDs joined by ","; "" when none.
    virtual QString getMultiSelectedItems() const = 0;
};

// The study screen.
class StudyScreen : public HostedScreen {
public:
    // Saves the card on the screen before the main window leaves the study mode. False when the card
    // store refused a change that had to be written (the screen then tells the learner); true when the
    // card was written or needed no write.
    virtual bool saveThisCard() = 0;
    // The screen's help (F1 while studying).
    virtual void HelpCMD_Click() = 0;
    // The card set a session is started for.
    virtual qint32 SelectedCardSetID() const = 0;
    virtual void setSelectedCardSetID(qint32 cardSetId) = 0;
    // Prepares a new run: a fresh navigation history, the answer controls and the end panel hidden.
    virtual void ResetCtlProp() = 0;
    // Shows the next card the scheduler chooses, or the end panel.
    virtual void ShowNextCard() = 0;
    // The card on the screen: its ID and its card set, -1 both while none shows.
    virtual qint32 ShownCardID() const = 0;
    virtual qint32 ShownCardSetID() const = 0;
};
