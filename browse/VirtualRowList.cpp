/*
 * Shows a recordset of card sets through a fixed pool of row widgets (ListCMD, with a RowImage
 * beside each row when the kind has an image column) that are refilled as the scroll bar moves, so
 * only as many widgets exist as rows fit. A resize sets m_rows from the template row's height.
 * DisplayResults grows or hides the pool, ArrangeItems places it and records the separator lines
 * for paintEvent, and ShowDisplayRecords fills the rows from ListRS starting at the scroll value.
 * The selection is held by record ID, and rows are re-checked from IsRowChecked each time they are
 * filled. Keys go through ListEngine, and the wheel reaches the list through one program-wide
 * Tracer hook held by the focused list. While WaitingState is set (by ReadProperties and
 * ShowWaitingGIF, cleared by HideWaitingGIF), keys, scroll moves and row selection do nothing.
 */
#include "browse/VirtualRowList.h"

#include "browse/HookedList.h"
#include "browse/ListEngine.h"
#include "browse/ListRecordset.h"
#include "browse/RowImage.h"
#include "browse/Tracer.h"
#include "controls/DrawnControl.h"
#include "controls/FormsModule.h"
#include "controls/ListCMD.h"
#include "controls/MyGifCtl.h"
#include "controls/mCommon.h"
#include "platform/Twips.h"
#include "platform/gui/Keys.h"
#include "store/BaseMod.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QLabel>
#include <QPainter>

using OleColor::RGB;
using platform::Twips::RoundHalfEven;
using namespace platform::Keys;

namespace {

// Geometry is worked out in twips, as the properties and ListEngine use them, and turned into
// pixels only when a widget is placed; TPPX and TPPY convert the other way.
constexpr int TPPX = platform::Twips::TwipsPerPixelX;
constexpr int TPPY = platform::Twips::TwipsPerPixelY;

int PxX(double twips) {
    return platform::Twips::ToPixelsX(twips);
}
int PxY(double twips) {
    return platform::Twips::ToPixelsY(twips);
}

// The list's scroll bar: the list scrolls by the wheel one row a turn (through its tracing), so the
// bar passes wheel turns on to the list instead of scrolling by itself.
class ListScrollBar : public QScrollBar {
public:
    using QScrollBar::QScrollBar;

protected:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::Wheel) {
            // Ignored and unhandled, the wheel event goes on to the parent list, whose traced
            // handling moves it one row.
            event->ignore();
            return false;
        }
        return QScrollBar::event(event);
    }
};

// Layout passes paint once: updates stay off until the guard ends, on every path. Only the list's own
// switch is put back: updates that are off because the host holds its painting come back with the host's.
class UpdatesOff {
public:
    // m_was records whether the list's own switch was on, not whether updates were enabled. A
    // nested guard, as in ArrangeItems called from DisplayResults, finds the switch already off,
    // puts back off, and leaves the outer guard to turn it on.
    explicit UpdatesOff(QWidget* widget)
        : m_widget(widget), m_was(!widget->testAttribute(Qt::WA_ForceUpdatesDisabled)) {
        m_widget->setUpdatesEnabled(false);
    }
    ~UpdatesOff() { m_widget->setUpdatesEnabled(m_was); }
    UpdatesOff(const UpdatesOff&) = delete;
    UpdatesOff& operator=(const UpdatesOff&) = delete;

private:
    QWidget* m_widget;
    bool m_was;
};

} // namespace

