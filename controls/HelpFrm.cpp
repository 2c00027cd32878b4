/*
 * Draws a balloon tip window with an arrow pointing at a target control and an HTML text page
 * inside. setToolTip records the owner's and target's geometry in twips and lays out the text,
 * then starts either a one-second hover timer or the automatic timer. Both lead to showAtPlace,
 * which chooses a placement mode, builds the shapes, moves the window and starts the time-out and
 * the 100 ms watch timer. cancelshow hides the balloon and resets every timer and target. The
 * instance() balloon also keeps FormsModule::ToolTipTargetHwnd pointing at its current target.
 */
#include "controls/HelpFrm.h"

#include "controls/ControlsLog.h"
#include "controls/FormsModule.h"
#include "platform/Caught.h"
#include "platform/Settings.h"
#include "platform/Twips.h"
#include "store/StringModHtml.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QScreen>
#include <QTextOption>
#include <cmath>

using platform::Twips::FromPixelsX;
using platform::Twips::FromPixelsY;
using platform::Twips::ToPixelsX;
using platform::Twips::ToPixelsY;

namespace {

constexpr int CloseImgSize = 300;            // twips, 20 pixels
constexpr qint32 BalloonColour = 0x00C0FFFF; // RGB(255, 255, 192)
constexpr qint32 BorderColour = 0x00C0C0C0;  // RGB(192, 192, 192)
// Geometry is held in twips; drawing and masking divide by these factors to get pixels.
constexpr int OnePixelX = platform::Twips::TwipsPerPixelX;
constexpr int OnePixelY = platform::Twips::TwipsPerPixelY;

// Colours are stored with red in the low byte and blue in the third.
QColor fromBgr(qint32 colour) {
    return QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

// A guarded pointer, so a deleted balloon reads as null and instance() builds a new one.
QPointer<HelpFrm>& theInstance() {
    static QPointer<HelpFrm> instance;
    return instance;
}

} // namespace

const QString HelpFrm::DownloadNoticeText = QStringLiteral(
    "Click here to download Mnemora learning card sets which include the English core vocabularies, listening, "
    "speaking, conversation, audio and video lessons to improve your English skills.");

// A newly built balloon shows nothing yet, so the shared target is cleared with it.
HelpFrm* HelpFrm::instance() {
    auto& instance = theInstance();
    if (!instance) {
        instance = new HelpFrm;
        FormsModule::ToolTipTargetHwnd = nullptr;
    }
    return instance;
}

HelpFrm::HelpFrm(QWidget* parent) : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("HelpFrm"));
    // The tip must never take the activation from the window it belongs to.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground);
    // Closing only hides the balloon, so the instance keeps living for later tips.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFocusPolicy(Qt::NoFocus);

    QFont font;
    font.setFamilies({QStringLiteral("Arial Unicode MS"), QStringLiteral("Arial"), QStringLiteral("DejaVu Sans")});
    font.setPixelSize(15);
    m_doc.setDefaultFont(font);
    m_doc.setDocumentMargin(2); // keeps the text off the two-pixel border
    m_doc.setDefaultStyleSheet(QStringLiteral("img { margin: 1px; }"));

    // ShowTimer is the hover delay before a non-automatic tip shows; Timer1 is the watch that ends
    // a shown tip.
    ShowTimer.setInterval(1000);
    Timer1.setInterval(100);
    connect(&ShowTimer, &QTimer::timeout, this, &HelpFrm::ShowTimer_Timer);
    connect(&AutoShowTimer, &QTimer::timeout, this, &HelpFrm::AutoShowTimer_Timer);
    connect(&TimeOutTimer, &QTimer::timeout, this, &HelpFrm::TimeOutTimer_Timer);
    connect(&Timer1, &QTimer::timeout, this, &HelpFrm::Timer1_Timer);

    // Lays out an empty text and draws mode 1 once so the shapes hold values before any tip.
    // DrawingMode then goes back to -1, which computePlace and drawit treat as nothing to place.
    SetColors();
    SetTipText();
    DrawingMode = 1;
    drawit();
    DrawingMode = -1;
}

