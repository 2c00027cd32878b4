#include "controls/SelectDefaultDataStorageLocationFrm.h"

#include "controls/BrowseForFolder.h"
#include "controls/HtmlTextBox.h"
#include "controls/NewCMD.h"
#include "controls/cmd.h"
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
#include <QLinearGradient>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <algorithm>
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

// Places a control in twips; a right-to-left layout mirrors it in the window.
void place(QWidget* w, int left, int top, int width, int height) {
    if (BaseMod::RightToLeft)
        left = InnerWidth - (left + width);
    w->setGeometry(ToPixelsX(left), ToPixelsY(top), ToPixelsX(width), ToPixelsY(height));
}

// A caption wider than its place (other fonts than the one it was laid out for) gets the room it needs.
void fitWidth(QWidget* w) {
    const int needed = w->sizeHint().width();
    if (needed <= w->width())
        return;
    const int room = BaseMod::RightToLeft ? w->x() + w->width() : w->parentWidget()->width() - w->x();
    const int grow = std::min(needed, room) - w->width();
    w->setGeometry(BaseMod::RightToLeft ? w->x() - grow : w->x(), w->y(), w->width() + grow, w->height());
}

QFont labelFont() {
    QFont font;
    font.setFamilies({QStringLiteral("Tahoma"), QStringLiteral("DejaVu Sans")});
    font.setPointSizeF(11.25);
    font.setBold(true);
    return font;
}

} // namespace

SelectDefaultDataStorageLocationFrm::SelectDefaultDataStorageLocationFrm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("SelectDefaultDataStorageLocationFrm"));
    setWindowTitle(QStringLiteral("Mnemora"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(ToPixelsX(InnerWidth), ToPixelsY(InnerHeight));
    setAutoFillBackground(false);
    if (BaseMod::RightToLeft)
        setLayoutDirection(Qt::RightToLeft);

    Label1 = new QLabel(StringMod::Translate(QStringLiteral("Default location for data storage:")), this);
    Label1->setFont(labelFont());
    place(Label1, 75, 360, 4680, 270);
    fitWidth(Label1);

    NewLocationTxt = new HtmlTextBox(this);
    NewLocationTxt->setBackColor(0xFFFFFF);
    NewLocationTxt->setLocked(true);
    NewLocationTxt->loadControls();
    // Esc typed in the box asks the window to close.
    connect(NewLocationTxt, &HtmlTextBox::KeyPress, this, [this](qint16 key) {
        if (key == 27)
            close();
    });
    place(NewLocationTxt, 75, 825, 6270, 465);

    BrowseCMD = new cmd(this);
    BrowseCMD->setCaption(StringMod::Translate(QStringLiteral("Browse")));
    BrowseCMD->setFontSize(10);
    BrowseCMD->setCentered(false);
    BrowseCMD->setUnderlineOnHover(true);
    BrowseCMD->setBorder(true);
    BrowseCMD->setFontColor(0);
    BrowseCMD->setFontHoverColor(0xFF0000);
    BrowseCMD->setBackColor(0xFFFFFF);
    BrowseCMD->setBackBorderColor(0xFFFFFF);
    BrowseCMD->setToolTip(StringMod::Translate(QStringLiteral("Browse")));
    place(BrowseCMD, 6420, 825, 1380, 510);

    SaveCMD = new NewCMD(this);
    SaveCMD->setButtonType(5);
    SaveCMD->setCaption(StringMod::Translate(QStringLiteral("Ok")));
    SaveCMD->setFontColor(0xFFFFFF);
    SaveCMD->setFontHoverColor(0xE0E0E0);
    SaveCMD->setFontSize(11);
    SaveCMD->setFontBold(true);
    SaveCMD->setBackColor(0xF0F0F0);
    SaveCMD->setBackBorderColor(0xF0F0F0);
    place(SaveCMD, 2662, 1550, 2640, 525);

    connect(BrowseCMD, &cmd::Click, this, &SelectDefaultDataStorageLocationFrm::BrowseCMD_Click);
    connect(SaveCMD, &cmd::Click, this, &SelectDefaultDataStorageLocationFrm::SaveCMD_Click);

    setNewLocation(BaseMod::DataPath.isEmpty() ? ProposedDataPath() : BaseMod::DataPath);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    qApp->installEventFilter(this);
}

SelectDefaultDataStorageLocationFrm::~SelectDefaultDataStorageLocationFrm() {
    qApp->removeEventFilter(this);
}

QString SelectDefaultDataStorageLocationFrm::ProposedDataPath() {
    return platform::Paths::WithTrailingSlash(QDir::homePath()) + QStringLiteral("ZorvekData/");
}

QString SelectDefaultDataStorageLocationFrm::NewLocation() const {
    return NewLocationTxt->Text();
}

void SelectDefaultDataStorageLocationFrm::setNewLocation(const QString& path) {
    NewLocationTxt->setText(path);
}

void SelectDefaultDataStorageLocationFrm::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    // The shadow bar under the title, and the grey band that holds Ok.
    QLinearGradient shadow(0, 0, 0, ToPixelsY(ShadowHeight));
    shadow.setColorAt(0, QColor(200, 200, 200));
    shadow.setColorAt(1, Qt::white);
    p.fillRect(QRect(0, 0, width(), ToPixelsY(ShadowHeight)), shadow);
    const QRect band(0, ToPixelsY(BandTop), width(), height() - ToPixelsY(BandTop));
    p.fillRect(band, QColor(240, 240, 240));
    p.setPen(QColor(218, 218, 218));
    p.drawLine(band.topLeft(), band.topRight());
}

