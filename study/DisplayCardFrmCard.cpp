// The card in the preview window: setting it, and writing it back when the window closes.
#include "browse/SelectListCtl.h"
#include "controls/FormsModule.h"
#include "controls/HelpFrm.h"
#include "controls/HostedScreens.h"
#include "controls/Picture.h"
#include "controls/cmd.h"
#include "editor/NewEditor.h"
#include "media/MediaMod.h"
#include "platform/Caught.h"
#include "shell/IntroFrm.h"
#include "store/CardSets.h"
#include "store/FormsModuleState.h"
#include "store/SaveFailure.h"
#include "store/StringMod.h"
#include "store/card.h"
#include "study/DisplayCardClose.h"
#include "study/DisplayCardFrm.h"
#include "study/StarsCtl.h"
#include "study/StudyCardSetCtl.h"
#include "study/StudyLog.h"

#include <QCloseEvent>
#include <QPointer>
#include <QScopeGuard>

namespace {

const QString CrLf = QStringLiteral("\r\n");

IntroFrm* MainWindowOf(QWidget* window) {
    return qobject_cast<IntroFrm*>(window);
}

} // namespace

qint32 DisplayCardFrm::Card2EditID() const {
    // A window still loading its pages is already the card's window.
    const std::shared_ptr<card>& shown = Card2Edit ? Card2Edit : m_pendingCard;
    return shown ? shown->CardID : -1;
}

QString DisplayCardFrm::EditorFrontData() {
    if (!Card2Edit && m_pendingCard)
        return m_pendingCard->Card_Front_Plain_Text;
    return NewEditor1->getFrontData();
}

QString DisplayCardFrm::EditorBackData() {
    if (!Card2Edit && m_pendingCard)
        return m_pendingCard->Card_Back;
    return NewEditor1->getBackData();
}

void DisplayCardFrm::SetCard(std::shared_ptr<card> xCard, bool editing) {
    if (!xCard || ClosingStarted)
        return;
    if (NewEditor1->loaded) {
        showLoadedCard(std::move(xCard), editing);
        return;
    }
    // The pages load first, each step in the engine's answer to the one before; a close meanwhile simply
    // closes the window, as no card is shown yet.
    const bool loading = m_pendingCard != nullptr;
    m_pendingCard = std::move(xCard);
    m_pendingEditing = editing;
    if (loading)
        return; // the load under way shows this card
    const QPointer<DisplayCardFrm> self(this);
    NewEditor1->loadControlsThen([self] {
        if (!self || self->ClosingStarted || !self->m_pendingCard)
            return;
        std::shared_ptr<card> xCard = std::exchange(self->m_pendingCard, nullptr);
        if (!self->NewEditor1->documentsWritten()) {
            // Texts read back from pages that are not there would overwrite the card at the close.
            self->close();
            return;
        }
        self->showLoadedCard(std::move(xCard), self->m_pendingEditing);
    });
}

void DisplayCardFrm::showLoadedCard(std::shared_ptr<card> xCard, bool editing) {
    try {
        QPointer<DisplayCardFrm> self(this);
        NewEditor1->show();
        Card2Edit = std::move(xCard);
        Card2Edit->AvoidAdd2Statistics = true;
        PassBottomsContainer->CardxAttemptNumber = Card2Edit->xAttemptNumber;
        CardSetChanged = DeleteRequested = TextsChanged = SuspendToggled = CardRated = false;
        LoadedCardSetID = Card2Edit->listID;
        // One script per page and no wait; the editor's own form of the texts (so that the comparison at
        // the close sees only real edits) comes back with the pages' answers.
        LoadedTexts = Card2Edit->Card_Front_Plain_Text + CrLf + Card2Edit->Card_Back;
        m_loadedTextsKnown = false;
        NewEditor1->showCard(Card2Edit->Card_Front_Plain_Text, Card2Edit->Card_Back, true);
        if (!self || !Card2Edit)
            return;
        const QString setName = NewDBFunctionsMod::GetCardSetNameById(Card2Edit->listID);
        SelectListCMD->setCaption(setName);
        SelectListCtl1->ChoosenListID = Card2Edit->listID;
        SelectListCtl1->SelectedListName = setName;
        m_confirmedSetID = Card2Edit->listID;
        m_confirmedCaption = setName;
        SuspendCardCMD->setPictureNormal(
            Picture::CachedResource(Card2Edit->SuspendedCard ? UnsuspendPicture : SuspendPicture));
        ShowCardStatus();
        setEnabled(true);
        ShowRatingStars();
        NewEditor1->FocusBackElement();
        if (!self)
            return;
        m_CardLoaded = true;
        if (editing)
            EditorReadOnlyCmd_Click();
    } catch (...) {
        platform::LogCaught(lcStudy(), Q_FUNC_INFO);
    }
}

