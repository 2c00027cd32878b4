#pragma once

#include "controls/PropertyBag.h"
#include "controls/SelectedTextSource.h"
#include "editor/ForwardBinding.h"

#include <QList>
#include <QString>
#include <QTimer>
#include <QVariantMap>
#include <QWidget>
#include <functional>
#include <memory>

class QMenu;

namespace platform {
class Browser;
struct BrowserKey;
struct BrowserMenuContext;
} // namespace platform

// The read-only viewer of one card back, as the card-set browser shows the selected card's back: the
// back scrolls with the keys, its text can be selected and copied, a media marker plays at a click, and
// a selected word goes to the card search (Ctrl+F or the popup menu), the language tools or a new card.
//
// The page is a browser page under the platform layer's rules: the back's own scripts, inline handlers
// and javascript: addresses never run, nothing navigates away, and the page reads files only from the
// media folder. EditorType 0 is the browser's look and menu, 4 a white page with "Select All" too.
class BrowseCardBackCtl : public QWidget, public PersistedProperties, public SelectedTextSource {
    Q_OBJECT
public:
    explicit BrowseCardBackCtl(QWidget* parent = nullptr);
    ~BrowseCardBackCtl() override;

    // ---- Public state, False at creation -----------------------------------------------------------
    bool loaded = false;                   // the document is written and styled; hosts wait for it
    bool EditorCardBackVisibility = false; // the page is shown
    bool EditorReadOnly = false;           // the body is not editable and markers play at a click

    QWidget* hwnd() { return this; }
    qint32 EditorType() const { return m_EditorType; }
    void setEditorType(qint32 value);

    // Writes the document and applies the editor type. Returns with `loaded` True, also when the page
    // could not be written (it then stays empty), so hosts that wait for it never hang.
    void loadControls();
    void reset();
    void ArrangeDivs();

    // Refused (false, the clipboard untouched) for an empty fragment and while read-only; otherwise the
    // fragment goes in after the selection, or at the end with insertdownloaddata.
    bool InsertEditorData(const QString& htmlText, bool insertdownloaddata = false);
    // The selected text, read as HTML once more (entities decoded, tags dropped); "" when none.
    QString GetSelectedText();
    QString getSelectionHtml();
    bool isthereSelection();
    void CardBackVisibility(bool val);
    void toggleReadOnly(bool val);
    void SelectAllBack();
    QString getBackData();
    // Shows a back: scrolled to the top, every picture pointed at the media folder (see
    // RelocateImageSources), and while read-only each picture and marker bound to play at a mouse-up.
    // False when the page is not ready or did not take the back.
    bool setBackData(const QString& htmlText);
    void ClearSelection();
    void FocusBackElement();
    void scrolltop0();

    // Menu-item states: 0 enabled, 2 disabled.
    qint16 UndoFlag();
    qint16 RedoFlag();
    qint16 cutFlag();
    qint16 copyFlag();
    qint16 deleteFlag();
    qint16 selectAllFlag();
    qint16 pasteFlag();

    QString ControlTypeName() const override { return QStringLiteral("BrowseCardBackCtl"); }
    QString SelectedText() override { return GetSelectedText(); }
    void ReadProperties(const PropertyBag& bag) override;
    void WriteProperties(PropertyBag& bag) const override;

    // The back with the source of every picture in the media folder (a folder path ending in "/"): the
    // text after the source's last "/" or "\" (percent-decoded in a file: address) names a file there
    // when it is a plain file name; any other source becomes empty. Inline JPEG pictures stay, and so
    // does the rest of the markup, byte for byte; markup that cannot be parsed comes back unchanged (the
    // page reads only the media folder in any case).
    static QString RelocateImageSources(const QString& html, const QString& mediaFolder);

    platform::Browser* BackWB = nullptr;
    QTimer CursorTimer; // 100 ms: the arrow cursor back after the popup menu

signals:
    // Esc went down in the page.
    void escapekey();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void loadBack();
    void ApplyEditorTypeDefaults();
    void AttachImagesEventsWhentoggle2ReadOnly();
    bool onKey(const platform::BrowserKey& key);
    bool EditorDocument_onkeydown(const platform::BrowserKey& key);
    void EditorDocument_onkeyup(int keyCode);
    void EditorDocument_oncontextmenu(const platform::BrowserMenuContext& context);
    // The popup menu of the editor type, built for each right click: each action's data() is its command
    // id, the separator's 13; nullptr for a type without a menu.
    QMenu* buildMenu();
    void RunViewerMenuCommand(int id);
    void onPageEvent(const QVariantMap& event);
    void onForwardedMouseUp();
    // Runs a step that reaches outside the control once the key's event has returned.
    void later(std::function<void()> step);

    qint32 m_EditorType = 0;
    bool DocumentReady = false;
    ForwardBinding Forwarders;
    qint16 LastKeyCode = -1;
    bool LastCtrl = false;
};
