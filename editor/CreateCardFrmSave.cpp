/*
 * Saves a new card, checks its front for duplicates, runs the card-set picker and lays out the
 * window in twips. CreateCard_Click reads the chosen set from SelectListCtl1->ChoosenListID, which
 * the picker fills. It also reads the front and back from NewEditor1. Because the menu, message
 * boxes and waits run the event loop, the save guards itself with m_saving and compares m_openings
 * so that a window closed or reused meanwhile stops. The front-change handler stores the trimmed
 * front in m_preSearchedCardFront and restarts CheckFrontChangesTimer, whose tick searches every
 * card set for that text.
 */
#include "browse/SelectListCtl.h"
#include "controls/FormsModule.h"
#include "controls/HostedScreenSource.h"
#include "controls/HostedScreens.h"
#include "controls/MainWindowModeSource.h"
#include "controls/NewCMD.h"
#include "controls/Picture.h"
#include "controls/cmd.h"
#include "editor/CreateCardFrm.h"
#include "editor/EditorLog.h"
#include "editor/NewEditor.h"
#include "platform/Caught.h"
#include "platform/Twips.h"
#include "store/BaseMod.h"
#include "store/IntervalSchedule.h"
#include "store/MediaMarkup.h"
#include "store/NewCards.h"
#include "store/SaveFailure.h"
#include "store/SessionMedia.h"
#include "store/Stamps.h"
#include "store/StringMod.h"
#include "store/StringModHtml.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QScopeGuard>
#include <stdexcept>

using platform::Twips::FromPixelsX;
using platform::Twips::FromPixelsY;
using platform::Twips::ToPixelsX;
using platform::Twips::ToPixelsY;

namespace {

// The schedule's "yyyy-mm-dd hh:mm" as the stored "yyyymmddhhmm".
QString DueStamp(qint32 starIndex) {
    // Index 0 gives the ten-minute due moment and 1 gives tomorrow's; the save picks between them.
    const QDateTime due =
        QDateTime::fromString(MathModule::NextDueDate(starIndex, 1), QStringLiteral("yyyy-MM-dd hh:mm"));
    // An unparsable schedule text throws, and the save's catch leaves the window open with its
    // inputs.
    if (!due.isValid())
        throw std::runtime_error("no due moment");
    return Stamps::MinuteStamp(due);
}

} // namespace

// ---- the save command -------------------------------------------------------------------------------

int CreateCardFrm::ShowFirstReviewMenu() {
    QMenu menu(this);
    menu.addAction(StringMod::Translate(QStringLiteral("Revision After 10 Minutes")))->setData(1);
    menu.addAction(StringMod::Translate(QStringLiteral("Revision Tomorrow")))->setData(2);
    // exec blocks in its own event loop until the menu closes; a click outside it gives no action,
    // so the result is 0.
    const QAction* chosen = menu.exec(CreateCard->mapToGlobal(QPoint(0, CreateCard->height())));
    return chosen ? chosen->data().toInt() : 0;
}

