#include "controls/FormsModule.h"
#include "controls/OleColor.h"
#include "controls/Picture.h"
#include "controls/cmd.h"
#include "store/StringMod.h"

#include <QApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QUrl>

namespace {

// How soon an opener that finds no browser gives up (it ends at once; a browser it ran may end any time).
constexpr qint64 kOpenerFailsWithinMs = 20000;

// The window's rectangle in screen pixels, its frame included for a top-level window; right and
// bottom are one past the last pixel.
QRect ScreenRect(const QWidget* window) {
    if (window->isWindow())
        return window->frameGeometry();
    return QRect(window->mapToGlobal(QPoint(0, 0)), window->size());
}

} // namespace

namespace FormsModule {

bool IsPointInWindow(const QWidget* window, int x, int y) {
    if (!window)
        return false;
    const QRect r = ScreenRect(window);
    const int right = r.x() + r.width();
    const int bottom = r.y() + r.height();
    return x >= r.x() && x <= right && y >= r.y() && y <= bottom;
}

bool IsFormLoaded(const QString& tag) {
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (const QWidget* window : windows) {
        if (window->objectName().compare(tag, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void BringForward(QWidget* window) {
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->raise();
    window->activateWindow();
}

QWidget* FormByHwnd(const QWidget* hwnd) {
    if (!hwnd)
        return nullptr;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        if (window == hwnd)
            return window;
    }
    return nullptr;
}

bool ConfirmPopup(QWidget* control) {
    QMenu menu(QApplication::activeWindow());
    QAction* sure = menu.addAction(StringMod::Translate(QStringLiteral("Are you sure?")));
    const QRect r = ScreenRect(control);
    return menu.exec(QPoint(r.x(), r.y() + r.height())) == sure;
}

namespace {

// Says that no browser could be opened and shows the address to copy, without waiting for the
// message to be closed.
void ShowAddressToOpen(QWidget* owner, const QString& address) {
    auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("Mnemora"),
                                StringMod::Translate(QStringLiteral("No web browser could be opened. Open this address "
                                                                    "in a web browser:")) +
                                    QStringLiteral("\n\n") + address,
                                QMessageBox::Ok, owner ? owner->window() : nullptr);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    box->setObjectName(QStringLiteral("AddressToOpen"));
    box->show();
}

} // namespace

void OpenLinkInDefaultBrowser(QWidget* form, const QString& target) {
    // Only web addresses: a stored link may come from a card-set package, and anything else (a local
    // file, a script address) would be run by whatever program the desktop has for it.
    const QUrl url(target.trimmed());
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) || url.host().isEmpty())
        return;
    const QString address = url.toString(QUrl::FullyEncoded);
    // The desktop's opener reports a missing browser only by its exit code, which the desktop
    // services never look at: the learner must be told, or the click does nothing at all.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    const QPointer<QWidget> owner(form);
    if (opener.isEmpty()) {
        if (!QDesktopServices::openUrl(url))
            ShowAddressToOpen(owner, address);
        return;
    }
    // No parent: the opener may run as long as the browser it started, which must outlive the
    // program; the object goes when the opener ends.
    auto* process = new QProcess;
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    const auto failed = [process, owner, address] {
        process->deleteLater();
        ShowAddressToOpen(owner, address);
    };
    QElapsedTimer running;
    running.start();
    QObject::connect(process, &QProcess::finished, process,
                     [process, failed, running](int code, QProcess::ExitStatus status) {
                         // A browser that ran for a while and then failed was opened all the same.
                         if ((code != 0 || status != QProcess::NormalExit) && running.elapsed() < kOpenerFailsWithinMs)
                             failed();
                         else
                             process->deleteLater();
                     });
    QObject::connect(process, &QProcess::errorOccurred, process, [failed](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            failed();
    });
    process->start(opener, {address});
}

void CloseHiddenBrowserWindows() {}

int MenuCheckFlag(const QString& first, const QString& second) {
    return first == second ? 8 : 0;
}

void SetRateButtonPicture(cmd* button, qint32 rateCode) {
    int id = 0;
    switch (rateCode) {
    case 10:
        id = 80;
        break;
    case 20:
        id = 81;
        break;
    case 30:
        id = 82;
        break;
    case 40:
        id = 83;
        break;
    default:
        return;
    }
    button->setPictureNormal(Picture::CachedResource(id));
}

qint32 AccentColor() {
    return OleColor::RGB(0, 132, 255);
}

qint32 SecondAccentColor() {
    return OleColor::RGB(166, 149, 199);
}

} // namespace FormsModule

namespace MathModule {

void CenterForm(QWidget* form) {
    if (!form)
        return;
    const QScreen* screen = form->screen() ? form->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    const QSize size = form->frameGeometry().size();
    form->move(area.x() + area.width() / 2 - size.width() / 2, area.y() + area.height() / 2 - size.height() / 2);
}

} // namespace MathModule
