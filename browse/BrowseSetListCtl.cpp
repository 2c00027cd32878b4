/*
 * The card list on top of VirtualRowList. It loads a ListRecordset copy, fills pooled ListCMD rows
 * from the copy's current record, and keeps its own selection as an ordered vector plus a lookup
 * set. Scrolling goes through a CLongScroll adapter wired to the base bar, and separator lines are
 * laid out in twips by DrawSeparators and painted by paintEvent. Mouse presses are filtered and
 * keys wrapped so the Ctrl state is known while a row is selected. m_generation is bumped by each
 * change that must stop a running selectAll, which pumps window events between records.
 */
#include "browse/BrowseSetListCtl.h"

#include "browse/CLongScroll.h"
#include "browse/ListRecordset.h"
#include "controls/ControlHooks.h"
#include "controls/ListCMD.h"
#include "controls/OleColor.h"
#include "controls/Picture.h"
#include "controls/mCommon.h"
#include "platform/DoEvents.h"
#include "platform/Recordset.h"
#include "platform/Twips.h"
#include "platform/gui/Keys.h"
#include "store/BaseMod.h"
#include "store/StringMod.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScopedValueRollback>
#include <algorithm>

using OleColor::RGB;
using namespace platform::Keys;

namespace {

// Column names read from and written to the copy's current record; CardSetID is only read, for a
// single selection.
const QString kFront = QStringLiteral("Card_Front_Plain_Text");
const QString kSuspended = QStringLiteral("SuspendedCard");
const QString kOthers = QStringLiteral("others");
const QString kCardSetId = QStringLiteral("CardSetID");

// Twips per pixel: separators are laid out in twips and turned back into pixels when painted.
constexpr int TPPX = platform::Twips::TwipsPerPixelX;
constexpr int TPPY = platform::Twips::TwipsPerPixelY;

// A suspended flag as the card database or the list's own writes hold it.
bool IsTrue(const QVariant& value) {
    if (value.isNull() || !value.isValid())
        return false;
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    // A string counts as true only when it reads "true" (any case, trimmed); other strings fall
    // through to the number test, so "1" is true while "false" and "0" are not.
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed();
        if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
    }
    // Any value that converts to a nonzero number is true, for example an int 1.
    bool number = false;
    const double n = value.toDouble(&number);
    return number && n != 0;
}

} // namespace

BrowseSetListCtl::BrowseSetListCtl(QWidget* parent) : VirtualRowList(parent) {
    // Neither the list nor its rows take drops.
    setAcceptDrops(false);
    m_VirtuaScrollBar = new CLongScroll(this);
    // The adapter drives the rows: the bar's own changes reach the list only through it.
    VScroll1()->disconnect(this);
    // The bar's range and steps set here hold until ApplyScrollMax sets a new max.
    m_VirtuaScrollBar->setClient(VScroll1());
    m_VirtuaScrollBar->setMin(0);
    m_VirtuaScrollBar->setMax(32767);
    m_VirtuaScrollBar->setSmallChange(1);
    m_VirtuaScrollBar->setLargeChange(10);
    m_VirtuaScrollBar->setValue(0);
    // Both a finished change and live dragging refresh the rows through VScroll1_Change.
    connect(m_VirtuaScrollBar, &CLongScroll::Change, this, [this] { VScroll1_Change(); });
    connect(m_VirtuaScrollBar, &CLongScroll::Scroll, this, [this] { VScroll1_Change(); });
    // Laid out here so paintEvent has lines before the first resize.
    DrawSeparators();
}

BrowseSetListCtl::~BrowseSetListCtl() {
    // A running selectAll notices through its guard; the adapter goes with its parent.
    ++m_generation;
}

// ---- look -------------------------------------------------------------------------------------

