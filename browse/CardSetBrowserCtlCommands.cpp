// The card-set browser's commands: the live search, the list's context menu, select-all, opening,
// editing, deleting and moving cards, and the tool buttons.

#include "browse/BrowseLog.h"
#include "browse/BrowseSetListCtl.h"
#include "browse/CardSetBrowserCtl.h"
#include "browse/ListRecordset.h"
#include "browse/MoveToCopyToFrm.h"
#include "browse/SelectListCtl.h"
#include "controls/ControlHooks.h"
#include "controls/FormsModule.h"
#include "controls/HtmlTextBox.h"
#include "controls/MenuIcons.h"
#include "controls/cmd.h"
#include "media/MediaMod.h"
#include "platform/Caught.h"
#include "platform/Database.h"
#include "platform/DoEvents.h"
#include "platform/Recordset.h"
#include "platform/gui/Keys.h"
#include "store/CardDatabase.h"
#include "store/FormsModuleState.h"
#include "store/SessionMedia.h"
#include "store/Stamps.h"
#include "store/StringMod.h"
#include "store/card.h"

#include <QApplication>
#include <QMenu>
#include <QMessageBox>
#include <QScopeGuard>

namespace VK = platform::Keys;

namespace {

// The selection's IDs as numbers in selection order; texts that are not whole numbers are left out.
QList<qint32> SelectedIds(const QString& selection) {
    // Splits on commas, skips empty pieces and trims each one, keeping duplicates and order; for
    // example "12, 7,,x,30" gives 12, 7, 30.
    QList<qint32> ids;
    for (const QString& text : selection.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint32 id = text.trimmed().toInt(&ok);
        if (ok)
            ids << id;
    }
    return ids;
}

} // namespace

// ---- search box -------------------------------------------------------------------------------

void CardSetBrowserCtl::searchDBtxt_Change(const QString& txt) {
    // Text of blanks only counts as empty, so clearing the box reloads the mode's full list
    // instead of searching.
    if (!StringMod::TrimBlanks(txt).isEmpty()) {
        SearchLikeSub();
        return;
    }
    // No card is selected again after the search is cleared, and focus goes back to the box so the
    // learner can keep typing.
    m_PreCardID = -1;
    SelectMode(m_StartupFrmMode);
    searchDBtxt->SetFocus2();
}

void CardSetBrowserCtl::searchDBtxt_KeyPress(qint16 keyAscii) {
    // Enter only searches again when the box holds text; an empty box ignores it.
    if (keyAscii == VK::VK_RETURN) {
        if (!StringMod::TrimBlanks(searchDBtxt->Text()).isEmpty())
            SearchLikeSub();
    } else if (keyAscii == VK::VK_ESCAPE) {
        // Escape closes the screen, like the back button.
        LeaveScreen();
    }
}

// Each mode keeps its own filter (the set, and for the two "today" modes the matching date column
// compared with today's stamp), then adds the same text condition. A mode other than the three
// returns "", which SearchLikeSub treats as nothing to search.
QString CardSetBrowserCtl::SearchStatement(const QString& text) const {
    // The text is quoted once here and reused in all three LIKE patterns below.
    const QString q = StringMod::SqlQuote(text);
    const QString set = QString::number(m_SelectedCardSetID);
    const QString today = Stamps::TodayStamp();
    QString head;
    switch (m_StartupFrmMode) {
    case BrowseAll:
        head = QStringLiteral("SELECT ID,CardSetID,Card_Front_Plain_Text,SuspendedCard,others FROM [Table1] WHERE "
                              "CardSetID=%1 AND ")
                   .arg(set);
        break;
    case CardsAddedToday:
        head = QStringLiteral("SELECT ID,CardSetID,Card_Front_Plain_Text,SuspendedCard,Addition_Date,others FROM "
                              "[Table1] WHERE CardSetID=%1 AND Addition_Date = %2 AND ")
                   .arg(set, today);
        break;
    case CardsRatedToday:
        head = QStringLiteral("SELECT ID,CardSetID,Card_Front_Plain_Text,SuspendedCard,Last_Study_Date,others FROM "
                              "[Table1] WHERE CardSetID=%1 AND Last_Study_Date = %2 AND ")
                   .arg(set, today);
        break;
    default:
        return QString();
    }
    // Rows are ranked by how they match. For "cat", a front of exactly "cat" comes first,
    // "catalog" (starts with the text) second, and "bobcat" (contains it elsewhere) third.
    return head + QStringLiteral("Card_Front_Plain_Text Like '%%1%' ORDER BY CASE WHEN Card_Front_Plain_Text like "
                                 "'%1' THEN 1 WHEN Card_Front_Plain_Text like '%1%' THEN 2 ELSE 3 END")
                      .arg(q);
}

