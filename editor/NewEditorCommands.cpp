// The editing commands on the document that last had the focus, their states for the menus, the back's
// popup menu and the toolbar's commands.

#include "controls/ControlHooks.h"
#include "controls/FormsModule.h"
#include "controls/MenuIcons.h"
#include "controls/OleColor.h"
#include "controls/cmd.h"
#include "editor/EditorLog.h"
#include "editor/EditorMenu.h"
#include "editor/NewEditor.h"
#include "platform/Caught.h"
#include "platform/gui/Browser.h"
#include "store/MathModule.h"
#include "store/StringMod.h"

#include <QComboBox>
#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWindow>

using platform::Browser;

// ---- commands and their states --------------------------------------------------------------------------

void NewEditor::undo() {
    // With no document focused yet, ActiveDoc is null and the command does nothing. The same holds
    // for redo, cut, copy and Delete below.
    if (ActiveDoc)
        ActiveDoc->execCommand(QStringLiteral("undo"));
}

void NewEditor::redo() {
    if (ActiveDoc)
        ActiveDoc->execCommand(QStringLiteral("redo"));
}

void NewEditor::cut() {
    if (ActiveDoc)
        ActiveDoc->execCommand(QStringLiteral("cut"));
}

void NewEditor::copy() {
    if (ActiveDoc)
        ActiveDoc->execCommand(QStringLiteral("copy"));
}

void NewEditor::Delete() {
    if (ActiveDoc)
        ActiveDoc->execCommand(QStringLiteral("Delete"));
}

// Returns 0 for enabled and 2 for disabled, the values the popup menu compares with 0. A command
// that changes the card is refused while read-only without asking the page: paste on a read-only
// back gives 2, while copy there still asks the page and may give 0.
qint16 NewEditor::commandFlag(const QString& command, bool changesTheCard) {
    if (!ActiveDoc || (changesTheCard && EditorReadOnly))
        return 2;
    return ActiveDoc->queryCommandEnabled(command) ? 0 : 2;
}

// Undo, redo, cut and paste count as changing the card; copy and selectAll do not.
qint16 NewEditor::UndoFlag() {
    return commandFlag(QStringLiteral("undo"), true);
}

qint16 NewEditor::RedoFlag() {
    return commandFlag(QStringLiteral("redo"), true);
}

qint16 NewEditor::cutFlag() {
    return commandFlag(QStringLiteral("cut"), true);
}

qint16 NewEditor::copyFlag() {
    return commandFlag(QStringLiteral("copy"), false);
}

qint16 NewEditor::pasteFlag() {
    return commandFlag(QStringLiteral("paste"), true);
}

qint16 NewEditor::selectAllFlag() {
    return commandFlag(QStringLiteral("selectAll"), false);
}

// Asks no page: Delete is enabled only when the editor is editable and isthereSelection finds a
// selection in the active document.
qint16 NewEditor::deleteFlag() {
    return !EditorReadOnly && isthereSelection() ? 0 : 2;
}

void NewEditor::selectAll() {
    try {
        // On the front, the text area is focused and its own text selected, so the selection stays
        // inside the area. In every other case, including no active document, selectAll goes to
        // the back.
        if (ActiveDoc && ActiveDoc == CardFrontDoc)
            CardFrontDoc->evaluate(
                QStringLiteral("(function(){var t=window.FrontTextArea;if(t){t.focus();t.select();}})()"));
        else if (EditorDocument)
            EditorDocument->execCommand(QStringLiteral("selectAll"));
    } catch (...) {
        // Errors from the page are logged and kept here, so a menu or toolbar click never passes
        // one on.
        platform::LogCaught(lcEditor(), Q_FUNC_INFO);
    }
}

// ---- the back's popup menu ---------------------------------------------------------------------------------

EditorMenu::Flags NewEditor::menuFlags() {
    // Every flag is read when the menu opens, so the items show the state at that moment.
    EditorMenu::Flags flags;
    flags.undo = UndoFlag();
    flags.redo = RedoFlag();
    flags.cut = cutFlag();
    flags.copy = copyFlag();
    flags.paste = pasteFlag();
    flags.del = deleteFlag();
    flags.selectAll = selectAllFlag();
    return flags;
}

