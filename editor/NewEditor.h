#pragma once

#include "controls/MediaInsertTarget.h"
#include "controls/Picture.h"
#include "controls/PropertyBag.h"
#include "controls/SelectedTextSource.h"
#include "editor/EditorKeyRules.h"
#include "editor/EditorMenu.h"
#include "editor/ForwardBinding.h"
#include "editor/PictureFiles.h"

#include <QList>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariantMap>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QImage;
class QLabel;
class QMouseEvent;
class cmd;

namespace platform {
class Browser;
struct BrowserKey;
struct BrowserMenuContext;
} // namespace platform

// The card editor: a card's plain-text front (at most 255 characters) in one browser pane, its HTML back
// in another, a formatting toolbar under the front and, on the study screen, the word-selection bar for a
// short selection. Its hosts fix EditorType: the create-card window 1 (editable, toolbar), the card
// preview window 2 (read-only at first, no toolbar), the study screen 3 (read-only, the current card
// set's styles, the selection bar; ForIntroForm True).
//
// A host sets EditorType and ForIntroForm (or reads them with its layout), calls loadControls once and
// reset before every further card. Both return with `loaded` True, also when a document could not be
// written (its pane then stays empty): hosts that wait for `loaded` never hang.
//
// The two panes are browser pages under the platform layer's rules: the pages' own scripts, inline
// handlers and javascript: addresses never run, nothing navigates away from the written documents, and
// files come only from the data folder (the documents' base, so "./J/" addresses resolve). The
// templates' functions do_resize() and imgStyleDimensions() therefore live in our own script world too.
class NewEditor : public QWidget, public PersistedProperties, public SelectedTextSource, public MediaInsertTarget {
    Q_OBJECT
public:
    explicit NewEditor(QWidget* parent = nullptr);
    ~NewEditor() override;

    // ---- Public state, False at creation ------------------------------------------------------
    bool loaded = false; // both documents are ready; hosts wait for it
    // Both documents were written by the last load (a load that failed or timed out ends loaded too).
    bool documentsWritten() const { return FrontDocLoaded && BackDocLoaded; }
    bool EditorCardFrontVisibility = false; // the front pane is shown
    bool EditorCardBackVisibility = false;  // the back pane is shown
    bool EditorReadOnly = false;            // the card is shown read-only

    // ---- Design properties (persisted with the host's layout) ------------------------------------
    bool ForIntroForm() const { return m_ForIntroForm; }
    void setForIntroForm(bool value);
    qint32 EditorType() const { return m_EditorType; }
    void setEditorType(qint32 value);

    // ---- Life cycle -----------------------------------------------------------------------------
    // Removes from the back the media marker of a cancelled recording: the first img whose alt text's
    // second comma field, trimmed, is the trimmed file name.
    void CancelRecording(const QString& fileName);
    // The control itself.
    QWidget* hwnd() { return this; }
    // Writes both documents, applies the editor type and starts the timers.
    void loadControls();
    // The same without a wait: returns at once; `loaded` becomes True and then() runs once both
    // documents are done (from the event loop; nothing when the control is gone first).
    void loadControlsThen(std::function<void()> then);
    // Empties the editor for the next card: a new empty front text area and a fresh back document.
    void reset();
    // The next card in place of the one shown, as reset, setFrontData, setBackData and
    // CardBackVisibility(backShown) (then FocusBackElement when the back shows) would show it, with one
    // script per page and no wait: a page the learner edited gets a fresh text area or document, otherwise
    // only the texts change. The front's height follows once its page has laid it out. focusBack false
    // leaves the focus where it is.
    void showCard(const QString& front, const QString& back, bool backShown, bool focusBack = true);
    // The editor as a new one of its type shows itself, for a window that is kept for its next card: no
    // texts, a fresh front text area and back document (no undo history of the last card), nothing
    // selected or focused, the toolbar out with its first text colour, and a picture still being made
    // for the last card never inserted. No wait.
    void clearCard();
    // Pictures being made into media files off the GUI thread for this card.
    bool picturesPending() const { return m_picturesPending > 0; }