void BrowseSetListCtl::SettleTemplateRow() {
    // m_multi follows the ListType in effect when the template row is settled; rows are 420 twips
    // high.
    m_multi = ListType() == 1;
    ListCMD* row = TemplateRow();
    row->setCentered(false);
    row->setDisableHoverEffect(true);
    row->resize(row->width(), platform::Twips::ToPixelsY(420));
    QLabel* label = NoDatatoPreviewLbl();
    label->setLayoutDirection(BaseMod::RightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    label->setText(StringMod::Translate(QStringLiteral("There is no cards to preview")));
}

void BrowseSetListCtl::setBackColor(qint32 value) {
    // The relayout ends in update(), so the new back colour is painted.
    VirtualRowList::setBackColor(value);
    DrawSeparators();
}

// Reads the copy's current record, so ListRS must already sit on this row's card; null columns
// become empty text.
void BrowseSetListCtl::FillRow(int index) {
    ListCMD* row = Row(index);
    row->setCaption(StringMod::NullToEmpty(ListRS->value(kFront)));
    row->Others = StringMod::NullToEmpty(ListRS->value(kOthers));
    UpdateItemPictureByIndex(index);
}

void BrowseSetListCtl::UpdateItemPictureByIndex(int index) {
    ListCMD* row = Row(index);
    if (!row || !ListRS)
        return;
    const bool suspended = IsTrue(ListRS->value(kSuspended));
    const bool browser = ListType() == 1;
    // Red marks a suspended card and the white variant marks the browser list (type 1); for
    // example, a suspended card in list type 5 gets kRedOnGrey.
    const int id = suspended ? (browser ? kRedOnWhite : kRedOnGrey) : (browser ? kBlueOnWhite : kBlueOnGrey);
    row->setPictureNormal(Picture::CachedResource(id));
}

void BrowseSetListCtl::UpdateEmptyNotice() {
    ShowEmptyNotice(ListCount() == 0);
}

// The separator lines under the slots, laid out now and painted from this layout until the next
// resize or back colour: rows below the last card show them, the opaque rows cover the others.
void BrowseSetListCtl::DrawSeparators() {
    // The first line spans the full width at y 0. Then VisibleRows()+1 lines sit at each row
    // bottom, shortened by 15 twips plus the bar width when the bar shows; for example, 3 visible
    // rows of 420 twips put lines at 420, 840, 1260 and 1680.
    m_separators.clear();
    const double W = double(width()) * TPPX;
    const double rowH = double(TemplateRow()->height()) * TPPY;
    const double m = 15 + (ScrollBarShown() ? ListEngine::ScrollBarWidth : 0);
    m_separators.append({W, 0});
    for (int i = 0; i <= VisibleRows(); ++i)
        m_separators.append({W - m, (i + 1) * rowH});
    update();
}

void BrowseSetListCtl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), OleColor::ToQColor(mCommon::ResolveColour(BackColor())));
    painter.setPen(OleColor::ToQColor(RGB(212, 212, 212)));
    for (const Separator& line : m_separators) {
        // Twips are converted at paint time, so the stored layout stays valid until the next
        // DrawSeparators.
        const int y = platform::Twips::ToPixelsY(line.y);
        painter.drawLine(0, y, platform::Twips::ToPixelsX(line.x2), y);
    }
}

void BrowseSetListCtl::resizeEvent(QResizeEvent* event) {
    // The base class resizes first, so width() and VisibleRows() are current when the separators
    // are laid out again.
    VirtualRowList::resizeEvent(event);
    DrawSeparators();
}

// ---- scrolling through the adapter ------------------------------------------------------------

qint32 BrowseSetListCtl::ScrollValue() const {
    // Without the adapter, these reads give 0 and the writes below do nothing.
    return m_VirtuaScrollBar ? m_VirtuaScrollBar->Value() : 0;
}

qint32 BrowseSetListCtl::ScrollMax() const {
    return m_VirtuaScrollBar ? m_VirtuaScrollBar->Max() : 0;
}

qint32 BrowseSetListCtl::ScrollMinimum() const {
    return m_VirtuaScrollBar ? m_VirtuaScrollBar->Min() : 0;
}

void BrowseSetListCtl::SetScrollValue(qint32 value) {
    if (m_VirtuaScrollBar)
        m_VirtuaScrollBar->setValue(value);
}

void BrowseSetListCtl::ApplyScrollMax(qint32 max) {
    if (m_VirtuaScrollBar)
        m_VirtuaScrollBar->setMax(max);
}

// ---- loading ----------------------------------------------------------------------------------

bool BrowseSetListCtl::InitiateRS(const platform::Recordset& rows) {
    // Clear still runs against the old copy; FinishLoad runs AfterLoading whether or not the new
    // load worked.
    Clear();
    ShowWaitingGIF();
    ListRS = std::make_unique<ListRecordset>();
    return FinishLoad(ListRS->loadCards(rows));
}

