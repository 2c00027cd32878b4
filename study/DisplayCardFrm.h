#pragma once

#include "controls/DisplayCardWindow.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>

class KeyDownRecord;
class NewEditor;
class SelectListCtl;
class ShadowStrip;
class StarsCtl;
class card;
class cmd;

// The "Card Preview" window: one stored card outside the study screen, owned by the main window. The
// learner reads it, switches it to editing, moves it to another card set, suspends, deletes or rates it;
// everything is written in one save when the window closes, and a rating here reschedules the card
// without counting in the session counters or today's statistics. Several may be open, one per card.
//
// A close by the learner (the close box, a star, the delete button, Esc) keeps the card-set browser in
// step and keeps the window open with a notice when the store refuses the save; a close by the program
// (close() from elsewhere, the program ending) saves and goes.
class DisplayCardFrm : public QWidget, public DisplayCardWindow {
    Q_OBJECT
public:
    explicit DisplayCardFrm(QWidget* owner = nullptr);
    ~DisplayCardFrm() override;

    QString CaptionW() const { return m_CaptionW; }
    void setCaptionW(const QString& text);
    // The window that opened it (the main window); empty after closing.
    QPointer<QWidget> Parent;

    // The close logic: Cancel true keeps the window open; UnloadMode 0 is a close by the learner or by
    // the window itself, any other value a close by the program.
    void Form_QueryUnload(bool& Cancel, int UnloadMode);
    // Shows the card, switched to editing when asked; the window keeps the caller's object and changes it
    // when it saves. A window without its editor's pages (one not made ahead of its card) loads them
    // first, without a wait, and shows the card in their answer; when they could not be written the
    // window goes without touching the card.
    void SetCard(std::shared_ptr<card> xCard, bool editing = false);
    void ValidateCardFront() override;
    void EditorReadOnlyCmd_Click();
    // The card shown; empty before SetCard and after closing.
    std::shared_ptr<card> Card2Edit;

    // ---- What the form helpers ask of a card window ----------------------------------------------------
    qint32 Card2EditID() const override;
    QString EditorFrontData() override;
    QString EditorBackData() override;
    QWidget* notificationLBL() override;

    // The card set a save writes: the picker's choice, or the card's own set when that is none or gone.
    qint32 TargetCardSetID() const;
    bool CardLoaded() const { return m_CardLoaded; }

    // ---- Child controls ------------------------------------------------------------------------------
    cmd* HelpCMD = nullptr;
    QWidget* Picture1 = nullptr;
    cmd* DeleteCardCMD = nullptr;
    cmd* SuspendCardCMD = nullptr;
    StarsCtl* PassBottomsContainer = nullptr;
    cmd* LangToolsCMD = nullptr;
    cmd* SearchCardCMD = nullptr;
    cmd* EditorReadOnlyCmd = nullptr;
    cmd* SelectListCMD = nullptr;
    SelectListCtl* SelectListCtl1 = nullptr;
    ShadowStrip* ShadowBarImg = nullptr;
    NewEditor* NewEditor1 = nullptr;

    // ---- Handlers (public so that tests reach them as the learner does) ----------------------------------
    void HelpCMD_Click();
    void SelectListCMD_Click();
    void SuspendCardCMD_click();
    void DeleteCardCMD_click();
    void SearchCardCMD_Click();
    void LangToolsCMD_Click();
    void StarClick(qint16 SelectedStarIndex);

    // Bitmap resources of the buttons whose picture shows a state.
    static constexpr int SuspendPicture = 33;
    static constexpr int UnsuspendPicture = 34;
    static constexpr int EditPicture = 39;
    static constexpr int LockEditPicture = 40;
    static constexpr int PickerClosedPicture = 78;
    static constexpr int PickerOpenPicture = 79;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    // SetCard once the editor's pages are there.
    void showLoadedCard(std::shared_ptr<card> xCard, bool editing);
    void arrange();
    void ShowCardStatus();
    void ShowRatingStars();
    void adjustEditorReadOnlyCmdPic();
    // Closes the picker; confirm takes its row as the card's set (the chooser then names it).
    void closePicker(bool confirm);
    void pickerHidden();
    bool saveThisCard();
    void UpdateStartUpFrmAfterClosing();
    void RemoveThisCardFromStudyForm(qint32 cardId);
    bool Form_KeyUp(int keyCode, int shift);
    void showButtonTip(cmd* button);
    // The window's own close (a star, the delete button, Esc): counts as the learner's.
    void closeBySelf();
    void notice(const QString& text);
    void dragWindow();

    QString m_CaptionW;
    KeyDownRecord* m_keys = nullptr;
    cmd* m_notificationLBL = nullptr;
    bool m_CardLoaded = false;
    // The card to show once the editor's pages are loaded, and whether to switch it to editing then.
    std::shared_ptr<card> m_pendingCard;
    bool m_pendingEditing = false;
    bool ClosingStarted = false;
    bool TextsChanged = false;
    // The texts as the editor holds them after SetCard: the card's own until the pages have answered.
    QString LoadedTexts;
    bool m_loadedTextsKnown = false;
    bool CardRated = false;
    bool SuspendToggled = false;
    bool CardSetChanged = false;
    bool DeleteRequested = false;
    qint32 LoadedCardSetID = 0;
    qint16 ChosenStarIndex = 0;
    QString ChosenDueDate;
    // The chooser's last confirmed set and the caption that names it.
    qint32 m_confirmedSetID = -1;
    QString m_confirmedCaption;
    bool m_closingBySelf = false;
    bool m_closedByProgram = false;
};
