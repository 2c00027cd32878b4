#pragma once

#include "controls/LoadedWindows.h"
#include "study/DisplayCardFrm.h"

#include <QPointer>
#include <QtTest>

// The card's window once it shows the card; nullptr, with a warning saying why, when none opened or it
// did not show the card. The window is there at once; its pages load afterwards, and a process's first
// card window took 16 s for them in a sanitized build at load 55.
inline DisplayCardFrm* shownCardWindow(qint32 id) {
    for (const QPointer<QWidget>& w : FormsModule::LoadedWindows(QStringLiteral("DisplayCardFrm"))) {
        const QPointer<DisplayCardFrm> window = qobject_cast<DisplayCardFrm*>(w.data());
        if (!window || !window->isVisible() || window->Card2EditID() != id)
            continue;
        if (QTest::qWaitFor([window] { return !window || window->CardLoaded(); }, 180000) && window)
            return window;
        qWarning("The window of card %d %s.", id,
                 window ? "did not show the card in 180 s" : "closed before it showed the card");
        return nullptr;
    }
    qWarning("No window of card %d opened.", id);
    return nullptr;
}
