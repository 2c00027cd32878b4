#pragma once

#include "browse/CardBackViewer.h"

#include <QObject>

class BrowseCardBackCtl;

// The card-set browser's back viewer: the study screen's read-only back page, handed to the browser
// through the factory the program's main installs. The adapter is a child of the page's widget and
// ends with it.
class BrowserBackViewer : public QObject, public CardBackViewer {
    Q_OBJECT
public:
    explicit BrowserBackViewer(QWidget* parent);

    QWidget* viewerWidget() override;
    void loadControls() override;
    bool loaded() const override;
    bool setBackData(const QString& html) override;
    QString GetSelectedText() override;

    BrowseCardBackCtl* control() const { return m_control; }

    // Makes every card-set browser created from now on show its backs in this viewer.
    static void Install();

private:
    BrowseCardBackCtl* m_control;
};
