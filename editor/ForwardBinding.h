#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <memory>

class clsForward;

namespace platform {
class Browser;
}

// The pictures and media markers of a read-only card back, each bound to play at a mouse-up on its
// element: one armed clsForward per img of the page, in document order. Our script world marks each
// bound element with its record, so nothing is written into the card; the page queues the record of
// each mouse-up (PageScript) and raises "mnemoraforward", which its host passes to playNext.
class ForwardBinding {
public:
    ForwardBinding();
    ~ForwardBinding();

    // The page's side, installed as a user script: each reported mouse-up finds its own record.
    static QString PageScript();

    void clear();
    // Binds every img of page anew in place of the last binding, whose elements then find no record.
    void bind(platform::Browser& page);
    // Plays the record of the oldest queued mouse-up of page, when it is of the current binding. owner
    // holds this binding: it may go away while the page answers.
    void playNext(platform::Browser& page, const QObject* owner);

private:
    QList<std::shared_ptr<clsForward>> m_forwarders;
    int m_generation = 0;
};