VirtualRowList::VirtualRowList(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    setAttribute(Qt::WA_OpaquePaintEvent);

    auto* row = new ListCMD(this);
    row->ReadProperties(PropertyBag(QVariantMap{{QStringLiteral("Caption"), QStringLiteral("ListCMD")}}));
    row->resize(PxX(2625), PxY(420));
    m_ListCMD.append(row);
    auto* image = new RowImage(this);
    m_SettingCMD.append(image);
    // Row 0 and its image exist already, so LoadRow(0) only hides and wires them. LoadRow must run
    // once per index, since each call connects the signals again.
    LoadRow(0);

    m_VScroll1 = new ListScrollBar(Qt::Vertical, this);
    m_VScroll1->setFocusPolicy(Qt::NoFocus);
    // The value counts records from 1, as the recordset's absolute position does in
    // ShowDisplayRecords; the maximum is set by ApplyScrollMax once a count is known.
    m_VScroll1->setRange(1, 32767);
    m_VScroll1->setValue(1);
    m_VScroll1->hide();
    // The filter routes the child's keys to the list (see eventFilter); the same is done for the
    // notices and for every pool row and image.
    m_VScroll1->installEventFilter(this);
    connect(m_VScroll1, &QScrollBar::valueChanged, this, &VirtualRowList::VScroll1_Change);

    // Hover is ended by polling: every 200 ms the timer checks whether the cursor has left the
    // hovered row.
    m_DetectMouseLeaveTimer.setInterval(200);
    connect(&m_DetectMouseLeaveTimer, &QTimer::timeout, this, &VirtualRowList::DetectMouseLeaveTimer_Timer);

    m_WaitingGIF = new MyGifCtl(this);
    m_WaitingGIF->ReadProperties(PropertyBag());
    m_WaitingGIF->resize(PxX(480), PxY(480));
    m_WaitingGIF->hide();
    m_WaitingGIF->installEventFilter(this);

    m_NoDatatoPreviewLbl = new QLabel(this);
    m_NoDatatoPreviewLbl->setFont(DrawnPaint::CaptionFont(QStringLiteral("Tahoma"), 12));
    QPalette palette = m_NoDatatoPreviewLbl->palette();
    palette.setColor(QPalette::WindowText, OleColor::ToQColor(0xFF0000));
    m_NoDatatoPreviewLbl->setPalette(palette);
    m_NoDatatoPreviewLbl->setAlignment(Qt::AlignCenter);
    m_NoDatatoPreviewLbl->setWordWrap(true);
    m_NoDatatoPreviewLbl->setText(QStringLiteral("NoDatatoPreviewLbl"));
    m_NoDatatoPreviewLbl->hide();
    m_NoDatatoPreviewLbl->installEventFilter(this);
}

// Gives up the program-wide wheel hook if this list holds it, so FormsModule::HookedList is not
// left naming a destroyed list.
VirtualRowList::~VirtualRowList() {
    RemoveHook();
}

// ---- properties -------------------------------------------------------------------------------

void VirtualRowList::setEnabled(bool value) {
    QWidget::setEnabled(value);
    PropertyChanged("Enabled");
}

// Measured in twips and in the parent's coordinates: x 10 and width 100 pixels give 110 times
// TPPX.
double VirtualRowList::Right() const {
    return double(x() + width()) * TPPX;
}

qint32 VirtualRowList::ListCount() const {
    return ListRS ? ListRS->recordCount() : 0;
}

void VirtualRowList::setListType(qint32 value) {
    // Only stored: HasImageColumn reads it, so the layout follows at the next ArrangeItems or
    // ShowDisplayRecords.
    m_ListType = value;
    PropertyChanged("ListType");
}

void VirtualRowList::setCheckedColor(qint32 value) {
    m_CheckedColor = value;
    TemplateRow()->setCheckedColor(value);
    PropertyChanged("CheckedColor");
}

void VirtualRowList::setCheckedFontColor(qint32 value) {
    m_CheckedFontColor = value;
    TemplateRow()->setCheckedFontColor(value);
    PropertyChanged("CheckedFontColor");
}

void VirtualRowList::setFontSize(qint16 value) {
    m_FontSize = value;
    TemplateRow()->setFontSize(value);
    QFont own = font();
    // Sizes of 0 or less become 1 point, since a font needs a positive point size.
    own.setPointSizeF(value > 0 ? value : 1);
    setFont(own);
    PropertyChanged("FontSize");
}

void VirtualRowList::setBackColor(qint32 value) {
    m_BackColor = value;
    TemplateRow()->setBackColor(value);
    update();
    PropertyChanged("BackColor");
}

void VirtualRowList::ReadProperties(const PropertyBag& bag) {
    bag.Read<qint32>("ListType", m_ListType, 0);
    bag.Read<qint32>("CheckedColor", m_CheckedColor, 0xFF0000);
    bag.Read<qint32>("CheckedFontColor", m_CheckedFontColor, 0xFFFFFF);
    bag.Read<qint16>("FontSize", m_FontSize, 12);
    bag.Read<qint32>("BackColor", m_BackColor, RGB(240, 240, 240));
    m_hoveredIndex = -1;
    // WaitingState stays set until AfterLoading hides the waiting animation, so the list ignores
    // keys and scrolling while its data loads.
    WaitingState = true;
    ListCMD* row = TemplateRow();
    row->setCheckedColor(m_CheckedColor);
    row->setCheckedFontColor(m_CheckedFontColor);
    row->setFontSize(m_FontSize);
    row->setBackColor(m_BackColor);
    row->setBorder(false);
    SettleTemplateRow();
    // A host may size the list before it loads the layout: the rows follow the template's height.
    UserControl_Resize();
}

