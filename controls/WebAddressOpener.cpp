#include "controls/WebAddressOpener.h"

#include "store/StringMod.h"

#include <QApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QWidget>

namespace WebAddressOpener {

namespace {

// How soon an opener that finds no browser gives up (it ends at once; a browser it ran may end at
// any time, which is no failure).
constexpr qint64 kOpenerFailsWithinMs = 20000;

QPointer<QWidget>& owner() {
    static QPointer<QWidget> current;
    return current;
}

Handler*& handler() {
    static Handler* current = nullptr;
    return current;
}

// The desktop's opener, else a browser the system names or one of the usual ones.
QString openerProgram() {
    for (const char* name : {"xdg-open", "x-www-browser", "sensible-browser", "firefox-esr", "firefox", "chromium"}) {
        const QString found = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!found.isEmpty())
            return found;
    }
    return QString();
}

} // namespace

void Install() {
    if (!handler())
        handler() = new Handler;
    QDesktopServices::setUrlHandler(QStringLiteral("http"), handler(), "open");
    QDesktopServices::setUrlHandler(QStringLiteral("https"), handler(), "open");
}

void Uninstall() {
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
}

void Open(QWidget* window, const QUrl& url) {
    owner() = window;
    if (!QDesktopServices::openUrl(url))
        ShowAddressToOpen(window, url.toString(QUrl::FullyEncoded));
}

void ShowAddressToOpen(QWidget* window, const QString& address) {
    auto* box = new QMessageBox(QMessageBox::Information, QStringLiteral("Mnemora"),
                                StringMod::Translate(QStringLiteral("No web browser could be opened. Open this address "
                                                                    "in a web browser:")) +
                                    QStringLiteral("\n\n") + address,
                                QMessageBox::Ok, window ? window->window() : nullptr);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    box->setObjectName(QStringLiteral("AddressToOpen"));
    box->show();
}

void Handler::open(const QUrl& url) {
    const QString address = url.toString(QUrl::FullyEncoded);
    const QPointer<QWidget> window = owner();
    const QString program = openerProgram();
    if (program.isEmpty()) {
        ShowAddressToOpen(window, address);
        return;
    }
    // No parent: the opener may run as long as the browser it started, which must outlive the
    // program; the object goes when the opener ends.
    auto* process = new QProcess;
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    const auto failed = [process, window, address] {
        process->deleteLater();
        ShowAddressToOpen(window, address);
    };
    QElapsedTimer running;
    running.start();
    QObject::connect(process, &QProcess::finished, process,
                     [process, failed, running](int code, QProcess::ExitStatus status) {
                         if ((code != 0 || status != QProcess::NormalExit) && running.elapsed() < kOpenerFailsWithinMs)
                             failed();
                         else
                             process->deleteLater();
                     });
    QObject::connect(process, &QProcess::errorOccurred, process, [failed](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            failed();
    });
    process->start(program, {address});
}

} // namespace WebAddressOpener
