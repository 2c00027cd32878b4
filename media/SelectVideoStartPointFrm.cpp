/*
 * Builds the Replay/Resume prompt and records the answer in MediaMod::ResumeChoice. The
 * constructor sets the answer to -1, so closing without a choice reads as none. An
 * application-wide event filter sends every key press and release of this dialog's widgets to
 * Form_KeyDown and Form_KeyUp, so no button handles a key itself. A press records the key and
 * shift state, and a release acts only if it matches that record. A hidden widget takes the focus
 * each time the dialog is shown, and the destructor removes the filter.
 */
#include "media/SelectVideoStartPointFrm.h"

#include "controls/FormsModule.h"
#include "controls/OleColor.h"
#include "controls/cmd.h"
#include "media/MediaMod.h"
#include "platform/Twips.h"
#include "platform/gui/Keys.h"
#include "store/BaseMod.h"
#include "store/StringMod.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>

using OleColor::RGB;
using platform::Twips::ToPixelsX;
using platform::Twips::ToPixelsY;
namespace Keys = platform::Keys;

namespace {

constexpr int InnerWidth = 4620; // twips
constexpr int InnerHeight = 1050;

// Places a control in twips; a right-to-left display mirrors it.
void Place(QWidget* w, int left, int top, int width, int height) {
    // Mirroring keeps the width: Replay at left 184 and width 1995 moves to 4620 - 184 - 1995 =
    // 2441.
    if (BaseMod::RightToLeft)
        left = InnerWidth - left - width;
    w->setGeometry(ToPixelsX(left), ToPixelsY(top), ToPixelsX(width), ToPixelsY(height));
}

// The shadow under the title bar.
class ShadowPicture : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QLinearGradient shadow(0, 0, 0, height());
        shadow.setColorAt(0, QColor(190, 190, 190));
        shadow.setColorAt(1, QColor(240, 240, 240));
        p.fillRect(rect(), shadow);
    }
};

cmd* ChoiceButton(QWidget* parent, const QString& name, const QString& caption) {
    auto* button = new cmd(parent);
    button->setObjectName(name);
    // The caption is translated here, before TranslateForm runs later in the constructor.
    button->setCaption(StringMod::Translate(caption));
    button->setFontSize(12);
    button->setFontBold(true);
    button->setBorder(true);
    button->setRoundCorner(5);
    button->setBackColor(RGB(230, 230, 230));
    button->setBackBorderColor(RGB(240, 240, 240));
    return button;
}

} // namespace

SelectVideoStartPointFrm::SelectVideoStartPointFrm(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("SelectVideoStartPointFrm"));
    setWindowTitle(StringMod::Translate(QStringLiteral("Resume playing?")));
    // CustomizeWindowHint drops the default window buttons, leaving a title and a close box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowIcon(QIcon());
    setFixedSize(ToPixelsX(InnerWidth), ToPixelsY(InnerHeight));
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, QColor(240, 240, 240));
    setPalette(background);
    if (BaseMod::RightToLeft)
        setLayoutDirection(Qt::RightToLeft);

    Image1 = new ShadowPicture(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, ToPixelsX(InnerWidth), ToPixelsY(135));

    StartOverCMD = ChoiceButton(this, QStringLiteral("StartOverCMD"), QStringLiteral("Replay"));
    Place(StartOverCMD, 184, 195, 1995, 675);
    ResumeCMD = ChoiceButton(this, QStringLiteral("ResumeCMD"), QStringLiteral("Resume"));
    ResumeCMD->setFontColor(RGB(66, 103, 178));
    Place(ResumeCMD, 2400, 195, 1995, 675);
    ResumeCMD->setFlash(true);

    // Below the visible area: it holds the focus, so that no button shows a focus frame.
    ToReceiveFocusPicMustBeVisible = new QWidget(this);
    ToReceiveFocusPicMustBeVisible->setObjectName(QStringLiteral("ToReceiveFocusPicMustBeVisible"));
    ToReceiveFocusPicMustBeVisible->setFocusPolicy(Qt::StrongFocus);
    Place(ToReceiveFocusPicMustBeVisible, 2160, 960, 600, 360);

    connect(StartOverCMD, &cmd::Click, this, &SelectVideoStartPointFrm::StartOverCMD_Click);
    connect(ResumeCMD, &cmd::Click, this, &SelectVideoStartPointFrm::ResumeCMD_Click);

    // Form_Load
    MediaMod::ResumeChoice = -1;
    FormsModule::TranslateForm(this);
    StartOverCMD->setPictureAlign(0);
    ResumeCMD->setPictureAlign(2);
    // Installed on the whole application so it sees keys sent to any child, including the hidden
    // focus widget; the destructor removes it.
    qApp->installEventFilter(this);
}

SelectVideoStartPointFrm::~SelectVideoStartPointFrm() {
    qApp->removeEventFilter(this);
}

void SelectVideoStartPointFrm::StartOverCMD_Click() {
    MediaMod::ResumeChoice = 0;
    accept();
}

void SelectVideoStartPointFrm::ResumeCMD_Click() {
    MediaMod::ResumeChoice = 1;
    accept();
}

void SelectVideoStartPointFrm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The hidden widget takes the focus after the base class has shown the dialog, each time it is
    // shown.
    ToReceiveFocusPicMustBeVisible->setFocus();
}

bool SelectVideoStartPointFrm::eventFilter(QObject* watched, QEvent* event) {
    // The form sees every key of its controls first.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        auto* widget = qobject_cast<QWidget*>(watched);
        auto* key = static_cast<QKeyEvent*>(event);
        // Only keys of widgets in this window are taken. Auto-repeats are dropped, so a held key
        // records one press. Returning true consumes the event, so the buttons never see it.
        if (widget && widget->window() == this && !key->isAutoRepeat()) {
            if (event->type() == QEvent::KeyPress)
                Form_KeyDown(Keys::ToVirtualKey(key), Keys::ShiftState(key->modifiers()));
            else
                Form_KeyUp(Keys::ToVirtualKey(key));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void SelectVideoStartPointFrm::keyPressEvent(QKeyEvent* event) {
    // Esc chooses at its release; it must not close the dialog at its press.
    event->ignore();
}

void SelectVideoStartPointFrm::Form_KeyDown(int KeyCode, int Shift) {
    m_keyCode = KeyCode;
    m_shift = Shift;
}

void SelectVideoStartPointFrm::Form_KeyUp(int KeyCode) {
    // Example: Esc pressed in another window and released here finds m_keyCode not VK_ESCAPE, and
    // is dropped.
    const bool foreignPress = (KeyCode == Keys::VK_RETURN || KeyCode == Keys::VK_ESCAPE) && KeyCode != m_keyCode;
    const int shift = m_shift;
    m_keyCode = -1;
    // Every release sets the record to -1, so a later release without a fresh press stops at shift
    // != 0.
    m_shift = -1;
    if (foreignPress || shift != 0)
        return;
    if (KeyCode == Keys::VK_RETURN || KeyCode == Keys::VK_SPACE)
        ResumeCMD_Click();
    else if (KeyCode == Keys::VK_ESCAPE)
        StartOverCMD_Click();
}