void DisplayCardFrm::ValidateCardFront() {
    try {
        if (!Card2Edit || Card2Edit->CardID == -1)
            return;
        // Read-only and not yet answered by the pages: the front is still the card's own.
        if (!m_loadedTextsKnown && NewEditor1->EditorReadOnly)
            return;
        // A front that could not be read is not an empty one: the learner's text stays.
        bool read = false;
        if (StringMod::TrimBlanks(NewEditor1->getFrontData(&read)).isEmpty() && read && Card2Edit)
            NewEditor1->setFrontData(Card2Edit->Card_Front_Plain_Text);
    } catch (...) {
        platform::LogCaught(lcStudy(), Q_FUNC_INFO);
    }
}

qint32 DisplayCardFrm::TargetCardSetID() const {
    const qint32 chosen = SelectListCtl1->ChoosenListID;
    if (chosen == LoadedCardSetID)
        return chosen;
    // A card is never written to no set or to a set that is gone: it then stays where it was.
    if (chosen <= 0 || NewDBFunctionsMod::GetCardSetNameById(chosen).isEmpty())
        return LoadedCardSetID;
    return chosen;
}

// ---- closing --------------------------------------------------------------------------------------------

void DisplayCardFrm::closeBySelf() {
    QPointer<DisplayCardFrm> self(this);
    m_closingBySelf = true;
    close();
    if (self)
        m_closingBySelf = false;
}

void DisplayCardFrm::closeEvent(QCloseEvent* event) {
    bool cancel = false;
    Form_QueryUnload(cancel, event->spontaneous() || m_closingBySelf ? 0 : 1);
    if (cancel)
        event->ignore();
    else
        event->accept();
}

void DisplayCardFrm::Form_QueryUnload(bool& Cancel, int UnloadMode) {
    if (FormsModule::RecordingDialogOpen) {
        Cancel = true;
        if (FormsModule::RecordingDialog)
            FormsModule::BringForward(FormsModule::RecordingDialog);
        return;
    }
    QPointer<DisplayCardFrm> self(this);
    ClosingStarted = true;
    try {
        if (HelpFrm::instance()->ParentHWND == this)
            HelpFrm::instance()->cancelshow();
        MediaMod::CloseAudioOfForm(this);
        if (m_CardLoaded && Card2Edit) {
            // A picker left open closes without a choice.
            if (SelectListCtl1->isVisible())
                closePicker(false);
            const QString texts = NewEditor1->getFrontData() + CrLf + NewEditor1->getBackData();
            if (!self)
                return;
            TextsChanged = texts != LoadedTexts;
            CardSetChanged = TargetCardSetID() != LoadedCardSetID;
            DisplayCardClose::State state;
            state.cardLoaded = true;
            state.textsChanged = TextsChanged;
            state.cardSetChanged = CardSetChanged;
            state.deleteRequested = DeleteRequested;
            state.cardRated = CardRated;
            state.suspendToggled = SuspendToggled;
            state.byUser = UnloadMode == 0;
            state.starsShown = PassBottomsContainer->isVisibleTo(this);
            state.studyKind = FormsModule::StudyKind;
            state.reminderShown = FormsModule::RateReminderShown;
            const DisplayCardClose::Actions todo = DisplayCardClose::Decide(state);

            // The card as shown, so that a refused write leaves it (and whoever shares it) as it was.
            const card before = *Card2Edit;
            bool written = true;
            if (todo.deleteCard) {
                written = Card2Edit->DeleteCard();
                if (written && todo.removeFromStudy)
                    RemoveThisCardFromStudyForm(Card2Edit->CardID);
            } else if (todo.save) {
                written = saveThisCard();
            }
            if (!self)
                return;
            if (!written && todo.keepOpenOnFailure) {
                *Card2Edit = before;
                Card2Edit->AvoidAdd2Statistics = true;
                DeleteRequested = false;
                ClosingStarted = false;
                Cancel = true;
                const QString text =
                    SaveFailure::CardNotSaved(todo.deleteCard ? QStringLiteral("The card could not be deleted.")
                                                              : QStringLiteral("This card could not be saved."));
                FormsModule::ShowToolTip(this, m_notificationLBL, text, SaveFailure::NoticeMs(2000), true, true);
                return;
            }
            if (todo.updateBrowser)
                UpdateStartUpFrmAfterClosing();
            if (todo.showReminder) {
                FormsModule::RateReminderShown = true;
                if (IntroFrm* main = MainWindowOf(Parent))
                    FormsModule::ShowToolTip(
                        main, main->notificationLBL,
                        StringMod::Translate(QStringLiteral("Do not forget to rate your cards for the next revision!")),
                        2000, true, true);
            }
        }
    } catch (...) {
        platform::LogCaught(lcStudy(), Q_FUNC_INFO);
        // A failing step never keeps the window from closing.
    }
    if (!self)
        return;
    Card2Edit.reset();
    m_pendingCard.reset();
    Parent = nullptr;
}

