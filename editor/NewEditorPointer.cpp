// The editor's menus, the double-click on a picture, the markers of a read-only back and the toolbar's
// own input (the colour swatch, the record button's tip).

#include "controls/ControlHooks.h"
#include "controls/FormsModule.h"
#include "controls/MenuIcons.h"
#include "controls/OleColor.h"
#include "controls/cmd.h"
#include "editor/ImageStyleFrm.h"
#include "editor/NewEditor.h"
#include "media/MediaMod.h"
#include "platform/gui/Browser.h"
#include "store/MathModule.h"
#include "store/StringMod.h"

#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QRadioButton>
#include <memory>

using platform::Browser;
using platform::BrowserMenuContext;

// ---- the front's menu -----------------------------------------------------------------------------------

void NewEditor::CardFrontDoc_oncontextmenu(const BrowserMenuContext& context) {
    // The guard lets each step after a call that may delete the editor check that it still exists
    // before touching members.
    QPointer<NewEditor> self(this);
    QMenu menu(this);
    // Each item carries its command id in its data, which the switch below reads back. An item is
    // enabled only when its flag is 0, so any other flag value greys it out.
    auto add = [&menu](int id, const QString& text, qint16 state, const QString& picture) {
        QAction* action = menu.addAction(MenuIcons::Icon(picture), text);
        action->setData(id);
        action->setEnabled(state == 0);
        return action;
    };
    // Builds a caption with its shortcut after a tab, e.g. "Search for card\tCtrl+F", so the key
    // shows in the menu's shortcut column. Only the caption is translated; the key stays as
    // written.
    auto withKey = [](const char* text, const char* key) {
        return StringMod::Translate(QString::fromLatin1(text)) + QLatin1Char('\t') + QString::fromLatin1(key);
    };
    add(100, StringMod::Translate(QStringLiteral("Undo")), UndoFlag(), QStringLiteral("undo"));
    add(101, StringMod::Translate(QStringLiteral("Redo")), RedoFlag(), QStringLiteral("redo"));
    menu.addSeparator();
    add(102, StringMod::Translate(QStringLiteral("Cut")), cutFlag(), QStringLiteral("cut"));
    add(103, StringMod::Translate(QStringLiteral("Copy")), copyFlag(), QStringLiteral("copy"));
    add(104, StringMod::Translate(QStringLiteral("Paste")), pasteFlag(), QStringLiteral("paste"));
    add(105, StringMod::Translate(QStringLiteral("Delete")), deleteFlag(), QStringLiteral("delete"));
    menu.addSeparator();
    add(109, StringMod::Translate(QStringLiteral("Select All")), selectAllFlag(), QString());
    menu.addSeparator();
    // The ids 121, 123 and 127 are always enabled (state 0). They act on the trimmed selection of
    // the page the menu was opened on.
    add(123, withKey("Language Tools", "Ctrl+T"), 0, QStringLiteral("Translation"));
    menu.addSeparator();
    add(121, withKey("Search for card", "Ctrl+F"), 0, QStringLiteral("search"));
    add(127, withKey("Create new card", "Ctrl+G"), 0, QStringLiteral("add"));
    if (!self)
        return;

    // A null answer ends the handling without running any command.
    QAction* chosen = FrontWB->popupMenu(menu, context.globalPos);
    if (!self || !chosen)
        return;
    const QString selected = StringMod::TrimBlanks(context.selectedText);
    // Indexed by id minus 100: 100 gives "undo", 103 gives "copy" and 105 gives "Delete". Slot 4
    // is never read because 104 goes to pasteOnFront instead.
    static const char* const commands[] = {"undo", "redo", "cut", "copy", nullptr, "Delete"};
    switch (const int id = chosen->data().toInt()) {
    case 100:
    case 101:
    case 102:
    case 103:
    case 105:
        // The edit commands go to whichever document last had focus, which need not be the front
        // the menu came from.
        if (ActiveDoc)
            ActiveDoc->execCommand(QString::fromLatin1(commands[id - 100]));
        break;
    case 104:
        pasteOnFront();
        break;
    case 109:
        selectAll();
        break;
    case 121:
        ControlHooks::HotKeyCtlF(selected);
        break;
    case 123:
        ControlHooks::OpenLanguageToolsFrm(selected);
        break;
    case 127:
        ControlHooks::OpenCreateCardFrm(selected, QString(), -1);
        break;
    default:
        break;
    }
}

// The cursor timer starts for every editor type, but the back's menu is built only for types 1 to
// 3.
void NewEditor::EditorDocument_oncontextmenu() {
    CursorTimer.start();
    if (m_EditorType >= 1 && m_EditorType <= 3)
        CreateDisplayMainMenu();
}

