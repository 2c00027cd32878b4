#include "controls/waitingFrm.h"

#include "controls/ControlsLog.h"
#include "controls/DrawnControl.h"
#include "controls/FormsModule.h"
#include "controls/KeyDownRecord.h"
#include "controls/MediaInsertTarget.h"
#include "controls/MediaPause.h"
#include "controls/OleColor.h"
#include "controls/Picture.h"
#include "controls/cmd.h"
#include "platform/Caught.h"
#include "platform/DoEvents.h"
#include "platform/Twips.h"
#include "platform/gui/Keys.h"
#include "store/BaseMod.h"
#include "store/FileHandlingMod.h"
#include "store/MediaFileNames.h"
#include "store/MediaKind.h"
#include "store/MediaMarkup.h"
#include "store/StringMod.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QTimer>

using platform::Twips::ToPixelsX;
using platform::Twips::ToPixelsY;

namespace {

constexpr int WindowWidth = 1485; // twips
constexpr int WindowHeight = 480;
constexpr int ButtonSize = 495;

const char* const CancelIcon = R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">
<path d="M3 3L13 13M13 3L3 13" stroke="#505050" stroke-width="2.2" stroke-linecap="round"/></svg>)";

// The parent's notice anchor, or the parent itself when it has none.
QWidget* NoticeAnchor(QWidget* parent) {
    if (!parent)
        return nullptr;
    if (auto* anchor = parent->findChild<QWidget*>(QStringLiteral("notificationLBL")))
        return anchor;
    return parent;
}

} // namespace