void CreateCardFrm::CreateCard_Click() {
    // The menu runs the event loop: a second click meanwhile is the same save.
    if (m_saving)
        return;
    m_saving = true;
    // The menu, the message boxes and the picture wait can let the window be deleted, so this is
    // checked after each of them instead of using this.
    QPointer<CreateCardFrm> self(this);
    // Clears the flag on every return and on an exception, but only while the window still exists.
    const auto done = qScopeGuard([self] {
        if (self)
            self->m_saving = false;
    });
    // Closed meanwhile (a kept window is emptied for its next card then): the save ends.
    const int opening = m_openings;
    // True when the window is deleted, or when it was emptied for another card (clearForNextCard
    // raises m_openings), so the save cannot write the old inputs into the new card.
    const auto gone = [self, opening] { return !self || self->m_openings != opening; };
    try {
        const qint32 cardSetId = SelectListCtl1->ChoosenListID;
        if (cardSetId == -1) {
            notice(CreateCard, QStringLiteral("Please, select a cardset or create new one."), 1500);
            // SelectListCMD_Click toggles the picker, so it is called only when the picker is
            // closed; calling it on an open picker would close it.
            if (!PickerOpen())
                SelectListCMD_Click();
            return;
        }
        if (StringMod::TrimBlanks(NewEditor1->getFrontData()).isEmpty()) {
            QMessageBox::warning(this, QStringLiteral("Mnemora"),
                                 StringMod::Translate(QStringLiteral("The card front cannot be empty")));
            // The modal warning may outlive the window, so focus goes back to the front only if it
            // still exists.
            if (self)
                NewEditor1->FocusFrontElement();
            return;
        }
        // While this window's recording dialog is open, that dialog is brought forward and nothing
        // is saved.
        if (FormsModule::RecordingDialogOpen && FormsModule::RecordingDialogParent == this) {
            if (QWidget* recording = FormsModule::RecordingDialog) {
                recording->raise();
                recording->activateWindow();
            }
            return;
        }
        // Returns 1 for ten minutes, 2 for tomorrow and 0 when dismissed; dismissing it ends the
        // save.
        const int choice = ShowFirstReviewMenu();
        if (gone() || choice == 0)
            return;
        // A picture still being made belongs to the card: the save waits for it to go in.
        if (NewEditor1->picturesPending()) {
            // The loop ends when the pictures are done or the window is destroyed; gone() then
            // tells which one happened.
            QEventLoop loop;
            connect(NewEditor1, &NewEditor::picturesDone, &loop, &QEventLoop::quit);
            connect(this, &QObject::destroyed, &loop, &QEventLoop::quit);
            loop.exec();
            if (gone())
                return;
        }

        // Each read reports whether its page could be read, and gone() is checked after each read
        // in case the window closed meanwhile.
        bool backRead = false;
        bool frontRead = false;
        QString back = NewEditor1->getBackData(&backRead);
        if (gone())
            return;
        const QString front = StringMod::TrimBlanks(NewEditor1->getFrontData(&frontRead));
        if (gone())
            return;
        // Either flag false stops the save before anything is stored.
        if (!backRead || !frontRead) {
            // A page that could not be read gave an empty text, not the learner's: no card is made of it.
            QMessageBox::warning(
                this, QStringLiteral("Mnemora"),
                StringMod::Translate(QStringLiteral("The card could not be saved. Your inputs are still here.")));
            return;
        }
        // The back's picture paths are reset before the file list is taken, so both come from the
        // same markup.
        StringMod::ResetCardImagesPath(back);
        const QString files = FileHandlingMod::CardFilesFromHtml(back);
        const bool inTenMinutes = choice == 1;
        const QString due = DueStamp(inTenMinutes ? 0 : 1);
        // The ten-minute choice passes due index 0 and the values 2 and 1; tomorrow passes index 1
        // and the values 1 and 0.
        const qint32 id = NewDBFunctionsMod::CreateNewCard(cardSetId, front, back, due, inTenMinutes ? 2 : 1,
                                                           inTenMinutes ? 1 : 0, files);
        // An id of 0 means nothing was stored; the files are not registered and the window stays
        // open.
        if (id == 0) {
            // Nothing was stored: the inputs stay, and their media files are not kept for a card.
            QMessageBox::warning(
                this, QStringLiteral("Mnemora"),
                SaveFailure::CardNotSaved(QStringLiteral("The card could not be saved. Your inputs are still here.")));
            return;
        }
        // Files are registered only after the card has an id.
        FileHandlingMod::Add2FilesDBSavedIfNotFound(files);
        // The browser is refreshed only in main window mode 4, and only when it shows the set the
        // card went into.
        if (MainWindowModeSource::Mode() == 4) {
            CardSetBrowserScreen* browser = HostedScreenSource::CardSetBrowser();
            if (browser && browser->SelectedCardSetID() == cardSetId)
                UpdateStartUpFrmAfterClosing();
        }
        // Unload closes without the learner's question; inputs that were just saved are not asked
        // about.
        if (self)
            Unload();
    } catch (...) {
        platform::LogCaught(lcEditor(), Q_FUNC_INFO);
        // The window stays as it was; the learner saves again.
    }
}

