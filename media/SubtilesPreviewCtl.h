#pragma once

#include "controls/BrowserControlSupport.h"
#include "controls/SelectedTextSource.h"

#include <QString>
#include <QTimer>

class QMenu;
namespace platform {
struct BrowserKey;
struct BrowserMenuContext;
} // namespace platform

// The subtitle list: every cue of one track of the playing video as one line of a scrolling page, an
// arrow (a click seeks the video to the cue) and the caption. The cue that plays is marked and kept in
// view; selected text can be copied or sent to the card search, the language tools and a new card.
// It lives on the Subtitles Show window, whose currentSubIndex and currentSubtitleStartTime it writes.
class SubtilesPreviewCtl : public BrowserHostedControl, public SelectedTextSource {
    Q_OBJECT
public:
    explicit SubtilesPreviewCtl(QWidget* parent = nullptr);

    // Writes the page template; once, by the host window's load.
    void loadControls();
    // Gives the keys to the page.
    void focusit();
    // Lists track index (0 or 1) from its cue recordset; any other index only empties the list.
    void setData(qint16 index);
    // The page's selected text (plain); "" when none.
    QString SelText();
    // Marks the line of that start time and scrolls it into view unless it is wholly visible; a start
    // time without a line changes nothing. True when the line is marked now.
    bool Scroll2CurrentSubtitle(qint32 xSubStartTime);
    // Unmarks the marked line and lets the host mark the current cue again.
    void resetStyleClasses();
    // Copies the selection to the clipboard.
    void copy();

    qint32 markedStartTime() const { return m_MarkedStartTime; }
    bool docReady() const { return m_DocReady; }

    // The popup menu for a selection (canCopy: something is selected); items carry their command ids.
    QMenu* buildMenu(bool canCopy) const;
    void runMenuCommand(int id, const QString& selectedText);

    // SelectedTextSource
    QString ControlTypeName() const override { return QStringLiteral("SubtilesPreviewCtl"); }
    QString SelectedText() override { return SelText(); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Doc_onclick();
    void Doc_oncontextmenu(const platform::BrowserMenuContext& context);
    bool Doc_onkeydown(const platform::BrowserKey& key);
    void Doc_onkeyup(const platform::BrowserKey& key);
    bool pageKey(const platform::BrowserKey& key);

    qint32 m_MarkedStartTime = -1;
    bool m_DocReady = false;
    qint16 m_KeyCode = -1;
    bool m_CtrlKey = false;
    bool m_ShiftKey = false;
    QTimer CursorTimer;
};
