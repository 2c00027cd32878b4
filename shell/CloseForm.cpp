/*
 * Builds the exit question as a fixed-size white dialog laid out in twips: a message label, a
 * drawn bottom bar carrying Yes and No, and a shadow strip along the top edge. Ask resets
 * FormsModule::ExitConfirmed, runs the dialog modally and returns the flag, which only the Yes
 * handler sets true here. While the dialog exists it filters the application's key presses, so
 * Enter, Space and Esc answer it from any of its controls. For right-to-left languages the
 * controls are mirrored after translation.
 */
#include "shell/CloseForm.h"

#include "controls/FixedDialog.h"
#include "controls/FormsModule.h"
#include "controls/NewCMD.h"
#include "controls/OleColor.h"
#include "controls/Picture.h"
#include "controls/WindowIcons.h"
#include "controls/cmd.h"
#include "platform/Twips.h"
#include "shell/ShadowStrip.h"
#include "store/BaseMod.h"
#include "store/GraphicsModule.h"
#include "store/StringMod.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QWindow>

using platform::Twips::ToPixelsX;
using platform::Twips::ToPixelsY;

namespace {

// The client area in twips. The bar's top follows from it: 2220 - 615 = 1605.
constexpr int InnerWidth = 7110; // twips
constexpr int InnerHeight = 2220;
constexpr int BarHeight = 615;

void Place(QWidget* w, int left, int top, int width, int height) {
    w->setGeometry(ToPixelsX(left), ToPixelsY(top), ToPixelsX(width), ToPixelsY(height));
}

// The bottom bar: a light strip behind the two answers; dragging it moves the window.
class BottomBar : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        QLinearGradient strip(0, 0, 0, height());
        strip.setColorAt(0, QColor(246, 246, 246));
        strip.setColorAt(1, QColor(232, 232, 232));
        p.fillRect(rect(), strip);
        p.setPen(QColor(218, 218, 218));
        p.drawLine(0, 0, width(), 0);
    }
    void mousePressEvent(QMouseEvent* event) override {
        // The window system moves the dialog; with no native window yet, the press does nothing.
        if (event->button() == Qt::LeftButton && window()->windowHandle())
            window()->windowHandle()->startSystemMove();
    }
};

NewCMD* Answer(QWidget* bar, const QString& caption, int left) {
    auto* button = new NewCMD(bar);
    button->setButtonType(7);
    button->setCaption(caption);
    button->setFontSize(11);
    button->setFontBold(true);
    button->setFontColor(OleColor::RGB(255, 255, 255));
    button->setBackColor(OleColor::RGB(240, 240, 240));
    button->setBackBorderColor(OleColor::RGB(240, 240, 240));
    button->setBorderHoverColor(OleColor::RGB(255, 121, 0));
    // In the bar's own coordinates: 75 + 525 = 600 of the bar's 615 twips, which leaves 75 above
    // each button and 15 below.
    Place(button, left, 75, 1440, 525);
    return button;
}

} // namespace

