// The run of a session: the next card, its display, the answer, the rating and its save, and the steps
// back and forward over the cards shown.

#include "controls/FormsModule.h"
#include "controls/MyGifCtl.h"
#include "controls/cmd.h"
#include "editor/NewEditor.h"
#include "media/MediaMod.h"
#include "media/PlayerCtl.h"
#include "platform/Database.h"
#include "platform/gui/InputHold.h"
#include "platform/gui/PageWait.h"
#include "platform/gui/StepTrace.h"
#include "store/CardDatabase.h"
#include "store/CardSets.h"
#include "store/FormsModuleState.h"
#include "store/HotQuery.h"
#include "store/IntervalSchedule.h"
#include "store/RunTimeError.h"
#include "store/SaveFailure.h"
#include "store/StringMod.h"
#include "store/StudyingSchedualeMod.h"
#include "store/card.h"
#include "study/StarsCtl.h"
#include "study/StudyCardSetCtl.h"

#include <QEventLoop>
#include <QPointer>
#include <QTimer>

namespace {

// The card's row is gone from an open card database (deleted while it was shown): nothing is left to save.
bool CardRowGone(qint32 cardId) {
    if (!NewDBFunctionsMod::CardDb().isOpen())
        return false;
    QVector<QVariant> row;
    return HotQuery::QueryRows(NewDBFunctionsMod::CardDb(), QStringLiteral("SELECT ID FROM Table1 WHERE ID=?1"),
                               {cardId}, &row) &&
           row.isEmpty();
}

QString Snapshot(const card& shown) {
    return shown.Card_Front_Plain_Text + QStringLiteral("\r\n") + shown.Card_Back;
}

} // namespace

qint32 StudyCardSetCtl::ShownCardID() const {
    return ThisCard ? ThisCard->CardID : -1;
}

qint32 StudyCardSetCtl::ShownCardSetID() const {
    return ThisCard && ThisCard->CardID != -1 ? ThisCard->listID : -1;
}

void StudyCardSetCtl::notice(const QString& text) {
    FormsModule::ShowToolTip(window(), notificationLBL, StringMod::Translate(text), 2000, true, true);
}

bool StudyCardSetCtl::waitForEditor() {
    if (NewEditor1->loaded)
        return true;
    const QPointer<NewEditor> editor = NewEditor1;
    QEventLoop loop;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (!editor || editor->loaded)
            loop.quit();
    });
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    tick.start(5);
    limit.start(EditorWaitMs);
    platform::StepTrace::Note("wait");
    platform::PageWait::run(loop, editor);
    return editor && editor->loaded;
}

void StudyCardSetCtl::ResetCtlProp() {
    ShowAnswerCMD->hide();
    ThinkingGIF->hide();
    ThinkingGIF->StopAction();
    StudyFinishedFrame->hide();
    PassBottomsContainer->hide();
    PlayerCtl1->hide();
    ShowingStarsTimer.stop();
    NextButton->setEnabled(false);
    BackButton->setEnabled(false);
    m_history = std::make_unique<NextBackObj>();
}

void StudyCardSetCtl::ShowNextCard() {
    MediaMod::CloseAllMedia();
    // The learner's clicks stay out while the card is chosen and shown, on every way out.
    const platform::InputHold hold(FormsModule::MainWindow);
    const StudyingSchedualeMod::NextCard chosen = StudyingSchedualeMod::ChooseNextCard();
    if (!chosen.failure.isEmpty()) {
        WhenNoCardCanBeChosen(chosen.failure);
        return;
    }
    if (chosen.id < 0) {
        WhenFinishAllCards();
        return;
    }
    auto next = std::make_shared<card>();
    if (!next->SearchCardByID(chosen.id)) {
        notice(QStringLiteral("The next card could not be loaded."));
        return;
    }
    ThisCard = next;
    DisplayCard(0);
}

