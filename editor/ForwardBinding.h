#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <functional>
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
    // The records come with the page's answer (no wait); a mouse-up before it plays nothing.
    void bind(platform::Browser& page);
    // For a host that binds within a script of its own: a new binding in place of the last one, its
    // number, and the expression of that script that marks every img with the binding `g` (a variable
    // of the host's script) and gives their markup, which goes to adopt.
    int nextGeneration();
    static QString MarkScript();
    void adopt(int generation, const QVariantList& elements);
    // adopt for an answer that may come after this binding went (a page answers its pending scripts as
    // it goes, which may be after its host's members): then it does nothing.
    std::function<void(const QVariantList&)> adopter(int generation) const;
    // Plays the record of the oldest queued mouse-up of page, when it is of the current binding. owner
    // holds this binding: it may go away while the page answers.
    void playNext(platform::Browser& page, const QObject* owner);

private:
    struct State {
        QList<std::shared_ptr<clsForward>> forwarders;
        int generation = 0;
    };
    static void adoptInto(State& state, int generation, const QVariantList& elements);
    std::shared_ptr<State> m_state;
};
