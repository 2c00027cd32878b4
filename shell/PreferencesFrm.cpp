/*
 * Builds the Study Plan dialog: two spin boxes for a card set's daily new and review limits, plus
 * Ok and Cancel buttons, placed in twips and mirrored for right-to-left layouts. The constructor
 * loads both limits from FormsModule::CurrentCardSet, and ShowFor then sets SelectedCardSetID and
 * runs the dialog modally. Ok writes both limits to the database under SelectedCardSetID, copies
 * them into CurrentCardSet and accepts. Every ending passes through done, which also cancels a
 * help balloon that this dialog owns.
 */
#include "shell/PreferencesFrm.h"

#include "controls/FixedDialog.h"
#include "controls/FormsModule.h"
#include "controls/HelpFrm.h"
#include "controls/KeyDownRecord.h"
#include "controls/NewCMD.h"
#include "controls/SpinCMD.h"
#include "controls/cmd.h"
#include "platform/Caught.h"
#include "platform/Twips.h"
#include "platform/gui/Keys.h"
#include "shell/ShellLog.h"
#include "store/BaseMod.h"
#include "store/CardSets.h"
#include "store/FormsModuleState.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>

using platform::Twips::ToPixelsX;
using platform::Twips::ToPixelsY;

namespace {

// Sizes are in twips and are converted to pixels only when used. The grey band starting at BandTop
// lies under the buttons, which begin at 1905.
constexpr int ClientWidth = 5400; // twips
constexpr int ClientHeight = 2520;
constexpr int BandTop = 1710;
constexpr int ShadowHeight = 135;

// Converts each coordinate separately, horizontal with ToPixelsX and vertical with ToPixelsY.
void place(QWidget* w, int left, int top, int width, int height) {
    w->setGeometry(ToPixelsX(left), ToPixelsY(top), ToPixelsX(width), ToPixelsY(height));
}

// Both dialog buttons share one look: a white bold 11-point caption on a light grey back and
// border; only the skin and caption differ.
NewCMD* Button(QWidget* parent, const QString& caption, qint32 skin) {
    auto* button = new NewCMD(parent);
    button->setButtonType(skin);
    button->setCaption(caption);
    button->setFontColor(0xFFFFFF);
    button->setFontSize(11);
    button->setFontBold(true);
    button->setBackColor(0xF0F0F0);
    button->setBackBorderColor(0xF0F0F0);
    return button;
}

} // namespace

PreferencesFrm::PreferencesFrm(QWidget* parent) : QDialog(parent), Parent(parent) {
    setObjectName(QStringLiteral("PreferencesFrm"));
    setWindowTitle(QStringLiteral("Study Plan"));
    FixedDialog::Frame(this, ClientWidth, ClientHeight);
    FixedDialog::WhiteBackground(this);

    Label1 = new QLabel(QStringLiteral("New cards/day"), this);
    place(Label1, 360, 420, 2880, 480);
    NumberOfCardsToStudyTxt = new SpinCMD(this);
    NumberOfCardsToStudyTxt->setObjectName(QStringLiteral("NumberOfCardsToStudyTxt"));
    NumberOfCardsToStudyTxt->setMax(1000);
    place(NumberOfCardsToStudyTxt, 3480, 420, 1245, 480);
    Label2 = new QLabel(QStringLiteral("Review cards/day"), this);
    place(Label2, 360, 1020, 2880, 480);
    NumberOfCardsToRevisionTxt = new SpinCMD(this);
    NumberOfCardsToRevisionTxt->setObjectName(QStringLiteral("NumberOfCardsToRevisionTxt"));
    NumberOfCardsToRevisionTxt->setMax(10000);
    place(NumberOfCardsToRevisionTxt, 3480, 1020, 1245, 480);
    // Both spin boxes start at 0 and step by 1. Return in either one saves, just like Ok.
    for (SpinCMD* spin : {NumberOfCardsToStudyTxt, NumberOfCardsToRevisionTxt}) {
        spin->setMin(0);
        spin->setSmallChange(1);
        connect(spin, &SpinCMD::returnkey, this, &PreferencesFrm::SaveChangesCmd_Click);
        connect(spin, &SpinCMD::escapekey, this, [this] {
            // Escape closes the dialog only while it is enabled.
            if (isEnabled())
                close();
        });
    }

    SaveChangesCmd = Button(this, QStringLiteral("Ok"), 7);
    SaveChangesCmd->setObjectName(QStringLiteral("SaveChangesCmd"));
    place(SaveChangesCmd, 600, 1905, 1680, 480);
    CancelCmd = Button(this, QStringLiteral("Cancel"), 4);
    CancelCmd->setObjectName(QStringLiteral("CancelCmd"));
    place(CancelCmd, 3120, 1905, 1680, 480);
    connect(SaveChangesCmd, &cmd::Click, this, &PreferencesFrm::SaveChangesCmd_Click);
    connect(CancelCmd, &cmd::Click, this, &PreferencesFrm::CancelCmd_Click);

    // A 15-twip square that resizeEvent keeps pinned to the bottom corner. MirrorControls leaves
    // it out, because resizeEvent already picks its side.
    notificationLBL = new cmd(this);
    notificationLBL->setObjectName(QStringLiteral("notificationLBL"));
    notificationLBL->setAndroidButton(false);
    place(notificationLBL, 0, 0, 15, 15);

    m_keys = new KeyDownRecord(this);
    // Key releases from the dialog's controls reach Form_KeyUp.
    m_keys->KeyUp = [this](int keyCode, int shift) { return Form_KeyUp(keyCode, shift); };

    // Runs before ShowFor sets SelectedCardSetID, so the shown limits always come from
    // CurrentCardSet and never from that ID.
    Form_Load();
    // Centres on the owner's top-level frame. For example, a frame centre of (800,450) and a rect
    // centre of (180,84) move the dialog to (620,366).
    if (parent)
        move(parent->window()->frameGeometry().center() - rect().center());
}

