/*
 * Keeps one clsForward for each img of a page, under a generation number. bind, or nextGeneration
 * followed by adopt or adopter, starts a generation, clears the list and runs the mark script. The
 * script's answer fills the list only while its generation is still current. playNext takes the
 * oldest queued record from the page and plays the forwarder at its index. The state sits behind a
 * shared_ptr, so late page answers hold only a weak reference and do nothing once it is gone.
 */
#include "editor/ForwardBinding.h"

#include "editor/clsForward.h"
#include "platform/gui/Browser.h"

#include <QPointer>

ForwardBinding::ForwardBinding() : m_state(std::make_shared<State>()) {}

ForwardBinding::~ForwardBinding() = default;

QString ForwardBinding::PageScript() {
    // The queue is set up once per window; the capture-phase listener queues only targets that
    // carry a mark.
    return QStringLiteral(R"JS((function () {
    if (window.__mnemoraForwardQueue) return;
    window.__mnemoraForwardQueue = [];
    document.addEventListener('mouseup', function (e) {
        var t = e.target;
        if (!t || !t.__mnemoraForward) return;
        window.__mnemoraForwardQueue.push(t.__mnemoraForward);
        document.dispatchEvent(new Event('mnemoraforward'));
    }, true);
})();)JS");
}

QString ForwardBinding::MarkScript() {
    // g is not defined here: the caller wraps this expression in a function that takes g.
    return QStringLiteral("(function(){var out=[],imgs=document.getElementsByTagName('img');"
                          "for(var i=0;i<imgs.length;++i){imgs[i].__mnemoraForward={generation:g,index:i};"
                          "out.push(imgs[i].outerHTML);}return out;})()");
}

void ForwardBinding::clear() {
    m_state->forwarders.clear();
}

int ForwardBinding::nextGeneration() {
    // Clearing and bumping together mean marks of the old generation no longer match, and play
    // nothing.
    m_state->forwarders.clear();
    return ++m_state->generation;
}

void ForwardBinding::adopt(int generation, const QVariantList& elements) {
    adoptInto(*m_state, generation, elements);
}

std::function<void(const QVariantList&)> ForwardBinding::adopter(int generation) const {
    const std::weak_ptr<State> state = m_state;
    return [state, generation](const QVariantList& elements) {
        if (const std::shared_ptr<State> alive = state.lock())
            adoptInto(*alive, generation, elements);
    };
}

void ForwardBinding::adoptInto(State& state, int generation, const QVariantList& elements) {
    // A binding asked for after this one has its own answer coming.
    if (generation != state.generation)
        return;
    // Each answer replaces the list: entry i gets the i-th img's outerHTML as its destination, the
    // same index the mark script gave that img.
    state.forwarders.clear();
    for (const QVariant& element : elements) {
        auto forwarder = std::make_shared<clsForward>();
        forwarder->Set_Destination(element.toString());
        state.forwarders.append(forwarder);
    }
}

void ForwardBinding::bind(platform::Browser& page) {
    const int generation = nextGeneration();
    const std::weak_ptr<State> state = m_state;
    // The generation is spliced in as g; for example, generation 4 runs (function(g){return
    // ...;})(4).
    page.run(QStringLiteral("(function(g){return %1;})(%2)").arg(MarkScript()).arg(generation),
             [state, generation](const QVariant& answer) {
                 if (const std::shared_ptr<State> alive = state.lock())
                     adoptInto(*alive, generation, answer.toList());
             });
}

void ForwardBinding::playNext(platform::Browser& page, const QObject* owner) {
    // Checked after the evaluate, since the owner may go while the page answers.
    QPointer<const QObject> alive(owner);
    const std::weak_ptr<State> state = m_state;
    bool ok = false;
    const QVariantList record =
        page.evaluate(QStringLiteral("(function(){var q=window.__mnemoraForwardQueue;"
                                     "var r=q&&q.shift();return r?[r.generation,r.index]:null;})()"),
                      &ok)
            .toList();
    const std::shared_ptr<State> current = state.lock();
    // Failed evaluations, malformed records and records of an older generation are dropped.
    if (!alive || !current || !ok || record.size() != 2 || record.at(0).toInt() != current->generation)
        return;
    const int index = record.at(1).toInt();
    if (index < 0 || index >= current->forwarders.size())
        return;
    // The record stays while it plays, even if a new binding replaces the list meanwhile.
    const std::shared_ptr<clsForward> forwarder = current->forwarders.at(index);
    forwarder->My_Default_Method();
}