waitingFrm::waitingFrm(QWidget* parentForm) : QDialog(parentForm), Parent(parentForm) {
    setObjectName(QStringLiteral("waitingFrm"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(ToPixelsX(WindowWidth), ToPixelsY(WindowHeight));

    percentLBL = new QLabel(QStringLiteral("%"), this);
    percentLBL->setFont(DrawnPaint::CaptionFont(QStringLiteral("Tahoma"), 14.25));
    percentLBL->setAttribute(Qt::WA_TranslucentBackground);
    percentLBL->move(ToPixelsX(90), 0);
    percentLBL->setFixedHeight(height());
    percentLBL->adjustSize();

    CancelLoadingCmd = new cmd(this);
    CancelLoadingCmd->setObjectName(QStringLiteral("CancelLoadingCmd"));
    CancelLoadingCmd->setAndroidButton(false);
    CancelLoadingCmd->setBorder(true);
    CancelLoadingCmd->setWithShadow(false);
    CancelLoadingCmd->setHandCursor(true);
    CancelLoadingCmd->setRoundCorner(3);
    CancelLoadingCmd->setBackColor(OleColor::RGB(240, 240, 240));
    CancelLoadingCmd->setBackBorderColor(OleColor::RGB(240, 240, 240));
    CancelLoadingCmd->setBorderNormalColor(OleColor::RGB(179, 179, 179));
    CancelLoadingCmd->setBorderHoverColor(OleColor::RGB(255, 121, 0));
    CancelLoadingCmd->setPictureNormal(Picture::FromSvg(QByteArray(CancelIcon)));
    const int side = qMin(ToPixelsX(ButtonSize), height());
    CancelLoadingCmd->setGeometry(width() - side, (height() - side) / 2, side, side);
    connect(CancelLoadingCmd, &cmd::Click, this, &waitingFrm::CancelLoadingCmd_Click);

    Keys = new KeyDownRecord(this);
    Keys->KeyUp = [this](int keyCode, int shift) { return onKeyUp(keyCode, shift); };

    if (parentForm)
        move(parentForm->window()->frameGeometry().center() - rect().center());
}

waitingFrm::~waitingFrm() = default;

void waitingFrm::StartProcessing() {
    if (m_unloaded || m_started)
        return;
    m_started = true;
    try {
        FileHandlingMod::CancelCopy = false;
        const QString extension = FileHandlingMod::ExtensionOf(FileHandlingMod::FileNameOf(FileName));
        m_target = BaseMod::MediaFolder + FileHandlingMod::NewMediaFileName(extension, QStringLiteral("i_"));
        const qint64 expected = FileName.isEmpty() ? -1 : QFileInfo(FileName).size();
        const qint64 copied = FileHandlingMod::CopyMediaFile(FileName, m_target, [this](const QString& percent) {
            percentLBL->setText(percent);
            percentLBL->adjustSize();
            platform::DoEvents(); // the percentage shows and the cancel command is heard
        });
        // An empty source would put a marker for nothing into the card; a source deleted or replaced
        // meanwhile was not what the learner chose.
        const QFileInfo sourceNow(FileName);
        if (copied <= 0 || copied != expected || !sourceNow.exists() || sourceNow.size() != expected) {
            if (copied >= 0)
                FileHandlingMod::SafeDeleteFile(m_target);
            WhenProcessFailed();
            return;
        }
        const QString name = FileHandlingMod::FileNameOf(m_target);
        const qint32 iconKind = MediaMod::MediaKindOf(FileName) == QLatin1String("audio") ? 2 : 3;
        const QPointer<QWidget> editor = obj;
        unload();
        if (auto* target = dynamic_cast<MediaInsertTarget*>(editor.data()))
            target->InsertEditorData(FileHandlingMod::MediaIconImgTag(name, iconKind));
    } catch (...) {
        platform::LogCaught(lcControls(), Q_FUNC_INFO);
        WhenProcessFailed();
    }
}

void waitingFrm::unload() {
    if (m_unloaded)
        return;
    m_unloaded = true;
    done(QDialog::Rejected);
    // The editor's window takes the notice and the focus next; do not wait for the window system.
    if (Parent)
        Parent->window()->activateWindow();
}

void waitingFrm::closeWithNotice(const QString& notice) {
    // A cancelled copy reports its failure once more when the copier gives up: the window is gone by then.
    if (m_unloaded)
        return;
    unload();
    if (QWidget* anchor = NoticeAnchor(Parent))
        FormsModule::ShowToolTip(Parent, anchor, StringMod::Translate(notice), 2000, true, true);
    if (auto* target = dynamic_cast<MediaInsertTarget*>(obj.data()))
        target->FocusBackElement();
}

void waitingFrm::WhenProcessFailed() {
    closeWithNotice(QStringLiteral("Process Failed"));
}

void waitingFrm::WhenProcessCanceled() {
    closeWithNotice(QStringLiteral("Canceled"));
}

void waitingFrm::CancelLoadingCmd_Click() {
    FileHandlingMod::CancelCopy = true;
    WhenProcessCanceled();
}

void waitingFrm::paintEvent(QPaintEvent*) {
    // A frame, so that the borderless window stands out from the editor behind it.
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    painter.setPen(OleColor::ToQColor(OleColor::RGB(179, 179, 179)));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void waitingFrm::keyPressEvent(QKeyEvent* event) {
    // Esc cancels at its release (onKeyUp), and only when it also went down here.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool waitingFrm::onKeyUp(int keyCode, int shift) {
    if (keyCode != platform::Keys::VK_ESCAPE || !Keys->releasedAlone(keyCode, shift))
        return false;
    CancelLoadingCmd_Click();
    return true;
}

void waitingFrm::closeEvent(QCloseEvent* event) {
    // Closed by the window manager while copying: a cancel, so that no half-copied file stays.
    if (!m_unloaded) {
        event->ignore();
        CancelLoadingCmd_Click();
        return;
    }
    QDialog::closeEvent(event);
}

namespace FormsModule {

void ShowWaitingFrm(QWidget* parentForm, const QString& fileName, QWidget* editor) {
    try {
        MediaPause pause;
        waitingFrm window(parentForm);
        window.obj = editor;
        if (!fileName.isEmpty())
            window.FileName = FileHandlingMod::ShortPath(fileName);
        // The copy starts as soon as the modal window shows.
        QTimer::singleShot(0, &window, &waitingFrm::StartProcessing);
        window.exec();
        // The window's own activation may have come after the one asked for at its end: the editor's
        // window would stay inactive, with its notice waiting for it.
        if (parentForm && !parentForm->window()->isActiveWindow())
            parentForm->window()->activateWindow();
    } catch (...) {
        platform::LogCaught(lcControls(), Q_FUNC_INFO);
        // The window tells of its own failures.
    }
}

} // namespace FormsModule
