/*
 * A virtual row list of card sets that serves several list types. Type 0 captions each row with
 * langName and shows a selection mark. Type 2 shows taller centred rows with a status icon, and
 * type 3 shows centred rows with the mark and a no-sets notice. Rows come from ListRS, a loaded
 * copy that types 2 and 3 read from CardSets by rank, and that the language list takes from a
 * recordset the caller passes. Edits change the copy and the affected pooled row directly; only a
 * rank swap writes to the database, and if that write fails the copy keeps its old ranks.
 */
#include "browse/CardSetsList.h"

#include "browse/ListRecordset.h"
#include "browse/RowImage.h"
#include "controls/ListCMD.h"
#include "controls/Picture.h"
#include "platform/Database.h"
#include "platform/Twips.h"
#include "platform/gui/Keys.h"
#include "store/BaseMod.h"
#include "store/CardDatabase.h"
#include "store/StringMod.h"

#include <QLabel>
#include <QScopeGuard>

namespace {

// Ascending rank is the display order, so neighbouring positions in the copy are neighbouring
// ranks, which MoveCardSet swaps.
const QString kCardSetsSelect = QStringLiteral("SELECT ID,Rank,Name,others,Link FROM [CardSets] ORDER BY Rank ASC");

// The has-work flag as the copy holds it: the main window writes a Boolean; a stored text or number
// reads as True when it says so. Null is not True.
bool IsTrue(const QVariant& value) {
    // True, "true" and any non-zero number read as true. Null, invalid, "0", "no" and "" read as
    // false, and "2.5" reads as true.
    if (value.isNull() || !value.isValid())
        return false;
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::QString: {
        const QString text = value.toString().trimmed();
        if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return true;
        bool number = false;
        const double n = text.toDouble(&number);
        return number && n != 0;
    }
    default: {
        bool number = false;
        const double n = value.toDouble(&number);
        return number && n != 0;
    }
    }
}

// A rank as the statement writes it: a whole number, or NULL for a set without one.
QString RankText(const QVariant& rank) {
    // A missing rank stays NULL instead of being written as 0; a rank of 7.0 is written "7".
    return rank.isNull() ? QStringLiteral("NULL") : QString::number(rank.toLongLong());
}

} // namespace

CardSetsList::CardSetsList(QWidget* parent) : VirtualRowList(parent) {}

// ---- look -------------------------------------------------------------------------------------

