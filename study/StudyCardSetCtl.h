#pragma once

#include "controls/HostedScreens.h"
#include "controls/SelectedTextSource.h"
#include "media/StudyPlayerBar.h"
#include "study/NextBackObj.h"

#include <QTimer>
#include <QWidget>
#include <memory>

class KeyDownRecord;
class MyGifCtl;
class NewCMD;
class NewEditor;
class PlayerCtl;
class QLabel;
class StarsCtl;
class card;
class cmd;

// The study screen, hosted by the main window in StudyMode: it asks the scheduler for each card, shows
// its front and back (the back behind "Show Answer" where the set checks answers), offers the stars a
// second later, saves and counts the rated card and moves on; Back and Next step over the cards shown,
// and the end panel offers the continuation that fits. The main window and the window navigation drive
// it; it raises no events. Besides rating, the learner can suspend, delete or edit the card shown, change
// the card set's style, open the help page and hand a selection to the card search, a new card or the
// language tools.
class StudyCardSetCtl : public QWidget, public StudyScreen, public SelectedTextSource, public StudyPlayerBar {
    Q_OBJECT
public:
    explicit StudyCardSetCtl(QWidget* parent = nullptr);
    ~StudyCardSetCtl() override;

    // ---- The hosted-screen interface --------------------------------------------------------------
    QWidget* screenWidget() override { return this; }
    // Loads the editor's documents once (waits for them, bounded) and shows it.
    void loadControl() override;
    bool saveThisCard() override;
    // The study help page (also F1).
    void HelpCMD_Click() override;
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

    // ---- Layout, texts, card commands ----------------------------------------------------------------
    // Lays the screen out for its size, the player bar and the reading direction; also after the player
    // bar shows or hides.
    void FormApperance() override;
    // The display-language pass over the captions.
    void SetTexts();
    // The suspend button's picture for the card on screen.
    void ButtonsStatus();
    // Switches the card's editing on or off (refused while this screen's recording runs).
    void EditorReadOnlyCmd_Click();
    QString GetSelectedText();
    void SuspendCardCMD_click();
    void DeleteCardCMD_click();
    void SettingsCMD_Click();
    void CMD7_Click();
    void CMD8_Click();
    void CMD9_Click();

    // ---- The player bar and the editor, for the audio player and the recording window ------------------
    void SetPlayerSliderToMax() override;
    void SetAudioVideoRateBtnPicture(qint32 xRate) override;
    bool PlayingAudioNow() const;
    void CancelRecording(const QString& fileName);
    void PlayerCtl1Visible(bool Visible) override;
    void SetSlider(qint32 xMin, qint32 xMax, qint32 xValue, const QString& DurationTxt,
                   const QString& xAudioFileName) override;
    void pausePicture() override;
    bool DragSeek() const override;
    void playPicture() override;
    void UpdateSliderValue(qint32 xValue, const QString& CTime) override;
    bool EditorReadOnly() const;
    bool InsertEditorData(const QString& htmlText, bool atEnd);

    // The selection the shortcut keys take while a control of the screen outside the editor has the focus.
    QString ControlTypeName() const override { return QStringLiteral("StudyCardSetCtl"); }
    QString SelectedText() override { return GetSelectedText(); }

    // ---- Child controls ---------------------------------------------------------------------------
    NewEditor* NewEditor1 = nullptr;
    StarsCtl* PassBottomsContainer = nullptr;
    cmd* DeleteCardCMD = nullptr;
    cmd* HelpCMD = nullptr;
    cmd* CMD7 = nullptr; // search for card
    cmd* CMD8 = nullptr; // create card
    cmd* CMD9 = nullptr; // language tools
    PlayerCtl* PlayerCtl1 = nullptr;
    QWidget* ShadowBarImg = nullptr;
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
    void mousePressEvent(QMouseEvent* event) override;

private:
    void buildControls();
    void buildCommandControls();
    void adjustEditorReadOnlyCmdPic();
    void showButtonTip(cmd* button);
    bool UserControl_KeyUp(int keyCode, int shift);
    // Esc: the main window's close by the user, which saves the card and goes back.
    void closeByUser();
    // Moves the main window with the mouse, as its caption would.
    void dragWindow();
    void AddCardToForwardAndBackwardList(const QString& cardId);
    void UpdateNavigationButtons();
    void WhenFinishAllCards();
    // The next card could not be chosen (a database could not be read): that is no end of the run.
    void WhenNoCardCanBeChosen(const QString& reason);
    // The offer label's look: plain "OR" or a clickable offer.
    void setOfferLook(bool clickable);
    // A card of the history loaded into ThisCard; entries whose card is gone are dropped on the way.
    bool loadHistoryCard(QString cardId);
    // Waits, letting events run, until the editor is loaded; false when the wait ran out.
    bool waitForEditor();
    void notice(const QString& text);

    qint32 m_SelectedCardSetID = 0;
    std::unique_ptr<NextBackObj> m_history;
    KeyDownRecord* m_keys = nullptr;
    QString CardTextSnapshot;
    bool TextsChanged = false;
    bool CardRated = false;
    bool SuspendToggled = false;
};