void CardSetBrowserCtl::SearchLikeSub() {
    try {
        List2->ShowWaitingGIF();
        // The back is blanked first because the rows about to load will replace the selection it
        // belonged to.
        setBackData(QStringLiteral("&nbsp;"));
        const QString t = StringMod::TrimBlanks(searchDBtxt->Text());
        const QString first = SearchStatement(t);
        // An unknown mode has no statement, so the list keeps its rows and only the waiting
        // picture goes away.
        if (first.isEmpty()) {
            List2->HideWaitingGIF();
            return;
        }
        auto copy = std::make_unique<ListRecordset>();
        bool read = copy->loadCards(first);
        // A text nothing contains is tried again a character shorter, down to three characters.
        for (int i = 1; i <= 3 && read && copy->recordCount() == 0; ++i) {
            // For "catsx" with no match, this tries "cats", then "cat", and stops before "ca"
            // because it is shorter than three characters. A read that fails ends the loop, and
            // that unread copy goes to LoadList.
            const QString p = t.left(t.length() - i);
            if (p.length() < 3)
                break;
            auto shorter = std::make_unique<ListRecordset>();
            read = shorter->loadCards(SearchStatement(p));
            copy = std::move(shorter);
        }
        // A card database that cannot be read keeps the rows shown before.
        if (!LoadList(std::move(copy)))
            return;
        // New rows start at the top with no card chosen, which keeps the viewer and m_xCard empty
        // until a click.
        List2->Scroll2Top();
        m_xCard.reset();
        searchDBtxt->SetFocus2();
    } catch (...) {
        // Any exception is logged with the function's name and goes no further.
        platform::LogCaught(lcBrowse(), Q_FUNC_INFO);
    }
}

void CardSetBrowserCtl::RefreshDisplay() {
    if (!StringMod::TrimBlanks(searchDBtxt->Text()).isEmpty())
        SearchLikeSub();
    else
        SelectMode(m_StartupFrmMode);
}

// ---- list members -----------------------------------------------------------------------------

QString CardSetBrowserCtl::getMultiSelectedItems() const {
    // The list's current selection as comma-separated card IDs, the form SelectedIds parses.
    return List2->getMultiSelectedItems;
}

// These list members pass straight through to List2.
void CardSetBrowserCtl::GotoLast() {
    List2->GotoLast();
}

bool CardSetBrowserCtl::GotoValue(qint32 cardId) {
    return List2->GotoValue(cardId);
}

void CardSetBrowserCtl::RemoveElementByValue(qint32 cardId) {
    List2->RemoveElementByValue(cardId);
}

void CardSetBrowserCtl::RemoveSelectedItems() {
    List2->RemoveSelectedItems();
}

void CardSetBrowserCtl::UpdateItemByValue(const QString& cardId, const QString& xCardFront, bool xSuspendStatus,
                                          const QString& others) {
    List2->UpdateItemByValue(cardId, xCardFront, xSuspendStatus, others);
}

// ---- context menu -----------------------------------------------------------------------------