HelpFrm::~HelpFrm() {
    if (theInstance() == this)
        FormsModule::ToolTipTargetHwnd = nullptr;
}

void HelpFrm::SetColors() {
    m_BackColor = BalloonColour;
    update();
}

QScreen* HelpFrm::targetScreen() const {
    if (m_ctlHWND && m_ctlHWND->screen())
        return m_ctlHWND->screen();
    return QGuiApplication::primaryScreen();
}

// While the program balloon shows a notice requested at once, any new request is ignored.
// Otherwise the current tip is cancelled first. A negative time-out becomes 0, which never fires.
// The close picture appears only for a notice shown at once with no time-out, so such a notice
// stays until clicked. The target's and owner's positions are taken now, in twips, and positionit
// later places the balloon from these stored values.
void HelpFrm::setToolTip(QWidget* owner, QWidget* target, const QString& html, int timeoutMs, bool autoFlag,
                         bool showAtOnce) {
    const bool isProgramBalloon = theInstance() == this;
    if (isProgramBalloon && FormsModule::ToolTipTargetHwnd && m_shownAtOnce)
        return; // a notice requested to show at once stays until it ends
    cancelshow();
    if (!target || !owner)
        return;

    Auto = autoFlag;
    m_tipText = html;
    m_shownAtOnce = showAtOnce;
    TimeOutTimer.setInterval(std::max(0, timeoutMs));
    m_closeVisible = showAtOnce && timeoutMs == 0;

    if (isProgramBalloon)
        FormsModule::ToolTipTargetHwnd = target;
    const QPoint targetPos = target->mapToGlobal(QPoint(0, 0));
    TargetLeft = FromPixelsX(targetPos.x());
    TargetTop = FromPixelsY(targetPos.y());
    TargetWidth = FromPixelsX(target->width());
    TargetHeight = FromPixelsY(target->height());

    ParentHWND = owner;
    m_ctlHWND = target;
    const QRect ownerRect =
        owner->isWindow() ? owner->frameGeometry() : QRect(owner->mapToGlobal(QPoint(0, 0)), owner->size());
    OwnerLeft = FromPixelsX(ownerRect.left());
    OwnerTop = FromPixelsY(ownerRect.top());
    OwnerWidth = FromPixelsX(ownerRect.width());
    OwnerHeight = FromPixelsY(ownerRect.height());

    // A notice requested at once appears after 10 ms; any other automatic tip waits a second.
    AutoShowTimer.setInterval(showAtOnce ? 10 : 1000);
    SetTipText();

    // Automatic tips check for an active owner window; the others check, after the hover delay,
    // that the mouse is still over the target.
    if (Auto) {
        TimeOutTimer.stop();
        AutoShowTimer.start();
    } else {
        ShowTimer.setInterval(1000);
        ShowTimer.start();
    }
}

void HelpFrm::setTipTextForDrawing(const QString& html, bool withClosePicture) {
    m_tipText = html;
    m_closeVisible = withClosePicture;
    SetTipText();
}

// Wraps the text at a third of the target screen's width, for example 640 pixels on a 1920-pixel
// screen. It then narrows the page to the longest line. Each newline becomes a line break first,
// since the text is laid out as HTML.
void HelpFrm::SetTipText() {
    const QScreen* screen = targetScreen();
    const QSize screenSize = screen ? screen->geometry().size() : QSize(1024, 768);
    // The text wraps at a third of the screen width.
    m_doc.setTextWidth(screenSize.width() / 3.0);

    QString text = m_tipText;
    text.replace(QChar(10), QStringLiteral("<br>"));
    try {
        text = StringMod::WrapRtl(text);
    } catch (...) {
        platform::LogCaught(lcControls(), Q_FUNC_INFO);
        // Without the language list the text keeps its own direction.
    }
    m_doc.setHtml(text);

    // The page is as wide as its longest line, as a shrink-to-fit box would be.
    const double idealWidth = std::ceil(m_doc.idealWidth());
    m_doc.setTextWidth(idealWidth);
    const double w = FromPixelsX(idealWidth);
    const double h = FromPixelsY(std::ceil(m_doc.size().height()));

    // The page is never narrower than 1000 twips, even for an empty text. The body adds 200 twips
    // of width, and 1000 twips of height for the arrow band and margins. For a text 3000 twips
    // tall the browser height is 3025 plus two pixels, and m_height adds 1000 to that.
    const int pageWidth = static_cast<int>(std::max(w + 25, 1000.0));
    const int browserWidth = pageWidth + 2 * OnePixelX;
    m_browserHeight = static_cast<int>(h + 25 + 2 * OnePixelY);
    m_picture1.setSize(QSize(pageWidth, static_cast<int>(h + 25 - 2 * OnePixelY)));
    m_width = browserWidth + 200;
    m_height = m_browserHeight + 1000;
}

