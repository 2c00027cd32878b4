#include "controls/TakeTourFrm.h"

#include "controls/ControlsLog.h"
#include "controls/DrawnControl.h"
#include "controls/FormsModule.h"
#include "controls/KeyDownRecord.h"
#include "controls/MediaPause.h"
#include "controls/WindowIcons.h"
#include "controls/wbPreview.h"
#include "platform/Caught.h"
#include "platform/DoEvents.h"
#include "platform/Twips.h"
#include "platform/gui/Keys.h"

#include <QCloseEvent>
#include <QKeyEvent>

namespace {

QPointer<TakeTourFrm> loaded;

} // namespace

TakeTourFrm* TakeTourFrm::loadedInstance() {
    return loaded.data();
}

TakeTourFrm* TakeTourFrm::instance(QWidget* owner) {
    if (!loaded)
        loaded = new TakeTourFrm(owner);
    return loaded.data();
}

TakeTourFrm::TakeTourFrm(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("TakeTourFrm"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Mnemora"));
    setFont(DrawnPaint::CaptionFont(QStringLiteral("Tahoma"), 12));
    wbPreview1 = new wbPreview(this);
    Keys = new KeyDownRecord(this);
    Keys->KeyUp = [this](int keyCode, int shift) { return onKeyUp(keyCode, shift); };
    FileHandlingMod::SetWindowIcons(this);
    FormsModule::TranslateForm(this);
}

TakeTourFrm::~TakeTourFrm() = default;

void TakeTourFrm::setInfo(const QString& pageHtml) {
    // The page loads while window events run; the program may close the window meanwhile.
    QPointer<TakeTourFrm> self(this);
    wbPreview1->loadHtml(pageHtml);
    if (self)
        wbPreview1->setGeometry(rect());
}

void TakeTourFrm::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    wbPreview1->setGeometry(rect());
}

void TakeTourFrm::keyPressEvent(QKeyEvent* event) {
    // Esc closes at its release (onKeyUp), and only when it also went down here.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TakeTourFrm::onKeyUp(int keyCode, int shift) {
    if (keyCode != platform::Keys::VK_ESCAPE || !Keys->releasedAlone(keyCode, shift))
        return false;
    m_closeByUser = true;
    close();
    m_closeByUser = false;
    return true;
}

void TakeTourFrm::closeEvent(QCloseEvent* event) {
    Parent = nullptr;
    AtStartUp = false;
    if (event->spontaneous() || m_closeByUser) {
        // Closed by the learner: hidden and kept with its page for the next help request.
        event->ignore();
        setWindowState(Qt::WindowNoState);
        hide();
        return;
    }
    QDialog::closeEvent(event);
    // Not WA_DeleteOnClose: that would also delete the window when its modal display ends.
    if (event->isAccepted())
        deleteLater();
}

namespace FormsModule {

void ShowTakeTourFrm(QWidget* parentForm, const QString& pageHtml, bool atStartUp) {
    try {
        MediaPause pause;
        QWidget* owner = OwnerWindow();
        QPointer<TakeTourFrm> window = TakeTourFrm::instance(owner);
        if (owner == window)
            owner = nullptr;
        if (window->parentWidget() != owner)
            window->setParent(owner, window->windowFlags());
        window->setWindowState(Qt::WindowNoState);
        // The window system's answer to the state change (the size before maximising) must come before
        // the size set here, not after it.
        platform::DoEvents();
        if (!window)
            return;
        window->resize(platform::Twips::ToPixelsX(TakeTourFrm::OpenWidth),
                       platform::Twips::ToPixelsY(TakeTourFrm::OpenHeight));
        window->Parent = parentForm;
        window->AtStartUp = atStartUp;
        window->setInfo(pageHtml);
        if (!window)
            return;
        if (owner)
            window->move(owner->frameGeometry().center() - window->rect().center());
        window->exec();
    } catch (...) {
        platform::LogCaught(lcControls(), Q_FUNC_INFO);
        // The help page is not worth an error message.
    }
}

} // namespace FormsModule