void VirtualRowList::WriteProperties(PropertyBag& bag) const {
    bag.WriteProperty("ListType", m_ListType);
    bag.WriteProperty("CheckedColor", m_CheckedColor);
    bag.WriteProperty("CheckedFontColor", m_CheckedFontColor);
    // 12 is passed as the default, the same value ReadProperties falls back to.
    bag.WriteProperty("FontSize", m_FontSize, qint16(12));
    bag.WriteProperty("BackColor", m_BackColor);
}

bool VirtualRowList::HasImageColumn() const {
    // Kinds 0, 2 and 3 put a RowImage beside each row; any other kind has rows alone, and only row
    // 0 keeps an image.
    return m_ListType == 0 || m_ListType == 2 || m_ListType == 3;
}

// Returns a null picture, so ClearSelection and ListCMD_Select leave the row images as they are.
Picture VirtualRowList::SelectionMark(bool) const {
    return {};
}

// ---- the pool ---------------------------------------------------------------------------------

void VirtualRowList::LoadRow(int index) {
    // Returns the existing pool row when there is one, as for row 0; otherwise it creates a row
    // that copies each look property of the template.
    ListCMD* row = m_ListCMD.value(index);
    if (!row) {
        // A new row takes the template's current look.
        const ListCMD* model = TemplateRow();
        row = new ListCMD(this);
        row->setCheckedColor(model->CheckedColor());
        row->setCheckedFontColor(model->CheckedFontColor());
        row->setBackColor(model->BackColor());
        row->setFontSize(model->FontSize());
        row->setBorder(model->Border());
        row->setCentered(model->Centered());
        row->setDisableHoverEffect(model->DisableHoverEffect());
        row->resize(model->size());
        m_ListCMD.append(row);
    }
    row->hide();
    row->Others.clear();
    // Drops go to the list, never to a row.
    row->setAcceptDrops(false);
    row->installEventFilter(this);
    connect(row, &ListCMD::MouseDown, this, [this, index](qint16 button) { ListCMD_MouseDown(index, button); });
    connect(row, &ListCMD::MouseUp, this, [this] { RowMouseUp(); });
    connect(row, &ListCMD::DblClick, this, [this, index] { ListCMD_DblClick(index); });
    connect(row, &ListCMD::MouseEnter, this, [this, index] { ListCMD_MouseEnter(index); });

    // Only kinds with an image column give rows after 0 an image. So m_SettingCMD can be shorter
    // than the pool, and it is read with value(), which yields null past its end.
    if (index > 0 && !HasImageColumn())
        return;
    RowImage* image = m_SettingCMD.value(index);
    if (!image) {
        image = new RowImage(this);
        image->resize(TemplateImage()->size());
        image->setPicture(TemplateImage()->picture());
        m_SettingCMD.append(image);
    }
    image->hide();
    image->installEventFilter(this);
    connect(image, &RowImage::MouseDown, this, [this, index](qint16 button) { SettingCMD_MouseDown(index, button); });
    connect(image, &RowImage::MouseUp, this, &VirtualRowList::SettingClick);
}

void VirtualRowList::DisplayResults() {
    // Nothing happens without records; the pool never shrinks.
    if (!ListRS || ListCount() < 1)
        return;
    UpdatesOff guard(this);
    // Grows the pool up to m_rows, or hides the rows past it while keeping them. With m_rows 8 and
    // 5 rows, rows 5 to 7 are loaded; if m_rows later falls to 6, rows 6 and 7 are hidden and
    // cleared.
    if (m_rows > 0 && PoolSize() < m_rows) {
        for (int i = PoolSize(); i < m_rows; ++i)
            LoadRow(i);
    } else if (m_rows > 0) {
        for (int i = m_rows; i < PoolSize(); ++i) {
            ListCMD* row = m_ListCMD[i];
            row->setValue2Str(-1);
            row->Others.clear();
            row->hide();
            if (RowImage* image = m_SettingCMD.value(i))
                image->hide();
        }
    }
    ArrangeItems();
}