bool BrowseSetListCtl::InitiateRS(const QString& select) {
    Clear();
    ShowWaitingGIF();
    ListRS = std::make_unique<ListRecordset>();
    return FinishLoad(ListRS->loadCards(select));
}

bool BrowseSetListCtl::InitiateRS(std::unique_ptr<ListRecordset> loaded) {
    Clear();
    ShowWaitingGIF();
    // A null or unloaded copy is replaced by an empty one, so ListRS is set after any InitiateRS.
    const bool ok = loaded && loaded->isLoaded();
    ListRS = ok ? std::move(loaded) : std::make_unique<ListRecordset>();
    return FinishLoad(ok);
}

// A failed copy is an empty one: the list ends cleared and takes input again.
bool BrowseSetListCtl::FinishLoad(bool loaded) {
    AfterLoading();
    return loaded;
}

void BrowseSetListCtl::Clear() {
    for (int i = 1; i < PoolSize(); ++i) {
        Row(i)->Others.clear();
        Row(i)->hide();
    }
    Row(0)->hide();
    // The bar follows the copy the list still holds.
    AdjustScrollMax();
    UpdateScrollBarVisibility();
    // ClearSelection also bumps m_generation, which stops a running selectAll.
    ForgetShownValue();
    ClearSelection();
    SetLastKnownCount(0);
    ShowEmptyNotice(ListCount() == 0);
    emit ListChanged();
}

// ---- selection --------------------------------------------------------------------------------

bool BrowseSetListCtl::IsMultiSelection() const {
    // The vector and the set hold the same IDs, so the vector's size counts the selected cards.
    return m_selection.size() > 1;
}

qint32 BrowseSetListCtl::SelectedIdForKeys() const {
    return m_selection.size() == 1 ? m_selection.front() : -1;
}

bool BrowseSetListCtl::IsSelectedItemShown() const {
    return m_selection.size() == 1 && ShownRowOf(m_selection.front()) >= 0;
}

void BrowseSetListCtl::AddToSelection(qint32 id) {
    // The set rejects duplicates, so the vector holds each ID once, in first-selection order.
    if (m_selected.contains(id))
        return;
    m_selected.insert(id);
    m_selection.push_back(id);
}

void BrowseSetListCtl::RemoveFromSelection(qint32 id) {
    // An ID missing from the set returns here, so the erase below finds the ID in the vector.
    if (!m_selected.remove(id))
        return;
    m_selection.erase(std::find(m_selection.begin(), m_selection.end(), id));
}

void BrowseSetListCtl::ClearSelection() {
    // Bumped first, so a selectAll paused in DoEvents returns without publishing its result.
    ++m_generation;
    for (int i = 0; i < PoolSize(); ++i) {
        ListCMD* row = Row(i);
        if (row->Checked) {
            row->Checked = false;
            row->redraw();
        }
    }
    getMultiSelectedItems.clear();
    getSelectedItemText.clear();
    getSelectedItemCardSetID = -1;
    m_selection.clear();
    m_selected.clear();
}

void BrowseSetListCtl::ExtractMultiSelectedItems() {
    // Joins the IDs in selection order; for example, selecting 12 and then 7 gives "12,7".
    getMultiSelectedItems.clear();
    if (m_selection.empty())
        return;
    QStringList ids;
    ids.reserve(qsizetype(m_selection.size()));
    for (const qint32 id : m_selection)
        ids << QString::number(id);
    getMultiSelectedItems = ids.join(u',');
    if (IsMultiSelection() || !ListRS)
        return;
    // The card set of the one selected card, also when a Ctrl-click just took another card away.
    const qint32 position = ListRS->absolutePosition();
    if (ListRS->currentId() != m_selection.front())
        ListRS->findId(m_selection.front());
    const QVariant set = ListRS->value(kCardSetId);
    // A null CardSetID keeps the previous value, which is -1 after a clear.
    if (!set.isNull())
        getSelectedItemCardSetID = set.toInt();
    if (position > 0)
        ListRS->setAbsolutePosition(position);
}

