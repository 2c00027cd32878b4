/*
 * Builds a fixed-size dialog whose widgets are placed in twips through place, mirrored for right
 * to left. Browse fills the text box. Ok checks the text in order: it must end with DataFolderEnd,
 * must not lie in a system folder, and must exist. It then stores the setting and, only when the
 * text differs from m_StartLocation, switches the data path and sets
 * ReloadAllCardSetsAfterChangingDataFolderLocation. ChangeDataFolder runs the dialog modally and
 * reconnects the card lists when that flag is set. Enter and Esc act on key release through
 * KeyDownRecord.
 */
#include "controls/SelectDataFolderPathFrm.h"

#include "controls/BrowseForFolder.h"
#include "controls/DataFolderFrmSupport.h"
#include "controls/FixedDialog.h"
#include "controls/FormsModule.h"
#include "controls/HtmlTextBox.h"
#include "controls/KeyDownRecord.h"
#include "controls/NewCMD.h"
#include "controls/cmd.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/Twips.h"
#include "store/BaseMod.h"
#include "store/CardDatabase.h"
#include "store/FileHandlingMod.h"
#include "store/MediaFolder.h"
#include "store/StringMod.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>

using platform::Twips::ToPixelsX;
using platform::Twips::ToPixelsY;

namespace {

// Sizes and places are in twips and are turned into pixels where the widgets are placed;
// InnerWidth is also what place mirrors against.
constexpr int InnerWidth = 8055; // twips
constexpr int InnerHeight = 2895;
// BandTop and ShadowHeight shape only the painted background behind the buttons.
constexpr int BandTop = 2160;
constexpr int ShadowHeight = 135;
// A valid new location ends with this text, trailing slash included.
const QString DataFolderEnd = QStringLiteral("/ZorvekData/");

void place(QWidget* w, int left, int top, int width, int height) {
    DataFolderFrmSupport::Place(w, InnerWidth, left, top, width, height);
}

void styleWhiteButton(cmd* button) {
    button->setBackColor(0xFFFFFF);
    button->setBackBorderColor(0xFFFFFF);
    button->setBorderNormalColor(0xB3B3B3);
    button->setBorderHoverColor(0x0079FF);
}

} // namespace

SelectDataFolderPathFrm::SelectDataFolderPathFrm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("SelectDataFolderPathFrm"));
    setWindowTitle(QStringLiteral("Change Location of Database Folder"));
    FixedDialog::Frame(this, InnerWidth, InnerHeight);
    // The places below are mirrored for right to left; the text box follows the window's direction.
    if (BaseMod::RightToLeft)
        setLayoutDirection(Qt::RightToLeft);

    // The long form of the current path, which is compared at 738 to decide whether Ok changed
    // anything.
    m_StartLocation = FileHandlingMod::LongPath(BaseMod::DataPath).trimmed();

    Label3 = new cmd(this);
    Label3->setWithShadow(false);
    Label3->setCentered(false);
    Label3->setAndroidButton(false);
    Label3->setFontSize(12);
    Label3->setFontColor(0xC00000);
    Label3->setFontHoverColor(0xC00000);
    styleWhiteButton(Label3);
    Label3->setPictureAlign(0);
    Label3->setCaption(StringMod::Translate(QStringLiteral("Current location:")) + QLatin1Char(' ') + m_StartLocation);
    place(Label3, 135, 300, 7695, 645);

    Label1 = new QLabel(QStringLiteral("Select the new location of \"ZorvekData\" Folder:"), this);
    Label1->setFont(DataFolderFrmSupport::LabelFont());
    place(Label1, 135, 960, 6000, 270);
    DataFolderFrmSupport::FitWidth(Label1);

    NewLocationTxt = DataFolderFrmSupport::NewLocationBox(this);
    place(NewLocationTxt, 135, 1440, 6270, 465);

    BrowseCMD = DataFolderFrmSupport::BrowseButton(this);
    BrowseCMD->setRoundCorner(5);
    styleWhiteButton(BrowseCMD);
    place(BrowseCMD, 6480, 1440, 1380, 510);

    SaveCMD = new NewCMD(this);
    SaveCMD->setButtonType(7);
    SaveCMD->setCaption(QStringLiteral("Ok"));
    CancelCmd = new NewCMD(this);
    CancelCmd->setButtonType(4);
    CancelCmd->setCaption(QStringLiteral("Cancel"));
    // Both buttons get the same font and border colours; only their button type and caption
    // differ.
    for (NewCMD* button : {SaveCMD, CancelCmd}) {
        button->setFontColor(0xFFFFFF);
        button->setFontSize(11);
        button->setFontBold(true);
        button->setBackColor(0xF0F0F0);
        button->setBackBorderColor(0xF0F0F0);
        button->setBorderNormalColor(0xB3B3B3);
        button->setBorderHoverColor(0x0079FF);
    }
    place(SaveCMD, 1001, 2250, 1440, 525);
    place(CancelCmd, 5554, 2250, 1440, 525);

    connect(BrowseCMD, &cmd::Click, this, &SelectDataFolderPathFrm::BrowseCMD_Click);
    connect(SaveCMD, &cmd::Click, this, &SelectDataFolderPathFrm::SaveCMD_Click);
    connect(CancelCmd, &cmd::Click, this, &SelectDataFolderPathFrm::CancelCmd_Click);

    FormsModule::TranslateForm(this);
    // Centres on the parent's top-level window, not on the parent widget itself.
    if (parent)
        move(parent->window()->frameGeometry().center() - rect().center());
    // Only a key that also went down in this window counts, so an Enter that closed another window
    // does not run Ok here.
    auto* keys = new KeyDownRecord(this);
    // Enter runs the same checks as clicking Ok; Esc only closes, so the flag stays false.
    keys->KeyUp = [this, keys](int keyCode, int shift) {
        return keys->enterOrEscape(
            keyCode, shift, [this] { SaveCMD_Click(); }, [this] { close(); });
    };
}

