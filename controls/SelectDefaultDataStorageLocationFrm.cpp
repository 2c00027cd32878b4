/*
 * Builds a window that cannot be dismissed until a usable data folder is chosen: closeEvent and
 * reject refuse while m_closing is false. An application-wide event filter turns Enter in this
 * window into Ok. Ok needs an absolute path, creates the last folder level when it is missing,
 * then switches BaseMod to it and checks that the media folder exists and the data folder is
 * writable. On failure Ok restores the previous path and keeps the window open. On success it
 * stores the setting, sets m_closing and accepts.
 */
#include "controls/SelectDefaultDataStorageLocationFrm.h"

#include "controls/BrowseForFolder.h"
#include "controls/ControlsLog.h"
#include "controls/DataFolderFrmSupport.h"
#include "controls/FormsModule.h"
#include "controls/HtmlTextBox.h"
#include "controls/NewCMD.h"
#include "controls/cmd.h"
#include "platform/Caught.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/Twips.h"
#include "store/BaseMod.h"
#include "store/FileHandlingMod.h"
#include "store/MediaFolder.h"
#include "store/StringMod.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

using platform::Twips::ToPixelsX;
using platform::Twips::ToPixelsY;

namespace {

constexpr int InnerWidth = 8295; // twips
constexpr int InnerHeight = 2175;
constexpr int BandTop = 1440;
constexpr int ShadowHeight = 150;

void place(QWidget* w, int left, int top, int width, int height) {
    DataFolderFrmSupport::Place(w, InnerWidth, left, top, width, height);
}

} // namespace

SelectDefaultDataStorageLocationFrm::SelectDefaultDataStorageLocationFrm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("SelectDefaultDataStorageLocationFrm"));
    setWindowTitle(QStringLiteral("Mnemora"));
    // Only a title bar is shown, with no close or other window buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(ToPixelsX(InnerWidth), ToPixelsY(InnerHeight));
    setAutoFillBackground(false);
    // The places below are mirrored for right to left; the text box follows the window's direction.
    if (BaseMod::RightToLeft)
        setLayoutDirection(Qt::RightToLeft);

    Label1 = new QLabel(QStringLiteral("Default location for data storage:"), this);
    Label1->setFont(DataFolderFrmSupport::LabelFont());
    place(Label1, 75, 360, 4680, 270);
    DataFolderFrmSupport::FitWidth(Label1);

    NewLocationTxt = DataFolderFrmSupport::NewLocationBox(this);
    place(NewLocationTxt, 75, 825, 6270, 465);

    BrowseCMD = DataFolderFrmSupport::BrowseButton(this);
    BrowseCMD->setToolTip(StringMod::Translate(QStringLiteral("Browse")));
    place(BrowseCMD, 6420, 825, 1380, 510);

    SaveCMD = new NewCMD(this);
    SaveCMD->setButtonType(5);
    SaveCMD->setCaption(QStringLiteral("Ok"));
    SaveCMD->setFontColor(0xFFFFFF);
    SaveCMD->setFontHoverColor(0xE0E0E0);
    SaveCMD->setFontSize(11);
    SaveCMD->setFontBold(true);
    SaveCMD->setBackColor(0xF0F0F0);
    SaveCMD->setBackBorderColor(0xF0F0F0);
    place(SaveCMD, 2662, 1550, 2640, 525);

    connect(BrowseCMD, &cmd::Click, this, &SelectDefaultDataStorageLocationFrm::BrowseCMD_Click);
    connect(SaveCMD, &cmd::Click, this, &SelectDefaultDataStorageLocationFrm::SaveCMD_Click);

    FormsModule::TranslateForm(this);
    // The box starts with the current data path, or with the proposed folder under the home folder
    // when there is none.
    setNewLocation(BaseMod::DataPath.isEmpty() ? ProposedDataPath() : BaseMod::DataPath);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // The application-wide filter sees Enter before the text box or any child can consume it; the
    // destructor removes it again so it does not outlive the window.
    qApp->installEventFilter(this);
}

SelectDefaultDataStorageLocationFrm::~SelectDefaultDataStorageLocationFrm() {
    qApp->removeEventFilter(this);
}

QString SelectDefaultDataStorageLocationFrm::ProposedDataPath() {
    // For a home folder of "/home/a" this gives "/home/a/" followed by the fixed data folder name
    // and a slash.
    return platform::Paths::WithTrailingSlash(QDir::homePath()) + QStringLiteral("ZorvekData/");
}