void BrowseSetListCtl::ListCMD_Select(int Index) {
    if (WaitingState)
        return;
    if (isVisible())
        setFocus(Qt::MouseFocusReason);
    // A row that is not there changes nothing.
    ListCMD* row = Row(Index);
    if (!row || !ListRS)
        return;
    bool ok = false;
    // The row's value is its card ID as text; a non-numeric value returns before the selection
    // changes.
    const qint32 id = row->ValueStr().toInt(&ok);
    if (!ok)
        return;
    // Puts the copy on the clicked card, so ExtractMultiSelectedItems finds it current.
    ListRS->findId(id);
    // Ctrl toggles only in multi lists; this path skips ClearSelection, so the generation is
    // bumped here instead.
    if (m_ctrlHeld && m_multi) {
        ++m_generation;
        if (row->Checked) {
            row->Checked = false;
            RemoveFromSelection(id);
        } else {
            row->Checked = true;
            AddToSelection(id);
        }
        row->redraw();
    } else {
        // A plain click replaces the selection with this one card and records its caption and
        // Others.
        ClearSelection();
        getSelectedItemText = row->Caption();
        getSelectedItemOthers = row->Others;
        AddToSelection(id);
        row->Checked = true;
        row->redraw();
        SetSelectedRowIndex(qint16(Index));
    }
    ExtractMultiSelectedItems();
}

void BrowseSetListCtl::selectAll() {
    if (!ListRS || ListCount() == 0)
        return;
    ClearSelection();
    // After each DoEvents, the generation and the guarded pointer reveal a selection change or the
    // widget's deletion.
    const quint64 generation = m_generation;
    const QPointer<BrowseSetListCtl> self(this);
    // The walk fills a set of its own: a walk that is stopped leaves no half selection behind.
    std::vector<qint32> order;
    QSet<qint32> lookup;
    order.reserve(size_t(ListCount()));
    lookup.reserve(ListCount());
    // Positions run from 1 to ListCount; an ID seen twice is taken once.
    for (qint32 position = 1; position <= ListCount(); ++position) {
        ListRS->setAbsolutePosition(position);
        const qint32 id = qint32(ListRS->currentId());
        if (!lookup.contains(id)) {
            lookup.insert(id);
            order.push_back(id);
        }
        platform::DoEvents();
        if (!self || m_generation != generation)
            return;
    }
    m_selection = std::move(order);
    m_selected = std::move(lookup);
    ExtractMultiSelectedItems();
    // Every pool row is checked, since every card is now selected.
    for (int i = 0; i < PoolSize(); ++i) {
        ListCMD* row = Row(i);
        if (!row->Checked) {
            row->Checked = true;
            row->redraw();
        }
    }
}

// ---- the copy's members -----------------------------------------------------------------------

void BrowseSetListCtl::AddNew(qint32 cardId, const QString& front, bool suspended, const QString& others) {
    // When addRow fails, nothing is written.
    if (!ListRS || !ListRS->addRow(cardId))
        return;
    ListRS->setValue(kFront, front);
    // The flag is stored as a bool, which IsTrue reads back.
    ListRS->setValue(kSuspended, suspended);
    ListRS->setValue(kOthers, others);
}

void BrowseSetListCtl::UpdateItemByValue(const QString& cardId, const QString& front, bool suspended,
                                         const QString& others) {
    bool ok = false;
    // The ID text may carry spaces; a non-number or an ID the copy lacks changes nothing.
    const qint64 id = cardId.trimmed().toLongLong(&ok);
    if (!ok || !ListRS || !ListRS->findId(id))
        return;
    ListRS->setValue(kFront, front);
    ListRS->setValue(kSuspended, suspended);
    ListRS->setValue(kOthers, others);
    const int index = PoolRowOf(qint32(id));
    // Only a card that has a pool row is redrawn; the copy is updated either way.
    if (ListCMD* row = Row(index)) {
        row->setCaption(front);
        UpdateItemPictureByIndex(index);
        row->redraw();
    }
}

void BrowseSetListCtl::RefreshAfterCopyChange() {
    // The selection and shown value are reset before the bar and rows are rebuilt from the
    // requeried copy; the remembered count is updated last.
    ClearSelection();
    ForgetShownValue();
    UpdateScrollBarVisibility();
    AdjustScrollMax();
    ShowDisplayRecords();
    SetLastKnownCount(ListCount());
}

