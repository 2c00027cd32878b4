#pragma once

#include "browse/ListEngine.h"
#include "controls/PropertyBag.h"

#include <QList>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>
#include <memory>

class ListCMD;
class ListRecordset;
class MyGifCtl;
class Picture;
class QLabel;
class QMimeData;
class RowImage;
class Tracer;

// A list of any length shown through a small pool of ListCMD rows that scrolling refills from the
// list's own copy of the records (ListRS). The selection is held by record ID, so it survives
// scrolling. The kinds built on it (CardSetsList, the card list) fill the rows from a record and
// load the copy; everything else lives here: the pool and its layout, the scroll bar, selection,
// keys, mouse, hover, the wheel, the waiting state and the events.
//
// Sizes are twips. Hosts set the kind through the saved ListType (ReadProperties), load through the
// kind's loader and then navigate with the members below; while WaitingState is true they ignore
// the events.
class VirtualRowList : public QWidget, public PersistedProperties {
    Q_OBJECT
public:
    explicit VirtualRowList(QWidget* parent = nullptr);
    ~VirtualRowList() override;

    // The rows shown, the list's own copy; null until the first load.
    std::unique_ptr<ListRecordset> ListRS;
    // True while the list loads (and while a host works on its behalf): keys, scrolling and selection
    // changes are ignored. Set when the saved properties are read, cleared when the first load ends.
    bool WaitingState = false;
    qint32 getSelectedICardSetID = -1;
    QString getSelectedCardSetName;
    QString getSelectedItemOthers;

    QWidget* hwnd() { return this; }
    bool Enabled() const { return isEnabled(); }
    void setEnabled(bool value);
    // The right edge in the container, in twips.
    double Right() const;
    qint32 ListCount() const;

    virtual void Clear();
    void AfterLoading();
    void DisplayResults();
    void ShowWaitingGIF();
    void HideWaitingGIF();
    void GotoFirst();
    void GotoLast();
    bool GotoValue(qint32 xValue);
    void MoveUp();
    void MoveDown();
    void MovePageUp();
    void MovePageDown();
    void Scroll2Top();
    // Gives up the wheel tracing when this list holds it.
    void RemoveHook();
    void MyHookEvents_OnMouseWheelUp();
    void MyHookEvents_OnMouseWheelDown();

    // Saved properties.
    qint32 ListType() const { return m_ListType; }
    void setListType(qint32 value);
    qint32 CheckedColor() const { return m_CheckedColor; }
    void setCheckedColor(qint32 value);
    qint32 CheckedFontColor() const { return m_CheckedFontColor; }
    void setCheckedFontColor(qint32 value);
    qint16 FontSize() const { return m_FontSize; }
    void setFontSize(qint16 value);
    qint32 BackColor() const { return m_BackColor; }
    void setBackColor(qint32 value);

    void ReadProperties(const PropertyBag& bag) override;
    void WriteProperties(PropertyBag& bag) const override;

    // What the tests and the kinds read of the engine.
    qint16 VisibleRows() const { return m_rows; }
    bool ScrollBarShown() const { return m_barShown; }
    QScrollBar* VScroll1() const { return m_VScroll1; }
    // The scroll position and its range; a kind may keep them apart from the bar (a 32-bit adapter).
    virtual qint32 ScrollValue() const { return m_VScroll1->value(); }
    virtual qint32 ScrollMax() const { return m_VScroll1->maximum(); }
    int PoolSize() const { return int(m_ListCMD.size()); }
    ListCMD* Row(int index) const { return m_ListCMD.value(index); }
    RowImage* RowImageOf(int index) const { return m_SettingCMD.value(index); }
    qint16 SelectedRowIndex() const { return m_selectedIndex; }
    qint16 HoveredRowIndex() const { return m_hoveredIndex; }
    const QTimer& DetectMouseLeaveTimer() const { return m_DetectMouseLeaveTimer; }
    MyGifCtl* WaitingGIF() const { return m_WaitingGIF; }
    QLabel* NoDatatoPreviewLbl() const { return m_NoDatatoPreviewLbl; }
    // The separator lines drawn on the list's surface: x1, x2 and y in twips.
    struct Line {
        double x1;
        double x2;
        double y;
    };
    const QList<Line>& Separators() const { return m_lines; }

signals:
    void Click();
    void DblClick();
    void RightClick();
    void ListChanged();
    void SettingClick();
    void DeleteButton();
    void DataDropped(const QMimeData* Data);

protected:
    // The kind's step: caption and pictures of row index from the current record of ListRS.
    virtual void FillRow(int index) = 0;
    // The kind's look of the template row and its image, after the saved properties were read.
    virtual void SettleTemplateRow() {}
    // Whether rows have an image beside them (and on which side).
    bool HasImageColumn() const;
    bool ImageOnRight() const { return m_ListType == 2; }
    // The mark of a row's image for kinds that show the selection there; none for the others.
    virtual Picture SelectionMark(bool checked) const;

