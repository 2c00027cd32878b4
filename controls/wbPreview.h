#pragma once

#include "controls/BrowserControlSupport.h"
#include "controls/PropertyBag.h"

#include <QString>

// A read-only HTML page given by the host (help pages, the main window's "Getting Started" page):
// text can be selected, copied and scrolled; nothing in the page runs or replaces it. Every
// navigation becomes LinkClicked; on a drop-target viewer (ForIntroFrm read as True) a dropped or
// linked package file (extension "mnemora") also raises ImportDropedFile.
class wbPreview : public BrowserHostedControl, public PersistedProperties {
    Q_OBJECT
public:
    explicit wbPreview(QWidget* parent = nullptr);

    // Stored and persisted; the drop target follows the value read with the persisted properties only.
    bool ForIntroFrm() const { return m_ForIntroFrm; }
    void setForIntroFrm(bool value);

    // Writes the given page (not editable); loaded is True when it is ready.
    void loadHtml(const QString& html);
    // Writes the empty template page.
    void loadControls();
    // Replaces the body's HTML and scrolls to the top.
    void setData(const QString& html);

    void ReadProperties(const PropertyBag& bag) override;
    void WriteProperties(PropertyBag& bag) const override;

    bool loaded = false;

    static const QString BackHTMLTxt;

signals:
    void ImportDropedFile(const QString& importfPath);
    void LinkClicked(const QString& URL);

protected:
    void browserMade(platform::Browser& browser) override;

private:
    void onNavigation(const QString& target);

    bool m_ForIntroFrm = false;
};