QString SelectDefaultDataStorageLocationFrm::NewLocation() const {
    return NewLocationTxt->Text();
}

void SelectDefaultDataStorageLocationFrm::setNewLocation(const QString& path) {
    NewLocationTxt->setText(path);
}

void SelectDefaultDataStorageLocationFrm::paintEvent(QPaintEvent*) {
    DataFolderFrmSupport::PaintBackground(this, ShadowHeight, BandTop);
}

bool SelectDefaultDataStorageLocationFrm::eventFilter(QObject* watched, QEvent* event) {
    // Enter anywhere in the window (without Shift, Ctrl or Alt) runs Ok.
    if (event->type() == QEvent::KeyPress) {
        auto* widget = qobject_cast<QWidget*>(watched);
        auto* key = static_cast<QKeyEvent*>(event);
        // The window() check leaves Enter in every other window untouched.
        if (widget && widget->window() == this && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            !(key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
            // An exception from Ok is logged instead of leaving the event filter.
            try {
                SaveCMD_Click();
            } catch (...) {
                platform::LogCaught(lcControls(), Q_FUNC_INFO);
            }
            // Enter is consumed even when Ok failed, so no child widget also acts on it.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void SelectDefaultDataStorageLocationFrm::closeEvent(QCloseEvent* event) {
    // Without a data folder the program cannot go on: the window closes only through Ok.
    if (m_closing)
        QDialog::closeEvent(event);
    else
        event->ignore();
}

void SelectDefaultDataStorageLocationFrm::reject() {
    // Esc and similar requests end here and are ignored until Ok has succeeded.
    if (m_closing)
        QDialog::reject();
}

void SelectDefaultDataStorageLocationFrm::BrowseCMD_Click() {
    QString path =
        FileHandlingMod::BrowseForFolder(StringMod::Translate(QStringLiteral("Select data storage location")), false);
    if (path.isEmpty())
        return;
    FileHandlingMod::AddTrailingBackslash(path);
    // Unlike the move dialog, the folder name is appended whether or not such a folder exists,
    // because Ok creates it when it is missing.
    if (!path.endsWith(QStringLiteral("/ZorvekData/")))
        path += QStringLiteral("ZorvekData/");
    setNewLocation(path.trimmed());
}

void SelectDefaultDataStorageLocationFrm::failed(const QString& why) {
    QMessageBox::critical(this, QStringLiteral("Mnemora"), why);
}

void SelectDefaultDataStorageLocationFrm::SaveCMD_Click() {
    QString path = NewLocation().trimmed();
    // A relative path is rejected because it would depend on the program's working folder.
    if (path.isEmpty() || QDir::isRelativePath(path)) {
        failed(StringMod::Translate(QStringLiteral("Please, choose a folder for your data.")));
        return;
    }
    FileHandlingMod::AddTrailingBackslash(path);

    if (!QFileInfo(path).isDir()) {
        const QByteArray native = QFile::encodeName(platform::Paths::WithoutTrailingSlash(path));
        // Only the last level is created, so a missing parent makes this fail with the system's
        // reason. The mode is reduced by the process umask as usual.
        if (::mkdir(native.constData(), 0777) != 0) {
            const QString reason = QString::fromLocal8Bit(std::strerror(errno));
            failed(StringMod::Translate(QStringLiteral("The folder \"%1\" could not be created (%2). Please, choose "
                                                       "another location."))
                       .arg(path, reason));
            return;
        }
    }

    // Kept so a folder that proves unusable can be undone below.
    const QString previousDataPath = BaseMod::DataPath;
    BaseMod::SetDataPath(path);
    FileHandlingMod::CheckNecessaryFilesAtDataPath();
    // The path must still be set after SetDataPath, the media folder must now exist, and the data
    // folder must be writable.
    const bool ready = !BaseMod::DataPath.isEmpty() && QFileInfo(BaseMod::MediaFolder).isDir() &&
                       QFileInfo(BaseMod::DataPath).isWritable();
    if (!ready) {
        BaseMod::SetDataPath(previousDataPath);
        failed(StringMod::Translate(QStringLiteral("The folder \"%1\" cannot hold your data: it may be read only. "
                                                   "Please, choose another location."))
                   .arg(path));
        return;
    }
    // The setting is written only after all checks pass, so a failed choice is never stored.
    platform::SaveSetting(QStringLiteral("Setting"), QStringLiteral("DataPath"), BaseMod::DataPath);
    // Set before accept so closeEvent and reject stop refusing from here on.
    m_closing = true;
    accept();
}