// Gives the balloon's top-left for a target at the given position and the current mode. Modes 1
// and 2 put the balloon below the target and modes 3 and 4 above it. Modes 2 and 4 shift it left
// so its right edge falls 30% into the target's width. Any other mode returns false and leaves
// left and top untouched.
bool HelpFrm::computePlace(int targetLeft, int targetTop, int& left, int& top) const {
    const double W = m_width;
    const double H = m_height;
    double x = 0, y = 0;
    switch (DrawingMode) {
    case 1:
        x = targetLeft;
        y = targetTop + TargetHeight;
        break;
    case 2:
        x = targetLeft - W + 0.3 * TargetWidth;
        y = targetTop + TargetHeight;
        break;
    case 3:
        x = targetLeft;
        y = targetTop - H;
        break;
    case 4:
        x = targetLeft - W + 0.3 * TargetWidth;
        y = targetTop - H;
        break;
    default:
        return false;
    }
    left = static_cast<int>(std::trunc(x));
    top = static_cast<int>(std::trunc(y));
    return true;
}

// D is how far the balloon's bottom would reach below the owner's top if placed under the target.
// For an owner 9000 twips tall with its top at 0, a target at 6000 that is 300 tall and a balloon
// 4000 tall, D is 10300, so the balloon goes above. It goes left only when extending right would
// pass the owner's right edge and there is room left of the target.
void HelpFrm::positionit() {
    const double W = m_width;
    const double H = m_height;
    const double D = H + TargetHeight + (TargetTop - OwnerTop);
    const bool below = D <= OwnerHeight && D < OwnerHeight + OwnerTop;
    const bool toLeft = W + (TargetLeft - OwnerLeft) > OwnerWidth && TargetLeft - W > 0;
    DrawingMode = below ? (toLeft ? 2 : 1) : (toLeft ? 4 : 3);
    computePlace(static_cast<int>(TargetLeft), static_cast<int>(TargetTop), m_balloonLeft, m_balloonTop);
}