void CardSetsList::SettleTemplateRow() {
    ListCMD* row = TemplateRow();
    const qint32 kind = ListType();
    row->setCentered(kind == 2 || kind == 3);
    row->setDisableHoverEffect(kind == 2);
    // Type 2 rows are 600 twips tall and the others 420.
    row->resize(row->width(), platform::Twips::ToPixelsY(kind == 2 ? 600 : 420));
    if (kind == 3)
        row->setFontSize(10);
    if (kind == 2)
        TemplateImage()->setPicture(Picture::CachedResource(kGear));
    QLabel* label = NoDatatoPreviewLbl();
    // The notice follows the program's reading direction. Type 2 clears the notice's text, and
    // type 0 keeps whatever it holds.
    label->setLayoutDirection(BaseMod::RightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    if (kind == 3)
        label->setText(StringMod::Translate(QStringLiteral("There is no card sets")));
    else if (kind == 2)
        label->clear();
}

Picture CardSetsList::SelectionMark(bool checked) const {
    // Only the types with checkable rows (0 and 3) show a mark; other types get an empty picture.
    if (ListType() != 0 && ListType() != 3)
        return {};
    return Picture::CachedResource(checked ? kFilledMark : kEmptyMark);
}

Picture CardSetsList::StatusIcon() const {
    // A download link takes precedence over the has-work flag, so a set with both shows the
    // download icon.
    if (!StringMod::NullToEmpty(ListRS->value(QStringLiteral("Link"))).isEmpty())
        return Picture::CachedResource(kDownload);
    if (IsTrue(ListRS->value(QStringLiteral("others"))))
        return Picture::CachedResource(kStudyNow);
    return Picture::CachedResource(kNothingNow);
}

void CardSetsList::KeyDownExtra(int KeyCode, int Shift) {
    // Home and End only act without modifier keys.
    if (Shift != 0)
        return;
    if (KeyCode == platform::Keys::VK_HOME)
        GotoFirst();
    else if (KeyCode == platform::Keys::VK_END)
        GotoLast();
}

void CardSetsList::FillRow(int index) {
    ListCMD* row = Row(index);
    const qint32 kind = ListType();
    // Type 0 rows take their caption from langName in the caller's recordset, and the other types
    // from Name.
    row->setCaption(
        StringMod::NullToEmpty(ListRS->value(kind == 0 ? QStringLiteral("langName") : QStringLiteral("Name"))));
    if (kind == 0 || kind == 3) {
        // A row with no image is left without a mark.
        if (RowImage* image = RowImageOf(index))
            image->setPicture(SelectionMark(row->Checked));
    } else if (kind == 2) {
        row->setPictureNormal(StatusIcon());
    }
}

// ---- loading ----------------------------------------------------------------------------------

void CardSetsList::ReloadSets() {
    ShowWaitingGIF();
    // The waiting picture is hidden on every way out.
    const auto waiting = qScopeGuard([this] { HideWaitingGIF(); });
    Clear();
    // Only types 2 and 3 read the sets here. Other types keep the copy they were given through
    // SetRSOnlyForSelectLangType.
    if (ListType() == 2 || ListType() == 3) {
        ListRS = std::make_unique<ListRecordset>();
        ListRS->loadRows(kCardSetsSelect, QStringLiteral("Rank"));
    }
    AfterLoading();
}

void CardSetsList::SetRSOnlyForSelectLangType(const platform::Recordset& XRS) {
    ShowWaitingGIF();
    const auto waiting = qScopeGuard([this] { HideWaitingGIF(); });
    ListRS = std::make_unique<ListRecordset>();
    ListRS->loadRows(XRS, QStringLiteral("ID"));
    AfterLoading();
}

// ---- the copy's members -----------------------------------------------------------------------

void CardSetsList::AddNew(qint32 NewCardSetID, const QString& xName) {
    if (!ListRS)
        return;
    // When addRow refuses the ID, nothing changes. A new set's rank is its ID, and this writes
    // nothing to the database.
    if (!ListRS->addRow(NewCardSetID))
        return;
    ListRS->setValue(QStringLiteral("Rank"), NewCardSetID);
    ListRS->setValue(QStringLiteral("Name"), xName);
    DisplayResults();
    ShowDisplayRecords();
    ArrangeItems();
}

void CardSetsList::MoveCardSetUp() {
    MoveCardSet(-1);
}

void CardSetsList::MoveCardSetDown() {
    MoveCardSet(1);
}

void CardSetsList::MoveCardSet(int step) {
    const qint32 selected = getSelectedICardSetID;
    // Positions are 1-based, so the first set cannot move up and the last cannot move down.
    if (selected == -1 || !ListRS || !ListRS->findId(selected))
        return;
    const qint32 p = ListRS->absolutePosition();
    if ((step > 0 && p == ListCount()) || (step < 0 && p == 1))
        return;
    // Example: the selected set is at position 3 with rank 30, and step -1 finds rank 20 at
    // position 2. The copy swaps them, the database gets 20 for the selected set and 30 for id2,
    // and the selection then follows the moved set.
    const QVariant r1 = ListRS->value(QStringLiteral("Rank"));
    ListRS->setAbsolutePosition(p + step);
    const qint64 id2 = ListRS->currentId();
    const QVariant r2 = ListRS->value(QStringLiteral("Rank"));
    ListRS->setValue(QStringLiteral("Rank"), r1);
    ListRS->setAbsolutePosition(p);
    ListRS->setValue(QStringLiteral("Rank"), r2);

    platform::Database& db = NewDBFunctionsMod::CardDb();
    bool written = false;
    {
        platform::Transaction trans(db);
        // Both updates and the commit must succeed, or nothing counts as written.
        written =
            trans.isActive() &&
            db.execute(QStringLiteral("UPDATE [CardSets] SET Rank=%1 WHERE ID=%2")
                           .arg(RankText(r2), QString::number(selected))) &&
            db.execute(
                QStringLiteral("UPDATE [CardSets] SET Rank=%1 WHERE ID=%2").arg(RankText(r1), QString::number(id2))) &&
            trans.commit();
    }
    if (!written) {
        // The database kept the old ranks: so does the copy.
        ListRS->setValue(QStringLiteral("Rank"), r1);
        // The neighbour is restored only if it is found again, and the cursor then goes back to
        // the selected set.
        if (ListRS->findId(id2))
            ListRS->setValue(QStringLiteral("Rank"), r2);
        ListRS->findId(selected);
        return;
    }
    // The copy is read again before the redraw so that the rows follow the swapped ranks.
    ListRS->requery();
    ShowDisplayRecords();
    GotoValue(selected);
}

// Only the copy, the cached name and a pooled row change; no database write happens here. A set
// with no pooled row is updated in the copy only.
void CardSetsList::UpdateSelectedCardSetName(const QString& newName) {
    const qint32 selected = getSelectedICardSetID;
    if (selected == -1 || !ListRS || !ListRS->findId(selected))
        return;
    ListRS->setValue(QStringLiteral("Name"), newName);
    getSelectedCardSetName = newName;
    if (ListCMD* row = Row(PoolRowOf(selected))) {
        row->setCaption(newName);
        row->redraw();
    }
}

void CardSetsList::UpdateSuspended4ItemByValue(qint32 xValue, bool xOthers) {
    if (!ListRS || !ListRS->findId(xValue))
        return;
    ListRS->setValue(QStringLiteral("others"), xOthers);
    ListCMD* row = Row(PoolRowOf(xValue));
    if (!row)
        return;
    // Only type 2 shows the flag as an icon; other types just redraw the row.
    if (ListType() == 2)
        row->setPictureNormal(StatusIcon());
    row->redraw();
}

// An empty link makes StatusIcon fall back to the has-work flag, but the row is not redrawn here.
void CardSetsList::removeDownloadLink(qint32 xValue) {
    if (ListRS && ListRS->findId(xValue))
        ListRS->setValue(QStringLiteral("Link"), QString());
}

void CardSetsList::RemoveElementByValue(qint32 xVAl) {
    if (!ListRS)
        return;
    // Removal changes only the copy, and the list is then brought back to a consistent state.
    ListRS->deleteId(xVAl);
    RemovalRefresh();
}

void CardSetsList::RemoveSelectedItems() {
    if (getSelectedICardSetID == -1 || !ListRS)
        return;
    ListRS->deleteId(getSelectedICardSetID);
    RemovalRefresh();
}

void CardSetsList::RemovalRefresh() {
    ListRS->requery();
    // The removed set may have been the selected or shown one, so both are cleared. The count is
    // stored after removal, and ListChanged is emitted once the list is redrawn.
    ClearSelection();
    ForgetShownValue();
    UpdateScrollBarVisibility();
    AdjustScrollMax();
    ShowDisplayRecords();
    ArrangeItems();
    SetLastKnownCount(ListCount());
    UpdateEmptyNotice();
    emit ListChanged();
}

QString CardSetsList::GetOneUnfinishedSetName() {
    if (ListCount() < 1)
        return {};
    // This returns the first set in the copy's order whose has-work flag is true. It moves the
    // copy's cursor and leaves it at that set or at the end.
    for (ListRS->moveFirst(); !ListRS->eof(); ListRS->moveNext())
        if (IsTrue(ListRS->value(QStringLiteral("others"))))
            return StringMod::NullToEmpty(ListRS->value(QStringLiteral("Name")));
    return {};
}
