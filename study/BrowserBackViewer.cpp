/*
 * Adapts the study screen's BrowseCardBackCtl to the browser's CardBackViewer interface: each call
 * goes straight to the control, and Install registers a factory that makes one adapter per parent
 * widget.
 */
#include "study/BrowserBackViewer.h"

#include "study/BrowseCardBackCtl.h"

BrowserBackViewer::BrowserBackViewer(QWidget* parent) : QObject(nullptr), m_control(new BrowseCardBackCtl(parent)) {
    // Parented only now, to the control built just above, so the adapter is deleted along with
    // that widget.
    setParent(m_control);
    // Read later, not now: the browser sets its handler after the factory returns.
    connect(m_control, &BrowseCardBackCtl::escapekey, this, [this] {
        if (escapekey)
            escapekey();
    });
}

QWidget* BrowserBackViewer::viewerWidget() {
    return m_control;
}

void BrowserBackViewer::loadControls() {
    m_control->loadControls();
}

bool BrowserBackViewer::loaded() const {
    return m_control->loaded;
}

bool BrowserBackViewer::setBackData(const QString& html) {
    return m_control->setBackData(html);
}

QString BrowserBackViewer::GetSelectedText() {
    return m_control->GetSelectedText();
}

void BrowserBackViewer::Install() {
    CardBackViewer::setFactory([](QWidget* parent) -> CardBackViewer* { return new BrowserBackViewer(parent); });
}
