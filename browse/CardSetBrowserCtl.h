#pragma once

#include "controls/HostedScreens.h"
#include "controls/SelectedTextSource.h"

#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>

class BrowseSetListCtl;
class CardBackViewer;
class HtmlTextBox;
class QImage;
class KeyDownRecord;
class ListRecordset;
class QMenu;
class SelectListCtl;
class card;
class cmd;

// The screen on which the learner looks through one card set's cards, hosted by the main window in
// BrowseMode: all cards, the cards added today or the cards rated today, a live search over their
// fronts, the selected card's back in a read-only viewer, a chooser of another card set under the
// banner, and the commands on the selected cards (open, edit, delete, move). The main window, the form
// helpers and the card windows drive it through its members; it raises no events.
class CardSetBrowserCtl : public QWidget, public CardSetBrowserScreen, public SelectedTextSource {
    Q_OBJECT
public:
    explicit CardSetBrowserCtl(QWidget* parent = nullptr);
    ~CardSetBrowserCtl() override;

    // List modes (StartupFrmMode).
    static constexpr qint32 CardsAddedToday = 2;
    static constexpr qint32 BrowseAll = 3;
    static constexpr qint32 CardsRatedToday = 4;

    // The longest wait for the viewer's page at load, in milliseconds.
    int ViewerWaitMs = 15000;

    // ---- The hosted-screen interface ------------------------------------------------------------
    QWidget* screenWidget() override { return this; }
    void loadControl() override;
    // The card to select again when the list is reloaded; -1 none.
    qint32 PreCardID() const override { return m_PreCardID; }
    void setPreCardID(qint32 cardId) override { m_PreCardID = cardId; }
    // The list mode shown; 0 until the screen is first opened.
    qint32 StartupFrmMode() const override { return m_StartupFrmMode; }
    void setStartupFrmMode(qint32 listMode) override { m_StartupFrmMode = listMode; }
    // The card whose back the viewer shows; none after every list load, multi-selection and search.
    std::shared_ptr<card> xCard() const override { return m_xCard; }
    void setXCard(std::shared_ptr<card> selected) override { m_xCard = std::move(selected); }
    void SetBannerLBL(const QString& name) override;
    qint32 SelectedCardSetID() const override { return m_SelectedCardSetID; }
    void setSelectedCardSetID(qint32 cardSetId) override { m_SelectedCardSetID = cardSetId; }
    void SelectMode(qint32 listMode) override;

    // ---- The shortcut keys' view ----------------------------------------------------------------
    QString ControlTypeName() const override { return QStringLiteral("CardSetBrowserCtl"); }
    QString SelectedText() override { return GetSelectedText(); }

    // ---- Public members -------------------------------------------------------------------------
    QWidget* hwnd() { return this; }
    void SetTexts();
    QString GetSelectedText();
    void FormApperance();
    // Reads the list again: the search when the box holds text, else the mode (PreCardID selected again).
    void RefreshDisplay() override;
    QString getMultiSelectedItems() const override;
    void GotoLast() override;
    bool GotoValue(qint32 cardId) override;
    void RemoveElementByValue(qint32 cardId) override;
    void RemoveSelectedItems();
    void UpdateItemByValue(const QString& cardId, const QString& xCardFront, bool xSuspendStatus,
                           const QString& others) override;
    void setBackData(const QString& html) override;

    // ---- Commands (public so that the keys, the menu and tests reach them) ------------------------
    void SearchLikeSub();
    // The list's context menu as it would show now (ids in the actions' data); the caller owns it.
    QMenu* buildContextMenu();
    // Runs a context-menu command by its id (1 select all, 2 edit, 3 create, 4 delete, 5 move, 6 search).
    void RunMenuCommand(int id);
    void SelectAllCardsMnu();
    void EditCardMnu();
    void DeleteCardSub();
    void MoveCardsMnu();
    // False when a selected card is open in a card window (each such window is brought forward).
    bool SelectedCardsAreClosed();
    void List2_Click();
    void List2_DblClick();
    void BannerLBL_Click();
    void SelectListCtl1_DblClick();
    void HideChooser();
    void CreateCardCMD_Click();
    void SearchCmd_Click();
    void LangToolsCMD_Click();
    // The close request of the back button and of Escape in the search box or the viewer.
    void LeaveScreen();
    // The statement of a mode's list; "" for other values.
    QString ModeStatement(qint32 mode) const;
    // The search statement of the current mode for a text (quoted here).
    QString SearchStatement(const QString& text) const;
    // The tool buttons' tips.
    static QString ToolTipText(const QString& buttonName);

    // ---- Child controls -------------------------------------------------------------------------
    cmd* BackCMD = nullptr;
    cmd* BannerLBL = nullptr;
    QWidget* ShadowBarImg = nullptr;
    QWidget* Picture1 = nullptr;
    QWidget* Frame1 = nullptr;
    cmd* CreateCardCMD = nullptr;
    cmd* SearchCmd = nullptr;
    cmd* LangToolsCMD = nullptr;
    cmd* BrowseAllCMD = nullptr;
    cmd* CardsAddedTodayCMD = nullptr;
    cmd* CardsStudiedTodayCMD = nullptr;
    QWidget* Image1 = nullptr;
    QWidget* Image2 = nullptr;
    QWidget* Image3 = nullptr;
    HtmlTextBox* searchDBtxt = nullptr;
    BrowseSetListCtl* List2 = nullptr;
    // The back viewer; nullptr when none could be made (the screen works without it).
    CardBackViewer* NewEditor1 = nullptr;
    SelectListCtl* SelectListCtl1 = nullptr;
    cmd* notificationLBL = nullptr;
    KeyDownRecord* Keys = nullptr;

    // The picture key each mode button shows now ("browse", "addgray", ...).
    QString ModeButtonPictureKey(const cmd* button) const;
    // The picture of the image list by key; empty for an unknown key.
    static QImage ModePicture(const QString& key);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void connectControls();
    void MirrorControls();
    void ShowModeButtons();
    void styleModeButton(cmd* button, const QString& pictureKey, bool active, const QString& caption);
    void setBannerIcon(bool chooserOpen);
    bool Keys_KeyUp(int keyCode, int shift);
    void searchDBtxt_Change(const QString& txt);
    void searchDBtxt_KeyPress(qint16 keyAscii);
    void ShowToolTipFor(cmd* button);
    // The list shows the rows of a loaded copy; a copy that could not be read changes nothing.
    bool LoadList(std::unique_ptr<ListRecordset> copy);
    bool viewerAlive() const;
    // Gives the viewer a back; true when it took it.
    bool showBack(const QString& html);

    qint32 m_StartupFrmMode = 0;
    std::shared_ptr<card> m_xCard;
    // The card whose back the viewer took from the list's click; -1 after any other back. A click on the
    // card whose back is shown changes nothing, a click on any other card (or on this one after a back
    // the viewer did not take) shows its back.
    qint32 m_shownBackId = -1;
    qint32 m_PreCardID = -1;
    qint32 m_SelectedCardSetID = 0;
    QPointer<QWidget> m_viewerWidget;
    QHash<const cmd*, QString> m_modePictures;
    bool m_loaded = false;
    QElapsedTimer m_chooserClosed; // when a chooser choice last closed the chooser
    bool m_deleting = false;
    bool m_selectingAll = false;
};
