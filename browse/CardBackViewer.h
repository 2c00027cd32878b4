#pragma once

#include <QString>
#include <functional>

class QWidget;

// The read-only viewer of a card's back that the card-set browser hosts. The viewer is built above the
// browsing screens (it shares the study screen's page), so the program's main installs a factory and
// the browser asks for its viewer through it. The object lives as long as its widget: deleting the
// widget ends it.
class CardBackViewer {
public:
    virtual ~CardBackViewer() = default;

    // The viewer's widget, a child of the parent the factory was given.
    virtual QWidget* viewerWidget() = 0;
    // Starts loading the viewer's page; loaded() tells when it has come.
    virtual void loadControls() = 0;
    virtual bool loaded() const = 0;
    // Shows the HTML as the back; false when the page did not take it (not ready, or it did not answer).
    virtual bool setBackData(const QString& html) = 0;
    // The text the learner selected in the viewer; "" when none.
    virtual QString GetSelectedText() = 0;

    // Set by the host: Escape went down in the viewer.
    std::function<void()> escapekey;

    using Factory = std::function<CardBackViewer*(QWidget* parent)>;
    static void setFactory(Factory factory);
    // A new viewer inside parent; nullptr while no factory is installed.
    static CardBackViewer* make(QWidget* parent);
};