    // Engine steps the kinds call; the virtual ones a kind may replace.
    virtual void ClearSelection();
    virtual void ListCMD_Select(int Index);
    virtual bool IsSelectedItemShown() const;
    // Whether anything is selected, as keys and key-up events see it.
    virtual bool HasSelection() const { return getSelectedICardSetID != -1; }
    // The record a key brings back into view when the selection has scrolled away.
    virtual qint32 SelectedIdForKeys() const { return getSelectedICardSetID; }
    // Whether a shown record's row is checked.
    virtual bool IsRowChecked(qint32 id) const { return id == m_selectedId; }
    // The scroll position: set (clamped to the range; refills through the Change routine), lowest
    // value, and the range's Max as AdjustScrollMax computes it.
    virtual void SetScrollValue(qint32 value) { m_VScroll1->setValue(value); }
    virtual qint32 ScrollMinimum() const { return m_VScroll1->minimum(); }
    virtual void ApplyScrollMax(qint32 max);
    // Where a load leaves the scroll position, after AdjustScrollMax.
    virtual void AfterLoadingScroll() {}
    // The kind's keys beyond the engine's, at key-down (not while waiting), and its view of the state
    // the engine's keys act on.
    virtual void KeyDownExtra(int KeyCode, int Shift) {
        Q_UNUSED(KeyCode);
        Q_UNUSED(Shift);
    }
    virtual void AdjustKeyState(ListEngine::KeyState& state) const { Q_UNUSED(state); }
    virtual void ListCMD_MouseDown(int Index, qint16 Button);
    virtual void ListCMD_DblClick(int Index);
    virtual void RowMouseUp() { emit SettingClick(); }
    // The Change routine of the scroll position: refills the shown rows when it moved.
    void VScroll1_Change();
    void ShowEmptyNotice(bool shown);
    void UpdateScrollBarVisibility();
    void AdjustScrollMax();
    void ShowDisplayRecords();
    void ArrangeItems();
    // The first shown row carrying this record ID; -1 when none.
    int ShownRowOf(qint32 id) const;
    // The first pool row carrying this record ID (shown or not); -1 when none.
    int PoolRowOf(qint32 id) const;
    // The ID of ListRS's current record.
    qint32 CurrentId() const;
    // Sets the scroll value and refills even when the value stays (a forced refill).
    void SetScrollValueRefill(qint32 value);
    void ForgetShownValue() { m_lastShown = -1; }
    void SetLastKnownCount(qint32 count) { m_lastCount = count; }
    virtual void UpdateEmptyNotice();
    ListCMD* TemplateRow() const { return m_ListCMD.first(); }
    RowImage* TemplateImage() const { return m_SettingCMD.first(); }
    qint32 RememberedSelectedId() const { return m_selectedId; }
    void SetSelectedRowIndex(qint16 index) { m_selectedIndex = index; }

    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void UserControl_KeyDown(int KeyCode, int Shift);
    void UserControl_KeyUp(int KeyCode);
    void ListCMD_MouseEnter(int Index);
    void SettingCMD_MouseDown(int Index, qint16 Button);
    void DetectMouseLeaveTimer_Timer();
    void LoadRow(int index);
    void CentreNotices();
    void UserControl_Resize();
    void StartWheelTracing();
    void StopWheelTracing();

    QList<ListCMD*> m_ListCMD;
    QList<RowImage*> m_SettingCMD;
    QScrollBar* m_VScroll1 = nullptr;
    QTimer m_DetectMouseLeaveTimer;
    MyGifCtl* m_WaitingGIF = nullptr;
    QLabel* m_NoDatatoPreviewLbl = nullptr;
    std::unique_ptr<Tracer> m_MyHookEvents;

    qint16 m_rows = 0;
    bool m_barShown = false;
    qint32 m_lastShown = -1;
    qint32 m_selectedId = -1;
    qint16 m_selectedIndex = 0;
    qint16 m_hoveredIndex = -1;
    int m_keyCode = -1;
    int m_keyShift = -1;
    qint32 m_lastCount = 0;
    QList<Line> m_lines;

    qint32 m_ListType = 0;
    qint32 m_CheckedColor = 0xFF0000;
    qint32 m_CheckedFontColor = 0xFFFFFF;
    qint16 m_FontSize = 12;
    qint32 m_BackColor = 0xF0F0F0;
};