// Lays out, in twips, the body rectangle, the close picture, the page and the arrow lines for the
// current mode. The arrow takes a band about 530 twips deep at the top in modes 1 and 2, and at
// the bottom in modes 3 and 4. An unknown mode returns before anything changes, mask and repaint
// included.
void HelpFrm::drawit() {
    const int W = m_width;
    const int H = m_height;
    const int B = m_browserHeight;
    const int C = CloseImgSize;
    int pictureTop = 600;
    switch (DrawingMode) {
    case 1:
        m_shape1 = QRect(50, 530, W - 50, B + 150);
        m_closeImg = QRect(W - C, 50, C, C);
        break;
    case 2:
        m_shape1 = QRect(0, 530, W - 50, B + 150);
        m_closeImg = QRect(0, 0, C, C);
        break;
    case 3:
        pictureTop = 400;
        m_shape1 = QRect(50, 350, W - 50, B + 150);
        m_closeImg = QRect(W - C, 0, C, C);
        break;
    case 4:
        pictureTop = 400;
        m_shape1 = QRect(50, 350, W - 50, B + 200);
        m_closeImg = QRect(0, 0, C, C);
        break;
    default:
        return;
    }
    // The page sits 50 twips inside the body's left edge.
    m_picture1.moveTo(m_shape1.left() + 50, pictureTop);

    // The arrow: two grey edges meeting at the tip on the window edge, filled by a fan of lines in the
    // balloon colour that also covers the body's border where the arrow joins it.
    m_line3.clear();
    double x = 0;
    switch (DrawingMode) {
    case 1:
        m_line2 = QLineF(250, 0, 250, 530);
        m_line1 = QLineF(250, 0, 1050, 530);
        x = 300;
        m_line3.append(QLineF(300, 50, 300, 580));
        // The pre-increment makes the fan end at x 365, 430 and on up to 1015 twips, twelve lines
        // in all with the vertical one.
        for (int i = 1; i <= 11; ++i)
            m_line3.append(QLineF(300, 50, x += 65, 580));
        break;
    case 2:
        m_line2 = QLineF(W - 250, 0, W - 250, 530);
        m_line1 = QLineF(W - 250, 0, W - 1050, 530);
        x = W - 300;
        m_line3.append(QLineF(W - 300, 50, W - 300, 580));
        for (int i = 1; i <= 11; ++i)
            m_line3.append(QLineF(W - 300, 50, x -= 65, 580));
        break;
    case 3:
        m_line2 = QLineF(250, H, 250, H - 530);
        m_line1 = QLineF(250, H, 1000, H - 530);
        x = 300;
        m_line3.append(QLineF(300, H - 50, 300, H - 580));
        for (int i = 1; i <= 11; ++i)
            m_line3.append(QLineF(300, H - 50, x += 70, H - 630));
        break;
    case 4:
        m_line2 = QLineF(W - 250, H, W - 250, H - 480);
        m_line1 = QLineF(W - 250, H, W - 1000, H - 480);
        x = W - 300;
        m_line3.append(QLineF(W - 300, H - 50, W - 300, H - 530));
        for (int i = 1; i <= 11; ++i)
            m_line3.append(QLineF(W - 300, H - 50, x -= 70, H - 580));
        break;
    }
    updateMask();
    update();
}

// Converts the twip shapes to a pixel region. The arrow triangle runs from the two grey edges' end
// points, widened by a 4-pixel stroke so its anti-aliased edges are not clipped. The body
// rectangle is added, and the close picture only while it shows.
void HelpFrm::updateMask() {
    // Clicks outside the drawn parts go to the windows below, as with a colour-keyed window.
    const double sx = 1.0 / OnePixelX;
    const double sy = 1.0 / OnePixelY;
    QPainterPath arrow;
    arrow.moveTo(m_line2.p1());
    arrow.lineTo(m_line2.p2());
    arrow.lineTo(m_line1.p2());
    arrow.closeSubpath();
    QTransform toPixels;
    toPixels.scale(sx, sy);
    QPainterPathStroker stroker;
    stroker.setWidth(4 * OnePixelX);
    const QPainterPath arrowArea = toPixels.map(arrow.united(stroker.createStroke(arrow)));
    QRegion region(arrowArea.toFillPolygon().toPolygon());
    region += toPixels.mapRect(QRectF(m_shape1)).toAlignedRect();
    if (m_closeVisible)
        region += toPixels.mapRect(QRectF(m_closeImg)).toAlignedRect();
    // Window masks are not available everywhere (the offscreen platform warns).
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
        setMask(region);
}

// The close picture is a fixed 20 by 20 pixels at the close image's top-left.
QRect HelpFrm::closePictureRect() const {
    return QRect(ToPixelsX(m_closeImg.left()), ToPixelsY(m_closeImg.top()), 20, 20);
}

QRect HelpFrm::pageRect() const {
    return QRect(ToPixelsX(m_picture1.left()), ToPixelsY(m_picture1.top()), ToPixelsX(m_picture1.width()),
                 ToPixelsY(m_picture1.height()));
}