void NewEditor::CreateDisplayMainMenu() {
    try {
        // The editor may be deleted while the menu is built or open. The guarded pointer then
        // turns null, and the method stops before touching any member.
        QPointer<NewEditor> self(this);
        const QList<EditorMenu::Item> items = EditorMenu::BackMenu(EditorReadOnly, menuFlags());
        if (!self)
            return;
        QMenu menu(this);
        // A std::function rather than a plain lambda, so that it can call itself for nested
        // submenus. It is captured by reference and lives only in this block.
        const std::function<void(QMenu&, const QList<EditorMenu::Item>&)> fill =
            [&fill](QMenu& target, const QList<EditorMenu::Item>& list) {
                for (const EditorMenu::Item& item : list) {
                    if (item.isSeparator()) {
                        target.addSeparator();
                    } else if (!item.submenu.isEmpty()) {
                        QMenu* sub = target.addMenu(MenuIcons::Icon(item.icon), item.text);
                        // A disabled submenu still gets its children filled, so they show greyed
                        // out.
                        sub->setEnabled(item.flag == 0);
                        fill(*sub, item.submenu);
                    } else {
                        QAction* action = target.addAction(MenuIcons::Icon(item.icon), item.text);
                        // The item's id rides in the action's data and is read back below once the
                        // action is chosen.
                        action->setData(item.id);
                        action->setEnabled(item.flag == 0);
                    }
                }
            };
        fill(menu, items);
        // Gives the chosen action, or null when the menu is dismissed without a choice.
        QAction* chosen = BackWB->popupMenu(menu, QCursor::pos());
        if (!self || !chosen)
            return;
        // The action belongs to the local menu, so its id is read here, before the menu goes out
        // of scope.
        MnuProcess(chosen->data().toInt());
    } catch (...) {
        platform::LogCaught(lcEditor(), Q_FUNC_INFO);
    }
}

// Runs the command for a menu id taken from an action's data. Ids without a case, 4 among them, do
// nothing.
void NewEditor::MnuProcess(qint32 id) {
    try {
        switch (id) {
        case 1:
            ToggleToolbar();
            break;
        case 2:
            undo();
            break;
        case 3:
            redo();
            break;
        case 5:
            cut();
            break;
        case 6:
            copy();
            break;
        case 7:
            pasteOnBack();
            break;
        case 8:
            Delete();
            break;
        case 9:
            selectAll();
            break;
        case 121:
            // The search, new-card and language-tools items take the selected text after
            // StringMod::TrimBlanks.
            ControlHooks::HotKeyCtlF(StringMod::TrimBlanks(GetSelectedText()));
            break;
        case 127:
            ControlHooks::OpenCreateCardFrm(StringMod::TrimBlanks(GetSelectedText()), QString(), -1);
            break;
        case 131:
            insert_record_file();
            break;
        case 132:
            insert_picture_file();
            break;
        case 133:
            insert_audio_file();
            break;
        case 134:
            insert_video_file();
            break;
        case 200:
            ControlHooks::OpenLanguageToolsFrm(StringMod::TrimBlanks(GetSelectedText()));
            break;
        default:
            break;
        }
    } catch (...) {
        platform::LogCaught(lcEditor(), Q_FUNC_INFO);
    }
}

void NewEditor::CursorTimer_Timer() {
    // The timer is stopped on its first tick, so it acts once per start.
    CursorTimer.stop();
    // The menu may have left a busy or text cursor behind on the control.
    unsetCursor();
}

// ---- the toolbar ----------------------------------------------------------------------------------------------

void NewEditor::ToggleToolbar() {
    // The picture is chosen from the state before the toggle: a toolbar that was on gets the down
    // arrow. ArrangeDivs then lays out the panes for the new state.
    HideToolbarCMD->setPictureNormal(ToolbarOn ? DownArrowImage : UpArrowImage);
    ToolbarOn = !ToolbarOn;
    ArrangeDivs();
}

void NewEditor::connectToolbar() {
    // Wraps a member command so that the back is focused first. FocusBackElement sets ActiveDoc to
    // the back, so undo, cut and the rest act on the back even when the front had the focus last.
    const auto focusThen = [this](void (NewEditor::*command)()) {
        return [this, command] {
            // The command is skipped if the editor was deleted during the focus step.
            QPointer<NewEditor> self(this);
            FocusBackElement();
            if (self)
                (this->*command)();
        };
    };
    // Formatting goes straight to the back's document after the focus step, whatever ActiveDoc was
    // before.
    const auto format = [this](const char* command) {
        return [this, command] {
            QPointer<NewEditor> self(this);
            FocusBackElement();
            if (self && EditorDocument)
                EditorDocument->execCommand(QString::fromLatin1(command));
        };
    };
    connect(undoCMD, &cmd::Click, this, focusThen(&NewEditor::undo));
    connect(redoCMD, &cmd::Click, this, focusThen(&NewEditor::redo));
    connect(cutCMD, &cmd::Click, this, focusThen(&NewEditor::cut));
    connect(copyCMD, &cmd::Click, this, focusThen(&NewEditor::copy));
    connect(pasteCMD, &cmd::Click, this, focusThen(&NewEditor::pasteOnBack));
    connect(DeleteCMD, &cmd::Click, this, focusThen(&NewEditor::Delete));
    connect(bold, &cmd::Click, this, format("Bold"));
    connect(italic, &cmd::Click, this, format("Italic"));
    connect(underline, &cmd::Click, this, format("Underline"));
    connect(removeformat, &cmd::Click, this, format("removeFormat"));
    connect(record, &cmd::Click, this, focusThen(&NewEditor::insert_record_file));
    connect(insertpicture, &cmd::Click, this, focusThen(&NewEditor::insert_picture_file));
    connect(insertaudio, &cmd::Click, this, focusThen(&NewEditor::insert_audio_file));
    connect(insertvideo, &cmd::Click, this, focusThen(&NewEditor::insert_video_file));
    // These two connect without the focus step; FontColorCMD_Click focuses the back itself once
    // the dialog is done.
    connect(FontColorCMD, &cmd::Click, this, &NewEditor::FontColorCMD_Click);
    connect(HideToolbarCMD, &cmd::Click, this, &NewEditor::ToggleToolbar);
    connect(FSize, &QComboBox::activated, this, [this] { FSize_Click(); });
    // Lets eventFilter open the list on focus and take over the keys.
    FSize->installEventFilter(this);
}

