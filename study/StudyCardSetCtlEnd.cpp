// The end panel of a run: the offer that fits the StudyKind that ended, continuing on the same screen,
// and the way back to the card-set list.

#include "controls/FormsModule.h"
#include "controls/NewCMD.h"
#include "controls/cmd.h"
#include "shell/IntroFrm.h"
#include "shell/WindowNavigation.h"
#include "store/CardSetStatus.h"
#include "store/FormsModuleState.h"
#include "store/StudyingSchedualeMod.h"
#include "store/card.h"
#include "study/EndOfRunOffer.h"
#include "study/StarsCtl.h"
#include "study/StudyCardSetCtl.h"

#include <QMessageBox>
#include <QPointer>
#include <QScopeGuard>

void StudyCardSetCtl::setOfferLook(bool clickable) {
    ORLabel->setAndroidButton(clickable);
    ORLabel->setUnderline(clickable);
    ORLabel->setHandCursor(clickable);
}

void StudyCardSetCtl::WhenFinishAllCards() {
    ThisCard.reset();
    ShowingStarsTimer.stop();
    StudyFinishedFrame->show();
    StudyFinishedFrame->raise();
    StudyingSchedualeMod::ZeroingStudyTable();
    NextStudyKind = -1;
    ORLabel->setCaption(QStringLiteral("OR"));
    setOfferLook(false);
    OfferClickable = false;

    const auto* intro = qobject_cast<const IntroFrm*>(FormsModule::MainWindow.data());
    const qint32 cardSetId = intro ? intro->SelectedCardSetID : m_SelectedCardSetID;
    FormsModule::CurrentCardSetStatus = NewDBFunctionsMod::GetCardSetInfo(cardSetId, false);
    const EndOfRunOffer::Offer offer = EndOfRunOffer::For(FormsModule::StudyKind, FormsModule::CurrentCardSetStatus);
    NextStudyKind = offer.NextStudyKind;
    ORLabel->setCaption(offer.OfferText);
    setOfferLook(offer.OfferClickable);
    OfferClickable = offer.OfferClickable;
    ContinueStudyCMD->setCaption(offer.ContinueCaption);
    ContinueStudyCMD->setEnabled(offer.ContinuePossible);
    ContinueStudyCMD->setFlash(offer.ContinuePossible);
}

void StudyCardSetCtl::WhenNoCardCanBeChosen(const QString& reason) {
    // The last card was saved before the choice; the counters stay as they are. The learner is told
    // and goes back to the card-set list, where the set still shows its due cards.
    ThisCard.reset();
    ShowingStarsTimer.stop();
    PassBottomsContainer->hide();
    const QPointer<StudyCardSetCtl> self = this;
    QMessageBox::warning(window(), QStringLiteral("Mnemora"),
                         QStringLiteral("Mnemora could not choose the next card to study.\n\n") + reason);
    if (self)
        FormsModule::BackToIntrofrm(0);
}

void StudyCardSetCtl::ContinueStudyCMD_Click() {
    ContinueStudyCMD->setEnabled(false);
    setCursor(Qt::WaitCursor);
    const QPointer<StudyCardSetCtl> self = this;
    const auto again = qScopeGuard([self] {
        if (!self)
            return;
        // Enabled again unless the run ended once more and the panel offers nothing.
        self->ContinueStudyCMD->setEnabled(!self->StudyFinishedFrame->isVisible() || self->NextStudyKind != -1);
        self->unsetCursor();
    });
    StudyFinishedFrame->hide();
    FormsModule::StudyKind = NextStudyKind;
    // The counters were zeroed when the run ended and the history goes on; no card left is the end again.
    ShowNextCard();
}

void StudyCardSetCtl::ORLabel_Click() {
    if (!OfferClickable)
        return;
    ORLabel->setEnabled(false);
    const auto again = qScopeGuard([this] { ORLabel->setEnabled(true); });
    NextStudyKind = 2;
    ContinueStudyCMD_Click();
}

void StudyCardSetCtl::Back2ItroCMD_Click() {
    FormsModule::BackToIntrofrm(0);
}