void VirtualRowList::ArrangeItems() {
    UpdatesOff guard(this);
    // W is the list's width in twips; top starts 10 twips down and each row advances it by its
    // rounded height, and the first line runs across the top.
    const double W = double(width()) * TPPX;
    m_lines.clear();
    m_lines.append({0, W, 0});
    double top = 10;
    const bool imageColumn = HasImageColumn();
    const double imageW = double(TemplateImage()->width()) * TPPX;
    const double imageH = double(TemplateImage()->height()) * TPPY;
    const double bar = m_barShown ? ListEngine::ScrollBarWidth : 0;
    const qint32 count = ListCount();
    for (int i = 0; i < PoolSize(); ++i) {
        ListCMD* row = m_ListCMD[i];
        const double rowH = double(row->height()) * TPPY;
        // Centres the image on its row: a 420-twip row and a 240-twip image give round(210 - 120)
        // = 90.
        const double offset = double(RoundHalfEven(rowH / 2 - imageH / 2));
        double rowLeft = 0;
        double rowW = W - bar;
        if (imageColumn) {
            // With an image column, the row loses the image's width, the bar's width and a 25-twip
            // gap. The image sits either at the left with the row after it, or at the right edge
            // before the bar.
            rowW = W - imageW - bar - 25;
            double imageLeft = 0;
            if (ImageOnRight()) {
                imageLeft = W - imageW - bar;
            } else {
                rowLeft = imageW + 25;
            }
            if (RowImage* image = m_SettingCMD.value(i))
                image->move(PxX(imageLeft), PxY(top + offset));
        }
        row->setGeometry(PxX(rowLeft), PxY(top), std::max(0, PxX(rowW)), PxY(rowH));
        // Reads the hidden state as the last fill left it, so slots past the record count get
        // lines under them, for example rows 3 and 4 of a pool of 5 holding 3 records.
        if (row->isHidden() && i + 1 > count) {
            // An empty slot below the last record keeps a line along its bottom edge.
            const double y = top + rowH;
            if (imageColumn && !ImageOnRight())
                m_lines.append({imageW, W, y});
            else
                m_lines.append({0, rowW, y});
        }
        top += double(RoundHalfEven(rowH));
    }
    update();
}

void VirtualRowList::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // WA_OpaquePaintEvent is set, so the whole area is filled each time before the separator lines
    // are drawn.
    painter.fillRect(rect(), OleColor::ToQColor(mCommon::ResolveColour(m_BackColor)));
    painter.setPen(OleColor::ToQColor(RGB(212, 212, 212)));
    for (const Line& line : m_lines)
        painter.drawLine(PxX(line.x1), PxY(line.y), PxX(line.x2), PxY(line.y));
}

// ---- scrolling --------------------------------------------------------------------------------

void VirtualRowList::UpdateScrollBarVisibility() {
    const bool needed = ListEngine::ScrollBarNeeded(m_rows, ListCount());
    // Acts only on a change: the bar's width comes off the rows, so they are re-arranged before
    // the bar shows or hides.
    if (needed == m_barShown)
        return;
    m_barShown = needed;
    ArrangeItems();
    m_VScroll1->setVisible(needed);
}

void VirtualRowList::AdjustScrollMax() {
    if (!ListRS)
        return;
    ApplyScrollMax(ListEngine::ScrollMax(m_rows, ListCount()));
}

void VirtualRowList::ApplyScrollMax(qint32 max) {
    // Min stays 1; an empty list's Max of 0 leaves the hidden bar at 1. A click beside the thumb
    // pages by the shown rows, and the thumb's length shows how much of the list they are.
    m_VScroll1->setMaximum(std::max(1, max));
    m_VScroll1->setPageStep(std::max<int>(1, m_rows));
}

void VirtualRowList::ShowDisplayRecords() {
    // Moves ListRS's current record; callers that need the old position, such as VScroll1_Change,
    // save it and put it back.
    if (!ListRS)
        return;
    if (ListCount() == 0) {
        Clear();
        return;
    }
    // With the bar shown, its value is the absolute position of the top row, at least 1; without
    // it the fill starts at the first record.
    if (m_barShown)
        ListRS->setAbsolutePosition(std::max(1, ScrollValue()));
    else
        ListRS->moveFirst();
    const bool imageColumn = HasImageColumn();
    // Fills at most m_rows rows and never goes past the pool; rows reached after the last record
    // are hidden, emptied and unchecked.
    const int last = std::min<int>(m_rows, PoolSize());
    for (int i = 0; i < last; ++i) {
        ListCMD* row = m_ListCMD[i];
        RowImage* image = imageColumn ? m_SettingCMD.value(i) : nullptr;
        if (ListRS->eof()) {
            if (image)
                image->hide();
            row->Others.clear();
            row->hide();
            row->Checked = false;
            continue;
        }
        row->show();
        const qint32 id = CurrentId();
        row->setValueStr(QString::number(id));
        // Checked first: the kind's step shows the selection mark from it.
        row->Checked = IsRowChecked(id);
        FillRow(i);
        if (image)
            image->show();
        row->redraw();
        ListRS->moveNext();
    }
}

