/*
 * Builds the spinner from a read-only text box and two SpinArrowBox pictures laid out in twips,
 * and keeps Value within Min and Max. Every setter and every step ends in ApplyValue, which clamps
 * the value, rewrites the text, reports the property and emits Change. Keys and mouse clicks on
 * the children arrive through eventFilter, which is installed on the text box and on both boxes. A
 * key-down records the key and its Shift state so that the matching key-up can check them.
 */
#include "controls/SpinCMD.h"

#include "controls/DrawnControl.h"
#include "platform/Twips.h"
#include "platform/gui/Keys.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <limits>

using platform::Twips::ToPixelsX;
using platform::Twips::ToPixelsY;
namespace Keys = platform::Keys;

// An arrow picture box: keeps what is drawn on it between paints.
class SpinArrowBox : public QWidget {
public:
    // The box takes focus, so its keys reach the spinner's filter. It paints its whole area from
    // surface, which lets Qt skip erasing the background first.
    explicit SpinArrowBox(QWidget* parent) : QWidget(parent) {
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    void setSurfaceSize(const QSize& size) {
        surface = QImage(size, QImage::Format_RGB32);
        clear();
    }
    void clear() {
        surface.fill(QColor(240, 240, 240));
        update();
    }
    void drawAt(const QImage& image, const QPoint& topLeft) {
        QPainter painter(&surface);
        painter.drawImage(topLeft, image);
        update();
    }
    void drawStretched(const QImage& image) {
        QPainter painter(&surface);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(surface.rect(), image);
        update();
    }
    QImage surface;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.drawImage(0, 0, surface);
    }
};

namespace {

// A blue chevron on a light grey ground, pointing up or down.
QImage Chevron(int size, bool up, bool pressed) {
    // The chevron is drawn four times larger and then scaled down to smooth its edges. For
    // example, a size of 16 is drawn at 64 x 64 and shrunk back to 16 x 16.
    const int scale = 4;
    QImage big(size * scale, size * scale, QImage::Format_RGB32);
    big.fill(pressed ? QColor(214, 222, 234) : QColor(232, 234, 238));
    QPainter p(&big);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size * scale;
    QPainterPath path;
    path.moveTo(s * 0.22, up ? s * 0.66 : s * 0.34);
    path.lineTo(s * 0.5, up ? s * 0.34 : s * 0.66);
    path.lineTo(s * 0.78, up ? s * 0.66 : s * 0.34);
    p.setPen(QPen(pressed ? QColor(20, 80, 170) : QColor(40, 110, 210), s * 0.13, Qt::SolidLine, Qt::RoundCap,
                  Qt::RoundJoin));
    p.drawPath(path);
    p.end();
    return big.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_RGB32);
}

// Clamps a 64-bit sum into the qint32 range instead of letting it wrap. For example, 2147483647 +
// 1 gives 2147483648, which comes back as 2147483647.
qint32 Saturated(qint64 value) {
    return static_cast<qint32>(
        std::clamp<qint64>(value, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max()));
}

} // namespace

SpinCMD::SpinCMD(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, QColor(240, 240, 240));
    setPalette(background);

    // The normal arrows are 16 pixels and are stretched over their box. The pressed ones are 13
    // pixels and are drawn at an offset, without stretching.
    m_picup = Chevron(16, true, false);
    m_picdown = Chevron(16, false, false);
    m_picupS = Chevron(13, true, true);
    m_picdownS = Chevron(13, false, true);

    m_Text1 = new QLineEdit(this);
    m_Text1->setObjectName("Text1");
    m_Text1->setFrame(false);
    m_Text1->setReadOnly(true);
    m_Text1->setFont(DrawnPaint::CaptionFont(QStringLiteral("Tahoma"), 14.25));
    // The twips layout puts the text at 915 wide. The boxes start at x 960, are 250 wide and 240
    // high, and sit at y 0 and y 240. Together they fill the fixed 1245 x 480.
    m_Text1->setGeometry(0, 0, ToPixelsX(915), ToPixelsY(435));
    m_Text1->installEventFilter(this);

    for (int i = 0; i < 2; ++i) {
        m_boxes[i] = new SpinArrowBox(this);
        m_boxes[i]->setObjectName(QStringLiteral("Picture1_%1").arg(i));
        m_boxes[i]->setGeometry(ToPixelsX(960), ToPixelsY(240 * i), ToPixelsX(250), ToPixelsY(240));
        m_boxes[i]->setSurfaceSize(m_boxes[i]->size());
        m_boxes[i]->installEventFilter(this);
    }
    showNormalArrows(false);
    m_Text1->setText(QStringLiteral("0"));
    setFixedSize(ToPixelsX(1245), ToPixelsY(480));
}

// Any index other than 0 or 1 gives nullptr.
QWidget* SpinCMD::Picture1(int index) const {
    return (index == 0 || index == 1) ? m_boxes[index] : nullptr;
}

QImage SpinCMD::arrowImage(int index) const {
    // Any index other than 0 or 1 gives a null image.
    return (index == 0 || index == 1) ? m_boxes[index]->surface : QImage();
}

// ---- properties -------------------------------------------------------------------------------

void SpinCMD::setEnabled(bool value) {
    QWidget::setEnabled(value);
    m_Text1->setEnabled(value);
    m_Enabled = value;
    PropertyChanged("Enabled");
}

void SpinCMD::setSmallChange(qint32 value) {
    // This takes effect at the next step only; the value is not re-clamped here.
    m_SmallChange = value;
}