bool SelectDataFolderPathFrm::ChangeDataFolder(QWidget* owner) {
    SelectDataFolderPathFrm window(owner);
    window.exec();
    // A closed or cancelled dialog leaves the flag false, and the card lists are left alone.
    if (!window.ReloadAllCardSetsAfterChangingDataFolderLocation)
        return false;
    // Closed before reconnecting, so the lists are reopened from the new data path.
    NewDBFunctionsMod::CloseListsRS();
    NewDBFunctionsMod::ConnectListsRS();
    return true;
}

bool SelectDataFolderPathFrm::IsSystemFolder(const QString& path) {
    static const QStringList systemFolders = {
        QStringLiteral("/bin"),  QStringLiteral("/boot"),  QStringLiteral("/dev"),   QStringLiteral("/etc"),
        QStringLiteral("/lib"),  QStringLiteral("/lib32"), QStringLiteral("/lib64"), QStringLiteral("/libx32"),
        QStringLiteral("/proc"), QStringLiteral("/run"),   QStringLiteral("/sbin"),  QStringLiteral("/sys"),
        QStringLiteral("/usr"),  QStringLiteral("/var")};
    const QString folder = platform::Paths::WithTrailingSlash(path);
    // The data folder directly in the root folder.
    if (folder.count(QLatin1Char('/')) <= 2)
        return true;
    for (const QString& system : systemFolders) {
        // The slash added to each entry keeps "/usrdata/" from matching "/usr", while
        // "/usr/local/x/" matches.
        if (folder.startsWith(system + QLatin1Char('/')))
            return true;
    }
    return false;
}

QString SelectDataFolderPathFrm::NewLocation() const {
    return NewLocationTxt->Text();
}

void SelectDataFolderPathFrm::setNewLocation(const QString& path) {
    NewLocationTxt->setText(path);
}

void SelectDataFolderPathFrm::paintEvent(QPaintEvent*) {
    DataFolderFrmSupport::PaintBackground(this, ShadowHeight, BandTop);
}

void SelectDataFolderPathFrm::keyPressEvent(QKeyEvent* event) {
    // Enter and Esc act on their release (KeyDownRecord), not through the dialog's own keys.
    if (!KeyDownRecord::HoldEnterEscapePress(event))
        QDialog::keyPressEvent(event);
}

void SelectDataFolderPathFrm::BrowseCMD_Click() {
    QString path = FileHandlingMod::BrowseForFolder(
        StringMod::Translate(QStringLiteral("Select location of 'ZorvekData' Folder")), false);
    if (path.isEmpty())
        return;
    FileHandlingMod::AddTrailingBackslash(path);
    // When the chosen folder does not already end with DataFolderEnd but holds a subfolder of that
    // name, the subfolder is taken; otherwise the chosen folder stays as it is, and Ok may then
    // reject it.
    if (!path.endsWith(DataFolderEnd) && QFileInfo(path + QStringLiteral("ZorvekData")).isDir())
        path += QStringLiteral("ZorvekData/");
    setNewLocation(path.trimmed());
}

void SelectDataFolderPathFrm::SaveCMD_Click() {
    // Enter reaches this method without a click, so the button's enabled state is checked here
    // too.
    if (!SaveCMD->Enabled())
        return;
    const QString text = NewLocation();
    if (!text.endsWith(DataFolderEnd)) {
        QMessageBox::critical(this, QStringLiteral("Mnemora"),
                              StringMod::Translate(QStringLiteral("Please, select \"ZorvekData\" folder")) +
                                  QLatin1Char('\n') +
                                  StringMod::Translate(QStringLiteral("Change_Data_Location_Help")));
        return;
    }
    if (IsSystemFolder(text)) {
        QMessageBox::critical(this, QStringLiteral("Mnemora"),
                              StringMod::Translate(QStringLiteral(
                                  "This folder is not accessible, it may be read only, try to move it to another "
                                  "writable location then select the new location here.")));
        // Only this failure empties the text box; the other failures keep the text for editing.
        setNewLocation(QString());
        return;
    }
    // The folder may have gone since it was chosen; an empty setting would lose the learner's data folder.
    const QString shortPath = FileHandlingMod::ShortPath(text);
    if (shortPath.isEmpty()) {
        QMessageBox::critical(this, QStringLiteral("Mnemora"),
                              StringMod::Translate(QStringLiteral("The folder \"%1\" does not exist.")).arg(text));
        return;
    }
    // The short form with a trailing slash is stored even when the location is unchanged.
    platform::SaveSetting(QStringLiteral("Setting"), QStringLiteral("DataPath"),
                          platform::Paths::WithTrailingSlash(shortPath));
    // An exact text comparison decides this; only a different text switches the paths, prepares
    // the folder and asks for the reload.
    if (text != m_StartLocation) {
        BaseMod::SetDataPath(text);
        FileHandlingMod::CheckNecessaryFilesAtDataPath();
        ReloadAllCardSetsAfterChangingDataFolderLocation = true;
    }
    accept();
}

void SelectDataFolderPathFrm::CancelCmd_Click() {
    // Closing without accept leaves the reload flag false.
    close();
}
