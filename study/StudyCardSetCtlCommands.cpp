// The study screen's card commands, tool buttons, hover tips and pass-through members.
#include "platform/Caught.h"
#include "study/StudyCardSetCtl.h"
#include "study/StudyLog.h"

#include "controls/ControlHooks.h"
#include "controls/FormsModule.h"
#include "controls/MediaPause.h"
#include "controls/Picture.h"
#include "controls/cmd.h"
#include "editor/NewEditor.h"
#include "media/PlayerCtl.h"
#include "shell/SettingsFrm.h"
#include "store/FileHandlingMod.h"
#include "store/GraphicsModule.h"
#include "store/StringMod.h"
#include "store/card.h"
#include "study/StarsCtl.h"

namespace {

// Picture resource ids for the suspend button and the editing-lock button.
constexpr int SuspendPicture = 33;
constexpr int UnsuspendPicture = 34;
constexpr int EditPicture = 39;
constexpr int LockEditPicture = 40;

// Reads text as UTF-8 and passes it through the display-language translation.
QString translated(const char* text) {
    return StringMod::Translate(QString::fromUtf8(text));
}

} // namespace

void StudyCardSetCtl::ButtonsStatus() {
    // The unsuspend picture shows only for a shown, suspended card; with no card the suspend
    // picture is used.
    SuspendCardCMD->setPictureNormal(
        Picture::CachedResource(ThisCard && ThisCard->SuspendedCard ? UnsuspendPicture : SuspendPicture));
}

void StudyCardSetCtl::adjustEditorReadOnlyCmdPic() {
    // The picture follows the editor's read-only state, so it names the action a click would take.
    EditorReadOnlyCmd->setPictureNormal(
        Picture::CachedResource(NewEditor1->EditorReadOnly ? EditPicture : LockEditPicture));
}

void StudyCardSetCtl::SuspendCardCMD_click() {
    try {
        if (!ThisCard)
            return;
        // A declined confirmation leaves everything unchanged.
        if (!FormsModule::ConfirmPopup(SuspendCardCMD))
            return;
        // Set once the learner confirms, before the save, and it stays set even when the save is
        // refused.
        SuspendToggled = true;
        if (!ThisCard->SuspendedCard) {
            ThisCard->SuspendedCard = true;
            // A refused save keeps the card on screen, unsuspended, with the notice.
            if (!saveThisCard()) {
                ThisCard->SuspendedCard = false;
                ButtonsStatus();
                return;
            }
            // A suspended card leaves the screen only after its save has succeeded.
            ShowNextCard();
        } else {
            // This branch does not save; it only clears the flag, updates the picture, and shows
            // the stars again if the card is due.
            ThisCard->SuspendedCard = false;
            ButtonsStatus();
            if (ThisCard->isDueDateReached())
                PassBottomsContainer->show();
        }
    } catch (...) {
        platform::LogCaught(lcStudy(), Q_FUNC_INFO);
    }
}

void StudyCardSetCtl::DeleteCardCMD_click() {
    try {
        if (!ThisCard)
            return;
        if (!FormsModule::ConfirmPopup(DeleteCardCMD))
            return;
        // A failed delete keeps the card on screen and shows a notice.
        if (!ThisCard->DeleteCard()) {
            notice(translated("The card could not be deleted."));
            return;
        }
        // History entries are compared as exact text, so the id is given in the same decimal form
        // the history stores.
        RemoveCardFromNavigationList(QString::number(ThisCard->CardID));
        // ThisCard's id becomes -1 before ShowNextCard runs.
        ThisCard->CardID = -1;
        ShowNextCard();
    } catch (...) {
        platform::LogCaught(lcStudy(), Q_FUNC_INFO);
    }
}

void StudyCardSetCtl::EditorReadOnlyCmd_Click() {
    try {
        if (!ThisCard)
            return;
        // Only a recording that this screen's editor asked for holds the editing switch.
        if (FormsModule::RecordingDialogOpen && FormsModule::RecordingDialogParent &&
            FormsModule::RecordingDialogParent == FormsModule::MainWindow) {
            FormsModule::ShowToolTip(this, notificationLBL, translated("waiting for recording to be completed."), 2000,
                                     true, true);
            return;
        }
        // Done before toggling, so that an emptied front gets the stored front back.
        ValidateCardFront();
        NewEditor1->toggleReadOnly(!NewEditor1->EditorReadOnly);
        adjustEditorReadOnlyCmdPic();
    } catch (...) {
        platform::LogCaught(lcStudy(), Q_FUNC_INFO);
    }
}

void StudyCardSetCtl::SettingsCMD_Click() {
    try {
        // The pause object is held for the whole block, across the dialog and the style reload.
        MediaPause pause;
        // Falls back to this screen's own window when no main window is set.
        SettingsFrm::ShowFor(FormsModule::MainWindow ? FormsModule::MainWindow.data() : window());
        // The editor rereads its styles after the dialog returns.
        NewEditor1->reloadStyles();
    } catch (...) {
        platform::LogCaught(lcStudy(), Q_FUNC_INFO);
    }
}

