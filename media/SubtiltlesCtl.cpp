/*
 * Draws one subtitle track's caption as a selectable text item over a VideoFrm. setText shows the
 * caption as plain lines. TextDimentions sizes the item to its natural width, at most 90% of the
 * host's width, and paint fills that area with the back colour. Arrow and Backspace keys step the
 * host's slider with its Timer1 stopped, and the key release seeks to the slider and restarts the
 * timer. Ctrl+F and the context menu pass the trimmed selection to ControlHooks.
 */
#include "media/SubtiltlesCtl.h"

#include "controls/ControlHooks.h"
#include "media/MediaMod.h"
#include "media/MySliderCtl.h"
#include "media/VideoFrm.h"
#include "platform/gui/Keys.h"
#include "store/MathModule.h"
#include "store/StringMod.h"

#include <QApplication>
#include <QClipboard>
#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>
#include <cmath>

namespace Keys = platform::Keys;

namespace {

// The document margin in pixels on every side. idealWidth includes it.
constexpr double Padding = 3;

// The colour is packed with red in the low byte, then green, then blue. Higher bits are dropped.
// For example, 0x0000FF gives pure red.
QColor FromOle(qint32 colour) {
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

} // namespace

SubtiltlesCtl::SubtiltlesCtl(VideoFrm* host, int track) : m_host(host) {
    // The track number is kept as item data under key 0.
    setData(0, track);
    setFlag(QGraphicsItem::ItemIsFocusable);
    // Mouse selection only, so the caption cannot be edited.
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Drops are accepted for delivery, but both drop handlers ignore them, so nothing can be
    // dropped onto the caption.
    setAcceptDrops(true);
    document()->setDocumentMargin(Padding);
    QTextOption option = document()->defaultTextOption();
    option.setAlignment(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document()->setDefaultTextOption(option);
    QFont font;
    font.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans Arabic"), QStringLiteral("sans-serif")});
    font.setPixelSize(18);
    setFont(font);
    setDefaultTextColor(Qt::black);
}

qint16 SubtiltlesCtl::FontSize() const {
    return qint16(MathModule::PixelsToPoints(m_fontPx));
}

void SubtiltlesCtl::setFontSize(qint16 points) {
    const QString px = MathModule::PointsToPixels(points);
    // The last two characters of the converted text are cut off before parsing. A result of 0 or
    // less, including text that fails to parse, leaves the font unchanged.
    const int pixels = px.chopped(2).toInt();
    if (pixels <= 0)
        return;
    m_fontPx = px;
    QFont f = font();
    f.setPixelSize(pixels);
    setFont(f);
    // A new font changes the natural width, so the size is computed again.
    TextDimentions();
}

void SubtiltlesCtl::setFontColor(qint32 colour) {
    setDefaultTextColor(FromOle(colour));
}

void SubtiltlesCtl::setBackColor(qint32 colour) {
    m_back = FromOle(colour);
    update();
}

void SubtiltlesCtl::setText(const QString& caption) {
    m_caption = caption;
    // Downloaded subtitles are not trusted: every line shows as its characters.
    setPlainText(
        caption.split(QStringLiteral("<br>"), Qt::KeepEmptyParts, Qt::CaseInsensitive).join(QLatin1Char('\n')));
    TextDimentions();
}

void SubtiltlesCtl::TextDimentions() {
    // For example, a host 800 pixels wide gives a limit of 720. With no host the limit is 0, and
    // the natural width is used without a cap.
    const double limit = std::floor(0.9 * (m_host ? m_host->width() : 0));
    // -1 removes the wrap width so idealWidth measures the text without wrapping.
    document()->setTextWidth(-1);
    // The ideal width holds the padding.
    const double natural = std::ceil(document()->idealWidth());
    // Called before the width changes so the scene repaints the old bounds too.
    prepareGeometryChange();
    setTextWidth(limit > 0 ? std::min(natural, limit) : natural);
}

QRectF SubtiltlesCtl::boundingRect() const {
    return QGraphicsTextItem::boundingRect();
}

void SubtiltlesCtl::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) {
    // The whole bounding rectangle is filled, padding included, before the text is drawn over it.
    painter->fillRect(boundingRect(), m_back);
    QGraphicsTextItem::paint(painter, option, widget);
}

QString SubtiltlesCtl::GetSelectedText() const {
    QString text = textCursor().selectedText();
    // The text cursor's selection uses paragraph and line separator characters. Both become
    // newlines before trimming.
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n')).replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text.trimmed();
}

void SubtiltlesCtl::keyPressEvent(QKeyEvent* event) {
    const int key = Keys::ToVirtualKey(event);
    m_keyCode = key;
    m_shift = event->modifiers() & Qt::ShiftModifier;
    m_ctrl = event->modifiers() & Qt::ControlModifier;
    switch (key) {
    case Keys::VK_F5:
    case Keys::VK_TAB:
    case Keys::VK_UP:
    case Keys::VK_DOWN:
        event->accept();
        return;
    case Keys::VK_LEFT:
    case Keys::VK_BACK:
        // Timer1 stays stopped while the key steps the slider. The release seeks and starts it
        // again.
        m_host->Timer1.stop();
        m_host->decreaseSlider();
        event->accept();
        return;
    case Keys::VK_RIGHT:
        m_host->Timer1.stop();
        m_host->increaseSlider();
        event->accept();
        return;
    case Keys::VK_SPACE:
        MediaMod::TogglePlayPause();
        event->accept();
        return;
    default:
        break;
    }
    // These Ctrl keys are swallowed. F is searched at the release.
    if (m_ctrl && (key == 'F' || key == 'N' || key == 'O' || key == 'P')) {
        event->accept();
        return;
    }
    // Every other key, such as the selection keys, goes to the text item.
    QGraphicsTextItem::keyPressEvent(event);
}

void SubtiltlesCtl::keyReleaseEvent(QKeyEvent* event) {
    const int key = Keys::ToVirtualKey(event);
    if (event->isAutoRepeat()) {
        event->accept();
        return;
    }
    if (key == Keys::VK_RIGHT || key == Keys::VK_LEFT || key == Keys::VK_BACK) {
        // Slider values count hundredths of a second. For example, 1234 seeks to 12.34 seconds.
        m_host->seek2pos(m_host->Slider1->Value() / 100.0);
        m_host->Timer1.start();
    }
    // m_keyCode holds the last key pressed, so the search runs only when Ctrl+F was that key.
    const bool search = m_keyCode == 'F' && m_ctrl;
    m_keyCode = -1;
    m_shift = m_ctrl = false;
    if (search)
        ControlHooks::HotKeyCtlF(GetSelectedText());
    event->accept();
}

void SubtiltlesCtl::mousePressEvent(QGraphicsSceneMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    QGraphicsTextItem::mousePressEvent(event);
    event->accept();
}

void SubtiltlesCtl::mouseReleaseEvent(QGraphicsSceneMouseEvent* event) {
    QGraphicsTextItem::mouseReleaseEvent(event);
    event->accept();
    // After the base class handles selection, a left click on the caption pauses a playing video.
    if (event->button() == Qt::LeftButton && m_host->playState() == MediaMod::Playing)
        m_host->PlayPauseCmd_Click();
}

QMenu* SubtiltlesCtl::buildMenu(QWidget* parent) const {
    auto* menu = new QMenu(parent);
    // The ids match runMenuItem's cases. Separators carry no id, so they give 0.
    auto add = [menu](int id, const char* text, const char* shortcut) {
        QString caption = StringMod::Translate(QString::fromLatin1(text));
        if (shortcut)
            caption += QLatin1Char('\t') + QString::fromLatin1(shortcut);
        menu->addAction(caption)->setData(id);
    };
    add(1, "Copy", nullptr);
    menu->addSeparator();
    add(2, "Search for card", "Ctrl+F");
    add(4, "Language Tools", "Ctrl+T");
    add(7, "Create new card", "Ctrl+G");
    return menu;
}

void SubtiltlesCtl::runMenuItem(int id, const QString& selected) {
    switch (id) {
    case 1:
        if (!selected.isEmpty())
            QGuiApplication::clipboard()->setText(selected);
        break;
    case 2:
        // Playback pauses before the search opens.
        if (m_host->playState() == MediaMod::Playing)
            m_host->PlayPauseCmd_Click();
        ControlHooks::HotKeyCtlF(selected);
        break;
    case 4:
        ControlHooks::OpenLanguageToolsFrm(selected);
        break;
    case 7:
        ControlHooks::OpenCreateCardFrm(selected, QString(), -1);
        break;
    default:
        break;
    }
}

void SubtiltlesCtl::contextMenuEvent(QGraphicsSceneContextMenuEvent* event) {
    event->accept();
    const QString selected = GetSelectedText();
    // The window holds itself while the menu is up (its view does); closing, it closes the menu.
    QPointer<QMenu> menu = buildMenu(event->widget());
    QAction* chosen = menu->exec(event->screenPos());
    // A menu destroyed while open leaves the QPointer null and gives id 0. Deleting it then does
    // nothing.
    const int id = chosen && menu ? chosen->data().toInt() : 0;
    delete menu.data();
    // No command runs once the host is closing.
    if (!m_host->closing())
        runMenuItem(id, selected);
}

void SubtiltlesCtl::dragEnterEvent(QGraphicsSceneDragDropEvent* event) {
    event->ignore();
}

void SubtiltlesCtl::dropEvent(QGraphicsSceneDragDropEvent* event) {
    event->ignore();
}