bool SelectDefaultDataStorageLocationFrm::eventFilter(QObject* watched, QEvent* event) {
    // Enter anywhere in the window (without Shift, Ctrl or Alt) runs Ok.
    if (event->type() == QEvent::KeyPress) {
        auto* widget = qobject_cast<QWidget*>(watched);
        auto* key = static_cast<QKeyEvent*>(event);
        if (widget && widget->window() == this && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            !(key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
            try {
                SaveCMD_Click();
            } catch (...) {
            }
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
    if (m_closing)
        QDialog::reject();
}

void SelectDefaultDataStorageLocationFrm::BrowseCMD_Click() {
    QString path =
        FileHandlingMod::BrowseForFolder(StringMod::Translate(QStringLiteral("Select data storage location")), false);
    if (path.isEmpty())
        return;
    FileHandlingMod::AddTrailingBackslash(path);
    if (!path.endsWith(QStringLiteral("/ZorvekData/")))
        path += QStringLiteral("ZorvekData/");
    setNewLocation(path.trimmed());
}

void SelectDefaultDataStorageLocationFrm::failed(const QString& why) {
    QMessageBox::critical(this, QStringLiteral("Mnemora"), why);
}

void SelectDefaultDataStorageLocationFrm::SaveCMD_Click() {
    QString path = NewLocation().trimmed();
    if (path.isEmpty() || QDir::isRelativePath(path)) {
        failed(StringMod::Translate(QStringLiteral("Please, choose a folder for your data.")));
        return;
    }
    FileHandlingMod::AddTrailingBackslash(path);

    if (!QFileInfo(path).isDir()) {
        const QByteArray native = QFile::encodeName(platform::Paths::WithoutTrailingSlash(path));
        if (::mkdir(native.constData(), 0777) != 0) {
            const QString reason = QString::fromLocal8Bit(std::strerror(errno));
            failed(StringMod::Translate(QStringLiteral("The folder \"%1\" could not be created (%2). Please, choose "
                                                       "another location."))
                       .arg(path, reason));
            return;
        }
    }

    const QString previousDataPath = BaseMod::DataPath;
    BaseMod::SetDataPath(path);
    FileHandlingMod::CheckNecessaryFilesAtDataPath();
    const bool ready = !BaseMod::DataPath.isEmpty() && QFileInfo(BaseMod::MediaFolder).isDir() &&
                       QFileInfo(BaseMod::DataPath).isWritable();
    if (!ready) {
        BaseMod::SetDataPath(previousDataPath);
        failed(StringMod::Translate(QStringLiteral("The folder \"%1\" cannot hold your data: it may be read only. "
                                                   "Please, choose another location."))
                   .arg(path));
        return;
    }
    platform::SaveSetting(QStringLiteral("Setting"), QStringLiteral("DataPath"), BaseMod::DataPath);
    m_closing = true;
    accept();
}
