#pragma once

#include "controls/BrowserControlSupport.h"
#include "controls/PropertyBag.h"

#include <QString>

// A read-only label whose content is HTML: centred text on a plain background, selectable and
// copyable, right to left under the Arabic display, and links that the host handles (LinkClicked).
// Nothing in the content runs or navigates: scripts are off and every navigation becomes LinkClicked.
class MyHtmlLabel : public BrowserHostedControl, public PersistedProperties {
    Q_OBJECT
public:
    explicit MyHtmlLabel(QWidget* parent = nullptr);

    // Background of the control and the page body (0x00BBGGRR); the page takes it at the next load.
    qint32 BackColor() const { return m_BackColor; }
    void setBackColor(qint32 colour);

    // Writes the empty label page, waiting up to timeoutMs; loaded is True when it is ready.
    void loadControls(int timeoutMs = 30000);
    // Shows html as the label's whole content and scrolls to the top.
    void setData(const QString& html);
    // True: the content reads right to left; False: the direction attribute is removed.
    void dir(bool val);

    void ReadProperties(const PropertyBag& bag) override;
    void WriteProperties(PropertyBag& bag) const override;

    bool loaded = false;

    // The page template.
    static const QString BackHTMLTxt;

signals:
    void LinkClicked(const QString& URL);

private:
    qint32 m_BackColor;
};
