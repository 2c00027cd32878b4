/*
 * A modal dialog for the current card set's styling: the font size, font colour and back colour of
 * the front and the back, and two check boxes stored on the set. Form_Load fills the controls from
 * FormsModule::CurrentCardSet. Apply copies them back into CurrentCardSet, writes them with
 * UpdateCardSetSettings, and accepts; Cancel or Esc leaves the set untouched. The word-selection
 * box is the exception: each toggle writes its setting at once, and Cancel does not undo it. Enter
 * and Esc are held at key-down and act on release through KeyDownRecord, and an event filter on
 * the size boxes and their popup lists keeps those keys and typed text from leaking.
 */
#include "shell/SettingsFrm.h"

#include "controls/FixedDialog.h"
#include "controls/FormsModule.h"
#include "controls/HelpFrm.h"
#include "controls/KeyDownRecord.h"
#include "controls/NewCMD.h"
#include "controls/cmd.h"
#include "platform/Caught.h"
#include "platform/Settings.h"
#include "platform/Twips.h"
#include "shell/ColorSwatch.h"
#include "shell/ShellLog.h"
#include "store/BaseMod.h"
#include "store/CardSets.h"
#include "store/FormsModuleState.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>

using platform::Twips::ToPixelsX;
using platform::Twips::ToPixelsY;

namespace {

// All sizes are in twips. ShadowHeight, SeparatorTop and BottomBandTop are used only by
// paintEvent.
constexpr int ClientWidth = 6225; // twips
constexpr int ClientHeight = 5265;
constexpr int ShadowHeight = 135;
constexpr int SeparatorTop = 2760;
constexpr int BottomBandTop = 4440;

// Thrown by SizeValue and caught in ApplyCMD_click, so the database write and accept are skipped.
struct RunTimeFailure {};

void place(QWidget* w, int left, int top, int width, int height) {
    w->setGeometry(ToPixelsX(left), ToPixelsY(top), ToPixelsX(width), ToPixelsY(height));
}

QLabel* Label(QWidget* parent, const QString& caption, bool bold, int left, int top, int width) {
    auto* label = new QLabel(caption, parent);
    QFont f = label->font();
    f.setBold(bold);
    label->setFont(f);
    place(label, left, top, width, 375);
    return label;
}

// Every button sits on the same row at top 4590; only its left edge differs.
NewCMD* Button(QWidget* parent, const QString& name, const QString& caption, qint32 skin, int left) {
    auto* button = new NewCMD(parent);
    button->setObjectName(name);
    button->setButtonType(skin);
    button->setCaption(caption);
    button->setFontColor(0xFFFFFF);
    button->setFontHoverColor(0xFFFFFF);
    button->setFontSize(11);
    button->setFontBold(true);
    button->setBackColor(0xF0F0F0);
    button->setBackBorderColor(0xF0F0F0);
    place(button, left, 4590, 1440, 525);
    return button;
}

QCheckBox* Check(QWidget* parent, const QString& name, const QString& caption, int top) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSizeF(11.25);
    box->setFont(f);
    // A click leaves no focus frame on the box.
    box->setFocusPolicy(Qt::TabFocus);
    place(box, 360, top, 5600, 390);
    return box;
}

// For example, a size of 24 in the front list selects index 1 and clears the placeholder. A size
// of 20 selects nothing (index -1) and shows "20" as the placeholder, which SizeText then returns.
void ShowSize(QComboBox* box, qint32 size) {
    const QString text = QString::number(size);
    const int index = box->findText(text);
    box->setCurrentIndex(index);
    // A size stored outside the list is shown as it is, and kept until another is chosen.
    box->setPlaceholderText(index < 0 ? text : QString());
}

// The text comes from SizeText, so a placeholder size counts as a valid size. Text that does not
// parse throws.
qint32 SizeValue(const QComboBox* box) {
    bool ok = false;
    const qint32 value = SettingsFrm::SizeText(box).trimmed().toInt(&ok);
    if (!ok)
        throw RunTimeFailure{};
    return value;
}

} // namespace