// Paints the body first, then the balloon-coloured fan that hides the body border where the arrow
// joins. The grey arrow edges go over that, then the page with its document, and last the close
// picture on top.
void HelpFrm::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor balloon = fromBgr(m_BackColor);
    const QColor border = fromBgr(BorderColour);

    p.save();
    p.scale(1.0 / OnePixelX, 1.0 / OnePixelY);
    // Body: a two-pixel grey border drawn inside the rectangle.
    p.setPen(QPen(border, 2 * OnePixelX));
    p.setBrush(balloon);
    p.drawRect(QRectF(m_shape1).adjusted(OnePixelX, OnePixelY, -OnePixelX, -OnePixelY));
    p.setPen(QPen(balloon, 4 * OnePixelX, Qt::SolidLine, Qt::FlatCap));
    for (const QLineF& line : m_line3)
        p.drawLine(line);
    p.setPen(QPen(border, 2 * OnePixelX, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(m_line2);
    p.drawLine(m_line1);
    p.restore();

    // The page, in the balloon colour.
    const QRect page = pageRect();
    p.fillRect(page, balloon);
    p.save();
    p.translate(page.topLeft());
    m_doc.drawContents(&p, QRectF(0, 0, page.width(), page.height() + 2));
    p.restore();

    if (m_closeVisible) {
        // Close picture: a red square with a white cross.
        const QRect close = closePictureRect();
        p.setRenderHint(QPainter::Antialiasing, false);
        p.fillRect(close, QColor(220, 40, 40));
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::white, 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(close.left() + 5.5, close.top() + 5.5), QPointF(close.right() - 4.5, close.bottom() - 4.5));
        p.drawLine(QPointF(close.right() - 4.5, close.top() + 5.5), QPointF(close.left() + 5.5, close.bottom() - 4.5));
    }
}

// The close picture is tested before the page, and every press is accepted whichever part it hit.
void HelpFrm::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (m_closeVisible && closePictureRect().contains(pos))
        CloseImg_Click();
    else if (pageRect().contains(pos))
        EditorDocument_onclick();
    event->accept();
}

// Clicking the text ends only tips without a close picture; those with one wait for its click.
void HelpFrm::EditorDocument_onclick() {
    if (!m_closeVisible)
        cancelshow();
}

// After closing, activation goes back to the main window when it is loaded and visible.
void HelpFrm::CloseImg_Click() {
    cancelshow();
    if (FormsModule::MainWindowLoaded && MainWindow && MainWindow->isVisible())
        MainWindow->activateWindow();
}

// positionit must come before drawit, so the shapes match the chosen mode. The window then moves
// and resizes in pixels.
void HelpFrm::showAtPlace() {
    positionit();
    drawit();
    move(ToPixelsX(m_balloonLeft), ToPixelsY(m_balloonTop));
    resize(ToPixelsX(m_width), ToPixelsY(m_height));
    show();
    m_wasShown = true;
    if (TimeOutTimer.interval() > 0) // a time-out of 0 never fires
        TimeOutTimer.start();
    Timer1.start();
    update();
}

// The hover path shows the tip only if the target is still visible and under the mouse once the
// delay ends.
void HelpFrm::ShowTimer_Timer() {
    ShowTimer.stop();
    if (!m_ctlHWND || !FormsModule::IsMouseOverWindow(m_ctlHWND) || !m_ctlHWND->isVisible()) {
        cancelshow();
        return;
    }
    showAtPlace();
}