    // ---- Layout and style refresh ---------------------------------------------------------------
    // Places the front pane, the toolbar and the back pane (nothing before `loaded`), in one repaint.
    void ArrangeDivs();
    // The current card set's styles again, whatever the editor type; without a current set only the
    // front text is laid out again and the back's font family set. Hosts call it after the set's
    // settings changed.
    void reloadStyles();

    // ---- Read-only back -------------------------------------------------------------------------
    // While read-only: one armed clsForward per img of the back, in document order, each playing its
    // marker at a mouse-up on its element. toggleReadOnly and setBackData call it.
    void AttachImagesEventsWhentoggle2ReadOnly();

    // ---- Inserting content ---------------------------------------------------------------------------
    // Inserts an HTML fragment after the back's caret or selection (at the back's end with
    // insertdownloaddata) by the engine's paste of it from the clipboard; the learner's clipboard (its
    // text as HTML, or else its picture) is put back on every way out. False, changing nothing, for an
    // empty fragment, a read-only editor, or while another clipboard operation runs.
    bool InsertEditorData(const QString& htmlText, bool insertdownloaddata = false) override;
    // The four insert commands: a picture file copied into the media folder, an audio or video file
    // through the copy window, a recording through the recording window (its marker goes in at once).
    void insert_picture_file();
    void insert_audio_file();
    void insert_video_file();
    void insert_record_file();
    // Runs just before the engine's paste into the back (tests make that step fail with it).
    std::function<void()> BeforeBackPaste;

    // ---- The card's data, selection, focus and display state ------------------------------------------
    // The selected text of the document that last had the focus ("" before any); the front's is read as
    // HTML once more.
    QString GetSelectedText();
    QString getSelectionHtml();
    bool isthereSelection();
    // The back pane shown or hidden; an editable back brings the toolbar along.
    void CardBackVisibility(bool val);
    void CardFrontVisibility(bool val);
    void toolbarVisible(bool val);
    // True shows the card read-only (no toolbar, markers play at a click); false allows editing.
    void toggleReadOnly(bool val);
    void SelectAllBack();
    // The texts as the pages hold them; ok is false when a page could not be read (its renderer gone,
    // or no answer within two minutes), and the empty text returned then is not the card's.
    QString getFrontData(bool* ok = nullptr);
    void setFrontData(const QString& text);
    QString getBackData(bool* ok = nullptr);
    // The back's HTML, every picture pointed at the current media folder.
    void setBackData(const QString& htmlText);
    void ClearSelection();
    // The back takes the focus with the caret or selection it last had.
    void FocusBackElement() override;
    void FocusFrontElement();
    void scrolltop0();

    // ---- Pasting and the edit commands ---------------------------------------------------------------
    // A paste into the back chosen by the clipboard's formats: text filtered and pasted as HTML or as
    // plain text, a picture as a new JPEG file, copied files by the first one's kind; the back then has
    // the focus.
    void pasteOnBack();
    // Menu-item states of the document that last had the focus: 0 enabled, 2 disabled.
    qint16 UndoFlag();
    qint16 RedoFlag();
    qint16 cutFlag();
    qint16 copyFlag();
    qint16 deleteFlag();
    qint16 selectAllFlag();
    qint16 pasteFlag();

    // ---- Shortcut keys (Ctrl+T, Ctrl+G take the selection) ---------------------------------------
    QString ControlTypeName() const override { return QStringLiteral("NewEditor"); }

    // For a host's ToolbarMouseDown with the left button: the host's window follows the pointer until
    // the button comes up (the window system moves it where it can).
    void MoveWindowByToolbar(QWidget* window);
    QString SelectedText() override { return GetSelectedText(); }

    void ReadProperties(const PropertyBag& bag) override;
    void WriteProperties(PropertyBag& bag) const override;

    // The front document's template (the back's is CardBackDocument::BackHTMLTxt()).
    static const QString& FrontHTMLTxt();

