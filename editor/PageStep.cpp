/*
 * Later gives owner a single-shot zero-length timer whose timeout runs step once and schedules the
 * timer's deletion.
 */
#include "editor/PageStep.h"

#include <QTimer>

namespace PageStep {

void Later(QObject* owner, std::function<void()> step) {
    auto* timer = new QTimer(owner);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, owner, [timer, step = std::move(step)] {
        timer->deleteLater();
        step();
    });
    timer->start(0);
}

} // namespace PageStep