SettingsFrm::SettingsFrm(QWidget* parent) : QDialog(parent), Parent(parent) {
    setObjectName(QStringLiteral("SettingsFrm"));
    setWindowTitle(QStringLiteral("Card Set Settings"));
    FixedDialog::Frame(this, ClientWidth, ClientHeight);
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSizeF(9.75);
    setFont(font);
    FixedDialog::WhiteBackground(this);

    QLabel* heading = Label(this, QStringLiteral("Card Styling:"), true, 300, 240, 5600);
    QFont big = heading->font();
    big.setPointSizeF(11.25);
    heading->setFont(big);

    // Column 0 is the card front and column 1 the card back. The back's size list also offers 12
    // and 14.
    const int columnLeft[2] = {360, 3300};
    const QStringList sizes[2] = {{"18", "24", "36"}, {"12", "14", "18", "24", "36"}};
    Label(this, QStringLiteral("Card Front:"), true, columnLeft[0], 750, 2600);
    Label(this, QStringLiteral("Card Back:"), true, columnLeft[1], 750, 2600);
    for (int i = 0; i < 2; ++i) {
        const int left = columnLeft[i];
        Label(this, QStringLiteral("Font Size:"), false, left, 1200, 1400);
        Label(this, QStringLiteral("Font Color:"), false, left, 1680, 1400);
        Label(this, QStringLiteral("Back Color:"), false, left, 2160, 1400);

        FSCombo[i] = new QComboBox(this);
        FSCombo[i]->setObjectName(QStringLiteral("FSCombo%1").arg(i));
        FSCombo[i]->addItems(sizes[i]);
        // The placeholder is a stored size, not a hint: shown like a chosen one.
        QPalette boxPalette = FSCombo[i]->palette();
        boxPalette.setColor(QPalette::PlaceholderText, boxPalette.color(QPalette::ButtonText));
        FSCombo[i]->setPalette(boxPalette);
        // The filter is installed both on the box and on its popup view, because eventFilter
        // handles each of them differently.
        FSCombo[i]->installEventFilter(this);
        FSCombo[i]->view()->installEventFilter(this);
        place(FSCombo[i], left + 1440, 1200, 1050, 375);

        FColor[i] = new ColorSwatch(this);
        FColor[i]->setObjectName(QStringLiteral("FColor%1").arg(i));
        place(FColor[i], left + 1440, 1680, 1050, 375);
        BColor[i] = new ColorSwatch(this);
        BColor[i]->setObjectName(QStringLiteral("BColor%1").arg(i));
        place(BColor[i], left + 1440, 2160, 1050, 375);
        for (ColorSwatch* swatch : {FColor[i], BColor[i]})
            swatch->Click = [this, swatch] { Swatch_Click(swatch); };
    }

    CheckAnswesCheck =
        Check(this, QStringLiteral("CheckAnswesCheck"), QStringLiteral("Hide Card Back to Check Answers"), 3000);
    AutoPlay1stMediaFileCheck = Check(this, QStringLiteral("AutoPlay1stMediaFileCheck"),
                                      QStringLiteral("Auto Play the First Audio File "), 3420);
    Check1 = Check(this, QStringLiteral("Check1"), QStringLiteral("Enable Word Selection Tool"), 3840);
    // This is connected before Form_Load, so when ShowCurrentSettings checks the box, the toggle
    // writes "True" again and sets the same flag.
    connect(Check1, &QCheckBox::toggled, this, &SettingsFrm::Check1_Click);

    ApplyCMD = Button(this, QStringLiteral("ApplyCMD"), QStringLiteral("Apply"), 5, 360);
    // 6225 - 360 - 1440 = 4425, which gives Cancel the same 360-twip margin on the right that
    // Apply has on the left.
    CancelCMD = Button(this, QStringLiteral("CancelCMD"), QStringLiteral("Cancel"), 4, ClientWidth - 360 - 1440);
    connect(ApplyCMD, &cmd::Click, this, &SettingsFrm::ApplyCMD_click);
    connect(CancelCMD, &cmd::Click, this, &SettingsFrm::CancelCMD_Click);

    notificationLBL = new cmd(this);
    notificationLBL->setObjectName(QStringLiteral("notificationLBL"));
    notificationLBL->setAndroidButton(false);
    notificationLBL->setBackColor(0xF0F0F0);
    notificationLBL->setBackBorderColor(0xF0F0F0);
    // It is placed at top ClientHeight, just below the client area. resizeEvent keeps it at
    // height(), and MirrorControls skips it.
    place(notificationLBL, 0, ClientHeight, 240, 330);

    // Kept as a member because eventFilter resets its last key.
    m_keys = new KeyDownRecord(this);
    m_keys->KeyUp = [this](int keyCode, int shift) { return Form_KeyUp(keyCode, shift); };

    // Runs after all the controls exist and the frame size is fixed, since MirrorControls measures
    // against width(). Centring follows on the same final size.
    Form_Load();
    if (parent)
        move(parent->window()->frameGeometry().center() - rect().center());
}

