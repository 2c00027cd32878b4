/*
 * Builds the alignment dialog in twips, which Place converts to pixels, and reports the choice
 * through FormsModule::SelectedImageStyle. The radio buttons never toggle: this dialog filters
 * their left presses, stores the index and closes. showEvent and event reset the choice to -1, and
 * m_chosen keeps a press made before a late activation. Keys closes on Esc at its release, while
 * keyPressEvent holds the press back from QDialog.
 */
#include "editor/ImageStyleFrm.h"

#include "controls/FixedDialog.h"
#include "controls/FormsModule.h"
#include "controls/KeyDownRecord.h"
#include "platform/Twips.h"
#include "store/StringMod.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QWindow>

using platform::Twips::ToPixelsX;
using platform::Twips::ToPixelsY;

namespace {

// Each of the four twip values is converted on its own axis.
void Place(QWidget* w, int left, int top, int width, int height) {
    w->setGeometry(ToPixelsX(left), ToPixelsY(top), ToPixelsX(width), ToPixelsY(height));
}

QPixmap StripPicture(int width, int height) {
    // qMax keeps the pixmap at least 1 by 1 when the label has no size yet.
    QPixmap strip(qMax(1, width), qMax(1, height));
    QPainter p(&strip);
    QLinearGradient shade(0, 0, 0, height);
    shade.setColorAt(0, QColor(190, 190, 190));
    shade.setColorAt(1, QColor(240, 240, 240));
    p.fillRect(strip.rect(), shade);
    return strip;
}

} // namespace

ImageStyleFrm::ImageStyleFrm(QWidget* parent) : QDialog(parent), Parent(parent) {
    setObjectName(QStringLiteral("ImageStyleFrm"));
    FixedDialog::Frame(this, 3780, 705);
    setWindowIcon(QIcon());
    setWindowTitle(StringMod::Translate(QStringLiteral("Image Alignment")));
    QFont font(QStringLiteral("Tahoma"));
    font.setPointSizeF(12);
    setFont(font);

    ShadowBarImg = new QLabel(this);
    ShadowBarImg->setObjectName(QStringLiteral("ShadowBarImg"));
    ShadowBarImg->setScaledContents(true);
    ShadowBarImg->setAttribute(Qt::WA_TransparentForMouseEvents);
    Place(ShadowBarImg, 0, 0, 3870, 135);
    // Drawn at the label's pixel size after Place; scaledContents stretches it if that size
    // changes.
    ShadowBarImg->setPixmap(StripPicture(ShadowBarImg->width(), ShadowBarImg->height()));

    QFont optionFont(QStringLiteral("Tahoma"));
    optionFont.setPointSizeF(14.25);
    optionFont.setBold(true);
    const char* const captions[2] = {"Left", "Right"};
    const int lefts[2] = {173, 2063};
    for (int i = 0; i < 2; ++i) {
        auto* option = new QRadioButton(StringMod::Translate(QString::fromLatin1(captions[i])), this);
        option->setObjectName(QStringLiteral("imgStyleOption_%1").arg(i));
        option->setFont(optionFont);
        // The filter on each button takes the press before the button can act on it.
        option->installEventFilter(this);
        Place(option, lefts[i], 225, 1545, 375);
        imgStyleOption[i] = option;
    }

    // Below the client area: never seen.
    ToReceiveFocusPicMustBeVisible = new QWidget(this);
    ToReceiveFocusPicMustBeVisible->setObjectName(QStringLiteral("ToReceiveFocusPicMustBeVisible"));
    Place(ToReceiveFocusPicMustBeVisible, 810, 735, 600, 360);

    Keys = new KeyDownRecord(this);
    Keys->KeyUp = [this](int keyCode, int shift) {
        // The close runs from Keys at the key's release; keyPressEvent held the press back from
        // the dialog.
        return Keys->enterOrEscape(keyCode, shift, {}, [this] { close(); });
    };

    // Centred on the parent's top-level window, frame included; without a parent the dialog stays
    // where Qt places it.
    if (QWidget* owner = parent ? parent->window() : nullptr)
        move(owner->frameGeometry().center() - rect().center());
}

ImageStyleFrm::~ImageStyleFrm() = default;

bool ImageStyleFrm::event(QEvent* event) {
    // An activation that comes late (after a press already chose) keeps the choice.
    if (event->type() == QEvent::WindowActivate && !m_chosen)
        FormsModule::SelectedImageStyle = -1;
    return QDialog::event(event);
}

void ImageStyleFrm::showEvent(QShowEvent* event) {
    // Also where the window system never activates the dialog: a choice of an earlier showing never
    // counts for this one.
    FormsModule::SelectedImageStyle = -1;
    // m_chosen is cleared, so a WindowActivate in this showing resets the choice again.
    m_chosen = false;
    QDialog::showEvent(event);
}

bool ImageStyleFrm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        for (int i = 0; i < 2; ++i) {
            if (watched == imgStyleOption[i]) {
                imgStyleOption_MouseDown(i);
                // Returning true keeps the press from the radio button, so the button never sees
                // it.
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ImageStyleFrm::imgStyleOption_MouseDown(int index) {
    // 0 for Left and 1 for Right, in the captions' order.
    FormsModule::SelectedImageStyle = qint16(index);
    m_chosen = true;
    // The repaint comes before close, while Parent is still set; closeEvent clears it.
    if (Parent)
        Parent->update();
    close();
}

void ImageStyleFrm::keyPressEvent(QKeyEvent* event) {
    // Esc acts at its release (Keys); Enter chooses nothing.
    if (!KeyDownRecord::HoldEnterEscapePress(event))
        QDialog::keyPressEvent(event);
}

void ImageStyleFrm::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && windowHandle())
        windowHandle()->startSystemMove();
    QDialog::mousePressEvent(event);
}

void ImageStyleFrm::closeEvent(QCloseEvent* event) {
    // Once cleared, Parent stays empty, so a choice in a later showing repaints nothing.
    Parent.clear();
    QDialog::closeEvent(event);
}
