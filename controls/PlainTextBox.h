#pragma once

#include "controls/BrowserControlSupport.h"
#include "controls/SelectedTextSource.h"

#include <QString>

class QMenu;

// A multi-line plain-text area in a browser page. The program keeps one, never shown, to turn
// whatever the clipboard holds into plain text (GetPlainTextInClipboard); its menu and keys (media
// commands, card search, new card) are complete for any other use.
class PlainTextBox : public BrowserHostedControl, public SelectedTextSource {
    Q_OBJECT
public:
    explicit PlainTextBox(QWidget* parent = nullptr);

    // The last value given to ReadOnly.
    bool Locked() const { return m_readOnly; }
    // The selected plain text.
    QString SelText();
    QString ControlTypeName() const override { return QStringLiteral("PlainTextBox"); }
    QString SelectedText() override { return SelText(); }
    void Clear();
    void ReadOnly(bool val);
    // Writes and sets up the page; the text area has the page's caret from then on.
    void loadControl();
    // Appends txt as a new line and scrolls to the end.
    void InsertText(const QString& txt);
    // Replaces the clipboard's content by its plain text (formatted text keeps only its text).
    void GetPlainTextInClipboard();

    // The popup menu as it would show now, the Copy item enabled by canCopy (ids in the actions'
    // data); the caller owns it.
    QMenu* buildMenu(bool canCopy) const;

    static const QString FrontHTMLTxt;

protected:
    void browserMade(platform::Browser& browser) override;

private:
    void copy();
    bool onKey(const platform::BrowserKey& key);
    void onContextMenu(const platform::BrowserMenuContext& context);

    bool m_readOnly = false;
    bool m_tools = false;
};