// Timer for automatic tips. When no window is active, a sticky notice registers itself to wait for
// its owner's window to activate. Otherwise the tip shows only if the owner's window is active and
// the target is visible.
void HelpFrm::AutoShowTimer_Timer() {
    AutoShowTimer.stop();
    QWidget* active = QApplication::activeWindow();
    // Between a closing window and the activation of the one below it (a modal window's end, a window
    // manager that maps late) no window is active: a notice meant for the one below waits for it, where
    // it was dropped for good.
    if (!active && m_shownAtOnce && ParentHWND && m_ctlHWND && m_ctlHWND->isVisible()) {
        // Watches just one window at a time; a different owner window replaces the earlier watch.
        if (m_awaitedWindow != ParentHWND->window()) {
            if (m_awaitedWindow)
                m_awaitedWindow->removeEventFilter(this);
            m_awaitedWindow = ParentHWND->window();
            m_awaitedWindow->installEventFilter(this);
        }
        return;
    }
    if (!ParentHWND || !m_ctlHWND || !active || active != ParentHWND->window() || !m_ctlHWND->isVisible()) {
        cancelshow();
        return;
    }
    // An automatic tip not requested at once still needs the mouse over its target.
    if (!m_shownAtOnce && !FormsModule::IsMouseOverWindow(m_ctlHWND)) {
        cancelshow();
        return;
    }
    showAtPlace();
}

void HelpFrm::TimeOutTimer_Timer() {
    TimeOutTimer.stop();
    if (Auto)
        cancelshow();
}

// Runs every 100 ms while a tip is up. A hidden or deleted target ends it. For an automatic tip
// the place is computed again from the target's current position, so a move of even one pixel
// changes left by a pixel's twips and ends the notice. Activating any window other than the
// balloon or the owner's window also ends it, and a hover tip ends once the mouse leaves its
// target.
void HelpFrm::Timer1_Timer() {
    if (!m_ctlHWND || !m_ctlHWND->isVisible()) {
        cancelshow();
        return;
    }
    if (isVisible() && Auto) {
        // A notice belongs where it was shown: it ends when its target moves.
        const QPoint pos = m_ctlHWND->mapToGlobal(QPoint(0, 0));
        int left = 0, top = 0;
        computePlace(static_cast<int>(FromPixelsX(pos.x())), static_cast<int>(FromPixelsY(pos.y())), left, top);
        if (left != m_balloonLeft || top != m_balloonTop) {
            cancelshow();
            return;
        }
    }
    QWidget* active = QApplication::activeWindow();
    if (active && active != this && (!ParentHWND || active != ParentHWND->window()))
        cancelshow();
    else if (!Auto && !FormsModule::IsMouseOverWindow(m_ctlHWND))
        cancelshow();
}

// When the awaited window activates, the filter is removed and AutoShowTimer runs again at once,
// now finding an active window.
bool HelpFrm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_awaitedWindow && event->type() == QEvent::WindowActivate) {
        m_awaitedWindow->removeEventFilter(this);
        m_awaitedWindow = nullptr;
        AutoShowTimer.start(0);
    }
    return QWidget::eventFilter(watched, event);
}

// Intervals are set to 0 here, so each later start needs a fresh interval; setToolTip sets one for
// all three before starting any. Timer1 keeps its 100 ms.
void HelpFrm::cancelshow() {
    DrawingMode = -1;
    if (m_awaitedWindow) {
        m_awaitedWindow->removeEventFilter(this);
        m_awaitedWindow = nullptr;
    }
    if (theInstance() == this)
        FormsModule::ToolTipTargetHwnd = nullptr;
    hide();
    Timer1.stop();
    for (QTimer* timer : {&TimeOutTimer, &ShowTimer, &AutoShowTimer}) {
        timer->setInterval(0);
        timer->stop();
    }

    // A sticky notice of the main window that the user has seen is not offered again.
    if (m_wasShown && FormsModule::MainWindowLoaded && MainWindow && ParentHWND == MainWindow && m_shownAtOnce &&
        m_ctlHWND) {
        if (m_ctlHWND == SharedListsCmd) {
            platform::SaveSetting(QStringLiteral("Setting"), DownloadNoticeText, QStringLiteral("No"));
            emit DownloadNoticeClosed();
        }
        if (m_ctlHWND == OpenWebsiteCMD)
            platform::SaveSetting(QStringLiteral("Setting"), QStringLiteral("Bollon_OpenWebsite"),
                                  QStringLiteral("No"));
    }
    // Clearing the targets lets a later timer tick or a repeated cancel find no tip to act on.
    m_wasShown = false;
    m_ctlHWND = nullptr;
    ParentHWND = nullptr;
}