bool DisplayCardFrm::saveThisCard() {
    try {
        // The texts come from the editor's pages: the window may go while they are read.
        const QPointer<DisplayCardFrm> self(this);
        ValidateCardFront();
        if (!self || !Card2Edit)
            return false;
        bool frontRead = false;
        bool backRead = false;
        const QString front = StringMod::TrimBlanks(NewEditor1->getFrontData(&frontRead));
        if (!self)
            return false;
        const QString back = NewEditor1->getBackData(&backRead);
        if (!self || !Card2Edit)
            return false;
        // A page that could not be read gave an empty text, not the card's: nothing is written over it.
        if (!frontRead || !backRead)
            return false;
        Card2Edit->Card_Front_Plain_Text = front;
        Card2Edit->Card_Back = back;
        Card2Edit->listID = TargetCardSetID();
        if (!Card2Edit->SuspendedCard && CardRated)
            Card2Edit->SubmitCardSub(ChosenStarIndex, ChosenDueDate);
        return Card2Edit->Save();
    } catch (...) {
        platform::LogCaught(lcStudy(), Q_FUNC_INFO);
        return false;
    }
}

void DisplayCardFrm::UpdateStartUpFrmAfterClosing() {
    try {
        IntroFrm* main = MainWindowOf(Parent);
        if (!main || !Card2Edit || FormsModule::StudyKind != -1)
            return;
        CardSetBrowserScreen* browser = main->CardSetBrowserCtl1();
        if (!browser)
            return;
        const qint32 id = Card2Edit->CardID;
        const qint32 shown = browser->SelectedCardSetID();
        if (shown != LoadedCardSetID) {
            // A browser on the card's new set lists the card and selects it.
            if (shown == Card2Edit->listID && CardSetChanged) {
                browser->RefreshDisplay();
                browser->GotoValue(id);
            }
            return;
        }
        // The browser's viewer waits for its page: the main window may go meanwhile.
        const QPointer<IntroFrm> mainAlive(main);
        if (CardSetChanged || DeleteRequested) {
            browser->RemoveElementByValue(id);
            browser->setBackData(QStringLiteral("&nbsp;"));
            if (!mainAlive)
                return;
            browser->setXCard(nullptr);
            if (Card2Edit && Card2Edit->listID != shown)
                browser->GotoValue(browser->PreCardID());
            return;
        }
        browser->UpdateItemByValue(QString::number(id), Card2Edit->Card_Front_Plain_Text, Card2Edit->SuspendedCard,
                                   Card2Edit->Stars);
        if (Card2Edit && browser->getMultiSelectedItems() == QString::number(id)) {
            browser->setXCard(Card2Edit);
            browser->setBackData(Card2Edit->Card_Back);
        }
    } catch (...) {
        platform::LogCaught(lcStudy(), Q_FUNC_INFO);
    }
}

void DisplayCardFrm::RemoveThisCardFromStudyForm(qint32 cardId) {
    if (FormsModule::StudyKind == -1)
        return;
    IntroFrm* main = MainWindowOf(FormsModule::MainWindow);
    if (auto* study = main ? dynamic_cast<StudyCardSetCtl*>(main->StudyCardSetCtl1()) : nullptr)
        study->RemoveCardFromNavigationList(QString::number(cardId));
}