void VirtualRowList::VScroll1_Change() {
    // Refills only for a real move: m_lastShown is the value last shown, so a repeated value is
    // skipped unless a caller has reset it to -1.
    if (WaitingState || !ListRS || ListCount() <= 1 || !m_barShown || ScrollValue() == m_lastShown)
        return;
    // The fill walks the recordset, so its position is put back to keep the selected record
    // current, as ListCMD_Select left it through findId.
    const qint32 position = ListRS->absolutePosition();
    ShowDisplayRecords();
    m_lastShown = ScrollValue();
    ListRS->setAbsolutePosition(position);
}

void VirtualRowList::SetScrollValueRefill(qint32 value) {
    // Forces a refill even when the value does not change. In that case no valueChanged arrives,
    // so VScroll1_Change is called directly: with the value already at 5, setting 5 still refills
    // the rows.
    m_lastShown = -1;
    const qint32 before = ScrollValue();
    SetScrollValue(value);
    if (ScrollValue() == before)
        VScroll1_Change();
}

void VirtualRowList::MoveUp() {
    if (WaitingState)
        return;
    SetScrollValue(ScrollValue() - 1);
}

void VirtualRowList::MoveDown() {
    if (WaitingState)
        return;
    SetScrollValue(ScrollValue() + 1);
}

void VirtualRowList::MovePageUp() {
    if (WaitingState)
        return;
    SetScrollValue(ScrollValue() - ListEngine::PageStep(m_rows, ListCount()));
}

void VirtualRowList::MovePageDown() {
    if (WaitingState)
        return;
    SetScrollValue(ScrollValue() + ListEngine::PageStep(m_rows, ListCount()));
}

void VirtualRowList::Scroll2Top() {
    // Without the bar, the rows already start at the first record.
    if (m_barShown)
        SetScrollValue(ScrollMinimum());
}

// ---- selection --------------------------------------------------------------------------------

qint32 VirtualRowList::CurrentId() const {
    return ListRS ? qint32(ListRS->currentId()) : -1;
}

void VirtualRowList::ClearSelection() {
    // Unchecks and redraws only the rows that were checked, then forgets the selected ID, name and
    // m_selectedId.
    const Picture empty = SelectionMark(false);
    for (int i = 0; i < PoolSize(); ++i) {
        ListCMD* row = m_ListCMD[i];
        if (row->Checked) {
            row->Checked = false;
            row->redraw();
        }
        if (!empty.isNull())
            if (RowImage* image = m_SettingCMD.value(i))
                image->setPicture(empty);
    }
    getSelectedICardSetID = -1;
    getSelectedCardSetName.clear();
    m_selectedId = -1;
}

void VirtualRowList::ListCMD_Select(int Index) {
    if (WaitingState)
        return;
    // Focus is taken only while the list is visible, since a hidden widget cannot hold it.
    if (isVisible())
        setFocus(Qt::MouseFocusReason);
    // The old selection is cleared first, so an index with no row leaves nothing selected.
    ClearSelection();
    ListCMD* row = m_ListCMD.value(Index);
    if (!row)
        return;
    const qint32 id = row->ValueStr().toInt();
    getSelectedICardSetID = id;
    getSelectedCardSetName = row->Caption();
    getSelectedItemOthers = row->Others;
    m_selectedId = id;
    row->Checked = true;
    const Picture filled = SelectionMark(true);
    if (!filled.isNull())
        if (RowImage* image = m_SettingCMD.value(Index))
            image->setPicture(filled);
    row->redraw();
    m_selectedIndex = qint16(Index);
    // Makes the selected record current in the recordset, which the last-record check in the key
    // handling reads.
    if (ListRS)
        ListRS->findId(id);
}

int VirtualRowList::ShownRowOf(qint32 id) const {
    // Only shown rows count: rows hidden after a shrink keep the IDs they last showed.
    const QString value = QString::number(id);
    const int last = std::min<int>(m_rows, PoolSize());
    for (int i = 0; i < last; ++i)
        if (!m_ListCMD[i]->isHidden() && m_ListCMD[i]->ValueStr() == value)
            return i;
    return -1;
}

int VirtualRowList::PoolRowOf(qint32 id) const {
    const QString value = QString::number(id);
    // Unlike ShownRowOf, hidden pool rows count too, so an ID that a row showed before a shrink is
    // still found.
    for (int i = 0; i < PoolSize(); ++i)
        if (m_ListCMD[i]->ValueStr() == value)
            return i;
    return -1;
}

bool VirtualRowList::IsSelectedItemShown() const {
    return getSelectedICardSetID != -1 && ShownRowOf(getSelectedICardSetID) >= 0;
}

