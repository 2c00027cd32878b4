#include "tools/window_walk/WindowWalk.h"

#include "platform/gui/PageWait.h"
#include "tools/window_walk/WindowCheck.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEvent>
#include <QImage>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdio>

namespace WindowWalk {

namespace {

QList<QWidget*> shownWindows() {
    QList<QWidget*> windows;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->windowType() != Qt::ToolTip)
            windows << window;
    }
    return windows;
}

// A window manager puts a frame around a window once it manages it; until then the window's place on
// the screen is not yet its own.
bool placed(QWidget* window) {
    const bool framed = !(window->windowFlags() & Qt::FramelessWindowHint) && window->windowType() != Qt::Popup &&
                        window->windowType() != Qt::ToolTip && window->windowType() != Qt::SplashScreen;
    return window->windowHandle() && window->windowHandle()->isExposed() &&
           (!framed || window->frameGeometry() != window->geometry());
}

// A shown window that gets a new native window (as when a child that needs another kind of surface
// is added to it) is a new window to the window manager: it loses the place and state it was given.
class RemadeWindows : public QObject {
public:
    explicit RemadeWindows(std::function<void(const QString&)> found) : m_found(std::move(found)) {
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::WinIdChange)
            return false;
        const auto* window = qobject_cast<const QWidget*>(watched);
        if (window && window->isWindow() && window->isVisible() && window->internalWinId()) {
            const QString name = window->objectName();
            m_found(QStringLiteral("%1: the shown window's native window was made anew")
                        .arg(name.isEmpty() ? QString::fromLatin1(window->metaObject()->className()) : name));
        }
        return false;
    }

private:
    std::function<void(const QString&)> m_found;
};

QImage screenPicture() {
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->grabWindow(0).toImage() : QImage();
}

} // namespace

bool WaitFor(const std::function<bool()>& done, int ms) {
    const QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::msleep(10);
    }
    return true;
}

void Walker::run(const QList<Step>& steps) {
    // A message the program shows on the way is told and answered as the step says, else as the box's
    // Escape would: from a timer of its own, so that boxes shown inside a step's own actions get answered.
    QTimer answerer;
    QObject::connect(&answerer, &QTimer::timeout, [this] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        std::printf("  the program says: %s\n", qPrintable(box->text().simplified()));
        std::fflush(stdout);
        QAbstractButton* answer = m_answer != QMessageBox::NoButton ? box->button(m_answer) : nullptr;
        if (!answer)
            answer = box->escapeButton() ? box->escapeButton() : box->defaultButton();
        if (answer)
            answer->click();
        else
            box->reject();
    });
    answerer.start(100);
    const RemadeWindows remade([this](const QString& line) { report(m_step, line); });
    for (int i = 0; i < steps.size(); ++i) {
        m_step = steps.at(i).name;
        std::printf("window_walk: %s\n", qPrintable(steps.at(i).name));
        std::fflush(stdout);
        if (runStep(steps.at(i), QStringLiteral("%1-%2").arg(i + 1, 2, 10, QLatin1Char('0')).arg(steps.at(i).name)))
            continue;
        // The next steps start from this one's window: they are not taken.
        for (int j = i + 1; j < steps.size(); ++j)
            m_failures << steps.at(j).name + QStringLiteral(": not reached");
        break;
    }
}