QMenu* CardSetBrowserCtl::buildContextMenu() {
    // An edit needs exactly one selected card. Delete and move need any selection, and Select All
    // needs at least one row, although SelectAllCardsMnu itself does nothing below two.
    const QString selection = List2->getMultiSelectedItems;
    const bool one = !selection.isEmpty() && !List2->IsMultiSelection();
    auto* menu = new QMenu(this);
    // Each action gets its translated caption, its shortcut after a tab (Qt shows it in the
    // shortcut column), its icon, and its command id in data for RunMenuCommand.
    auto add = [menu](int id, const QString& caption, const QString& shortcut, const QString& key, bool enabled) {
        QString text = StringMod::Translate(caption);
        if (!shortcut.isEmpty())
            text += QLatin1Char('\t') + shortcut;
        QAction* action = menu->addAction(MenuIcons::Icon(key), text);
        action->setData(id);
        action->setEnabled(enabled);
    };
    add(1, QStringLiteral("Select All"), QString(), QStringLiteral("SelectAll"), List2->ListCount() >= 1);
    // The separator's data, 122, lies outside the command ids, so passing it to RunMenuCommand
    // falls to the default and does nothing.
    menu->addSeparator()->setData(122);
    add(2, QStringLiteral("Edit Card"), QString(), QStringLiteral("edit"), one);
    add(3, QStringLiteral("Create new card"), QStringLiteral("Ctrl+G"), QStringLiteral("add"), true);
    add(6, QStringLiteral("Search for card"), QStringLiteral("Ctrl+F"), QStringLiteral("search"), true);
    add(4, QStringLiteral("Delete"), QString(), QStringLiteral("delete"), !selection.isEmpty());
    add(5, QStringLiteral("Move to another card set"), QString(), QStringLiteral("move"), !selection.isEmpty());
    return menu;
}

void CardSetBrowserCtl::RunMenuCommand(int id) {
    switch (id) {
    case 1:
        SelectAllCardsMnu();
        break;
    case 2:
        EditCardMnu();
        break;
    case 3:
        CreateCardCMD_Click();
        break;
    case 4:
        DeleteCardSub();
        break;
    case 5:
        MoveCardsMnu();
        break;
    case 6:
        // Search goes through the same Ctrl+F hook as the search button.
        ControlHooks::HotKeyCtlF(QString());
        break;
    default:
        break;
    }
}

// ---- select all, open, edit -------------------------------------------------------------------

void CardSetBrowserCtl::SelectAllCardsMnu() {
    // The flag blocks re-entry while DoEvents runs. A disabled screen, or a list with fewer than
    // two rows, is left as it is.
    if (m_selectingAll || !isEnabled() || List2->ListCount() < 2)
        return;
    m_selectingAll = true;
    // DoEvents lets events run, and the screen may be destroyed in one. The guard restores the
    // flag and the enabled state only when it still exists, on every way out, exceptions included.
    const QPointer<CardSetBrowserCtl> self(this);
    const auto restore = qScopeGuard([self] {
        if (!self)
            return;
        self->m_selectingAll = false;
        self->setEnabled(true);
    });
    // The screen is disabled so that no click or key starts another command while events run.
    setEnabled(false);
    // A multi-selection shows no back, so the selected card is forgotten before all rows are
    // selected.
    m_xCard.reset();
    List2->selectAll();
    platform::DoEvents();
    if (self)
        setBackData(QStringLiteral("&nbsp;"));
}