bool StudyCardSetCtl::DisplayCard(qint32 xBackForwardMode) {
    if (!ThisCard)
        return false;
    MediaMod::CloseAllMedia();
    FormsModule::ApplyDisplayCardFrmToStudyCard(ThisCard->CardID, *ThisCard);
    SuspendToggled = false;
    CardRated = false;
    CardTextSnapshot = Snapshot(*ThisCard);
    FormsModule::CurrentCardSet = NewDBFunctionsMod::GetCardSetSettings(ThisCard->listID);

    const bool ShowBack = !(FormsModule::CurrentCardSet.CheckAnswes && xBackForwardMode == 0 &&
                            ThisCard->Last_Study_Date.toLongLong() > 0);
    // The card's texts, the back shown or not (with the focus when shown): one script per page. The
    // editor's pages are waited for only when one has to load: the screen may have gone in the meantime.
    const QPointer<StudyCardSetCtl> self(this);
    NewEditor1->showCard(ThisCard->Card_Front_Plain_Text, ThisCard->Card_Back, ShowBack);
    if (!self)
        return false;
    if (!waitForEditor()) {
        if (self)
            notice(QStringLiteral("The card could not be shown."));
        return false;
    }
    PassBottomsContainer->hide();
    PassBottomsContainer->CardxAttemptNumber = ThisCard->xAttemptNumber;
    AddCardToForwardAndBackwardList(QString::number(ThisCard->CardID));

    ShowAnswerCMD->setVisible(!ShowBack);
    ThinkingGIF->setVisible(!ShowBack);
    if (ShowBack) {
        ThinkingGIF->StopAction();
    } else {
        ThinkingGIF->PlayAction();
        ShowAnswerCMD->raise();
        ThinkingGIF->raise();
    }

    const bool StarsPending = xBackForwardMode == 0 || ThisCard->isDueDateReached() || !ThisCard->StudiedToday();
    if (StarsPending)
        ShowingStarsTimer.start();
    else
        ShowingStarsTimer.stop();
    NextButton->setVisible(!StarsPending);

    // The first audio marker of the card's own back: the page's copy differs only in picture sources.
    if (xBackForwardMode == 0 && ShowBack && FormsModule::CurrentCardSet.AutoPlay1stMediaFile)
        MediaMod::AutoPlayFirstAudio(ThisCard->Card_Back);
    if (!self)
        return false;
    EditorReadOnlyCmd->setEnabled(ShowBack);
    SettingsCMD->setEnabled(ThisCard->listID == m_SelectedCardSetID);
    ButtonsStatus();
    adjustEditorReadOnlyCmdPic();
    return true;
}

void StudyCardSetCtl::ShowingStarsTimer_Timer() {
    platform::StepTrace::Note("stars");
    ShowingStarsTimer.stop();
    PassBottomsContainer->show();
    PassBottomsContainer->raise();
    NextButton->hide();
}

void StudyCardSetCtl::ShowAnswerCMD_click() {
    ShowAnswerCMD->hide();
    ThinkingGIF->hide();
    ThinkingGIF->StopAction();
    NewEditor1->CardBackVisibility(true);
    MediaMod::AutoPlayFirstAudio(NewEditor1->getBackData());
    EditorReadOnlyCmd->setEnabled(true);
}

void StudyCardSetCtl::ValidateCardFront() {
    const QPointer<StudyCardSetCtl> self(this);
    // A front that could not be read is not an empty one: the learner's text stays.
    bool read = false;
    if (ThisCard && StringMod::TrimBlanks(NewEditor1->getFrontData(&read)).isEmpty() && read && self)
        NewEditor1->setFrontData(ThisCard->Card_Front_Plain_Text);
}

bool StudyCardSetCtl::saveThisCard() {
    if (!ThisCard || ThisCard->CardID == -1)
        return true;
    // The texts are read from the editor's pages: the screen may have gone in the meantime, and with it
    // the card, which is then not written.
    const QPointer<StudyCardSetCtl> self(this);
    ValidateCardFront();
    if (!self)
        return false;
    MediaMod::CloseAllMedia();
    bool frontRead = false;
    bool backRead = false;
    const QString front = StringMod::TrimBlanks(NewEditor1->getFrontData(&frontRead));
    if (!self)
        return false;
    const QString back = NewEditor1->getBackData(&backRead);
    if (!self)
        return false;
    // A page that could not be read gave an empty text, not the card's: nothing is written over it.
    if (!frontRead || !backRead) {
        notice(QStringLiteral("This card could not be saved."));
        return false;
    }
    TextsChanged = front + QStringLiteral("\r\n") + back != CardTextSnapshot;
    if (!TextsChanged && !CardRated && !SuspendToggled)
        return true;
    // An editor that cannot give the card back (its front stays empty after the refill) writes nothing
    // over the stored texts.
    if (front.isEmpty() && !StringMod::TrimBlanks(ThisCard->Card_Front_Plain_Text).isEmpty()) {
        notice(QStringLiteral("This card could not be saved."));
        return false;
    }
    const card before = *ThisCard;
    ThisCard->Card_Front_Plain_Text = front;
    ThisCard->Card_Back = back;
    if (ThisCard->Save())
        return true;
    if (CardRowGone(ThisCard->CardID))
        return true; // deleted while it was shown: nothing is left to keep
    *ThisCard = before;
    FormsModule::ShowToolTip(window(), notificationLBL,
                             SaveFailure::CardNotSaved(QStringLiteral("This card could not be saved.")),
                             SaveFailure::NoticeMs(2000), true, true);
    return false;
}