bool Walker::runStep(const Step& step, const QString& pictureName) {
    m_answer = step.answer;
    const int timeoutMs = step.timeoutMs > 0 ? step.timeoutMs : m_timeoutMs;
    bool inspected = false;
    bool timedOut = false;
    QString state; // what the program and the walk's looks stood at when the time ran out
    // How the looks went, so that a step that never shows says whether it waited on a page, on its
    // window, or was not looked at at all.
    int looks = 0;
    int looksInPageWait = 0;
    QElapsedTimer since;
    since.start();
    qint64 lastLook = -1;
    qint64 pageWaitSince = -1;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (inspected || timedOut)
            return;
        if (since.elapsed() > timeoutMs) {
            timedOut = true;
            poll.stop();
            state = lookState(looks, looksInPageWait, lastLook < 0 ? -1 : since.elapsed() - lastLook,
                              pageWaitSince < 0 ? -1 : since.elapsed() - pageWaitSince);
            // The modal windows' loops hold the walk's own wait: they go, so that the walk can end.
            for (int tries = 0; tries < 10 && QApplication::activeModalWidget(); ++tries)
                QApplication::activeModalWidget()->close();
            return;
        }
        ++looks;
        lastLook = since.elapsed();
        // Like the learner's own input, the walk never cuts into a wait for a page.
        if (platform::PageWait::running()) {
            ++looksInPageWait;
            if (pageWaitSince < 0)
                pageWaitSince = lastLook;
            return;
        }
        pageWaitSince = -1;
        QWidget* window = step.ready ? step.ready() : nullptr;
        if (!window)
            return;
        inspected = true;
        poll.stop();
        inspect(step.name, pictureName, window);
        if (step.leave)
            step.leave(window);
    });
    poll.start(50);
    if (step.open)
        step.open();
    const bool ended = WaitFor([&] { return inspected || timedOut; }, timeoutMs + 60000);
    if (!inspected) {
        if (!ended) // the looks' own end did not come either: the walk's wait was held
            state = lookState(looks, looksInPageWait, lastLook < 0 ? -1 : since.elapsed() - lastLook,
                              pageWaitSince < 0 ? -1 : since.elapsed() - pageWaitSince);
        m_failures << step.name + QStringLiteral(": the window did not show (") + state + QLatin1Char(')');
        std::printf("window_walk: %s did not show (%s)\n", qPrintable(step.name), qPrintable(state));
        return false;
    }
    return true;
}

QString Walker::lookState(int looks, int looksInPageWait, qint64 sinceLastLook, qint64 pageWaitFor) const {
    const auto describeWindow = [](const QWidget* w) {
        if (!w)
            return QStringLiteral("none");
        return QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(w->metaObject()->className()), w->windowTitle());
    };
    QStringList parts;
    if (m_describe)
        parts << m_describe();
    parts << QStringLiteral("page wait %1")
                 .arg(platform::PageWait::running() ? QLatin1String("running") : QLatin1String("none"))
          << QStringLiteral("looks %1, %2 of them in a page wait").arg(looks).arg(looksInPageWait)
          << QStringLiteral("last look %1 ms ago").arg(sinceLastLook);
    if (pageWaitFor >= 0)
        parts << QStringLiteral("page waits at every look for the last %1 ms").arg(pageWaitFor);
    parts << QStringLiteral("active: ") + describeWindow(QApplication::activeWindow())
          << QStringLiteral("modal: ") + describeWindow(QApplication::activeModalWidget())
          << QStringLiteral("popup: ") + describeWindow(QApplication::activePopupWidget());
    return parts.join(QStringLiteral("; "));
}

void Walker::inspect(const QString& stepName, const QString& pictureName, QWidget* stepWindow) {
    // The window manager places and frames new windows, and layouts settle, before anything is measured.
    WaitFor(
        [] {
            for (QWidget* window : shownWindows()) {
                if (!placed(window))
                    return false;
            }
            return true;
        },
        10000);
    QCoreApplication::processEvents();
    if (!m_pictures.isEmpty())
        savePicture(pictureName, stepWindow);
    for (QWidget* window : shownWindows()) {
        QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
        const QRect available = screen ? screen->availableGeometry() : QRect();
        QStringList found = WindowCheck::ClippedText(window) + WindowCheck::OverlappingText(window);
        if (!available.isEmpty())
            found += WindowCheck::OutsideTheirPlace(window, available);
        for (const QString& line : found)
            report(stepName, line);
    }
    std::fflush(stdout);
}

void Walker::report(const QString& stepName, const QString& line) {
    if (m_seen.contains(line))
        return;
    m_seen.insert(line);
    m_findings << stepName + QStringLiteral(": ") + line;
    std::printf("  %s\n", qPrintable(line));
    std::fflush(stdout);
}

void Walker::savePicture(const QString& name, QWidget* window) {
    // The picture is taken once the screen stops changing (a turning busy picture never does: then after
    // a bounded number of looks), or the last look while the window was there, when it goes by itself.
    const QPointer<QWidget> shown(window);
    QImage last = screenPicture();
    for (int look = 0; look < 30; ++look) {
        WaitFor([] { return false; }, 200);
        if (!shown || !shown->isVisible())
            break;
        const QImage now = screenPicture();
        if (now == last)
            break;
        last = now;
    }
    const QString path = QDir(m_pictures).filePath(name + QStringLiteral(".png"));
    if (last.isNull() || !last.save(path, "PNG"))
        m_failures << name + QStringLiteral(": the picture could not be saved to ") + path;
}

} // namespace WindowWalk
