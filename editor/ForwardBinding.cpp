#include "editor/ForwardBinding.h"

#include "editor/clsForward.h"
#include "platform/gui/Browser.h"

#include <QPointer>

ForwardBinding::ForwardBinding() = default;

ForwardBinding::~ForwardBinding() = default;

QString ForwardBinding::PageScript() {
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

void ForwardBinding::clear() {
    m_forwarders.clear();
}

void ForwardBinding::bind(platform::Browser& page) {
    m_forwarders.clear();
    ++m_generation;
    bool ok = false;
    const QVariantList elements =
        page.evaluate(QStringLiteral("(function(g){var out=[],imgs=document.getElementsByTagName('img');"
                                     "for(var i=0;i<imgs.length;++i){imgs[i].__mnemoraForward={generation:g,index:i};"
                                     "out.push(imgs[i].outerHTML);}return out;})(%1)")
                          .arg(m_generation),
                      &ok)
            .toList();
    if (!ok)
        return;
    for (const QVariant& element : elements) {
        auto forwarder = std::make_shared<clsForward>();
        forwarder->Set_Destination(element.toString());
        m_forwarders.append(forwarder);
    }
}

void ForwardBinding::playNext(platform::Browser& page, const QObject* owner) {
    QPointer<const QObject> alive(owner);
    bool ok = false;
    const QVariantList record =
        page.evaluate(QStringLiteral("(function(){var q=window.__mnemoraForwardQueue;"
                                     "var r=q&&q.shift();return r?[r.generation,r.index]:null;})()"),
                      &ok)
            .toList();
    if (!alive || !ok || record.size() != 2 || record.at(0).toInt() != m_generation)
        return;
    const int index = record.at(1).toInt();
    if (index < 0 || index >= m_forwarders.size())
        return;
    // The record stays while it plays, even if a new binding replaces the list meanwhile.
    const std::shared_ptr<clsForward> forwarder = m_forwarders.at(index);
    forwarder->My_Default_Method();
}