    // ---- Child controls -------------------------------------------------------------------------
    platform::Browser* FrontWB = nullptr; // the front document
    platform::Browser* BackWB = nullptr;  // the back document
    QWidget* ToolbarFrame = nullptr;
    cmd* HideToolbarCMD = nullptr; // a child of the control, over the toolbar's right end
    Picture UpArrowImage;          // HideToolbarCMD's pictures
    Picture DownArrowImage;
    QLabel* picClient = nullptr; // hidden work surface of the paste code
    cmd* undoCMD = nullptr;
    cmd* redoCMD = nullptr;
    cmd* cutCMD = nullptr;
    cmd* copyCMD = nullptr;
    cmd* pasteCMD = nullptr;
    cmd* DeleteCMD = nullptr;
    cmd* bold = nullptr;
    cmd* italic = nullptr;
    cmd* underline = nullptr;
    QComboBox* FSize = nullptr;
    cmd* FontColorCMD = nullptr;
    QLabel* FCLBL = nullptr; // its back colour is the current text colour
    cmd* removeformat = nullptr;
    cmd* record = nullptr;
    cmd* insertpicture = nullptr;
    cmd* insertaudio = nullptr;
    cmd* insertvideo = nullptr;
    QWidget* Line1[2] = {nullptr, nullptr}; // the toolbar's separator lines

    QTimer SelTimer;          // 300 ms, running from creation: the selection bar
    QTimer HideFlyFrmTimer;   // 1500 ms: hides the selection bar once the pointer is off it
    QTimer BackUndoRedoTimer; // 500 ms from loadControls: the undo and redo buttons
    QTimer CursorTimer;       // 100 ms: the arrow cursor back after the back's popup menu

signals:
    // Esc in either document.
    void escapekey();
    // The front text changed (by the learner's input, or set by the program).
    void CardFrontChanged(const QString& text);
    // A mouse button went down on the toolbar frame itself; Button 1 left, 2 right, 4 middle; Shift 1,
    // Ctrl 2, Alt 4; X and Y in twips.
    void ToolbarMouseDown(qint16 Button, qint16 Shift, float X, float Y);
    // The last picture being made for the card was inserted, or dropped.
    void picturesDone();
    // The texts of the card showCard gave, as the pages hold them right after it, once both pages have
    // answered (texts set later do not count).
    void cardShown(const QString& front, const QString& back);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // ---- Documents --------------------------------------------------------------------------------
    // Defines do_resize() in our script world of the front pane's pages.
    void prepareFront();
    void loadFront();
    // The front document is written: it takes the events and the card set's background.
    void frontWritten();
    void CreateFrontTextArea();
    // The script that makes the front's text area (its answer: made), and what follows once it is made.
    QString frontAreaScript() const;
    void frontAreaMade();
    void loadBack();
    // A fresh back document in place of the loaded one; a full load when there is none.
    void rebuildBack();
    // Fits the front's text area to the pane's width when that changed (no wait; the height comes back
    // to onFrontHeight).
    void FitFrontArea();
    void ApplyEditorTypeDefaults();
    // The flags of the editor type (read-only, panes, toolbar) without applying them to the pages.
    void ApplyEditorTypeFlags();
    // The back-body rows of the style table, the text of FSize and the picture size rule.
    void styleBack();
    QString styleBackScript() const;
    void backStyled();
    // The main window when ForIntroForm, else the window that holds the control.
    QWidget* ParentForm() const;

    // ---- Document events ----------------------------------------------------------------------------
    void onFrontEvent(const QVariantMap& event);
    void onBackEvent(const QVariantMap& event);
    void CardFrontDoc_onfocusin();
    void EditorDocument_onfocusin();
    void CardFrontDoc_onmouseup();
    void EditorDocument_onmouseup();
    void CardFrontDoc_onmouseout();
    void EditorDocument_onmouseout();
    // The lower-cased selection type of ActiveDoc ("text" for a selection that is not collapsed, in the
    // front the text area's own) and its selected text; "none" and "" when there is no document.
    struct Selection {
        QString type = QStringLiteral("none");
        QString text;
    };
    Selection activeSelection();
    // After a mouse-up with a selection in a document: the bar waits for SelTimer, or closes when
    // SelText is blank.
    void selectionMade(bool inBack);
    // Closes the selection bar when it is open.
    static void closeFlyFrm();

