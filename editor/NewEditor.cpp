/*
 * Builds the card editor's two browser panes, installs the back's page scripts, subscribes both
 * panes to their DOM events and routes keys, context menus and focus to handlers that act only
 * once a pane's document is bound. loadControls writes the documents once and reset prepares the
 * next card; both can let window events run, so a QPointer to the control is checked after each
 * such step. m_cardEpoch counts cards, and asynchronous answers carry the epoch they were asked
 * under so that one arriving for an earlier card is dropped. A timer refreshes the undo and redo
 * buttons from the back without waiting.
 */
#include "editor/NewEditor.h"

#include "controls/FormsModule.h"
#include "controls/cmd.h"
#include "editor/CardBackDocument.h"
#include "editor/ForwardBinding.h"
#include "platform/Settings.h"
#include "platform/Twips.h"
#include "platform/gui/Browser.h"
#include "platform/gui/PageWait.h"
#include "platform/gui/PaintHold.h"
#include "store/StringMod.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPointer>

using platform::Browser;

namespace {

// Our side of the back: which element a double-click was on and the last caret (the mouse-ups of bound
// pictures and markers are ForwardBinding's).
const char* const BackInputJs = R"JS((function () {
    if (window.__mnemoraEditorInput) return;
    window.__mnemoraEditorInput = true;
    document.addEventListener('dblclick', function (e) { window.__mnemoraDblTarget = e.target; }, true);
    // The back's last caret or selection, put back when the back takes the focus again.
    document.addEventListener('selectionchange', function () {
        var s = window.getSelection();
        if (!s || !s.rangeCount) { window.__mnemoraLastRange = null; return; }
        var r = s.getRangeAt(0);
        if (document.body && document.body.contains(r.startContainer)) window.__mnemoraLastRange = r.cloneRange();
    });
})();)JS";

// Raises a click of the label (a press and a release over it).
class ClickFilter : public QObject {
public:
    ClickFilter(QObject* parent, std::function<void()> onClick) : QObject(parent), m_onClick(std::move(onClick)) {}

protected:
    // Only the release is tested: a left-button release inside the label's rect runs the callback,
    // and the event then goes on to the base filter, so it is never filtered out.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease) {
            auto* widget = static_cast<QWidget*>(watched);
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton && widget->rect().contains(mouse->position().toPoint()))
                m_onClick();
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onClick;
};

} // namespace