void CardSetBrowserCtl::List2_DblClick() {
    const QString selection = List2->getMultiSelectedItems;
    if (selection.isEmpty())
        return;
    // The chooser takes a set at the first click; a learner's habitual second click then lands on the list
    // below as a double-click, which must not open a card.
    if (m_chooserClosed.isValid() && m_chooserClosed.elapsed() < QApplication::doubleClickInterval())
        return;
    // The list is watched too, because opening a card window runs events. The guard pairs
    // restoreOverrideCursor with setOverrideCursor on every exit.
    const QPointer<BrowseSetListCtl> list(List2);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    List2->ShowWaitingGIF();
    const auto restore = qScopeGuard([list] {
        if (list)
            list->HideWaitingGIF();
        QApplication::restoreOverrideCursor();
    });
    try {
        // Only a single selection with a known card opens. The card is read fresh by ID, so the
        // window gets the stored card. Here false is passed, where EditCardMnu passes true.
        if (!List2->IsMultiSelection() && List2->ListCount() > 0 && m_xCard) {
            auto shown = std::make_shared<card>();
            // A card deleted meanwhile is not opened as an empty one.
            if (shown->SearchCardByID(m_xCard->CardID) && ControlHooks::handlers().OpenDisplayCardFrm)
                ControlHooks::handlers().OpenDisplayCardFrm(shown, false);
        }
    } catch (...) {
        platform::LogCaught(lcBrowse(), Q_FUNC_INFO);
    }
}

void CardSetBrowserCtl::EditCardMnu() {
    // This works like a double-click without the chooser check or the wait cursor, and it passes
    // true to the window hook.
    if (!m_xCard)
        return;
    try {
        const QString selection = List2->getMultiSelectedItems;
        if (selection.isEmpty() || List2->IsMultiSelection() || List2->ListCount() == 0)
            return;
        auto shown = std::make_shared<card>();
        if (shown->SearchCardByID(m_xCard->CardID) && ControlHooks::handlers().OpenDisplayCardFrm)
            ControlHooks::handlers().OpenDisplayCardFrm(shown, true);
    } catch (...) {
        platform::LogCaught(lcBrowse(), Q_FUNC_INFO);
    }
}

// ---- delete and move --------------------------------------------------------------------------

bool CardSetBrowserCtl::SelectedCardsAreClosed() {
    // With no card window open, the selection is not looked at. Otherwise every selected ID is
    // checked, and WarnDisplayCardFrmOpen reports true for a card that is open.
    if (!FormsModule::IsDisplayCardFrmOpen())
        return true;
    bool allClosed = true;
    // Every open card among the selection comes forward, not only the first.
    for (const qint32 id : SelectedIds(List2->getMultiSelectedItems)) {
        if (FormsModule::WarnDisplayCardFrmOpen(id))
            allClosed = false;
        // Events run after each warning so that the window brought forward can show.
        platform::DoEvents();
    }
    return allClosed;
}

void CardSetBrowserCtl::DeleteCardSub() {
    // This stops a second deletion while the first one runs events, and ignores a disabled screen.
    if (m_deleting || !isEnabled())
        return;
    const QString selection = List2->getMultiSelectedItems;
    // The look at the open cards lets events run, in which the program may end.
    const QPointer<CardSetBrowserCtl> alive(this);
    // The open-card check runs events, so whether the screen still exists is checked only after
    // it.
    if (selection.isEmpty() || !SelectedCardsAreClosed() || !alive)
        return;
    QMessageBox question(QMessageBox::Question, QStringLiteral("Mnemora"),
                         StringMod::Translate(QStringLiteral("Are you sure you want to delete selected cards?")),
                         QMessageBox::Yes | QMessageBox::No, window());
    // Any answer but Yes, including closing the box, cancels with nothing changed.
    if (question.exec() != QMessageBox::Yes)
        return;

    m_deleting = true;
    const QPointer<CardSetBrowserCtl> self(this);
    // The guard ends the waiting state and enables the screen again on every return below, as long
    // as the screen still exists.
    const auto restore = qScopeGuard([self] {
        if (!self)
            return;
        self->List2->HideWaitingGIF();
        self->m_deleting = false;
        self->setEnabled(true);
    });
    setEnabled(false);
    // The IDs are parsed from the selection taken before any row is removed.
    const QList<qint32> ids = SelectedIds(selection);
    List2->ShowWaitingGIF();

    platform::Database& db = NewDBFunctionsMod::CardDb();
    QStringList files;
    {
        platform::Transaction transaction(db);
        // Every return inside this block comes before commit, so nothing is committed and the
        // collected file lists are dropped.
        if (!transaction.isActive())
            return;
        // Prepared once: preparing a write of the cards also compiles the triggers that keep the
        // set counts.
        platform::Command remove = db.createCommand(QStringLiteral("DELETE FROM [Table1] WHERE ID=?"));
        for (const qint32 id : ids) {
            const QString key = QString::number(id);
            // A card's file list has to be read before its row is deleted. The ID is a parsed
            // whole number, so it goes into the statement directly.
            platform::Recordset rs =
                db.openRecordset(QStringLiteral("SELECT ID,Card_Files FROM [Table1] WHERE ID=%1").arg(key));
            if (!rs.isValid())
                return;
            // A card already gone adds no files, but its delete still runs.
            if (rs.recordCount() > 0 && rs.moveFirst())
                files << StringMod::NullToEmpty(rs.value(QStringLiteral("Card_Files")));
            if (!remove.bindInt32(1, id) || !remove.execute())
                return;
            platform::DoEvents();
            // The screen may have been destroyed while events ran, and then the transaction ends
            // without commit.
            if (!self)
                return;
        }
        if (!transaction.commit())
            return;
    }
    // Only a committed deletion gives up its cards' media files.
    for (const QString& list : files)
        FileHandlingMod::Add2DBDeletedFilesIfNotFound(list);
    // The file handling may also run events, so the screen is checked again before the list is
    // touched.
    if (!self)
        return;
    List2->RemoveSelectedItems();
    // After the selected rows are dropped, the list is read again for the current search or mode.
    RefreshDisplay();
    List2->HideWaitingGIF();
    setBackData(QStringLiteral("&nbsp;"));
}