void CreateCardFrm::UpdateStartUpFrmAfterClosing() {
    CardSetBrowserScreen* browser = HostedScreenSource::CardSetBrowser();
    // A browser that is missing, has no screen widget or is hidden is left alone.
    if (!browser || !browser->screenWidget() || !browser->screenWidget()->isVisible())
        return;
    const qint32 mode = browser->StartupFrmMode();
    if (mode != 3 && mode != 2)
        return;
    // After the reload, GotoLast moves the browser to the end of the list.
    browser->RefreshDisplay();
    browser->GotoLast();
}

// ---- the duplicate check ------------------------------------------------------------------------------

void CreateCardFrm::NewEditor1_CardFrontChanged(const QString& text) {
    // Hidden at once, so that the link never stands for the previous front while the new one waits
    // for its check.
    ShowDuplicatesLBL->hide();
    m_preSearchedCardFront = StringMod::TrimBlanks(text);
    // Restarted by every change: the check runs once the learner has paused.
    CheckFrontChangesTimer.start();
    // Saving is possible only while the trimmed front has text; a front of blanks disables it.
    CreateCard->setEnabled(!m_preSearchedCardFront.isEmpty());
}

void CreateCardFrm::CheckFrontChangesTimer_Timer() {
    // Stopped at its first tick, so each pause gives one search.
    CheckFrontChangesTimer.stop();
    // Before the editor is loaded there is no front to check.
    if (!NewEditor1->loaded)
        return;
    // Only for the window the learner works in; another window's front is checked when it changes again.
    if (QApplication::activeWindow() != this)
        return;
    // The link shows exactly when some card set already has a card with this front.
    ShowDuplicatesLBL->setVisible(NewDBFunctionsMod::SearchAllCardSetsByCardFrontText(m_preSearchedCardFront));
}

// ---- the card-set picker --------------------------------------------------------------------------------

bool CreateCardFrm::PickerOpen() const {
    // The picker's visibility is the only record of its state; HidePicker and SelectListCMD_Click
    // change both the visibility and the bar's picture.
    return SelectListCtl1->isVisible();
}

void CreateCardFrm::HidePicker() {
    SelectListCtl1->hide();
    // Resource 118 is the bar's picture for a closed picker, and 119 is its picture for an open
    // one.
    SelectListCMD->setPictureNormal(Picture::CachedResource(118));
}

void CreateCardFrm::SelectListCMD_Click() {
    try {
        if (PickerOpen()) {
            // Closing the picker without a choice (a negative id) keeps the bar's current caption.
            if (SelectListCtl1->ChoosenListID >= 0)
                SelectListCMD->setCaption(SelectListCtl1->SelectedListName);
            HidePicker();
            return;
        }
        // The list is reloaded at each opening. It selects the chosen set when there is one, or
        // else its first item.
        SelectListCtl1->loadit();
        if (SelectListCtl1->ChoosenListID < 0)
            SelectListCtl1->GotoFirstItem();
        else
            SelectListCtl1->SelectListByID(SelectListCtl1->ChoosenListID);
        // The picker sits 75 twips below the bar and is as wide as it, keeping its own height.
        SelectListCtl1->setGeometry(SelectListCMD->x(), SelectListCMD->y() + SelectListCMD->height() + ToPixelsY(75),
                                    SelectListCMD->width(), SelectListCtl1->height());
        SelectListCMD->setPictureNormal(Picture::CachedResource(119));
        SelectListCtl1->show();
        SelectListCtl1->raise();
        SelectListCtl1->setFocus();
    } catch (...) {
        platform::LogCaught(lcEditor(), Q_FUNC_INFO);
    }
}

void CreateCardFrm::SelectListCtl1_DblClick() {
    // A double click with no set chosen leaves the picker open.
    if (SelectListCtl1->ChoosenListID == -1)
        return;
    SelectListCMD->setCaption(SelectListCtl1->SelectedListName);
    HidePicker();
    // The saved front stays empty until the next change of the front sets it again.
    m_preSearchedCardFront.clear();
}

// ---- layout ---------------------------------------------------------------------------------------------

void CreateCardFrm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Form_Resize();
}

