#pragma once

#include "browse/VirtualRowList.h"

#include <QSet>
#include <memory>
#include <vector>

class CLongScroll;
class ListRecordset;
namespace platform {
class Recordset;
}

// The card list: one row per card with its front and a card icon (red when suspended, blue
// otherwise). ListType 1 is the card-set browser's list, where Ctrl-clicks select several cards;
// any other kind (5, the search results) holds one card at a time.
//
// The list scrolls through a 32-bit adapter bound to its bar, so it pages through any number of
// cards; positions 0 and 1 show the same rows. Its copy holds the card IDs in list order and reads
// the shown columns on demand. Hosts change the card database first and then mirror the change
// through AddNew, UpdateItemByValue and the removals, which touch only the copy.
class BrowseSetListCtl : public VirtualRowList {
    Q_OBJECT
public:
    explicit BrowseSetListCtl(QWidget* parent = nullptr);
    ~BrowseSetListCtl() override;

    // The selected card IDs in the order they were selected, joined by ","; "" when none.
    QString getMultiSelectedItems;
    // Caption of the row last selected by a plain click or key, or last double-clicked.
    QString getSelectedItemText;
    // Card set of the selected card while exactly one is selected; -1 after the selection is cleared.
    qint32 getSelectedItemCardSetID = -1;

    // Loads the cards of a recordset the host holds, or of a SELECT on the card database (which the
    // list reads its own way, so a large result costs the host nothing). A load that fails leaves the
    // list cleared and ready for input; false then.
    bool InitiateRS(const platform::Recordset& rows);
    bool InitiateRS(const QString& select);
    // Shows a copy the host loaded already (so that a copy that could not be read never replaces the
    // rows shown); false for a copy that is not loaded, which then clears the list like a failed load.
    bool InitiateRS(std::unique_ptr<ListRecordset> loaded);

    bool IsMultiSelection() const;
    // Selects every card in row order, letting window events run after each; a reload, clear,
    // removal, selection change or the list's end meanwhile stops it.
    void selectAll();

    void Clear() override;
    void AddNew(qint32 cardId, const QString& front, bool suspended, const QString& others);
    void UpdateItemByValue(const QString& cardId, const QString& front, bool suspended, const QString& others);
    void RemoveElementByValue(qint32 cardId);
    void RemoveSelectedItems();
    void RefreshItAfterRemove();

    void setBackColor(qint32 value);

    qint32 ScrollValue() const override;
    qint32 ScrollMax() const override;
    CLongScroll* VirtuaScrollBar() const { return m_VirtuaScrollBar; }
    bool MultiSelectionOn() const { return m_multi; }
    // The separator lines as last laid out: x2 and y in twips (every line starts at x 0).
    struct Separator {
        double x2;
        double y;
    };
    const QList<Separator>& CardSeparators() const { return m_separators; }

    // Bitmap resources of the row icons: suspended and not, in the browser's list and in others.
    static constexpr int kRedOnWhite = 32;
    static constexpr int kRedOnGrey = 75;
    static constexpr int kBlueOnWhite = 84;
    static constexpr int kBlueOnGrey = 85;

signals:
    void SelectAllPressed();

protected:
    void FillRow(int index) override;
    void SettleTemplateRow() override;
    void UpdateEmptyNotice() override;
    void ClearSelection() override;
    void ListCMD_Select(int Index) override;
    bool IsSelectedItemShown() const override;
    bool HasSelection() const override { return !m_selection.empty(); }
    qint32 SelectedIdForKeys() const override;
    bool IsRowChecked(qint32 id) const override { return m_selected.contains(id); }
    void SetScrollValue(qint32 value) override;
    qint32 ScrollMinimum() const override;
    void ApplyScrollMax(qint32 max) override;
    void AfterLoadingScroll() override { Scroll2Top(); }
    void KeyDownExtra(int KeyCode, int Shift) override;
    void AdjustKeyState(ListEngine::KeyState& state) const override;
    void ListCMD_MouseDown(int Index, qint16 Button) override;
    void ListCMD_DblClick(int Index) override;
    void RowMouseUp() override {}

    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool FinishLoad(bool loaded);
    void ExtractMultiSelectedItems();
    void AddToSelection(qint32 id);
    void RemoveFromSelection(qint32 id);
    void UpdateItemPictureByIndex(int index);
    void RefreshAfterCopyChange();
    void DrawSeparators();

    CLongScroll* m_VirtuaScrollBar = nullptr;
    bool m_multi = false;
    // Whether Ctrl was held at the press or key that is selecting a row now.
    bool m_ctrlHeld = false;
    // The selection: IDs in the order they entered it, and a lookup of them.
    std::vector<qint32> m_selection;
    QSet<qint32> m_selected;
    // Bumped by every change that ends a running selectAll.
    quint64 m_generation = 0;
    QList<Separator> m_separators;
};
