/*
 * Draws five rating stars and a hidden button, CMD1, that is moved over whichever star the pointer
 * rests on. Each star label's events pass through eventFilter, which sends mouse moves to
 * Star_MouseMove. When the hovered star changes, Star_MouseMove refills the stars up to it and
 * restarts two timers. The single-shot Timer1 fires after 100 ms and shows the due-date tip.
 * DetectLeaveTimer polls every 100 ms and calls reset once the cursor has left the control. A
 * click on CMD1 emits StarClick with the hovered index. m_HoveredStar and m_LastHoveredStar are
 * shared across all of these, and -2 means no star.
 */
#include "study/StarsCtl.h"

#include "controls/FormsModule.h"
#include "controls/HelpFrm.h"
#include "controls/Picture.h"
#include "controls/PropertyBag.h"
#include "controls/cmd.h"
#include "controls/mCommon.h"
#include "platform/Caught.h"
#include "platform/Clock.h"
#include "platform/Twips.h"
#include "store/BaseMod.h"
#include "store/IntervalSchedule.h"
#include "store/StringMod.h"
#include "study/StudyLog.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPixmap>
#include <QUrl>

using platform::Twips::ToPixelsX;
using platform::Twips::ToPixelsY;

namespace {

constexpr int EmptyStar = 37;
constexpr int FilledStar = 38;
constexpr int StarSize = 480; // twips
// Left edges of the five stars in twips. The last star spans 2175 to 2655, which is the width the
// constructor gives the control.
constexpr int StarLefts[5] = {0, 543, 1086, 1629, 2175};

// Called twice on each showStars, once for the filled picture and once for the empty one.
QPixmap StarPicture(int id) {
    return QPixmap::fromImage(Picture::CachedResource(id).image());
}

} // namespace

StarsCtl::StarsCtl(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("PassBottomsContainer"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    // Mouse tracking lets moves arrive without a pressed button, and the filter routes them to
    // Star_MouseMove.
    for (int i = 0; i < 5; ++i) {
        Star[i] = new QLabel(this);
        Star[i]->setObjectName(QStringLiteral("Star%1").arg(i + 1));
        Star[i]->setGeometry(ToPixelsX(StarLefts[i]), 0, ToPixelsX(StarSize), ToPixelsY(StarSize));
        Star[i]->setAlignment(Qt::AlignCenter);
        Star[i]->setMouseTracking(true);
        Star[i]->installEventFilter(this);
    }
    // The click target: it carries the filled-star picture, stays hidden until a star is hovered,
    // and then moves to that star's x.
    CMD1 = new cmd(this);
    CMD1->setObjectName(QStringLiteral("CMD1"));
    CMD1->setPictureNormal(Picture::CachedResource(FilledStar));
    CMD1->setBackColor(0xFFFFFF);
    CMD1->setBackBorderColor(0xFFFFFF);
    CMD1->setBorderNormalColor(0xFFFFFF);
    CMD1->setBorderHoverColor(0xFFFFFF);
    CMD1->setFontColor(0);
    CMD1->setFontHoverColor(0xFF0000);
    CMD1->setWithShadow(false);
    CMD1->setGeometry(0, 0, ToPixelsX(StarSize), ToPixelsY(StarSize));
    CMD1->hide();
    connect(CMD1, &cmd::Click, this, &StarsCtl::CMD1_Click);

    // Timer1 is single-shot, so the tip appears 100 ms after the last change of star.
    // DetectLeaveTimer repeats until reset stops it.
    Timer1.setSingleShot(true);
    connect(&Timer1, &QTimer::timeout, this, &StarsCtl::Timer1_Timer);
    DetectLeaveTimer.setInterval(100);
    connect(&DetectLeaveTimer, &QTimer::timeout, this, &StarsCtl::DetectLeaveTimer_Timer);

    // With -1 no index passes i <= filledUpTo, so every star starts empty.
    showStars(-1);
    resize(ToPixelsX(2655), ToPixelsY(StarSize));
}

StarsCtl::~StarsCtl() {
    Timer1.stop();
}

void StarsCtl::setForCardPreviewForm(bool value) {
    m_ForCardPreviewForm = value;
}

void StarsCtl::ReadProperties(const PropertyBag& bag) {
    try {
        bag.Read(QStringLiteral("ForCardPreviewForm"), m_ForCardPreviewForm, false);
        // Clears the hover state and sets the attempt number to -1, so no tip shows until the host
        // sets CardxAttemptNumber.
        m_HoveredStar = -2;
        m_LastHoveredStar = -2;
        CardxAttemptNumber = -1;
        CMD1->move(CMD1->x(), Star[0]->y());
        resize(width(), Star[0]->height());
    } catch (...) {
        platform::LogCaught(lcStudy(), Q_FUNC_INFO);
    }
}

void StarsCtl::WriteProperties(PropertyBag& bag) const {
    bag.WriteProperty(QStringLiteral("ForCardPreviewForm"), m_ForCardPreviewForm, false);
}

QWidget* StarsCtl::GetParentFormHwnd() const {
    // In the non-preview case the result may be null; Star_MouseMove checks for that.
    return m_ForCardPreviewForm ? window() : FormsModule::MainWindow.data();
}

// Stars 0 through filledUpTo are filled. For example, filledUpTo 2 fills stars 0, 1 and 2 and
// leaves 3 and 4 empty.
void StarsCtl::showStars(qint16 filledUpTo) {
    const QPixmap filled = StarPicture(FilledStar), empty = StarPicture(EmptyStar);
    for (int i = 0; i < 5; ++i)
        Star[i]->setPixmap(i <= filledUpTo ? filled : empty);
}

void StarsCtl::stopTimer1() {
    Timer1.stop();
}

bool StarsCtl::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseMove) {
        for (qint16 i = 0; i < 5; ++i)
            if (watched == Star[i])
                Star_MouseMove(i);
    }
    // The event is always passed on, never consumed.
    return QWidget::eventFilter(watched, event);
}