bool NewEditor::eventFilter(QObject* watched, QEvent* event) {
    if (watched == FSize) {
        if (event->type() == QEvent::FocusIn) {
            // Its list opens at once.
            QTimer::singleShot(0, FSize, [box = QPointer<QComboBox>(FSize)] {
                if (box && box->hasFocus())
                    box->showPopup();
            });
        } else if (event->type() == QEvent::KeyPress) {
            // Typing never changes the size: the key applies the size shown.
            FSize_Click();
            // Returning true keeps the key from the combo box, so it cannot step or type into the
            // size.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void NewEditor::FSize_Click() {
    // The size text shown is mapped through MathModule::FontSizeIndex and passed as the FontSize
    // command's value.
    if (EditorDocument)
        EditorDocument->execCommand(QStringLiteral("FontSize"),
                                    QString::number(MathModule::FontSizeIndex(FSize->currentText())));
}

void NewEditor::FontColorCMD_Click() {
    QPointer<NewEditor> self(this);
    // The current colour is read from the swatch label's Window colour and given to the dialog as
    // an OLE colour number.
    const QColor current = FCLBL->palette().color(QPalette::Window);
    FormsModule::ShowColorDialogFrm(FontColorCMD, QString::number(OleColor::FromQColor(current)));
    // The editor may be deleted while the dialog is open.
    if (!self)
        return;
    // The dialog leaves its answer in FormsModule::DialogResult. "-1" skips the change, and so
    // does any text that does not parse as an integer.
    if (FormsModule::DialogResult != QLatin1String("-1")) {
        bool ok = false;
        const qint32 colour = FormsModule::DialogResult.toInt(&ok);
        if (ok) {
            QPalette swatch = FCLBL->palette();
            // The swatch changes first; then the back's selection gets the same value in HTML
            // form.
            swatch.setColor(QPalette::Window, OleColor::ToQColor(colour));
            FCLBL->setPalette(swatch);
            if (EditorDocument)
                EditorDocument->execCommand(QStringLiteral("ForeColor"), MathModule::ColorToHtml(colour));
            if (!self)
                return;
        }
    }
    // The back gets the focus back whether or not a colour was chosen.
    FocusBackElement();
}

void NewEditor::ToolbarFrame_MouseDown(qint16 Button, qint16 Shift, float X, float Y) {
    emit ToolbarMouseDown(Button, Shift, X, Y);
}

void NewEditor::MoveWindowByToolbar(QWidget* window) {
    if (!window)
        return;
    m_toolbarDrag = window;
    // The window system's own move is tried first. Without a native window, or when
    // startSystemMove fails, toolbarMouse moves the window by hand.
    m_toolbarDragByHand = !(window->windowHandle() && window->windowHandle()->startSystemMove());
    // Example: cursor at (500,300) with the frame's corner at (400,250) gives an offset of
    // (100,50). A later move to (520,310) puts the window at (420,260).
    m_toolbarDragOffset = QCursor::pos() - window->frameGeometry().topLeft();
}

void NewEditor::toolbarMouse(QMouseEvent* event) {
    // Only a move with the left button held moves the window, and only in a hand drag. A release
    // ends the hand drag, but m_toolbarDrag stays set.
    if (event->type() == QEvent::MouseMove && m_toolbarDragByHand && m_toolbarDrag &&
        (event->buttons() & Qt::LeftButton))
        m_toolbarDrag->move(event->globalPosition().toPoint() - m_toolbarDragOffset);
    else if (event->type() == QEvent::MouseButtonRelease)
        m_toolbarDragByHand = false;
}