// ---- a double-click on a picture ------------------------------------------------------------------------

void NewEditor::EditorDocument_ondblclick() {
    // A read-only back never opens the style dialog or plays a marker from a double-click.
    if (EditorReadOnly || !EditorDocument)
        return;
    QPointer<NewEditor> self(this);
    // The element our script saw the double-click on, when it is a picture still in the back.
    bool ok = false;
    // The script clears the stored element first, then stores the target only when it is a
    // connected picture, so the later scripts act on that same element or on nothing. The answer
    // is the alt text and the float.
    const QVariantList picture =
        EditorDocument
            ->evaluate(QStringLiteral("(function(){var t=window.__mnemoraDblTarget;window.__mnemoraDblElement=null;"
                                      "if(!t||t.tagName!=='IMG'||!t.isConnected)return null;"
                                      "window.__mnemoraDblElement=t;"
                                      "return [t.getAttribute('alt')||'',t.style.cssFloat];})()"),
                       &ok)
            .toList();
    // With no connected picture the script returns null, which gives a list that is not of size
    // two, so the handling ends.
    if (!self || !ok || picture.size() != 2)
        return;
    const QString alt = picture.at(0).toString();
    // Only a picture whose alt text contains 'J' offers the style dialog. The radio buttons start
    // from the current float: "left" checks the first button, and any other value checks the
    // second.
    if (alt.contains(QLatin1Char('J'))) {
        QPointer<ImageStyleFrm> dialog = new ImageStyleFrm(ParentForm());
        const bool left = picture.at(1).toString() == QLatin1String("left");
        dialog->imgStyleOption[0]->setChecked(left);
        dialog->imgStyleOption[1]->setChecked(!left);
        dialog->Parent = ParentForm();
        dialog->exec();
        // The QPointer is null if the dialog was already deleted, and deleting null does nothing.
        delete dialog.data();
        if (!self || !EditorDocument)
            return;
        // The dialog's choice comes back through a shared module value. 0 floats the picture left,
        // 1 floats it right, and any other value leaves it unchanged. Setting clear to the same
        // side places the picture below earlier floats on that side.
        const qint16 style = FormsModule::SelectedImageStyle;
        if (style == 0 || style == 1) {
            EditorDocument->evaluate(
                QStringLiteral("(function(s){var e=window.__mnemoraDblElement;"
                               "if(e){e.style.cssFloat=s;e.style.clear=s;}})(%1)")
                    .arg(Browser::jsString(style == 0 ? QStringLiteral("left") : QStringLiteral("right"))),
                &ok);
            if (!self || !ok)
                return;
        }
    }
    // The alt text again: the dialog's time may have changed the back.
    const QVariantList marker =
        EditorDocument
            ->evaluate(QStringLiteral("(function(){var e=window.__mnemoraDblElement;if(!e)return null;"
                                      "return [e.getAttribute('alt')||'',e.outerHTML];})()"),
                       &ok)
            .toList();
    if (!self || !ok || marker.size() != 2)
        return;
    // A picture whose alt text contains 'M' is handed to the media player with its outer HTML.
    // When both letters are present, this happens after the style dialog.
    if (marker.at(0).toString().contains(QLatin1Char('M')))
        MediaMod::PlayMediaCommandSub(marker.at(1).toString(), ParentForm(), false);
}

// ---- the markers of a read-only back ----------------------------------------------------------------------

void NewEditor::AttachImagesEventsWhentoggle2ReadOnly() {
    // Bindings are rebuilt only for a read-only back. The old ones are cleared first, and new ones
    // are bound only when a back document exists.
    if (!EditorReadOnly)
        return;
    Forwarders.clear();
    if (EditorDocument)
        Forwarders.bind(*EditorDocument);
}

// Each forwarded mouse-up plays the next entry of the forwarders in the back document.
void NewEditor::onForwardedMouseUp() {
    if (EditorDocument)
        Forwarders.playNext(*EditorDocument, this);
}

// ---- the toolbar's own input --------------------------------------------------------------------------------

void NewEditor::FCLBL_Click() {
    if (!EditorDocument)
        return;
    // The swatch label's window background gives the colour. It is converted through the OLE
    // colour form into HTML for the back's foreColor command.
    const QColor swatch = FCLBL->palette().color(QPalette::Window);
    EditorDocument->execCommand(QStringLiteral("foreColor"), MathModule::ColorToHtml(OleColor::FromQColor(swatch)));
}

void NewEditor::record_MouseEnter() {
    FormsModule::ShowToolTip(ParentForm(), record,
                             StringMod::Translate(QStringLiteral(
                                 "Record audio, all your daily audio recordings will be collected inside one MP3 "
                                 "file to listen it for a quick revision later.")),
                             1, false, false);
}