SettingsFrm::~SettingsFrm() = default;

// The dialog lives on the stack: exec blocks until it closes, and the dialog is destroyed on
// return.
void SettingsFrm::ShowFor(QWidget* owner) {
    SettingsFrm window(owner);
    window.exec();
}

QString SettingsFrm::SizeText(const QComboBox* box) {
    return box->currentIndex() < 0 ? box->placeholderText() : box->currentText();
}

// Any failure is logged, and the dialog still opens with whatever had been filled in.
void SettingsFrm::Form_Load() {
    try {
        FormsModule::TranslateForm(this);
        ShowCurrentSettings();
        MirrorControls();
    } catch (...) {
        platform::LogCaught(lcShell(), Q_FUNC_INFO);
    }
}

void SettingsFrm::ShowCurrentSettings() {
    const NewDBFunctionsMod::CardSetSettings& set = FormsModule::CurrentCardSet;
    ShowSize(FSCombo[0], set.CardFrontFS);
    FColor[0]->setColor(set.CardFrontFC);
    BColor[0]->setColor(set.CardFrontBC);
    ShowSize(FSCombo[1], set.CardBackFS);
    FColor[1]->setColor(set.CardBackFC);
    BColor[1]->setColor(set.CardBackBC);
    CheckAnswesCheck->setChecked(set.CheckAnswes);
    AutoPlay1stMediaFileCheck->setChecked(set.AutoPlay1stMediaFile);
    // The box starts unchecked and is only ever set to true here.
    if (FormsModule::WordSelectionBarEnabled)
        Check1->setChecked(true);
}

// This runs once, at load, over direct child widgets only, including the unstored labels made by
// Label. Each new x is width - (x + width of the widget); for example, in a 415-pixel dialog a
// 96-pixel widget at x 24 moves to 295.
void SettingsFrm::MirrorControls() {
    if (!BaseMod::RightToLeft)
        return;
    for (QObject* child : children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w || w == notificationLBL)
            continue;
        w->move(width() - (w->x() + w->width()), w->y());
    }
}

void SettingsFrm::Check1_Click(bool checked) {
    platform::SaveSetting(QStringLiteral("Settings"), QStringLiteral("FlyFrm"),
                          checked ? QStringLiteral("True") : QStringLiteral("False"));
    FormsModule::WordSelectionBarEnabled = checked;
}

// The shared DialogResult is the return channel. It is preset to "-1", so a dialog closed without
// a choice changes nothing, and its earlier value is restored afterwards for other users.
void SettingsFrm::Swatch_Click(ColorSwatch* swatch) {
    const QString before = FormsModule::DialogResult;
    FormsModule::DialogResult = QStringLiteral("-1");
    FormsModule::ShowColorDialogFrm(swatch, QString::number(swatch->Color()));
    bool ok = false;
    const qint32 chosen = FormsModule::DialogResult.toInt(&ok);
    if (ok && FormsModule::DialogResult != QLatin1String("-1"))
        swatch->setColor(chosen);
    FormsModule::DialogResult = before;
}