CloseForm::CloseForm(QWidget* owner, const QString& unfinishedSetName) : QDialog(owner) {
    setObjectName(QStringLiteral("CloseForm"));
    setWindowTitle(QStringLiteral("Mnemora"));
    FileHandlingMod::SetWindowIcons(this);
    FixedDialog::Frame(this, InnerWidth, InnerHeight);
    FixedDialog::WhiteBackground(this);

    // The question is asked over the main window, never over a minimised one.
    if (owner && owner->isMinimized())
        FormsModule::BringForward(owner);

    // A button control serves as the message label: white on white, with black text even on hover,
    // so it does not look clickable.
    InfoLbl = new cmd(this);
    InfoLbl->setAndroidButton(false);
    InfoLbl->setFontSize(12);
    InfoLbl->setFontColor(0);
    InfoLbl->setFontHoverColor(0);
    InfoLbl->setBackColor(OleColor::RGB(255, 255, 255));
    InfoLbl->setBackBorderColor(OleColor::RGB(255, 255, 255));
    Place(InfoLbl, 45, 200, 7020, 1290);

    Picture1 = new BottomBar(this);
    Place(Picture1, 0, InnerHeight - BarHeight, InnerWidth, BarHeight);
    YesCMD = Answer(Picture1, QStringLiteral("Yes"), 1500);
    NoCMD = Answer(Picture1, QStringLiteral("No"), 4170);
    connect(YesCMD, &cmd::Click, this, &CloseForm::YesCMD_Click);
    connect(NoCMD, &cmd::Click, this, &CloseForm::NoCMD_Click);

    ShadowBarImg = new ShadowStrip(ShadowStrip::Edge::Top, this);
    Place(ShadowBarImg, 0, 0, InnerWidth, 135);

    // The bottom bar draws itself, so the pass does not look into it: its answers are given to it one by one.
    FormsModule::TranslateForm(this);
    if (GraphicsModule::DisplayLanguage.toLower() != QLatin1String("english")) {
        FormsModule::TranslateControl(YesCMD);
        FormsModule::TranslateControl(NoCMD);
    }
    // Mirrored only after every control is placed and translated, so each is measured at its final
    // place and width.
    MirrorControls();

    const QString question = StringMod::Translate(QStringLiteral("Are you sure you want to exit?"));
    if (unfinishedSetName.isEmpty()) {
        InfoLbl->setCaption(question);
    } else {
        InfoLbl->setCaption(StringMod::Translate(QStringLiteral("You still have cards to study in: ")) +
                            QStringLiteral("\r\n") + unfinishedSetName + QStringLiteral("\r\n\r\n") + question);
        InfoLbl->setPictureNormal(Picture::FromResource(120));
    }
    // Filtering the whole application lets the dialog see keys before the focused child does; the
    // destructor removes the filter.
    qApp->installEventFilter(this);
}

CloseForm::~CloseForm() {
    qApp->removeEventFilter(this);
}

bool CloseForm::Ask(QWidget* owner, const QString& unfinishedSetName) {
    FormsModule::ExitConfirmed = false;
    CloseForm window(owner, unfinishedSetName);
    // Closing with the window's own button leaves the flag false from the reset above.
    window.exec();
    return FormsModule::ExitConfirmed;
}

void CloseForm::MirrorControls() {
    if (!BaseMod::RightToLeft)
        return;
    // Each control's left becomes its parent's width minus its right edge. In twips, Yes (at 1500,
    // 1440 wide, in the 7110-wide bar) moves to 7110 - 1500 - 1440 = 4170 and No moves to 1500, so
    // the two swap places; the label, 45 from each side, stays where it is.
    for (QWidget* w : {static_cast<QWidget*>(InfoLbl), Picture1, static_cast<QWidget*>(YesCMD),
                       static_cast<QWidget*>(NoCMD), static_cast<QWidget*>(ShadowBarImg)})
        w->move(w->parentWidget()->width() - w->x() - w->width(), w->y());
}

void CloseForm::YesCMD_Click() {
    FormsModule::ExitConfirmed = true;
    accept();
}

void CloseForm::NoCMD_Click() {
    FormsModule::ExitConfirmed = false;
    reject();
}

bool CloseForm::eventFilter(QObject* watched, QEvent* event) {
    // The window sees its keys before its controls: Enter and Space answer Yes, Esc No, whichever control
    // has the focus; with Shift, Ctrl or Alt held they do nothing.
    if (event->type() == QEvent::KeyPress) {
        auto* widget = qobject_cast<QWidget*>(watched);
        auto* key = static_cast<QKeyEvent*>(event);
        // Only keys aimed at widgets of this dialog count; keys for other windows pass on.
        if (widget && widget->window() == this) {
            const bool plain = !(key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
            switch (key->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
            case Qt::Key_Space:
                if (plain)
                    YesCMD_Click();
                // Swallowed even with a modifier held, so the focused control never sees the key:
                // Space on a focused No still answers Yes.
                return true;
            case Qt::Key_Escape:
                if (plain)
                    NoCMD_Click();
                return true;
            default:
                break;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CloseForm::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // ShadowBarImg stays null until the constructor makes it; after that, the strip spans the full
    // width and keeps its height.
    if (ShadowBarImg)
        ShadowBarImg->setGeometry(0, 0, width(), ShadowBarImg->height());
}