bool VirtualRowList::GotoValue(qint32 xValue) {
    if (ListCount() == 0)
        return false;
    if (!ListRS->findId(xValue)) {
        ClearSelection();
        return false;
    }
    int index = ShownRowOf(xValue);
    // A record scrolled out of view is brought in as the bottom row, worked out from its absolute
    // position and m_rows, and its row is searched for again.
    if (index < 0 && m_barShown) {
        SetScrollValueRefill(ListEngine::BottomRowScrollValue(ListRS->absolutePosition(), m_rows));
        index = ShownRowOf(xValue);
    }
    ListCMD_Select(index);
    emit Click();
    return true;
}

// Selects the first record through GotoValue, which scrolls it into view.
void VirtualRowList::GotoFirst() {
    if (ListCount() < 1)
        return;
    ListRS->moveFirst();
    GotoValue(CurrentId());
    emit Click();
}

void VirtualRowList::GotoLast() {
    if (ListCount() < 1)
        return;
    ListRS->moveLast();
    GotoValue(CurrentId());
    emit Click();
}

// ---- loading ----------------------------------------------------------------------------------

void VirtualRowList::Clear() {
    // Hides every pool row and image, turns the bar off, resets the count, and raises ListChanged
    // each time. Row 0 keeps its Others, and its image is hidden whatever the kind, since it
    // always has one.
    ClearSelection();
    const bool imageColumn = HasImageColumn();
    for (int i = 0; i < PoolSize(); ++i) {
        ListCMD* row = m_ListCMD[i];
        if (i > 0)
            row->Others.clear();
        row->hide();
        if (imageColumn || i == 0)
            if (RowImage* image = m_SettingCMD.value(i))
                image->hide();
    }
    m_barShown = false;
    m_VScroll1->hide();
    // -1 makes the next scroll change refill the rows.
    m_lastShown = -1;
    ClearSelection();
    m_lastCount = 0;
    UpdateEmptyNotice();
    emit ListChanged();
}

void VirtualRowList::AfterLoading() {
    // The order matters: the bar's visibility sets the rows' width, and the maximum bounds the
    // scroll value, before the rows are placed and filled.
    UpdateScrollBarVisibility();
    AdjustScrollMax();
    AfterLoadingScroll();
    if (ListCount() == 0) {
        Clear();
    } else {
        DisplayResults();
        ShowDisplayRecords();
    }
    // Ends WaitingState, so keys and scrolling work again.
    HideWaitingGIF();
    // When the list is empty, Clear has already raised ListChanged and set m_lastCount to 0, so no
    // second ListChanged is raised here.
    if (ListCount() != m_lastCount) {
        m_lastCount = ListCount();
        emit ListChanged();
    }
    UpdateEmptyNotice();
}

void VirtualRowList::UpdateEmptyNotice() {
    // Only kind 3 shows the empty notice, and only when there are no records.
    ShowEmptyNotice(m_ListType == 3 && ListCount() == 0);
}

void VirtualRowList::ShowEmptyNotice(bool shown) {
    m_NoDatatoPreviewLbl->setVisible(shown);
    CentreNotices();
}

void VirtualRowList::ShowWaitingGIF() {
    WaitingState = true;
    m_WaitingGIF->show();
    // Raised so that the rows, its siblings, do not cover it.
    m_WaitingGIF->raise();
    m_WaitingGIF->PlayAction();
}

void VirtualRowList::HideWaitingGIF() {
    WaitingState = false;
    m_WaitingGIF->hide();
    m_WaitingGIF->StopAction();
}

// ---- size -------------------------------------------------------------------------------------

void VirtualRowList::CentreNotices() {
    m_WaitingGIF->move((width() - m_WaitingGIF->width()) / 2, (height() - m_WaitingGIF->height()) / 2);
    QLabel* label = m_NoDatatoPreviewLbl;
    // The label is as wide as its text wants but no wider than the list, and as tall as its
    // wrapped text needs: text wanting 300 pixels in a 200-pixel list wraps at 200.
    const int w = std::min(width(), label->sizeHint().width());
    label->resize(w, label->heightForWidth(w));
    label->move((width() - label->width()) / 2, (height() - label->height()) / 2);
}

void VirtualRowList::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    UserControl_Resize();
}