PreferencesFrm::~PreferencesFrm() = default;

void PreferencesFrm::ShowFor(QWidget* owner, qint32 cardSetId) {
    // A stack object: exec blocks until done runs, and the dialog is destroyed on return.
    PreferencesFrm window(owner);
    window.SelectedCardSetID = cardSetId;
    window.exec();
}

void PreferencesFrm::Form_Load() {
    try {
        FormsModule::TranslateForm(this);
        // Limits stored out of range show as the nearest allowed value.
        NumberOfCardsToStudyTxt->setValue(FormsModule::CurrentCardSet.NumberOfCardsToStudyTxt);
        NumberOfCardsToRevisionTxt->setValue(FormsModule::CurrentCardSet.NumberOfCardsToRevisionTxt);
        MirrorControls();
    } catch (...) {
        // A failure is only logged, and the dialog still opens with whatever values were set so
        // far.
        platform::LogCaught(lcShell(), Q_FUNC_INFO);
    }
}

void PreferencesFrm::MirrorControls() {
    if (!BaseMod::RightToLeft)
        return;
    for (QObject* child : children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w || w == notificationLBL)
            continue;
        // Reflects each widget across the width. With width 360, x 24 and widget width 192, the
        // new x is 360 − 216 = 144.
        w->move(width() - (w->x() + w->width()), w->y());
    }
}

void PreferencesFrm::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    const int top = height() - notificationLBL->height();
    // Bottom-right in left-to-right layouts, bottom-left in right-to-left ones.
    notificationLBL->move(BaseMod::RightToLeft ? 0 : width() - notificationLBL->width(), top);
}

void PreferencesFrm::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    QPainter painter(this);
    QLinearGradient shadow(0, 0, 0, ToPixelsY(ShadowHeight));
    shadow.setColorAt(0, QColor(200, 200, 200));
    shadow.setColorAt(1, Qt::white);
    // A grey-to-white fade across the top ShadowHeight, then a flat grey band from BandTop to the
    // bottom edge.
    painter.fillRect(0, 0, width(), ToPixelsY(ShadowHeight), shadow);
    painter.fillRect(0, ToPixelsY(BandTop), width(), height() - ToPixelsY(BandTop), QColor(240, 240, 240));
}

void PreferencesFrm::keyPressEvent(QKeyEvent* event) {
    // Enter and Esc act at their release (Form_KeyUp), not at the dialog's own key-down.
    if (!KeyDownRecord::HoldEnterEscapePress(event))
        QDialog::keyPressEvent(event);
}

// Returns what enterOrEscape reports; an exception is logged and counts as not handled.
bool PreferencesFrm::Form_KeyUp(int keyCode, int shift) {
    try {
        return m_keys->enterOrEscape(
            keyCode, shift, [this] { SaveChangesCmd_Click(); }, [this] { close(); });
    } catch (...) {
        platform::LogCaught(lcShell(), Q_FUNC_INFO);
    }
    return false;
}

void PreferencesFrm::SaveChangesCmd_Click() {
    const qint32 n = NumberOfCardsToStudyTxt->Value();
    const qint32 r = NumberOfCardsToRevisionTxt->Value();
    NewDBFunctionsMod::CardSetSettingsChanges changes;
    changes.NumberOfCardsToStudyTxt = n;
    changes.NumberOfCardsToRevisionTxt = r;
    // The database is written first. If this call throws, CurrentCardSet stays unchanged and the
    // dialog stays open.
    NewDBFunctionsMod::UpdateCardSetSettings(SelectedCardSetID, changes);
    // Keeps the in-memory set equal to what was stored, so the next opening shows the saved
    // limits.
    FormsModule::CurrentCardSet.NumberOfCardsToRevisionTxt = r;
    FormsModule::CurrentCardSet.NumberOfCardsToStudyTxt = n;
    accept();
}

void PreferencesFrm::CancelCmd_Click() {
    reject();
}

void PreferencesFrm::done(int result) {
    Parent = nullptr;
    // A balloon of this dialog goes with it.
    HelpFrm* balloon = HelpFrm::instance();
    // Cancels the shared balloon only when this dialog owns it; a balloon of another window stays.
    if (balloon->ParentHWND == this)
        balloon->cancelshow();
    QDialog::done(result);
}