    // ---- Keys, menus, double-click (the page never acts on a key before these rules) ----------------
    bool onKey(const platform::BrowserKey& key, bool inBack);
    bool CardFrontDoc_onkeydown(const platform::BrowserKey& key);
    bool EditorDocument_onkeydown(const platform::BrowserKey& key);
    void CardFrontDoc_onkeyup(int keyCode);
    void EditorDocument_onkeyup(int keyCode);
    // Applies the rules to a key going down; Query asks without acting or storing.
    bool keyDown(const platform::BrowserKey& key, bool inBack);
    void keyUp(int keyCode);
    void act(EditorKeyRules::Action action);
    void recordKeyDown(const platform::BrowserKey& key);
    // Enter in the front: a space at the caret, as the Space key would give it; true to swallow.
    bool enterAsSpace(const platform::BrowserKey& enter);
    // Runs a step that reaches outside the control after the key's event has returned, in order.
    void later(std::function<void()> step);
    void CardFrontDoc_oncontextmenu(const platform::BrowserMenuContext& context);
    void EditorDocument_oncontextmenu();
    void EditorDocument_ondblclick();
    // What the documents last reported of their text and selection (keys never wait for a page).
    void noteFrontState(const QVariantMap& event);
    void refreshFrontState();
    QString mirroredSelection() const;
    // A bound picture or marker of the back got a mouse-up.
    void onForwardedMouseUp();

    // ---- Toolbar input ------------------------------------------------------------------------------
    void FCLBL_Click();
    void record_MouseEnter();
    // The notice anchor of the parent form.
    QWidget* notificationLabel() const;

    // ---- Timers -------------------------------------------------------------------------------------
    void SelTimer_Timer();
    void HideFlyFrmTimer_Timer();
    void BackUndoRedoTimer_Timer();
    void CursorTimer_Timer();

    // ---- Inserting content ------------------------------------------------------------------------------
    void insertPictureFile(const QString& path);
    void insertMediaFile(const QString& title, const QString& label, const QString& extensions);
    // The clipboard's picture; a null image when it holds none.
    QImage ClipboardPicture();
    // The picture written as the bitmap file path and from that as a new JPEG file of the media folder,
    // inserted as a picture; the files are written off the GUI thread.
    void InsertPictureAsJpeg(const QString& path, const QImage& picture);
    // Runs make (which writes the media file name off the GUI thread) and inserts the picture once it is
    // written, "Process Failed" when it could not be; nothing when the card changed meanwhile. A busy
    // sign shows while it takes longer than half a second.
    void insertPictureMadeAside(const QString& name, std::function<PictureFiles::Made()> make);
    void pictureMade(PictureFiles::Made made, const QString& name, int cardEpoch);
    // "Process Failed" at the host window's notice anchor.
    void processFailed();

    // ---- The front text, pastes and commands -------------------------------------------------------------
    // The front text the page reported (or the program set) differs from the last one noticed.
    void frontTextNoticed(const QString& text);
    // Notices a front text that the program set, once the current event has returned.
    void noticeFrontLater(const QString& text);
    bool CheckMaxLegth();
    // Asks the front page to fit its text area to the pane's width; its height comes back to
    // onFrontHeight (no wait).
    void FitFrontHeight();
    // The front's text area is this tall: the pane follows it.
    void onFrontHeight(int height);
    void pasteOnFront();
    void selectAll();
    void CreateDisplayMainMenu();
    void ToggleToolbar();
    void FSize_Click();
    void FontColorCMD_Click();
    void ToolbarFrame_MouseDown(qint16 Button, qint16 Shift, float X, float Y);
    void MnuProcess(qint32 id);
    qint16 commandFlag(const QString& command, bool changesTheCard);
    EditorMenu::Flags menuFlags();
    void connectToolbar();
    void toolbarMouse(QMouseEvent* event);
    // The edit commands on ActiveDoc.
    void undo();
    void redo();
    void cut();
    void copy();
    void Delete();

