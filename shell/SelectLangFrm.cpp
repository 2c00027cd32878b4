/*
 * Shows a fixed-size modal dialog that lists languages and saves the learner's choice. The
 * constructor lays out the widgets in twips, wires the list and the Ok button, installs a
 * KeyDownRecord so Esc acts on its release, and then calls Form_Load, which fills the list and
 * preselects the current UserLang. m_SelectedLangEn is set by SelectCurrentLanguage or by
 * LangList_Click, and SaveChangesCmd_Click writes it to the settings and to the GraphicsModule
 * language globals before accepting. Without a Parent, closeEvent refuses every close except the
 * Ok path, which is marked by m_unloading, or one made while the program is ending.
 */
#include "shell/SelectLangFrm.h"

#include "browse/CardSetsList.h"
#include "controls/FormsModule.h"
#include "controls/KeyDownRecord.h"
#include "controls/NewCMD.h"
#include "controls/OleColor.h"
#include "controls/PropertyBag.h"
#include "controls/WindowIcons.h"
#include "platform/Settings.h"
#include "platform/Twips.h"
#include "shell/ProgramEnd.h"
#include "store/BaseMod.h"
#include "store/GraphicsModule.h"
#include "store/LanguageDatabase.h"
#include "store/StringMod.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>

using platform::Twips::ToPixelsX;
using platform::Twips::ToPixelsY;

namespace {

// The client area and the two left margins are in twips. The margins are constants because
// resizeEvent applies them again, measured from the right edge when RightToLeft is set.
constexpr int ClientWidthTwips = 5400;
constexpr int ClientHeightTwips = 6390;
constexpr int LabelLeftTwips = 780;
constexpr int ImageLeftTwips = 135;

// Each twip value is converted on its own axis, so a widget's pixel size scales the same way as
// its position.
void Place(QWidget* widget, int left, int top, int width, int height) {
    widget->setGeometry(ToPixelsX(left), ToPixelsY(top), ToPixelsX(width), ToPixelsY(height));
}

} // namespace

// owner becomes the QWidget parent that the dialog is centred over. parentForm is held in a
// QPointer, so Parent reads null if that window is destroyed. The flags give a title bar and a
// close button on a fixed-size frame.
SelectLangFrm::SelectLangFrm(QWidget* owner, QWidget* parentForm)
    : QDialog(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowCloseButtonHint),
      Parent(parentForm) {
    setObjectName(QStringLiteral("SelectLangFrm"));
    setWindowTitle(QStringLiteral("Mnemora"));
    setModal(true);
    setFixedSize(ToPixelsX(ClientWidthTwips), ToPixelsY(ClientHeightTwips));

    Image1 = new QLabel(this);
    Image1->setScaledContents(true);
    // The pixmap is requested at the label's own 540-twip size, and setScaledContents stretches it
    // if the conversion rounds differently.
    Image1->setPixmap(FileHandlingMod::ProgramIcon().pixmap(ToPixelsX(540), ToPixelsY(540)));
    Place(Image1, ImageLeftTwips, 135, 540, 540);

    Label1 = new QLabel(this);
    QFont labelFont = font();
    labelFont.setPointSize(11);
    Label1->setFont(labelFont);
    Place(Label1, LabelLeftTwips, 255, 4485, 315);

    LangList = new CardSetsList(this);
    LangList->ReadProperties(PropertyBag(QVariantMap{
        {QStringLiteral("ListType"), 0},
        {QStringLiteral("FontSize"), 14},
        {QStringLiteral("BackColor"), OleColor::RGB(240, 240, 240)},
        {QStringLiteral("CheckedColor"), OleColor::RGB(0, 120, 215)},
        {QStringLiteral("CheckedFontColor"), OleColor::RGB(255, 255, 255)},
    }));
    Place(LangList, 135, 810, 5130, 4695);

    SaveChangesCmd = new NewCMD(this);
    SaveChangesCmd->setButtonType(7);
    SaveChangesCmd->setCaption(StringMod::Translate(QStringLiteral("Ok")));
    SaveChangesCmd->setFontColor(0xFFFFFF);
    SaveChangesCmd->setFontSize(11);
    SaveChangesCmd->setFontBold(true);
    SaveChangesCmd->setBackColor(0xF0F0F0);
    SaveChangesCmd->setBackBorderColor(0xF0F0F0);
    Place(SaveChangesCmd, 3825, 5700, 1440, 525);

    // A single click only names the language in the label. A double click saves at once, just as
    // Ok does.
    connect(LangList, &CardSetsList::Click, this, &SelectLangFrm::LangList_Click);
    connect(LangList, &CardSetsList::DblClick, this, &SelectLangFrm::SaveChangesCmd_Click);
    connect(SaveChangesCmd, &cmd::Click, this, &SelectLangFrm::SaveChangesCmd_Click);

    // This comes after setFixedSize because rect() must already have its final size. Subtracting
    // its centre from the owner window's frame centre puts the two centres together.
    if (owner)
        move(owner->window()->frameGeometry().center() - rect().center());
    auto* keys = new KeyDownRecord(this);
    // Enter gets no action here. Esc calls close(), which is still subject to closeEvent's rules.
    keys->KeyUp = [this, keys](int keyCode, int shift) {
        return keys->enterOrEscape(keyCode, shift, {}, [this] { close(); });
    };
    // Runs last because it needs Label1 and LangList to exist.
    Form_Load();
}

QString SelectLangFrm::SelectLanguageWarning() {
    return QStringLiteral("Please, select your language, this will be the translation language.");
}

