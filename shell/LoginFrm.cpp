/*
 * The splash window, built at a fixed size in twips, runs the start-up. Form_Load publishes an
 * endpoint and starts a one-second single-shot timer, and that timer runs StartUpSequence. Every
 * close goes through closeEvent, then Form_QueryUnload, then Form_Unload. Before the main window
 * has loaded, a user's close asks whether to exit, and the unload closes the program's other
 * windows and ends the program. An application-wide event filter turns Escape into CloseByUser,
 * which uses m_escapeClose to tell closeEvent that the user asked for the close.
 */
#include "shell/LoginFrm.h"

#include "controls/FormsModule.h"
#include "controls/MyGifCtl.h"
#include "controls/OleColor.h"
#include "controls/PropertyBag.h"
#include "controls/RichTextLabel.h"
#include "controls/WindowIcons.h"
#include "controls/cmd.h"
#include "platform/Settings.h"
#include "platform/Twips.h"
#include "platform/WindowEndpoint.h"
#include "shell/ProgramEnd.h"
#include "shell/ProgramVersion.h"
#include "shell/ShadowStrip.h"
#include "shell/StartUpSequence.h"
#include "store/CardDatabase.h"
#include "store/GraphicsModule.h"
#include "store/LanguageDatabase.h"
#include "store/StringMod.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>
#include <QWindow>

using platform::Twips::ToPixelsX;
using platform::Twips::ToPixelsY;

namespace {

// Client area of the 7020 x 3090 window (outer size, with its fixed border and caption).
constexpr int ClientWidthTwips = 6930;
constexpr int ClientHeightTwips = 2625;
constexpr int BottomBarTwips = 570;

// All four values are twips; each is converted to pixels on its own axis.
void Place(QWidget* widget, int left, int top, int width, int height) {
    widget->setGeometry(ToPixelsX(left), ToPixelsY(top), ToPixelsX(width), ToPixelsY(height));
}

// Seven letters, made at run time like the rest of the window's words.
QString LoadingWord() {
    static const char16_t codes[] = {76, 111, 97, 100, 105, 110, 103};
    return QString::fromUtf16(codes, 7);
}

// The strip picture along the top of the bottom bar: a thin blue line fading into the bar.
QPixmap StripPicture(int width, int height) {
    // A zero-size widget, before its first layout, would give a null pixmap that QPainter cannot
    // paint on, so each side is at least 1 pixel.
    QPixmap pixmap(qMax(1, width), qMax(1, height));
    QPainter painter(&pixmap);
    QLinearGradient fade(0, 0, 0, pixmap.height());
    fade.setColorAt(0, QColor(200, 215, 235));
    fade.setColorAt(1, QColor(240, 240, 240));
    painter.fillRect(pixmap.rect(), fade);
    // The gradient runs across the width, and only the top 2 pixel rows get it, over the vertical
    // fade.
    QLinearGradient line(0, 0, pixmap.width(), 0);
    line.setColorAt(0, QColor(60, 93, 158));
    line.setColorAt(1, QColor(70, 150, 240));
    painter.fillRect(QRect(0, 0, pixmap.width(), 2), line);
    return pixmap;
}

} // namespace

LoginFrm::LoginFrm(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("LoginFrm"));
    // The window is not deleted by an ignored close; Form_Unload deletes it later, and only after
    // an accepted close.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    setFont(QFont(QStringLiteral("Tahoma"), 12));
    setFixedSize(ToPixelsX(ClientWidthTwips), ToPixelsY(ClientHeightTwips));

    // It fires once, 1000 ms after Form_Load starts it.
    ActionAfterShowTimer.setSingleShot(true);
    ActionAfterShowTimer.setInterval(1000);
    connect(&ActionAfterShowTimer, &QTimer::timeout, this, &LoginFrm::ActionAfterShowTimer_Timer);

    LoginFrmStatusLbl = new RichTextLabel(this);
    LoginFrmStatusLbl->setBackColor(OleColor::RGB(255, 255, 255));
    Place(LoginFrmStatusLbl, 1125, 180, 5820, 2280);

    WaitingGIF = new MyGifCtl(this);
    WaitingGIF->ReadProperties(PropertyBag(QVariantMap{{QStringLiteral("Mode"), 3}}));
    Place(WaitingGIF, 120, 660, 960, 960);

    // This strip and the bottom bar get their geometry in resizeEvent, because both follow the
    // window's width and height.
    ShadowBarImg = new ShadowStrip(ShadowStrip::Edge::Top, this, Qt::white);

    ToReceiveFocusPicMustBeVisible = new QWidget(this);
    ToReceiveFocusPicMustBeVisible->setAutoFillBackground(true);
    QPalette bar = ToReceiveFocusPicMustBeVisible->palette();
    bar.setColor(QPalette::Window, QColor(240, 240, 240));
    ToReceiveFocusPicMustBeVisible->setPalette(bar);

    Image1 = new QLabel(ToReceiveFocusPicMustBeVisible);
    Image1->setScaledContents(true);

    CMD4 = new cmd(ToReceiveFocusPicMustBeVisible);
    CMD4->setBackColor(OleColor::RGB(240, 240, 240));
    CMD4->setBackBorderColor(OleColor::RGB(240, 240, 240));
    CMD4->setFontSize(11);
    CMD4->setUnderline(true);
    CMD4->setHandCursor(true);
    CMD4->setCentered(false);
    CMD4->setFontColor(OleColor::RGB(0, 0, 255));
    CMD4->setCaption(QStringLiteral("Developed by: the Mnemora team"));
    Place(CMD4, 120, 120, 3855, 405);
    connect(CMD4, &cmd::Click, this, &LoginFrm::CMD4_Click);

    // Installed on the application, so key presses aimed at any child widget pass through
    // eventFilter first.
    qApp->installEventFilter(this);
}