void StarsCtl::Star_MouseMove(qint16 index) {
    try {
        QWidget* host = GetParentFormHwnd();
        // Hovering does nothing unless the host window is the active window.
        if (!host || QApplication::activeWindow() != host)
            return;
        CMD1->move(Star[index]->x(), CMD1->y());
        HelpFrm* balloon = HelpFrm::instance();
        if (balloon->isVisible())
            balloon->cancelshow();
        // Every move cancels a showing balloon and stops Timer1. The stars are refilled and both
        // timers restarted only when the star differs from the last one.
        stopTimer1();
        m_HoveredStar = index;
        if (m_LastHoveredStar != index) {
            showStars(index);
            Timer1.start(100);
            DetectLeaveTimer.start();
        }
        CMD1->show();
        CMD1->raise();
        // Remembered so that the next move over the same star skips the refill and the timer
        // restart.
        m_LastHoveredStar = m_HoveredStar;
    } catch (...) {
        platform::LogCaught(lcStudy(), Q_FUNC_INFO);
    }
}

QString StarsCtl::TipText(qint16 starIndex, qint32 attemptNumber) {
    const QString due = MathModule::NextDueDate(starIndex, attemptNumber);
    // The icon path becomes a fully encoded file URL, HTML-escaped so it can stand inside the src
    // attribute.
    const QString icon = QUrl::fromLocalFile(BaseMod::DataPath + QStringLiteral("J/alert.png"))
                             .toString(QUrl::FullyEncoded)
                             .toHtmlEscaped();
    QString text = QStringLiteral("<img alt=\"J\" src=\"") + icon + QStringLiteral("\">") +
                   MathModule::DueInText(platform::Clock::Now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), due);
    if (starIndex == 0)
        text += QStringLiteral("<br>") + StringMod::Translate(QStringLiteral("Review Again!"));
    return text;
}

void StarsCtl::Timer1_Timer() {
    try {
        stopTimer1();
        // No tip while hidden, with no star hovered (-2), or before the host has set an attempt
        // number (-1).
        if (!isVisible() || m_HoveredStar == -2 || CardxAttemptNumber == -1)
            return;
        FormsModule::ShowToolTip(GetParentFormHwnd(), CMD1, TipText(m_HoveredStar, CardxAttemptNumber), 2200, true,
                                 true);
    } catch (...) {
        platform::LogCaught(lcStudy(), Q_FUNC_INFO);
    }
}

void StarsCtl::DetectLeaveTimer_Timer() {
    const bool inside = FormsModule::IsPointInWindow(this, mCommon::CursorX(), mCommon::CursorY());
    // Nothing happens while the cursor is inside or nothing is hovered.
    if (inside || m_HoveredStar == -2)
        return;
    reset();
    // The balloon is cancelled only when it points at CMD1, so another control's tip stays up.
    if (FormsModule::ToolTipTargetHwnd && FormsModule::ToolTipTargetHwnd.data() == CMD1)
        HelpFrm::instance()->cancelshow();
}

void StarsCtl::reset() {
    try {
        m_HoveredStar = -2;
        m_LastHoveredStar = -2;
        CMD1->hide();
        showStars(-1);
        stopTimer1();
        // Stopping DetectLeaveTimer ends the polling that Star_MouseMove started.
        DetectLeaveTimer.stop();
    } catch (...) {
        platform::LogCaught(lcStudy(), Q_FUNC_INFO);
    }
}

void StarsCtl::CMD1_Click() {
    stopTimer1();
    if (FormsModule::ToolTipTargetHwnd && FormsModule::ToolTipTargetHwnd.data() == CMD1)
        HelpFrm::instance()->cancelshow();
    // After a reset m_HoveredStar is -2, so the click emits nothing.
    if (m_HoveredStar >= 0)
        emit StarClick(m_HoveredStar);
}
