/*
 * Refreshes each row's has-work mark in the card-set list, one set at a time, and lets window
 * events run at intervals. A file-wide flag turns away a second run that starts during those
 * events. A QPointer tracks the list so that a list destroyed during events ends the run.
 */
#include "shell/HasWorkMarks.h"

#include "browse/CardSetsList.h"
#include "platform/Database.h"
#include "platform/DoEvents.h"
#include "store/CardDatabase.h"
#include "store/CardSetStatus.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QScopeGuard>

namespace HasWorkMarks {

namespace {

bool running = false;

} // namespace

Outcome Recalculate(CardSetsList& target, int eventPassMs) {
    // A nested call, for instance from a click handled in DoEvents, returns without touching the
    // marks.
    if (running)
        return Outcome::Skipped;
    running = true;
    // DoEvents can delete the list, so the list is reached only through this pointer.
    QPointer<CardSetsList> list(&target);
    list->ShowWaitingGIF();
    // The guard runs on every return, Failed included. It clears the flag and hides the waiting
    // state if the list still exists.
    const auto done = qScopeGuard([&list] {
        running = false;
        if (list)
            list->HideWaitingGIF();
    });

    platform::Recordset ids = NewDBFunctionsMod::CardDb().openRecordset(QStringLiteral("SELECT ID FROM [CardSets]"));
    if (!ids.isValid())
        return Outcome::Failed;
    // The IDs are read in full first: window events run between the sets.
    QList<qint32> setIds;
    for (; !ids.eof(); ids.moveNext())
        setIds << qint32(ids.value(0).toLongLong());
    QElapsedTimer sinceEvents;
    sinceEvents.start();
    for (qint32 id : std::as_const(setIds)) {
        const std::optional<bool> hasWork = NewDBFunctionsMod::CardSetHasWorkNow(id);
        if (!hasWork)
            return Outcome::Failed;
        if (!list)
            return Outcome::Done;
        list->UpdateSuspended4ItemByValue(id, *hasWork);
        // With eventPassMs 50, a set reached 30 ms after the last pass goes on without events.
        // With 0, events run after every set.
        if (sinceEvents.elapsed() < eventPassMs)
            continue;
        platform::DoEvents();
        if (!list)
            return Outcome::Done;
        sinceEvents.restart();
    }
    return Outcome::Done;
}

} // namespace HasWorkMarks