void SpinCMD::setMax(qint32 value) {
    m_Max = value;
    ApplyValue();
}

void SpinCMD::setMin(qint32 value) {
    m_Min = value;
    ApplyValue();
}

void SpinCMD::setValue(qint32 value) {
    m_Value = value;
    ApplyValue();
}

// Every path that changes the value goes through here, so the text box and the Change signal never
// disagree with m_Value.
void SpinCMD::ApplyValue() {
    if (m_Value > m_Max)
        m_Value = m_Max;
    if (m_Value < m_Min)
        m_Value = m_Min; // with Min above Max every value ends as Min
    m_Text1->setText(QString::number(m_Value));
    PropertyChanged("Value");
    emit Change();
}

void SpinCMD::StepUp() {
    // The sum is widened to 64 bits before Saturated and the clamp, so a large SmallChange cannot
    // overflow qint32.
    m_Value = Saturated(qint64(m_Value) + m_SmallChange);
    ApplyValue();
}

void SpinCMD::StepDown() {
    m_Value = Saturated(qint64(m_Value) - m_SmallChange);
    ApplyValue();
}

void SpinCMD::ReadProperties(const PropertyBag& bag) {
    // Loaded values are stored as they are: Value is not clamped to Min and Max, and no Change is
    // emitted. Only the text box is refreshed.
    bag.Read<qint32>("Value", m_Value, 0);
    bag.Read<qint32>("Max", m_Max, 0);
    bag.Read<qint32>("Min", m_Min, 0);
    bag.Read<qint32>("SmallChange", m_SmallChange, 1);
    bag.Read<bool>("Enabled", m_Enabled, true);
    m_Text1->setText(QString::number(m_Value));
}

void SpinCMD::WriteProperties(PropertyBag& bag) const {
    // The defaults match the ones ReadProperties falls back to.
    bag.WriteProperty("Value", m_Value, 0);
    bag.WriteProperty("Max", m_Max, 0);
    bag.WriteProperty("Min", m_Min, 0);
    bag.WriteProperty("SmallChange", m_SmallChange, 1);
    bag.WriteProperty("Enabled", m_Enabled, true);
}

// ---- arrows -----------------------------------------------------------------------------------

void SpinCMD::showPressed(int index) {
    // The pressed chevron is smaller than the box, so the box is cleared first to remove the
    // larger normal arrow.
    m_boxes[index]->clear();
    m_boxes[index]->drawAt(index == 0 ? m_picupS : m_picdownS, QPoint(ToPixelsX(30), ToPixelsY(30)));
}

void SpinCMD::showNormalArrows(bool clearFirst) {
    if (clearFirst) {
        m_boxes[0]->clear();
        m_boxes[1]->clear();
    }
    m_boxes[0]->drawStretched(m_picup);
    m_boxes[1]->drawStretched(m_picdown);
}

// ---- keys and mouse ---------------------------------------------------------------------------

void SpinCMD::handleKeyDown(QKeyEvent* event) {
    const int key = Keys::ToVirtualKey(event);
    // These values are kept for handleKeyUp, which acts only on a release whose key went down
    // here.
    m_keyCode = static_cast<qint16>(key);
    m_shift = static_cast<qint16>(Keys::ShiftState(event->modifiers()));
    if (key == Keys::VK_UP) {
        StepUp();
        showPressed(0);
    } else if (key == Keys::VK_DOWN) {
        StepDown();
        showPressed(1);
    }
}

void SpinCMD::handleKeyUp(QKeyEvent* event) {
    const int key = Keys::ToVirtualKey(event);
    // Any key release restores the normal arrows, including a release after Up or Down left one
    // pressed.
    showNormalArrows(false);
    // Enter and Escape count only when they went down here too, with no Shift, Ctrl or Alt.
    if ((key != Keys::VK_ESCAPE || m_keyCode == Keys::VK_ESCAPE) &&
        (key != Keys::VK_RETURN || m_keyCode == Keys::VK_RETURN) && m_shift == 0) {
        const bool inText = focusWidget() == m_Text1;
        if (inText && key == Keys::VK_ESCAPE)
            emit escapekey();
        else if (inText && key == Keys::VK_RETURN)
            emit returnkey();
    }
    // The reset to -1 means a key-up with no preceding key-down here fails the m_shift == 0 test,
    // so it emits nothing.
    m_keyCode = -1;
    m_shift = -1;
}

bool SpinCMD::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
        handleKeyDown(static_cast<QKeyEvent*>(event));
        break;
    case QEvent::KeyRelease:
        // Auto-repeat releases are skipped, so a held key keeps its arrow pressed and its recorded
        // state. Auto-repeat presses still step each time.
        if (!static_cast<QKeyEvent*>(event)->isAutoRepeat())
            handleKeyUp(static_cast<QKeyEvent*>(event));
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease: {
        const int index = watched == m_boxes[0] ? 0 : watched == m_boxes[1] ? 1 : -1;
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // Only left clicks on the arrow boxes count; clicks on the text box fall through.
        if (index < 0 || mouse->button() != Qt::LeftButton)
            break;
        // A click steps on release, not on press; the press and the double-click only show the
        // arrow pressed.
        if (event->type() == QEvent::MouseButtonRelease) {
            if (index == 0)
                StepUp();
            else
                StepDown();
            showNormalArrows(true);
        } else {
            showPressed(index);
        }
        break;
    }
    default:
        break;
    }
    // Events are not swallowed, so the text box and the boxes still receive them.
    return QWidget::eventFilter(watched, event);
}