void StudyCardSetCtl::SubmitAnswer(qint32 StarIndex) {
    if (!ThisCard)
        return;
    // The schedule takes the attempt number the card has before the rating.
    const QString due = MathModule::NextDueDate(StarIndex, ThisCard->xAttemptNumber);
    const card before = *ThisCard;
    const bool wasRated = CardRated;
    CardRated = true;
    bool saved = false;
    const QPointer<StudyCardSetCtl> self(this);
    try {
        ThisCard->SubmitCardSub(StarIndex, due);
        saved = saveThisCard();
    } catch (const RunTimeError&) {
        notice(QStringLiteral("This card could not be saved."));
    }
    if (!self)
        return;
    if (!saved) {
        // The card stays as it was before the rating, so that nothing the learner sees is lost.
        *ThisCard = before;
        CardRated = wasRated;
        return;
    }
    ShowNextCard();
}

void StudyCardSetCtl::AddCardToForwardAndBackwardList(const QString& cardId) {
    m_history->AddCardToForwardAndBackwardList(cardId);
    UpdateNavigationButtons();
}

void StudyCardSetCtl::UpdateNavigationButtons() {
    NextButton->setEnabled(m_history->NextAbility);
    BackButton->setEnabled(m_history->BackAbility);
}

void StudyCardSetCtl::RemoveCardFromNavigationList(const QString& cardId) {
    m_history->RemoveCardFromNavigationList(cardId);
    UpdateNavigationButtons();
}

bool StudyCardSetCtl::loadHistoryCard(QString cardId) {
    while (!cardId.isEmpty()) {
        auto shown = std::make_shared<card>();
        if (shown->SearchCardByID(cardId.toInt())) {
            ThisCard = shown;
            return true;
        }
        // Deleted meanwhile: the entry goes, and the position names the card before it.
        m_history->RemoveCardFromNavigationList(cardId);
        const qint32 position = m_history->CurrentPosition();
        cardId = position >= 1 ? m_history->Entries().at(position - 1) : QString();
    }
    UpdateNavigationButtons();
    return false;
}

void StudyCardSetCtl::BackButton_Click() {
    if (!ThisCard || !m_history->BackAbility)
        return;
    const bool starsShown = PassBottomsContainer->isVisible(), nextShown = NextButton->isVisible();
    PassBottomsContainer->hide();
    NextButton->show();
    if (!saveThisCard()) {
        PassBottomsContainer->setVisible(starsShown);
        NextButton->setVisible(nextShown);
        return;
    }
    const QString current = QString::number(ThisCard->CardID);
    if (loadHistoryCard(m_history->BackCMD())) {
        DisplayCard(-1);
        return;
    }
    // No earlier card is left: the card on screen stays the current entry.
    AddCardToForwardAndBackwardList(current);
    PassBottomsContainer->setVisible(starsShown);
    NextButton->setVisible(nextShown);
}

void StudyCardSetCtl::NextButton_Click() {
    if (!ThisCard)
        return;
    const bool starsShown = PassBottomsContainer->isVisible();
    PassBottomsContainer->hide();
    if (!saveThisCard()) {
        PassBottomsContainer->setVisible(starsShown);
        return;
    }
    const QString last = m_history->LastItemCmd();
    auto pending = std::make_shared<card>();
    if (!last.isEmpty() && pending->SearchCardByID(last.toInt())) {
        ThisCard = pending;
        DisplayCard(0);
        return;
    }
    if (!last.isEmpty())
        RemoveCardFromNavigationList(last);
    ShowNextCard();
}