void CreateCardFrm::Form_Resize() {
    const auto left = [](const QWidget* w) { return FromPixelsX(w->x()); };
    const auto top = [](const QWidget* w) { return FromPixelsY(w->y()); };
    const auto width = [](const QWidget* w) { return FromPixelsX(w->width()); };
    const auto height = [](const QWidget* w) { return FromPixelsY(w->height()); };
    // A placement that fails (a negative size in a small window) is skipped.
    const auto place = [](QWidget* w, double l, double t, double wd, double h) {
        // For example, a small window can make the bar's width or the editor's height negative;
        // that control then keeps its previous place.
        if (wd < 0 || h < 0)
            return;
        w->setGeometry(ToPixelsX(l), ToPixelsY(t), ToPixelsX(wd), ToPixelsY(h));
    };
    const bool rtl = BaseMod::RightToLeft;
    const double W = FromPixelsX(QWidget::width());
    const double H = FromPixelsY(QWidget::height());
    // Updates are paused while the controls move, and the guard turns them back on on every exit.
    setUpdatesEnabled(false);
    const auto unlock = qScopeGuard([this] { setUpdatesEnabled(true); });

    // Left-to-right places; under right-to-left each is mirrored (Left becomes W - Left - Width).
    const auto put = [&](QWidget* w, double l, double t, double wd, double h) {
        // With W 9930, HelpLeft 25 and a 400-wide button, the mirrored left is 9930 - 25 - 400 =
        // 9505.
        place(w, rtl ? W - l - wd : l, t, wd, h);
    };
    place(FooterLBL, 0, H - height(FooterLBL), W, height(FooterLBL));
    place(Image1, 0, top(FooterLBL), W, height(Image1));
    const double barBottom = top(SelectListCMD) + height(SelectListCMD);
    place(ShadowBarImg, 0, barBottom, W, height(ShadowBarImg));
    put(HelpCMD, HelpLeft, top(HelpCMD), width(HelpCMD), height(HelpCMD));
    // The bar leaves room for two search-button widths and 220 twips; with W 9930 and a 500-wide
    // button it is 9930 - 645 - 1000 - 220 = 8065.
    const double barWidth = W - BarLeft - 2 * width(SearchCardCMD) - 220;
    put(SelectListCMD, BarLeft, top(SelectListCMD), barWidth, height(SelectListCMD));
    const double searchLeft = W - width(SearchCardCMD) - 55;
    put(SearchCardCMD, searchLeft, top(SearchCardCMD), width(SearchCardCMD), height(SearchCardCMD));
    put(LangToolsCMD, searchLeft - width(LangToolsCMD) - 55, top(LangToolsCMD), width(LangToolsCMD),
        height(LangToolsCMD));
    put(SelectListCtl1, 55, barBottom + 75, barWidth, height(SelectListCtl1));

    // The footer's buttons have places of their own for each direction.
    const double createTop = H - height(CreateCard) - 100;
    const double createLeft = rtl ? W - width(CreateCard) - 200 - width(HelpCMD) : width(HelpCMD) + 200;
    place(CreateCard, createLeft, createTop, width(CreateCard), height(CreateCard));
    const double cancelLeft = rtl ? width(HelpCMD) + 200 : W - width(CancelCmd) - 200 - width(HelpCMD);
    place(CancelCmd, cancelLeft, createTop, width(CancelCmd), height(CancelCmd));
    const double createRight = left(CreateCard) + width(CreateCard);
    const double cancelRight = left(CancelCmd) + width(CancelCmd);
    // Cancel is hidden whenever it would overlap the save button, in either direction.
    CancelCmd->setVisible(rtl ? left(CreateCard) >= cancelRight : !(createRight > left(CancelCmd)));
    place(ShowDuplicatesLBL, rtl ? left(CreateCard) - width(ShowDuplicatesLBL) : createRight + 50, createTop,
          width(ShowDuplicatesLBL), height(ShowDuplicatesLBL));
    place(notificationLBL, rtl ? W - width(notificationLBL) : 0, H, width(notificationLBL), height(notificationLBL));
    // The editor fills the space from 75 twips under the bar down to the footer.
    put(NewEditor1, 50, barBottom + 75, W - 50, H - (barBottom + 75) - height(FooterLBL));
}