void CardSetBrowserCtl::MoveCardsMnu() {
    // This has the same pre-checks as DeleteCardSub. Media is closed before the move form opens,
    // with this screen given as the second argument.
    const QString selection = List2->getMultiSelectedItems;
    const QPointer<CardSetBrowserCtl> alive(this);
    if (selection.isEmpty() || !SelectedCardsAreClosed() || !alive)
        return;
    MediaMod::CloseAllMedia();
    MoveToCopyToFrm::Show(FormsModule::OwnerWindow(), this);
}

// ---- tool buttons -----------------------------------------------------------------------------

void CardSetBrowserCtl::CreateCardCMD_Click() {
    // This opens the create form for the shown set, with both text arguments empty.
    ControlHooks::OpenCreateCardFrm(QString(), QString(), m_SelectedCardSetID);
}

void CardSetBrowserCtl::SearchCmd_Click() {
    ControlHooks::HotKeyCtlF(QString());
}

void CardSetBrowserCtl::LangToolsCMD_Click() {
    ControlHooks::OpenLanguageToolsFrm(QString());
}

QString CardSetBrowserCtl::ToolTipText(const QString& buttonName) {
    // Each tip is a translated sentence, followed by an untranslated shortcut line after an HTML
    // line break.
    if (buttonName == QLatin1String("CreateCardCMD"))
        return StringMod::Translate(QStringLiteral("Create new cards to study and review later.")) +
               QStringLiteral("<br> Keyboard Shortcut: CTRL + G");
    if (buttonName == QLatin1String("SearchCmd"))
        return StringMod::Translate(QStringLiteral("Search for card")) +
               QStringLiteral("<br> Keyboard Shortcut: CTRL + F");
    if (buttonName == QLatin1String("LangToolsCMD"))
        return StringMod::Translate(
                   QStringLiteral("Language tools: get Translation, Pronunciation and Search dictionary")) +
               QStringLiteral("<br> Keyboard Shortcut: CTRL + T");
    // Any other button name gets no tip.
    return QString();
}

void CardSetBrowserCtl::ShowToolTipFor(cmd* button) {
    // The tip is chosen by the button's object name, so renaming a button's object loses its tip.
    FormsModule::ShowToolTip(FormsModule::MainWindow, button, ToolTipText(button->objectName()), 2000, true, false);
}