void StudyCardSetCtl::HelpCMD_Click() {
    // Resource page 18 is used for the Arabic display language and 19 for every other.
    const int page = GraphicsModule::DisplayLanguage == QLatin1String("Arabic") ? 18 : 19;
    FormsModule::ShowTakeTourFrm(FormsModule::OwnerWindow(),
                                 FileHandlingMod::ReadResourceText(page, QStringLiteral("TEXT")), false);
}

QString StudyCardSetCtl::GetSelectedText() {
    return NewEditor1->GetSelectedText();
}

void StudyCardSetCtl::CMD7_Click() {
    // Each of these three commands does nothing without a card; each passes the editor's current
    // selection, which may be empty.
    if (ThisCard)
        ControlHooks::HotKeyCtlF(GetSelectedText());
}

void StudyCardSetCtl::CMD8_Click() {
    if (ThisCard)
        ControlHooks::OpenCreateCardFrm(GetSelectedText(), QString(), -1);
}

void StudyCardSetCtl::CMD9_Click() {
    if (ThisCard)
        ControlHooks::OpenLanguageToolsFrm(GetSelectedText());
}

void StudyCardSetCtl::showButtonTip(cmd* button) {
    QString tip;
    // The tips for Help and the card buttons need a shown card. The tips for CMD7 to CMD9 show
    // regardless.
    const bool cardShown = ThisCard != nullptr;
    if (button == HelpCMD && cardShown)
        tip = translated("Help");
    else if (button == CMD7)
        tip = translated("Search for card") + QStringLiteral("<br> Keyboard Shortcut: CTRL + F");
    else if (button == CMD8)
        tip = translated("Create new cards to study and review later.") +
              QStringLiteral("<br> Keyboard Shortcut: CTRL + G");
    else if (button == CMD9)
        tip = translated("Language tools: get Translation, Pronunciation and Search dictionary") +
              QStringLiteral("<br> Keyboard Shortcut: CTRL + T");
    else if (button == DeleteCardCMD && cardShown)
        tip = translated("Delete this card");
    else if (button == SuspendCardCMD && cardShown)
        tip = ThisCard->SuspendedCard ? translated("Unsuspend this card, this will show it again in review cards.")
                                      : translated("Suspend this card, this will stop reviewing the card.");
    else if (button == EditorReadOnlyCmd && cardShown)
        tip = NewEditor1->EditorReadOnly ? translated("Edit this card") : translated("Lock edit");
    else if (button == SettingsCMD && cardShown)
        tip = translated("Change the style of the current card set.");
    // A button with no matching case gets no tip.
    if (!tip.isEmpty())
        FormsModule::ShowToolTip(FormsModule::OwnerWindow(), button, tip, 2000, true, false);
}

// ---- pass-throughs ------------------------------------------------------------------------------

void StudyCardSetCtl::SetPlayerSliderToMax() {
    // PlayerCtl1 is dereferenced without a check, so it must exist before any of these forwards is
    // called.
    PlayerCtl1->SetPlayerSliderToMax();
}
void StudyCardSetCtl::SetAudioVideoRateBtnPicture(qint32 xRate) {
    PlayerCtl1->SetAudioVideoRateBtnPicture(xRate);
}
bool StudyCardSetCtl::PlayingAudioNow() const {
    // Visibility relative to this screen counts here, even when the screen itself is hidden.
    return PlayerCtl1->isVisibleTo(const_cast<StudyCardSetCtl*>(this));
}
void StudyCardSetCtl::PlayerCtl1Visible(bool Visible) {
    PlayerCtl1->setVisible(Visible);
}
void StudyCardSetCtl::SetSlider(qint32 xMin, qint32 xMax, qint32 xValue, const QString& DurationTxt,
                                const QString& xAudioFileName) {
    PlayerCtl1->SetSlider(xMin, xMax, xValue, DurationTxt, xAudioFileName);
}
void StudyCardSetCtl::pausePicture() {
    PlayerCtl1->pausePicture();
}
void StudyCardSetCtl::playPicture() {
    PlayerCtl1->playPicture();
}
bool StudyCardSetCtl::DragSeek() const {
    return PlayerCtl1->DragSeek();
}
void StudyCardSetCtl::UpdateSliderValue(qint32 xValue, const QString& CTime) {
    PlayerCtl1->UpdateSliderValue(xValue, CTime);
}
void StudyCardSetCtl::CancelRecording(const QString& fileName) {
    // The editor forwards below assume that NewEditor1 has been created.
    NewEditor1->CancelRecording(fileName);
}
bool StudyCardSetCtl::EditorReadOnly() const {
    return NewEditor1->EditorReadOnly;
}
bool StudyCardSetCtl::InsertEditorData(const QString& htmlText, bool atEnd) {
    return NewEditor1->InsertEditorData(htmlText, atEnd);
}