void BrowseSetListCtl::RemoveElementByValue(qint32 cardId) {
    if (!ListRS)
        return;
    ListRS->deleteId(cardId);
    ListRS->requery();
    RefreshAfterCopyChange();
    // After a single removal, the empty notice shows only for list types 5 and 3.
    ShowEmptyNotice(ListCount() == 0 && (ListType() == 5 || ListType() == 3));
    emit ListChanged();
}

void BrowseSetListCtl::RemoveSelectedItems() {
    if (m_selection.empty() || !ListRS)
        return;
    QStringList ids;
    for (const qint32 id : m_selection)
        ids << QString::number(id);
    // A failed delete leaves the copy, the selection and the rows unchanged.
    if (!ListRS->deleteIds(ids))
        return;
    ListRS->requery();
    RefreshAfterCopyChange();
    ShowEmptyNotice(ListCount() == 0);
    emit ListChanged();
}

void BrowseSetListCtl::RefreshItAfterRemove() {
    RefreshAfterCopyChange();
    // After an outside removal, the notice shows only for the browser list.
    ShowEmptyNotice(ListCount() == 0 && ListType() == 1);
    emit ListChanged();
}

// ---- keys and mouse ---------------------------------------------------------------------------

void BrowseSetListCtl::KeyDownExtra(int KeyCode, int Shift) {
    // Only shift state 2 is handled here, the same state that keyPressEvent accepts below.
    if (Shift != 2)
        return;
    switch (KeyCode) {
    case 'A':
        // The host is asked to select all only when something is already selected; the list does
        // not select itself here.
        if (HasSelection())
            emit SelectAllPressed();
        break;
    case VK_RIGHT:
        ControlHooks::ForwardActivePlayer();
        break;
    case VK_LEFT:
        ControlHooks::RewindActivePlayer();
        break;
    case VK_SPACE:
        ControlHooks::TogglePlayPause();
        break;
    default:
        break;
    }
}

void BrowseSetListCtl::AdjustKeyState(ListEngine::KeyState& state) const {
    // Several cards selected under a bar: the keys scroll and leave the selection alone.
    if (state.selection && state.bar && IsMultiSelection())
        state.selection = false;
}

void BrowseSetListCtl::keyPressEvent(QKeyEvent* event) {
    {
        // The Ctrl state holds only for this key's handling and is then restored, so a later click
        // does not inherit it.
        const QScopedValueRollback<bool> ctrl(m_ctrlHeld, event->modifiers().testFlag(Qt::ControlModifier));
        VirtualRowList::keyPressEvent(event);
    }
    // These keys are accepted after the base handling, so they do not propagate to the parent.
    if (ShiftState(event->modifiers()) == 2) {
        const int key = ToVirtualKey(event);
        if (key == VK_RIGHT || key == VK_LEFT || key == VK_SPACE || key == 'A')
            event->accept();
    }
}

bool BrowseSetListCtl::eventFilter(QObject* watched, QEvent* event) {
    // The Ctrl state of a click is the one of its press: the row raises MouseDown from it.
    if (event->type() == QEvent::MouseButtonPress && watched != this) {
        if (auto* row = qobject_cast<ListCMD*>(watched)) {
            const auto* press = static_cast<QMouseEvent*>(event);
            const QScopedValueRollback<bool> ctrl(m_ctrlHeld, press->modifiers().testFlag(Qt::ControlModifier));
            // The row handles the press itself while m_ctrlHeld is set; returning true stops a
            // second delivery.
            static_cast<QObject*>(row)->event(event);
            return true;
        }
    }
    return VirtualRowList::eventFilter(watched, event);
}

void BrowseSetListCtl::ListCMD_MouseDown(int Index, qint16 Button) {
    if (Button == 1) {
        ListCMD_Select(Index);
        emit Click();
    } else if (Button == 2) {
        // A right click keeps a multi-selection as it is before RightClick is emitted.
        if (!IsMultiSelection())
            ListCMD_Select(Index);
        emit RightClick();
    }
}

void BrowseSetListCtl::ListCMD_DblClick(int Index) {
    // The caption is taken even while waiting; only the signal waits until WaitingState is clear.
    if (ListCMD* row = Row(Index))
        getSelectedItemText = row->Caption();
    if (!WaitingState)
        emit DblClick();
}