void VirtualRowList::UserControl_Resize() {
    // m_rows, the number of rows that fit, comes from the list's height and the template row's
    // height in twips. The later steps follow the order of AfterLoading, and m_lastShown is reset
    // so the next scroll change refills as well.
    m_rows = ListEngine::VisibleRows(double(height()) * TPPY, double(TemplateRow()->height()) * TPPY);
    UpdateScrollBarVisibility();
    AdjustScrollMax();
    DisplayResults();
    m_lastShown = -1;
    if (ListRS)
        ShowDisplayRecords();
    CentreNotices();
    // The bar sits along the right edge at full height, ListEngine::ScrollBarWidth twips wide.
    m_VScroll1->setGeometry(width() - PxX(ListEngine::ScrollBarWidth), 0, PxX(ListEngine::ScrollBarWidth), height());
}

void VirtualRowList::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    CentreNotices();
}

void VirtualRowList::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // A hidden list hovers nothing, so the polling stops.
    m_DetectMouseLeaveTimer.stop();
}

// ---- keys -------------------------------------------------------------------------------------

bool VirtualRowList::eventFilter(QObject* watched, QEvent* event) {
    // The list sees its children's keys first.
    if (watched != this && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        // The child never gets the key: the list handles both the press and the release and
        // consumes them.
        if (event->type() == QEvent::KeyPress)
            keyPressEvent(static_cast<QKeyEvent*>(event));
        else
            keyReleaseEvent(static_cast<QKeyEvent*>(event));
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void VirtualRowList::keyPressEvent(QKeyEvent* event) {
    const int key = ToVirtualKey(event);
    // Every key reaches the list's own handling. Only the navigation, Enter, Delete and menu keys
    // are accepted; the rest are ignored so they travel on to the parent.
    UserControl_KeyDown(key, ShiftState(event->modifiers()));
    switch (key) {
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_HOME:
    case VK_END:
    case VK_RETURN:
    case VK_DELETE:
    case VK_APPS:
        event->accept();
        break;
    default:
        event->ignore();
    }
}

void VirtualRowList::keyReleaseEvent(QKeyEvent* event) {
    // A held key repeats its key-down; only the real release is a key-up.
    if (event->isAutoRepeat()) {
        event->accept();
        return;
    }
    UserControl_KeyUp(ToVirtualKey(event));
    event->accept();
}

void VirtualRowList::UserControl_KeyDown(int KeyCode, int Shift) {
    if (WaitingState)
        return;
    // The key and shift are kept so the key-up can tell which key-down it ends.
    m_keyCode = KeyCode;
    m_keyShift = Shift;
    KeyDownExtra(KeyCode, Shift);
    ListEngine::KeyState state;
    state.key = KeyCode;
    state.shift = Shift;
    state.selection = HasSelection();
    state.bar = m_barShown;
    state.S = ListEngine::PageStep(m_rows, ListCount());
    state.r = m_selectedIndex;
    state.selectedShown = IsSelectedItemShown();
    state.onLastRecord = ListRS && ListRS->absolutePosition() == ListCount();
    AdjustKeyState(state);
    ListEngine::KeyAction action = ListEngine::KeyDownAction(state);
    // When ListEngine asks for it, GotoValue first brings the selected record back into view. The
    // action is then worked out again from the new row and position.
    if (action.bringBack) {
        GotoValue(SelectedIdForKeys());
        state.r = m_selectedIndex;
        state.selectedShown = true;
        state.onLastRecord = ListRS && ListRS->absolutePosition() == ListCount();
        action = ListEngine::KeyDownAction(state);
    }
    switch (action.move) {
    case ListEngine::ScrollMove::Up:
        MoveUp();
        break;
    case ListEngine::ScrollMove::Down:
        MoveDown();
        break;
    case ListEngine::ScrollMove::PageUp:
        MovePageUp();
        break;
    case ListEngine::ScrollMove::PageDown:
        MovePageDown();
        break;
    case ListEngine::ScrollMove::None:
        break;
    }
    if (action.selectRow >= 0)
        ListCMD_Select(action.selectRow);
}

void VirtualRowList::UserControl_KeyUp(int KeyCode) {
    const int rememberedKey = m_keyCode;
    const int rememberedShift = m_keyShift;
    // Cleared before the waiting check, so a key-up pairs only with the key-down just before it.
    m_keyCode = -1;
    m_keyShift = -1;
    if (WaitingState)
        return;
    switch (ListEngine::KeyUpAction(KeyCode, rememberedKey, rememberedShift, HasSelection())) {
    case ListEngine::KeyUpEvent::Click:
        emit Click();
        break;
    case ListEngine::KeyUpEvent::DblClick:
        emit DblClick();
        break;
    case ListEngine::KeyUpEvent::RightClick:
        emit RightClick();
        break;
    case ListEngine::KeyUpEvent::DeleteButton:
        emit DeleteButton();
        break;
    case ListEngine::KeyUpEvent::None:
        break;
    }
}

// ---- mouse ------------------------------------------------------------------------------------

void VirtualRowList::mousePressEvent(QMouseEvent* event) {
    // A press on the list's own area raises RightClick only for button code 2.
    if (DrawnPaint::ButtonCode(event->button()) == 2)
        emit RightClick();
}

void VirtualRowList::ListCMD_MouseDown(int Index, qint16 Button) {
    // Only button codes 1 and 2 select; rows in kind 2 raise Click but no RightClick.
    if (Button != 1 && Button != 2)
        return;
    ListCMD_Select(Index);
    emit Click();
    if (Button == 2 && m_ListType != 2)
        emit RightClick();
}

void VirtualRowList::ListCMD_DblClick(int Index) {
    // The name is taken even while waiting, but DblClick is raised only when the list is not
    // waiting.
    if (ListCMD* row = m_ListCMD.value(Index))
        getSelectedCardSetName = row->Caption();
    if (!WaitingState)
        emit DblClick();
}

void VirtualRowList::SettingCMD_MouseDown(int Index, qint16 Button) {
    if (Button == 1 || Button == 2)
        ListCMD_Select(Index);
    // Click and RightClick are raised for any button, while only codes 1 and 2 select.
    emit Click();
    emit RightClick();
}

void VirtualRowList::ListCMD_MouseEnter(int Index) {
    // Kind 2 has no hover effect.
    if (m_ListType == 2)
        return;
    // The previously hovered row is told the mouse left before the new one lights up; an
    // m_hoveredIndex of -1 gives no row from value().
    if (m_hoveredIndex != Index)
        if (ListCMD* previous = m_ListCMD.value(m_hoveredIndex))
            previous->WhenMouseLeave();
    m_ListCMD[Index]->WhenMouseEnter();
    m_hoveredIndex = qint16(Index);
    m_DetectMouseLeaveTimer.start();
}

void VirtualRowList::DetectMouseLeaveTimer_Timer() {
    ListCMD* row = m_ListCMD.value(m_hoveredIndex);
    // No row at the hovered index, as with -1, ends the polling.
    if (!row) {
        m_DetectMouseLeaveTimer.stop();
        return;
    }
    if (!FormsModule::IsPointInWindow(row, mCommon::CursorX(nullptr), mCommon::CursorY(nullptr))) {
        row->WhenMouseLeave();
        m_DetectMouseLeaveTimer.stop();
    }
}

// ---- wheel ------------------------------------------------------------------------------------

void VirtualRowList::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    StartWheelTracing();
}

void VirtualRowList::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    RemoveHook();
}