// The comparison ignores letter case. For example, "arabic" gives "Arabic", while "French" or ""
// gives "English".
QString SelectLangFrm::DisplayLanguageFor(const QString& langEn) {
    // Arabic is the one display language besides English.
    return langEn.compare(QLatin1String("Arabic"), Qt::CaseInsensitive) == 0 ? QStringLiteral("Arabic")
                                                                             : QStringLiteral("English");
}

void SelectLangFrm::Form_Load() {
    setWindowIcon(QIcon());
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(240, 240, 240));
    setPalette(palette);
    setAutoFillBackground(true);
    // The text is set in English before TranslateForm, so the translation also covers it.
    Label1->setText(QStringLiteral("Select your language:"));
    FormsModule::TranslateForm(this);

    LangList->Clear();
    LangList->ShowWaitingGIF();
    LangList->SetRSOnlyForSelectLangType(StringMod::LanguageNamesRs);
    // The entry whose value is 1 is removed after the list is filled, and before the current
    // language is looked for.
    LangList->RemoveElementByValue(1);
    SelectCurrentLanguage();
}

// With no UserLang the list only scrolls to the top and m_SelectedLangEn stays empty, so Ok warns
// until a language is clicked. Otherwise UserLang becomes the choice, so Ok without a click keeps
// the current language.
void SelectLangFrm::SelectCurrentLanguage() {
    if (GraphicsModule::UserLang.isEmpty()) {
        LangList->Scroll2Top();
        return;
    }
    m_SelectedLangEn = GraphicsModule::UserLang;
    const StringMod::LanguageInfo row = StringMod::FindLanguageByName(GraphicsModule::UserLang);
    LangList->GotoValue(row.ID);
}

void SelectLangFrm::LangList_Click() {
    // Up and Down without a selection only scroll the list: there is no language to name.
    if (LangList->getSelectedICardSetID == -1)
        return;
    const StringMod::LanguageInfo row = StringMod::FindLanguageById(LangList->getSelectedICardSetID);
    // A key on a list without a selection can leave an id that names no language: name none then either.
    if (row.langEn.isEmpty())
        return;
    // The label then reads the translated prompt plus the English name in parentheses, for example
    // "Select your language: (French)".
    m_SelectedLangEn = row.langEn;
    Label1->setText(StringMod::Translate(QStringLiteral("Select your language:")) + QStringLiteral(" (") + row.langEn +
                    QLatin1Char(')'));
}

void SelectLangFrm::warnToSelect() {
    QMessageBox::warning(this, QStringLiteral("Mnemora"), SelectLanguageWarning());
}

void SelectLangFrm::SaveChangesCmd_Click() {
    // Both a list selection and a name are required. This catches a load that preselected nothing
    // and a click that named no language.
    if (LangList->getSelectedICardSetID == -1 || m_SelectedLangEn.isEmpty()) {
        warnToSelect();
        return;
    }
    platform::SaveSetting(QStringLiteral("Settings"), QStringLiteral("UserLang"), m_SelectedLangEn);
    // The display language follows the translation language; the running program keeps its own
    // until the next start.
    const QString display = DisplayLanguageFor(m_SelectedLangEn);
    // The settings are written before any warning. The restart warning appears only when the
    // dialog was opened from the main window and the display language differs from the running
    // one, so a first start never shows it.
    platform::SaveSetting(QStringLiteral("Settings"), QStringLiteral("User_Display_Language"), display);
    if (display != GraphicsModule::DisplayLanguage && Parent)
        QMessageBox::warning(this, QStringLiteral("Mnemora"),
                             QStringLiteral("Please close Mnemora and relaunch it for this change to take effect."));

    // UserLangEn mirrors UserLang. The language code and the native name come from the row found
    // by that name.
    GraphicsModule::UserLang = m_SelectedLangEn;
    const StringMod::LanguageInfo row = StringMod::FindLanguageByName(GraphicsModule::UserLang);
    GraphicsModule::UserLangEn = GraphicsModule::UserLang;
    GraphicsModule::TranslationLangCode = row.CC;
    GraphicsModule::NativeLangName = row.langName;

    // Set just before accept, so closeEvent no longer refuses once a choice is saved.
    m_unloading = true;
    accept();
}

void SelectLangFrm::closeEvent(QCloseEvent* event) {
    // Once the program is ending (logout, shutdown, a termination signal) nothing is asked.
    if (!m_unloading && !Parent && !GraphicsModule::ProgramIsEnding()) {
        // At the first start a language must be chosen with Ok.
        event->ignore();
        warnToSelect();
        return;
    }
    // Parent is dropped once a close goes ahead.
    Parent = nullptr;
    QDialog::closeEvent(event);
}

// Only Label1 and Image1 are mirrored; the list and the button keep their positions. For example,
// in a right-to-left layout the label's right edge sits LabelLeftTwips, in pixels, from the
// dialog's right edge.
void SelectLangFrm::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    if (BaseMod::RightToLeft) {
        Label1->move(width() - Label1->width() - ToPixelsX(LabelLeftTwips), Label1->y());
        Image1->move(width() - Image1->width() - ToPixelsX(ImageLeftTwips), Image1->y());
    } else {
        Label1->move(ToPixelsX(LabelLeftTwips), Label1->y());
        Image1->move(ToPixelsX(ImageLeftTwips), Image1->y());
    }
}

void SelectLangFrm::keyPressEvent(QKeyEvent* event) {
    // Esc acts on its release (KeyDownRecord), not through the dialog's own keys.
    if (!KeyDownRecord::HoldEnterEscapePress(event))
        QDialog::keyPressEvent(event);
}
