#include "platform/gui/PageWait.h"

#include "platform/DoEvents.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QList>
#include <QScopeGuard>
#include <QTimer>

namespace platform::PageWait {

namespace {

// Holds back the closing of windows and the deferred deletion of widgets while pages are awaited, and
// closes and deletes them afterwards.
class CloseDeferral : public QObject {
public:
    QList<QPointer<QWidget>> hosts;    // the waiting controls, innermost last
    QList<QPointer<QWidget>> deferred; // windows to close once no wait runs
    QList<QPointer<QWidget>> doomed;   // widgets to delete once no wait runs

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::DeferredDelete) {
            if (!doomed.contains(widget))
                doomed.append(widget);
            return true;
        }
        if (event->type() != QEvent::Close || !widget->isWindow() || !mustWait(widget))
            return false;
        event->ignore();
        if (!deferred.contains(widget))
            deferred.append(widget);
        return true;
    }

    // A window whose going would take a waiting control or its callers with it: one that holds a
    // waiting control, or any window that is deleted when it closes (a modal one that opened inside
    // the wait aside, which the wait's callers do not use).
    bool mustWait(QWidget* window) const {
        for (const QPointer<QWidget>& host : hosts) {
            for (const QObject* o = host.data(); o; o = o->parent()) {
                if (o == window)
                    return true;
            }
        }
        return window->testAttribute(Qt::WA_DeleteOnClose) && window->windowModality() == Qt::NonModal;
    }

    // After the outermost wait: the deletions asked for meanwhile are asked again, the closes follow
    // from the event loop.
    void waitsOver() {
        for (const QPointer<QWidget>& widget : std::exchange(doomed, {})) {
            if (widget)
                widget->deleteLater();
        }
        if (!deferred.isEmpty())
            QTimer::singleShot(0, this, [this] { closeDeferred(); });
    }

    void closeDeferred() {
        const QList<QPointer<QWidget>> windows = std::exchange(deferred, {});
        for (const QPointer<QWidget>& window : windows) {
            if (window)
                window->close();
        }
    }
};

CloseDeferral* deferral() {
    static QPointer<CloseDeferral> d;
    if (!d) {
        d = new CloseDeferral;
        d->setParent(qApp);
    }
    return d;
}

int depth = 0;

template <typename Wait> void waitAs(QWidget* host, Wait wait) {
    const DoEventsInputHold input;
    CloseDeferral* d = deferral();
    if (depth++ == 0)
        qApp->installEventFilter(d);
    d->hosts.append(host);
    const auto over = qScopeGuard([d] {
        d->hosts.removeLast();
        if (--depth > 0)
            return;
        qApp->removeEventFilter(d);
        d->waitsOver();
    });
    wait();
}

} // namespace

void run(QEventLoop& loop, QWidget* host) {
    waitAs(host, [&loop] { loop.exec(QEventLoop::ExcludeUserInputEvents); });
}

void letEventsRun(QWidget* host) {
    if (QCoreApplication::instance())
        waitAs(host, [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
}

bool running() {
    return depth > 0;
}

} // namespace platform::PageWait