void VirtualRowList::StartWheelTracing() {
    // One list in the whole program holds the hook. The holder, this list included, gives it up
    // before a new Tracer hooks this list.
    if (FormsModule::HookedList)
        FormsModule::HookedList->RemoveHook();
    m_MyHookEvents = std::make_unique<Tracer>();
    connect(m_MyHookEvents.get(), &Tracer::OnMouseWheelUp, this, &VirtualRowList::MyHookEvents_OnMouseWheelUp);
    connect(m_MyHookEvents.get(), &Tracer::OnMouseWheelDown, this, &VirtualRowList::MyHookEvents_OnMouseWheelDown);
    m_MyHookEvents->StartMouseTracing(this);
    FormsModule::HookedList = this;
}

void VirtualRowList::RemoveHook() {
    if (FormsModule::HookedList != this)
        return;
    if (m_MyHookEvents)
        m_MyHookEvents->StopMouseTracing();
    // Deleting the Tracer would unhook as well; StopMouseTracing does it first.
    m_MyHookEvents.reset();
    FormsModule::HookedList = nullptr;
}

void VirtualRowList::MyHookEvents_OnMouseWheelUp() {
    // Turns move rows only while some widget of the application has the keyboard focus.
    if (QApplication::focusWidget())
        MoveUp();
}

void VirtualRowList::MyHookEvents_OnMouseWheelDown() {
    if (QApplication::focusWidget())
        MoveDown();
}

// ---- drops ------------------------------------------------------------------------------------

void VirtualRowList::dragEnterEvent(QDragEnterEvent* event) {
    // Any drag is accepted; rows refuse drops, so drags over them reach the list too.
    event->acceptProposedAction();
}

void VirtualRowList::dragMoveEvent(QDragMoveEvent* event) {
    event->acceptProposedAction();
}

void VirtualRowList::dropEvent(QDropEvent* event) {
    event->acceptProposedAction();
    emit DataDropped(event->mimeData());
}