NewEditor::NewEditor(QWidget* parent) : QWidget(parent) {
    QFont font(QStringLiteral("Arial Unicode MS"));
    font.setPointSizeF(8.25);
    setFont(font);
    resize(platform::Twips::ToPixelsX(13680), platform::Twips::ToPixelsY(7695));

    // Both panes are silent (no script dialogs) and offline, as every browser of the program.
    FrontWB = new Browser(this);
    FrontWB->setObjectName(QStringLiteral("FrontWB"));
    BackWB = new Browser(this);
    BackWB->setObjectName(QStringLiteral("BackWB"));
    prepareFront();
    CardBackDocument::Prepare(*BackWB);
    BackWB->addUserScript(QStringLiteral("mnemora-editor-input"), QString::fromLatin1(BackInputJs));
    BackWB->addUserScript(QStringLiteral("mnemora-forward-input"), ForwardBinding::PageScript());
    // Both panes listen to these four; the front adds select and its height report, the back adds
    // dblclick, whose target BackInputJs records, and ForwardBinding's event.
    const QStringList events = {QStringLiteral("mouseup"), QStringLiteral("mouseout"),
                                QStringLiteral("selectionchange"), QStringLiteral("input")};
    FrontWB->listen(events + QStringList{QStringLiteral("select"), QStringLiteral("mnemorafrontheight")});
    BackWB->listen(events + QStringList{QStringLiteral("dblclick"), QStringLiteral("mnemoraforward")});
    // The flag tells onKey which document the key came from; its result is handed back to the
    // pane.
    FrontWB->setKeyHandler([this](const platform::BrowserKey& key) { return onKey(key, false); });
    BackWB->setKeyHandler([this](const platform::BrowserKey& key) { return onKey(key, true); });
    // Menu and focus handlers do nothing until the pane's document is bound, so events that arrive
    // while a document loads are ignored.
    connect(FrontWB, &Browser::contextMenuRequested, this, [this](const platform::BrowserMenuContext& context) {
        if (CardFrontDoc)
            CardFrontDoc_oncontextmenu(context);
    });
    connect(BackWB, &Browser::contextMenuRequested, this, [this] {
        if (EditorDocument)
            EditorDocument_oncontextmenu();
    });
    connect(FrontWB, &Browser::domEvent, this, &NewEditor::onFrontEvent);
    connect(BackWB, &Browser::domEvent, this, &NewEditor::onBackEvent);
    connect(FrontWB, &Browser::pageFocused, this, [this] {
        if (!CardFrontDoc)
            return;
        CardFrontDoc_onfocusin();
        refreshFrontState();
    });
    connect(BackWB, &Browser::pageFocused, this, [this] {
        if (EditorDocument)
            EditorDocument_onfocusin();
    });

    picClient = new QLabel(this);
    picClient->setObjectName(QStringLiteral("picClient"));
    picClient->hide();
    // The toolbar is built before it is placed and connected; FCLBL and record, used below, are
    // null until then.
    buildToolbar();
    placeAtDesign();
    connectToolbar();
    // The filter is a child of FCLBL, so it is deleted with the label.
    FCLBL->installEventFilter(new ClickFilter(FCLBL, [this] { FCLBL_Click(); }));
    connect(record, &cmd::MouseEnter, this, &NewEditor::record_MouseEnter);

    // Only SelTimer starts now; BackUndoRedoTimer starts in loadControls once both documents are
    // loaded.
    SelTimer.setInterval(300);
    HideFlyFrmTimer.setInterval(1500);
    BackUndoRedoTimer.setInterval(500);
    CursorTimer.setInterval(100);
    connect(&SelTimer, &QTimer::timeout, this, &NewEditor::SelTimer_Timer);
    connect(&HideFlyFrmTimer, &QTimer::timeout, this, &NewEditor::HideFlyFrmTimer_Timer);
    connect(&BackUndoRedoTimer, &QTimer::timeout, this, &NewEditor::BackUndoRedoTimer_Timer);
    connect(&CursorTimer, &QTimer::timeout, this, &NewEditor::CursorTimer_Timer);
    SelTimer.start();
}

NewEditor::~NewEditor() {
    showBusy(false);
    // Stopping the cursor and undo timers and nulling the document pointers makes the menu, focus
    // and undo handlers return at once should they still run while the panes go.
    CursorTimer.stop();
    BackUndoRedoTimer.stop();
    Forwarders.clear();
    // The pages go with their panes; nothing is left to detach in them.
    FrontTextArea = false;
    EditorDocument = nullptr;
    CardFrontDoc = nullptr;
    ActiveDoc = nullptr;
}

void NewEditor::setForIntroForm(bool value) {
    m_ForIntroForm = value;
    PropertyChanged(QStringLiteral("ForIntroForm"));
}

void NewEditor::setEditorType(qint32 value) {
    m_EditorType = value;
    PropertyChanged(QStringLiteral("EditorType"));
}

// A missing property reads as False and 0; type 0 is one that ApplyEditorTypeFlags leaves
// unchanged.
void NewEditor::ReadProperties(const PropertyBag& bag) {
    bag.Read(QStringLiteral("ForIntroForm"), m_ForIntroForm, false);
    bag.Read(QStringLiteral("EditorType"), m_EditorType, 0);
}

void NewEditor::WriteProperties(PropertyBag& bag) const {
    bag.WriteProperty(QStringLiteral("ForIntroForm"), m_ForIntroForm, false);
    bag.WriteProperty(QStringLiteral("EditorType"), m_EditorType, 0);
}

// Falls back to the control's own window when ForIntroForm is off or the main window is gone.
QWidget* NewEditor::ParentForm() const {
    if (m_ForIntroForm && FormsModule::MainWindow)
        return FormsModule::MainWindow.data();
    return window();
}