LoginFrm::~LoginFrm() = default;

void LoginFrm::Form_Load() {
    FileHandlingMod::SetWindowIcons(this);
    m_endpoint = new platform::WindowEndpoint(this);
    m_endpoint->listen();
    // Only Activate frames do anything: they bring this window forward. Every other kind is
    // ignored.
    m_endpoint->setWindowProc([this](const platform::EndpointFrame& frame) {
        if (frame.kind != platform::EndpointFrame::Activate)
            return;
        FormsModule::BringForward(this);
    });
    // InitMainWindow later writes its own endpoint name under the same HWNDS\MAIN key.
    platform::SaveSetting(QStringLiteral("HWNDS"), QStringLiteral("MAIN"), m_endpoint->name());

    LoadingState();
    setWindowTitle(QStringLiteral("Mnemora v") + QLatin1String(GraphicsModule::ProgramVersion));

    // Moves the window so that its centre meets the centre of the work area. For example, a 463 x
    // 175 window has its centre at (231, 87); on a 1920 x 1040 work area centred at (960, 520),
    // the window moves to (729, 433).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    ActionAfterShowTimer.start();
}

// The animation always stops; only value 3 starts it again through LoadingState.
void LoginFrm::setStatus(qint32 value) {
    m_Status = value;
    WaitingGIF->StopAction();
    if (value == 3)
        LoadingState();
}

void LoginFrm::LoadingState() {
    LoginFrmStatusLbl->setData(QStringLiteral("<font size = \"5\">") + LoadingWord() + QStringLiteral("</font>"));
    WaitingGIF->PlayAction();
}

void LoginFrm::CloseByUser() {
    // close() runs closeEvent before it returns, so the flag is set only for this one close.
    m_escapeClose = true;
    close();
    m_escapeClose = false;
}

QString LoginFrm::EndpointName() const {
    // The value is "-1" before Form_Load has made the endpoint.
    return m_endpoint ? m_endpoint->name() : QStringLiteral("-1");
}

void LoginFrm::closeEvent(QCloseEvent* event) {
    const bool byUser = GraphicsModule::IsCloseByUser(event, m_escapeClose);
    // Cleared so that a later close by the program is not taken for the user's.
    m_escapeClose = false;
    // After the unload every close is ignored, so Form_Unload runs once.
    if (m_unloaded || !Form_QueryUnload(byUser)) {
        event->ignore();
        return;
    }
    event->accept();
    Form_Unload();
}

bool LoginFrm::Form_QueryUnload(bool byUser) {
    // The user cannot close the window during processing; a close by the program still goes on.
    if (byUser && inProcessing)
        return false;
    if (!byUser || FormsModule::MainWindowLoaded)
        return true;
    // While the window is disabled, the Escape filter, which needs isEnabled, cannot start a
    // second close under the question.
    setEnabled(false);
    const QMessageBox::StandardButton answer =
        QMessageBox::question(this, StringMod::Translate(QStringLiteral("Exit Confirmation")),
                              StringMod::Translate(QStringLiteral("Are you sure you want to exit?")),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    setEnabled(true);
    if (answer != QMessageBox::Yes)
        return false;
    // Both databases are closed before the unload ends the program.
    StringMod::CloseLanguageDatabase();
    NewDBFunctionsMod::CloseListsRS();
    return true;
}

void LoginFrm::Form_Unload() {
    m_unloaded = true;
    // The timer is stopped so that the start-up cannot run after the unload.
    ActionAfterShowTimer.stop();
    WaitingGIF->StopAction();
    if (m_endpoint)
        m_endpoint->close();
    hide();
    // The window is deleted later because this runs inside its own closeEvent.
    deleteLater();
    if (FormsModule::MainWindowLoaded)
        return;
    // No main window: every window of the program goes with the splash, and the program ends.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // Each visible top-level window except this one is closed before the program ends.
        if (window != this && window->isVisible())
            window->close();
    }
    GraphicsModule::EndProgram();
}

void LoginFrm::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int barHeight = ToPixelsY(BottomBarTwips);
    ShadowBarImg->setGeometry(0, 0, width(), ToPixelsY(135));
    ToReceiveFocusPicMustBeVisible->setGeometry(0, height() - barHeight, width(), barHeight);
    Image1->setGeometry(0, 0, width(), ToPixelsY(255));
    Image1->setPixmap(StripPicture(Image1->width(), Image1->height()));
    // Widgets made after the strip are stacked above it; raising it puts it back on top.
    ShadowBarImg->raise();
}

void LoginFrm::mousePressEvent(QMouseEvent* event) {
    // The background drags the window.
    if (event->button() == Qt::LeftButton && windowHandle())
        windowHandle()->startSystemMove();
    QWidget::mousePressEvent(event);
}

bool LoginFrm::eventFilter(QObject* watched, QEvent* event) {
    // Key preview: Escape anywhere in the window closes it, as the close box does.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        auto* widget = qobject_cast<QWidget*>(watched);
        // Only widgets of this window count, and only while it is enabled and not unloaded;
        // returning true consumes the Escape.
        if (widget && widget->window() == this && isEnabled() && !m_unloaded) {
            CloseByUser();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void LoginFrm::ActionAfterShowTimer_Timer() {
    StartUpSequence(this).run();
}

void LoginFrm::CMD4_Click() {
    FormsModule::OpenLinkInDefaultBrowser(this, GraphicsModule::DeveloperPageLink());
}
