#pragma once

#include "controls/HostedScreens.h"
#include "study/NextBackObj.h"

#include <QTimer>
#include <QWidget>
#include <memory>

class MyGifCtl;
class NewCMD;
class NewEditor;
class QLabel;
class card;
class cmd;

// The study screen, hosted by the main window in StudyMode: it asks the scheduler for each card, shows
// its front and back (the back behind "Show Answer" where the set checks answers), offers the stars a
// second later, saves and counts the rated card and moves on; Back and Next step over the cards shown,
// and the end panel offers the continuation that fits. The main window and the window navigation drive
// it; it raises no events.
class StudyCardSetCtl : public QWidget, public StudyScreen {
    Q_OBJECT
public:
    explicit StudyCardSetCtl(QWidget* parent = nullptr);
    ~StudyCardSetCtl() override;

    // ---- The hosted-screen interface --------------------------------------------------------------
    QWidget* screenWidget() override { return this; }
    // Loads the editor's documents once (waits for them, bounded) and shows it.
    void loadControl() override;
    bool saveThisCard() override;
    void HelpCMD_Click() override {}
    qint32 SelectedCardSetID() const override { return m_SelectedCardSetID; }
    void setSelectedCardSetID(qint32 cardSetId) override { m_SelectedCardSetID = cardSetId; }
    void ResetCtlProp() override;
    void ShowNextCard() override;
    qint32 ShownCardID() const override;
    qint32 ShownCardSetID() const override;

    // ---- The run --------------------------------------------------------------------------------
    // Shows ThisCard: 0 a card the scheduler chose, -1 a card taken from the history. False when it could
    // not be shown (the editor did not come back in time); the learner then gets a notice.
    bool DisplayCard(qint32 xBackForwardMode);
    // Puts the stored front back into the editor when the edited front is empty.
    void ValidateCardFront();
    // Drops a card deleted elsewhere from the history and updates Back and Next.
    void RemoveCardFromNavigationList(const QString& cardId);
    // A star chosen for the card on screen (StarIndex 0-4): rated, saved, next card. A card the store
    // refuses stays on screen as it was before the rating.
    void SubmitAnswer(qint32 StarIndex);

    // The card on screen; empty after a run ended.
    std::shared_ptr<card> ThisCard;
    const NextBackObj& CardHistory() const { return *m_history; }
    // The end panel's state.
    qint32 NextStudyKind = -1;
    bool OfferClickable = false;
    // The longest wait for the editor's documents, in milliseconds.
    int EditorWaitMs = 10000;

    // ---- Child controls ---------------------------------------------------------------------------
    NewEditor* NewEditor1 = nullptr;
    // Stand-in for the stars until their control comes: the run shows and hides it and gives it the card's
    // attempt number as its CardxAttemptNumber property.
    QWidget* PassBottomsContainer = nullptr;
    cmd* ShowAnswerCMD = nullptr;
    MyGifCtl* ThinkingGIF = nullptr;
    cmd* BackButton = nullptr;
    cmd* NextButton = nullptr;
    cmd* EditorReadOnlyCmd = nullptr;
    cmd* SettingsCMD = nullptr;
    cmd* SuspendCardCMD = nullptr;
    cmd* notificationLBL = nullptr;
    QTimer ShowingStarsTimer;
    // The end panel.
    QWidget* StudyFinishedFrame = nullptr;
    cmd* CongratesLBL = nullptr;
    QLabel* LabelINFO = nullptr;
    NewCMD* ContinueStudyCMD = nullptr;
    cmd* ORLabel = nullptr;
    cmd* Back2ItroCMD = nullptr;

    // ---- Handlers (public so that the keys, the stars and tests reach them) -------------------------
    void ShowAnswerCMD_click();
    void ShowingStarsTimer_Timer();
    void BackButton_Click();
    void NextButton_Click();
    void ContinueStudyCMD_Click();
    void ORLabel_Click();
    void Back2ItroCMD_Click();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildControls();
    void placeControls();
    void AddCardToForwardAndBackwardList(const QString& cardId);
    void UpdateNavigationButtons();
    void WhenFinishAllCards();
    // The offer label's look: plain "OR" or a clickable offer.
    void setOfferLook(bool clickable);
    // A card of the history loaded into ThisCard; entries whose card is gone are dropped on the way.
    bool loadHistoryCard(QString cardId);
    // Waits, letting events run, until the editor is loaded; false when the wait ran out.
    bool waitForEditor();
    void notice(const QString& text);

    qint32 m_SelectedCardSetID = 0;
    std::unique_ptr<NextBackObj> m_history;
    QString CardTextSnapshot;
    bool TextsChanged = false;
    bool CardRated = false;
    bool SuspendToggled = false;
};