void NewEditor::loadControls() {
    // loadFront, loadBack and letEventsRun can run window events in which the control may be
    // deleted; after each, the guard returns before any member is touched.
    QPointer<NewEditor> self(this);
    // One repaint at the end, also when a step fails or the control goes away while a page loads.
    const platform::PaintHold hold(this);
    // Only the exact text True enables the word-selection bar; a missing setting reads as True.
    FormsModule::WordSelectionBarEnabled = platform::GetSetting(QStringLiteral("Settings"), QStringLiteral("FlyFrm"),
                                                                QStringLiteral("True")) == QLatin1String("True");
    loaded = false;
    loadFront();
    if (!self)
        return;
    loadBack();
    if (!self)
        return;
    ApplyEditorTypeDefaults();
    platform::PageWait::letEventsRun(this);
    if (!self)
        return;
    // loaded turns true only after every step, and only then does the undo timer start and the
    // front's height get fitted.
    loaded = true;
    BackUndoRedoTimer.start();
    FitFrontHeight();
}

void NewEditor::reset() {
    QPointer<NewEditor> self(this);
    // The epoch goes up first, so answers still on their way for the previous card, such as the
    // undo states, are dropped.
    ++m_cardEpoch;
    loaded = false;
    CreateFrontTextArea();
    if (!self)
        return;
    rebuildBack();
    if (!self)
        return;
    ApplyEditorTypeDefaults();
    loaded = true;
}

void NewEditor::ApplyEditorTypeDefaults() {
    ApplyEditorTypeFlags();
    toggleReadOnly(EditorReadOnly);
}

// Type 1 edits with the toolbar, while 2 and 3 show read-only without it; any other type, the
// default 0 included, keeps the current flags.
void NewEditor::ApplyEditorTypeFlags() {
    switch (m_EditorType) {
    case 1:
        EditorReadOnly = false;
        EditorCardFrontVisibility = true;
        EditorCardBackVisibility = true;
        ToolbarOn = true;
        break;
    case 2:
    case 3:
        ToolbarOn = false;
        EditorCardFrontVisibility = true;
        EditorCardBackVisibility = true;
        EditorReadOnly = true;
        break;
    default:
        break;
    }
}

void NewEditor::CancelRecording(const QString& fileName) {
    const QString name = StringMod::TrimBlanks(fileName);
    // An empty name would match every picture (their alt text has no second field).
    if (!EditorDocument || name.isEmpty())
        return;
    // Every alt text is read in one script; an unreadable back changes nothing.
    bool ok = false;
    const QVariantList alts =
        BackWB
            ->evaluate(QStringLiteral("Array.prototype.map.call(document.getElementsByTagName('img'),"
                                      "function(e){return e.getAttribute('alt')||'';})"),
                       &ok)
            .toList();
    if (!ok)
        return;
    // The cached back HTML counts as unknown from here, whether or not a marker is then removed.
    m_backKnown = false;
    for (qsizetype i = 0; i < alts.size(); ++i) {
        const QString alt = alts.at(i).toString();
        if (StringMod::TrimBlanks(StringMod::SecondCommaField(alt)) != name)
            continue;
        // The same element, unless the back changed in between.
        BackWB->evaluate(QStringLiteral("(function(i,a){var e=document.getElementsByTagName('img')[i];"
                                        "if(e&&(e.getAttribute('alt')||'')===a)e.outerHTML='';})(%1,%2)")
                             .arg(i)
                             .arg(Browser::jsString(alt)));
        // Only the first matching img is removed, and the result of the removing script is not
        // read.
        return;
    }
}

void NewEditor::BackUndoRedoTimer_Timer() {
    // A hidden editor (a window made ahead or kept for its next card) has no buttons to show.
    if (!loaded || EditorReadOnly || !EditorDocument || !isVisible())
        return;
    QPointer<NewEditor> self(this);
    const int epoch = m_cardEpoch;
    // Asked without waiting: the tick must not run window events in the middle of other work. An answer
    // about the card before is dropped.
    BackWB->run(QStringLiteral("[document.queryCommandEnabled('undo'),document.queryCommandEnabled('redo')]"),
                [self, epoch](const QVariant& answer) {
                    const QVariantList states = answer.toList();
                    // The answer is used only if the control is alive, both states came back, and
                    // it is still loaded and editable; a switch to read-only in between drops it
                    // too.
                    if (!self || states.size() != 2 || !self->loaded || self->EditorReadOnly ||
                        epoch != self->m_cardEpoch)
                        return;
                    self->undoCMD->setEnabled(states.at(0).toBool());
                    self->redoCMD->setEnabled(states.at(1).toBool());
                });
}