    // ---- Toolbar ----------------------------------------------------------------------------------------
    void buildToolbar();
    // Where the design puts the panes, the toolbar and its hide button at the design size.
    void placeAtDesign();

    // ---- State ------------------------------------------------------------------------------------------
    bool m_ForIntroForm = false;
    qint32 m_EditorType = 0;

    // The documents whose events reach the handlers: the pane once its document is bound, else none.
    platform::Browser* CardFrontDoc = nullptr;
    platform::Browser* EditorDocument = nullptr;
    // CardFrontDoc or EditorDocument, whichever last got the focus; none until then.
    platform::Browser* ActiveDoc = nullptr;
    // The front text area exists in CardFrontDoc (our script world holds it as window.FrontTextArea).
    bool FrontTextArea = false;
    // One per img element of a read-only back.
    ForwardBinding Forwarders;
    bool ToolbarOn = false; // the toolbar is wanted (it shows while the back pane shows)
    qint16 KeyDownCode = 0; // the last key that went down in either document; -1 after a key-up
    bool KeyDownShift = false;
    bool KeyDownCtrl = false;
    bool SelectionInBack = false; // the pending selection for the bar was made in the back
    QString SelText;              // its text
    bool FrontDocLoaded = false;  // the template is written into that document
    bool BackDocLoaded = false;
    QString LastFrontText; // the front text the front text watch last reported

    // Mirrors of the documents' state for the key rules.
    int m_frontLength = 0;
    QString m_frontSelection;
    QString m_backSelection;
    // ArrangeDivs waits for the front page: a layout asked for meanwhile runs once it is done.
    bool m_arranging = false;
    bool m_arrangeAgain = false;
    // What the pages last told of their texts, for reads while the learner cannot change them (read-only):
    // the front's value and the back's HTML as the pages hold them, each known once its page answered
    // the last change the program made.
    QString m_frontText;
    bool m_frontKnown = false;
    QString m_backHtml;
    bool m_backKnown = false;
    // The learner's input reached a page since its card was shown: the next card gets a fresh text area
    // or document, so that nothing of the old card's undo history stays.
    bool m_frontEdited = false;
    bool m_backEdited = false;
    // The width the front's text area was last fitted to, and the height it then had.
    int m_frontFitWidth = -1;
    int m_frontHeight = -1;
    // Count the texts given to each page: an answer that comes after the next text was sent is old.
    int m_frontGeneration = 0;
    int m_backGeneration = 0;
    // The answer of the front page to a text the program gave it: its value as the page holds it, and the
    // text area's height when the page fitted it.
    void frontTextSet(int generation, const QVariant& answer);
    // The answer of the back page: its HTML as the page holds it and, for the binding, the pictures'
    // markup.
    void backTextSet(int generation, int binding, const QVariant& answer);
    // The answers to the last showCard, for cardShown.
    struct ShownCard {
        int frontGeneration = -1;
        int backGeneration = -1;
        std::optional<QString> front;
        std::optional<QString> back;
    };
    ShownCard m_shown;
    void noteShownCard(int frontGeneration, int backGeneration);
    void reportShownCard();
    // Counts the cards shown (showCard, reset, clearCard, a load): work that outlives its card is dropped.
    int m_cardEpoch = 0;
    int m_picturesPending = 0;
    QTimer* m_busyDelay = nullptr;
    bool m_busyShown = false;
    void showBusy(bool on);
    // The window a toolbar drag moves, by hand where the window system cannot.
    QPointer<QWidget> m_toolbarDrag;
    bool m_toolbarDragByHand = false;
    QPoint m_toolbarDragOffset;
};