void SettingsFrm::ApplyCMD_click() {
    try {
        NewDBFunctionsMod::CardSetSettings& set = FormsModule::CurrentCardSet;
        // SizeValue may throw here, before the change record and the database write.
        set.CardFrontFS = SizeValue(FSCombo[0]);
        set.CardFrontFC = FColor[0]->Color();
        set.CardFrontBC = BColor[0]->Color();
        set.CardBackFS = SizeValue(FSCombo[1]);
        set.CardBackFC = FColor[1]->Color();
        set.CardBackBC = BColor[1]->Color();
        set.CheckAnswes = CheckAnswesCheck->isChecked();
        set.AutoPlay1stMediaFile = AutoPlay1stMediaFileCheck->isChecked();

        // Only these eight fields are sent, keyed by the set's ID.
        NewDBFunctionsMod::CardSetSettingsChanges changes;
        changes.CardFrontFS = set.CardFrontFS;
        changes.CardFrontFC = set.CardFrontFC;
        changes.CardFrontBC = set.CardFrontBC;
        changes.CardBackFS = set.CardBackFS;
        changes.CardBackFC = set.CardBackFC;
        changes.CardBackBC = set.CardBackBC;
        changes.CheckAnswes = set.CheckAnswes;
        changes.AutoPlay1stMediaFile = set.AutoPlay1stMediaFile;
        // A card set deleted meanwhile has no row: nothing is written.
        NewDBFunctionsMod::UpdateCardSetSettings(set.ID, changes);
        accept();
    } catch (...) {
        platform::LogCaught(lcShell(), Q_FUNC_INFO);
        // The dialog stays open.
    }
}

void SettingsFrm::CancelCMD_Click() {
    reject();
}

// accept and reject both end here. The help balloon is cancelled only when it belongs to this
// dialog.
void SettingsFrm::done(int result) {
    HelpFrm* balloon = HelpFrm::instance();
    if (balloon->ParentHWND == this)
        balloon->cancelshow();
    Parent = nullptr;
    QDialog::done(result);
}

void SettingsFrm::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // Kept at the bottom edge, on the right when RightToLeft is set.
    notificationLBL->move(BaseMod::RightToLeft ? width() - notificationLBL->width() : 0, height());
}

void SettingsFrm::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    QPainter painter(this);
    auto shadow = [&](int top) {
        QLinearGradient g(0, top, 0, top + ToPixelsY(ShadowHeight));
        g.setColorAt(0, QColor(200, 200, 200));
        g.setColorAt(1, Qt::white);
        painter.fillRect(0, top, width(), ToPixelsY(ShadowHeight), g);
    };
    // Gradient shadows at the top and under the separator, and a grey band from BottomBandTop to
    // the bottom behind the buttons.
    shadow(0);
    shadow(ToPixelsY(SeparatorTop));
    painter.fillRect(0, ToPixelsY(BottomBandTop), width(), height() - ToPixelsY(BottomBandTop), QColor(240, 240, 240));
}

void SettingsFrm::keyPressEvent(QKeyEvent* event) {
    // Enter and Esc act at their release (Form_KeyUp), not at the dialog's own key-down.
    if (!KeyDownRecord::HoldEnterEscapePress(event))
        QDialog::keyPressEvent(event);
}

bool SettingsFrm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && (watched == FSCombo[0]->view() || watched == FSCombo[1]->view())) {
        // Enter or Esc that closes an open size list does not also close the dialog at its release.
        m_keys->LastKeyCode = -1;
        m_keys->LastShift = -1;
        // The key still reaches the popup list after the reset.
        return QDialog::eventFilter(watched, event);
    }
    // A size is only picked from the list: typed characters go nowhere.
    if (event->type() == QEvent::KeyPress && qobject_cast<QComboBox*>(watched)) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        // Arrows and other keys with empty or non-printable text pass, so the list can still be
        // moved by keyboard.
        if (!text.isEmpty() && text.at(0).isPrint())
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

bool SettingsFrm::Form_KeyUp(int keyCode, int shift) {
    try {
        // Enter applies, and a failed apply leaves the dialog open; Esc closes. The result goes
        // back to KeyDownRecord.
        return m_keys->enterOrEscape(
            keyCode, shift, [this] { ApplyCMD_click(); }, [this] { close(); });
    } catch (...) {
        platform::LogCaught(lcShell(), Q_FUNC_INFO);
    }
    return false;
}
