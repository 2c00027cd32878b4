#pragma once

#include "controls/CreateCardWindow.h"

#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <optional>

class KeyDownRecord;
class NewCMD;
class NewEditor;
class QLabel;
class SelectListCtl;
class cmd;

// The window in which the learner writes one new card: a card set chosen in the drop-down picker, the
// front and back in a card editor, the "Show Duplicates" link while the front exists already in some
// card set, and the save with the first review in ten minutes or tomorrow. Modeless, owned by the main
// window; any number may be open, each found by its Tag "CreateCardFrm" (its object name).
//
// Only the learner's close (close box, Alt+F4, Escape, Cancel) asks before inputs are lost; the save and
// the owner's unload close without a question. A card the store refuses keeps the window open.
class CreateCardFrm : public QWidget, public CreateCardWindow {
    Q_OBJECT
public:
    explicit CreateCardFrm(QWidget* owner = nullptr);
    ~CreateCardFrm() override;

    // Makes a new window over the main window and returns it at once (nullptr when it could not be made);
    // its editor's pages load without a wait, and in their answer the window gets the texts and the card
    // set chosen (-1: none) and shows. Opening() until then.
    static CreateCardFrm* Open(const QString& front, const QString& back, qint32 cardSetId);
    // Makes a window ahead of the next opening, hidden, its editor's pages loading without a wait, and
    // from then on keeps a closed window, emptied, for the next opening while no other is kept: an
    // opening then only fills and shows it. Nothing when one is kept, or without a main window.
    static void Prepare();
    // The window kept for the next opening once its pages are loaded, while it is not taken (tests).
    static CreateCardFrm* Prepared();
    // No window is made ahead or kept any more; the kept one goes (tests).
    static void EndKeeping();

    QString CaptionW() const { return windowTitle(); }
    void setCaptionW(const QString& caption) { setWindowTitle(caption); }
    QWidget* Parent() const { return m_parent; }
    void setParentForm(QWidget* owner) { m_parent = owner; }

    // CreateCardWindow
    bool UserInputsExists() override;
    QString PreSearchedCardFront() const override { return m_preSearchedCardFront; }
    bool Opening() const override { return m_opening; }
    void setPreSearchedCardFront(const QString& front) { m_preSearchedCardFront = front; }

    // The load step: the editor's documents (without a wait), then the texts through the translation and
    // then() (nothing when the window is gone first).
    void Form_Load(std::function<void()> then);
    // The save command (the click of CreateCard).
    void CreateCard_Click();
    // The duplicate check (a tick of CheckFrontChangesTimer).
    void CheckFrontChangesTimer_Timer();
    // Opens the picker, or closes it naming the chosen card set on the bar.
    void SelectListCMD_Click();
    // Closes the window from code: nothing is asked.
    void Unload();
    // The learner's close, as the close box gives it (Escape, Cancel and the editor's Escape send it).
    void CloseByUser();

    // The first-review menu at the save button's bottom-left corner: 1 in ten minutes, 2 tomorrow, 0
    // dismissed.
    int ShowFirstReviewMenu();

    static constexpr int DesignWidth = 9930;  // twips, client area
    static constexpr int DesignHeight = 6705; // twips
    static constexpr int HelpLeft = 25;       // twips, left-to-right
    static constexpr int BarLeft = 645;       // twips, left-to-right

    cmd* HelpCMD = nullptr;
    cmd* SelectListCMD = nullptr;
    cmd* LangToolsCMD = nullptr;
    cmd* SearchCardCMD = nullptr;
    QLabel* ShadowBarImg = nullptr;
    NewEditor* NewEditor1 = nullptr;
    SelectListCtl* SelectListCtl1 = nullptr;
    QLabel* FooterLBL = nullptr;
    QLabel* Image1 = nullptr;
    NewCMD* CreateCard = nullptr;
    NewCMD* CancelCmd = nullptr;
    QLabel* ShowDuplicatesLBL = nullptr;
    cmd* notificationLBL = nullptr;
    QTimer CheckFrontChangesTimer;
    KeyDownRecord* Keys = nullptr;

    // True while the picker is open (the bar shows the up chevron).
    bool PickerOpen() const;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct PendingOpen {
        QString front;
        QString back;
        qint32 cardSetId = -1;
    };
    // The kept window when it was made for this owner, data folder and display language (one whose
    // pages still load is taken too, and shows once they are there); null when there is none to take.
    static CreateCardFrm* takeKept(QWidget* owner);
    // At an accepted close: true when this window stays, hidden and emptied, for the next opening.
    bool keepForNextCard();
    // Everything the window shows back as a new window shows it, before its next card.
    void clearForNextCard();
    void buildControls();
    // Open's steps once the editor is loaded: the texts, the card set, the window shown.
    void showFilled(const QString& front, const QString& back, qint32 cardSetId, QWidget* owner);
    void Form_Resize();
    // True when the window may close; byUser: the learner's close, which asks before inputs are lost.
    bool Form_QueryUnload(bool byUser);
    bool Form_KeyUp(int keyCode, int shift);
    void NewEditor1_CardFrontChanged(const QString& text);
    void SelectListCtl1_DblClick();
    void HidePicker();
    void ShowDuplicatesLBL_Click();
    void HelpCMD_Click();
    void SearchCardCMD_Click();
    void LangToolsCMD_Click();
    void hoverTip(cmd* button, const QString& text, int timeoutMs);
    // The browsed set in the main window's browser shows the new card.
    void UpdateStartUpFrmAfterClosing();
    void notice(QWidget* target, const QString& text, int timeoutMs);

    QPointer<QWidget> m_parent;
    QString m_preSearchedCardFront;
    bool m_closeByUser = false;
    bool m_closedFromCode = false;
    bool m_saving = false;
    bool m_opening = false;
    // Kept for the next opening when it closes (a window of a program that makes them ahead).
    bool m_reusable = false;
    // The load made ahead is done, and the opening that took the window while it loaded.
    bool m_loadDone = false;
    std::optional<PendingOpen> m_pendingOpen;
    // What the pages were written for: a window kept across a change of either is not used again.
    QString m_madeForDataPath;
    QString m_madeForLanguage;
    // Counts the cards the window was opened for: work that outlives its card stops.
    int m_openings = 0;
};
