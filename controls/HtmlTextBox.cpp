/*
 * Wraps a borderless QLineEdit child whose keys, focus changes, mouse moves and context menus all
 * pass through the box's event filter. The box keeps its own copy of the text and raises Change
 * when setText, DetectChanges or a key release finds the input different from it. Nothing shows or
 * reacts to keys before loadControls. That call sets m_pageReady, applies the lock, limit and
 * colour, and sets loaded before it pushes the stored text into the input. The popup menu is
 * rebuilt on each request from the flag methods, and the chosen action's id picks the command.
 */
#include "controls/HtmlTextBox.h"

#include "controls/ControlHooks.h"
#include "controls/MenuIcons.h"
#include "controls/OleColor.h"
#include "controls/mCommon.h"
#include "platform/gui/Keys.h"
#include "store/StringMod.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QValidator>
#include <algorithm>
#include <limits>
#include <memory>

namespace {

// These are virtual-key codes as platform::Keys::ToVirtualKey reports them. Letters are compared
// with their uppercase character, so Ctrl+F is matched as 'F'.
constexpr int VkReturn = 13;
constexpr int VkEscape = 27;
constexpr int VkSpace = 32;
constexpr int VkLeft = 37;
constexpr int VkUp = 38;
constexpr int VkRight = 39;
constexpr int VkDown = 40;
constexpr int VkF5 = 116;

bool isCtrl(const QKeyEvent* event) {
    return event->modifiers().testFlag(Qt::ControlModifier);
}

// Keys the box takes for itself (swallowed or acted on), so that window shortcuts do not steal them.
bool ownsKey(int vk, bool ctrl) {
    // Up, Down, Escape, F5 and Enter are claimed with or without Ctrl. The keys in the switch
    // below are claimed only with Ctrl, and they are the same keys the Ctrl switch in keyDown
    // lists.
    if (vk == VkUp || vk == VkDown || vk == VkEscape || vk == VkF5 || vk == VkReturn)
        return true;
    if (!ctrl)
        return false;
    switch (vk) {
    case VkRight:
    case VkLeft:
    case VkSpace:
    case 'F':
    case 'P':
    case 'V':
    case 'C':
    case 'X':
    case 'N':
    case 'O':
        return true;
    default:
        return false;
    }
}

// A page's text input keeps no line breaks: those of pasted, dropped or assigned text are dropped.
class SingleLineValidator : public QValidator {
public:
    using QValidator::QValidator;
    // Every CR and LF is stripped, and the cursor moves back by the breaks before it. For "ab\ncd"
    // with pos 4, one break lies before the cursor, so the input becomes "abcd" and pos becomes 3,
    // still just before 'd'. The answer is always Acceptable, so input is cleaned but never
    // refused.
    State validate(QString& input, int& pos) const override {
        const auto isBreak = [](QChar c) { return c == QLatin1Char('\r') || c == QLatin1Char('\n'); };
        if (std::any_of(input.cbegin(), input.cend(), isBreak)) {
            pos -= int(std::count_if(input.cbegin(), input.cbegin() + std::clamp(pos, 0, int(input.size())), isBreak));
            input.removeIf(isBreak);
        }
        return Acceptable;
    }
};

} // namespace

// The default colour is the same light grey that ReadProperties falls back to.
HtmlTextBox::HtmlTextBox(QWidget* parent) : QWidget(parent), m_BackColor(OleColor::RGB(240, 240, 240)) {
    m_input = new QLineEdit(this);
    m_input->setObjectName(QStringLiteral("txt"));
    m_input->setFrame(false);
    m_input->setStyleSheet(
        QStringLiteral("QLineEdit { background-color: rgb(255, 255, 255); border: 1px solid #bdcbe7; "
                       "padding: 3px; margin: 0px; font-family: Tahoma, sans-serif; "
                       "font-size: 16px; }"));
    m_input->setContextMenuPolicy(Qt::DefaultContextMenu);
    m_input->setMouseTracking(true);
    // There is no limit until loadControls applies MaxLength.
    m_input->setMaxLength(std::numeric_limits<int>::max());
    m_input->setValidator(new SingleLineValidator(m_input));
    // Every event of the input reaches eventFilter first; this is how the box sees its keys, its
    // menu and focus changes.
    m_input->installEventFilter(this);
    m_input->hide(); // nothing shows before the host loads the box
    // Focus given to the box passes on to the input.
    setFocusProxy(m_input);
    placeInput();
}

void HtmlTextBox::setBackColor(qint32 colour) {
    m_BackColor = colour;
    PropertyChanged(QStringLiteral("BackColor"));
}

void HtmlTextBox::DetectChanges() {
    // Before the first load, and while the box is locked, no change is reported.
    if (!loaded || m_Locked)
        return;
    const QString value = m_input->text();
    // An unchanged input raises nothing, so the frequent calls from mouse moves stay silent.
    if (value != m_Text) {
        m_Text = value;
        emit Change(m_Text);
    }
}

void HtmlTextBox::loadControls() {
    // loaded stays false during set-up. m_pageReady turns on key handling, the menu and focus
    // tracking, and it stays true after the first load.
    loaded = false;
    m_pageReady = true;
    m_input->setReadOnly(m_Locked);
    // A MaxLength of 0 or less means no limit.
    m_input->setMaxLength(m_MaxLength > 0 ? m_MaxLength : std::numeric_limits<int>::max());
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, OleColor::ToQColor(mCommon::ResolveColour(m_BackColor)));
    setPalette(palette);
    setAutoFillBackground(true);
    placeInput();
    m_input->show();
    loaded = true;
    // The text is set after loaded, because from this point setText forwards new values to the
    // input; before, it only changed m_Text.
    m_input->setText(m_Text);
}

void HtmlTextBox::setMaxLength(qint32 value) {
    m_MaxLength = value;
    PropertyChanged(QStringLiteral("MaxLength"));
}

void HtmlTextBox::setText(const QString& value) {
    // An equal value raises nothing. Before the first load only the stored text changes, but
    // Change is still raised.
    if (value == m_Text)
        return;
    m_Text = value;
    if (loaded)
        m_input->setText(value);
    emit Change(m_Text);
}

QString HtmlTextBox::SelText() const {
    return m_input->selectedText();
}

void HtmlTextBox::setWithLangTools(bool value) {
    m_withLangTools = value;
    PropertyChanged(QStringLiteral("withLangTools"));
}

void HtmlTextBox::setLocked(bool value) {
    m_Locked = value;
    // Before the first load the state is only stored; loadControls applies it.
    if (m_pageReady)
        m_input->setReadOnly(value);
    PropertyChanged(QStringLiteral("Locked"));
}

void HtmlTextBox::selectAll() {
    m_input->selectAll();
}

qint16 HtmlTextBox::UndoFlag() const {
    // Flags are 0 for enabled and 2 for disabled. A locked box disables every flag except copy and
    // select all.
    return m_input->isUndoAvailable() && !m_Locked ? 0 : 2;
}

qint16 HtmlTextBox::RedoFlag() const {
    return m_input->isRedoAvailable() && !m_Locked ? 0 : 2;
}

qint16 HtmlTextBox::cutFlag() const {
    return m_input->hasSelectedText() && !m_Locked ? 0 : 2;
}

qint16 HtmlTextBox::copyFlag() const {
    return m_input->hasSelectedText() ? 0 : 2;
}

qint16 HtmlTextBox::pasteFlag() const {
    const QMimeData* data = QApplication::clipboard()->mimeData();
    // Paste needs clipboard text that is not empty.
    return data && data->hasText() && !data->text().isEmpty() && !m_Locked ? 0 : 2;
}

qint16 HtmlTextBox::deleteFlag() const {
    return m_input->hasSelectedText() && !SelText().isEmpty() && !m_Locked ? 0 : 2;
}

qint16 HtmlTextBox::selectAllFlag() const {
    // This flag looks at the stored text, not the input, so before the first load it follows the
    // assigned text.
    return m_Text.isEmpty() ? 2 : 0;
}

void HtmlTextBox::SetFocus2() {
    m_input->setFocus(Qt::OtherFocusReason);
    m_focusGiven = true;
}

void HtmlTextBox::ReadProperties(const PropertyBag& bag) {
    // The defaults here match the constructor and the member initialisers, so a bag without an
    // entry leaves the same state as a new box.
    bag.Read(QStringLiteral("BackColor"), m_BackColor, OleColor::RGB(240, 240, 240));
    bag.Read(QStringLiteral("MaxLength"), m_MaxLength, 0);
    bag.Read(QStringLiteral("withLangTools"), m_withLangTools, false);
    bag.Read(QStringLiteral("Locked"), m_Locked, false);
    bag.Read(QStringLiteral("Text"), m_Text, QString());
}

void HtmlTextBox::WriteProperties(PropertyBag& bag) const {
    bag.WriteProperty(QStringLiteral("BackColor"), m_BackColor);
    bag.WriteProperty(QStringLiteral("Text"), m_Text, QString());
    bag.WriteProperty(QStringLiteral("MaxLength"), m_MaxLength, 0);
    bag.WriteProperty(QStringLiteral("withLangTools"), m_withLangTools, false);
    bag.WriteProperty(QStringLiteral("Locked"), m_Locked, false);
}

// runMenuCommand switches on the ids stored in each action's data. Separators carry ids too, but
// no command uses them. The two language-tool entries are always enabled and show their shortcut
// after a tab.
QMenu* HtmlTextBox::buildMenu() {
    auto* menu = new QMenu;
    auto add = [menu](int id, const QString& text, qint16 flag, const QString& icon) {
        QAction* action = menu->addAction(MenuIcons::Icon(icon), text);
        action->setData(id);
        action->setEnabled(flag == 0);
    };
    auto separator = [menu](int id) { menu->addSeparator()->setData(id); };
    add(99, StringMod::Translate(QStringLiteral("Undo")), UndoFlag(), QStringLiteral("undo"));
    add(100, StringMod::Translate(QStringLiteral("Redo")), RedoFlag(), QStringLiteral("redo"));
    separator(101);
    add(102, StringMod::Translate(QStringLiteral("Cut")), cutFlag(), QStringLiteral("cut"));
    add(103, StringMod::Translate(QStringLiteral("Copy")), copyFlag(), QStringLiteral("copy"));
    add(104, StringMod::Translate(QStringLiteral("Paste")), pasteFlag(), QStringLiteral("paste"));
    add(105, StringMod::Translate(QStringLiteral("Delete")), deleteFlag(), QStringLiteral("delete"));
    separator(107);
    add(106, StringMod::Translate(QStringLiteral("Select All")), selectAllFlag(), QString());
    if (m_withLangTools) {
        separator(122);
        add(121, StringMod::Translate(QStringLiteral("Search for card")) + QStringLiteral("\tCtrl+F"), 0,
            QStringLiteral("search"));
        add(127, StringMod::Translate(QStringLiteral("Create new card")) + QStringLiteral("\tCtrl+G"), 0,
            QStringLiteral("add"));
    }
    return menu;
}

void HtmlTextBox::showMenu(const QPoint& globalPos) {
    if (!m_pageReady)
        return;
    // The selection is taken before exec, so the search and new-card commands get the text as it
    // was when the menu opened.
    const QString selText = SelText();
    // exec runs a nested event loop, and the box may be deleted during it. The guard keeps the
    // command from touching a deleted box.
    QPointer<HtmlTextBox> self(this);
    // The menu has no parent; unique_ptr deletes it on every return path.
    std::unique_ptr<QMenu> menu(buildMenu());
    QAction* chosen = menu->exec(globalPos);
    if (!self || !chosen)
        return;
    runMenuCommand(chosen->data().toInt(), selText);
}

void HtmlTextBox::runMenuCommand(int id, const QString& selText) {
    switch (id) {
    case 99:
        undo();
        break;
    case 100:
        redo();
        break;
    case 102:
        cut();
        break;
    case 103:
        copy();
        break;
    case 104:
        paste();
        break;
    case 105:
        del();
        break;
    case 106:
        selectAll();
        break;
    case 121:
        ControlHooks::HotKeyCtlF(selText);
        break;
    case 127:
        ControlHooks::OpenCreateCardFrm(selText, QString(), -1);
        break;
    // Other ids, separators among them, do nothing.
    default:
        break;
    }
}

// Each editing command checks the lock and then calls DetectChanges. That way an edit from the
// menu or a shortcut raises Change at once instead of waiting for a key release.
void HtmlTextBox::undo() {
    if (!m_Locked)
        m_input->undo();
    DetectChanges();
}

void HtmlTextBox::redo() {
    if (!m_Locked)
        m_input->redo();
    DetectChanges();
}

void HtmlTextBox::cut() {
    if (!m_Locked)
        m_input->cut();
    DetectChanges();
}

// Copy leaves the text unchanged, so it needs neither the lock check nor DetectChanges.
void HtmlTextBox::copy() {
    m_input->copy();
}

void HtmlTextBox::paste() {
    if (!m_Locked)
        m_input->paste();
    DetectChanges();
}

void HtmlTextBox::del() {
    // With no selection, QLineEdit::del would remove the character after the cursor; here only a
    // selection is deleted.
    if (!m_Locked && m_input->hasSelectedText())
        m_input->del();
    DetectChanges();
}

bool HtmlTextBox::eventFilter(QObject* watched, QEvent* event) {
    // Events of other objects go to QWidget's handling.
    if (watched != m_input)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        auto* key = static_cast<QKeyEvent*>(event);
        // Claiming the key in ShortcutOverride keeps window shortcuts from firing, so the KeyPress
        // that follows reaches keyDown.
        if (ownsKey(platform::Keys::ToVirtualKey(key), isCtrl(key))) {
            event->accept();
            return true;
        }
        break;
    }
    case QEvent::KeyPress:
        // keyDown's answer decides whether the input still sees the key; true swallows it.
        return keyDown(static_cast<QKeyEvent*>(event));
    case QEvent::KeyRelease:
        keyUp(static_cast<QKeyEvent*>(event));
        // Releases always go on to the input after keyUp.
        return false;
    case QEvent::ContextMenu:
        // The box's own menu replaces the line edit's standard one.
        showMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    case QEvent::MouseMove:
        // The input has mouse tracking on, so an edit made without a key, such as a drop, is
        // reported at the next mouse move over it.
        if (m_pageReady)
            DetectChanges();
        break;
    case QEvent::FocusIn:
        m_focusGiven = true;
        break;
    case QEvent::FocusOut:
        // A focus loss to a popup, such as the box's own menu, keeps the selection the menu
        // commands act on. Other focus losses clear it, once per focus gained.
        if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason && m_pageReady && m_focusGiven) {
            m_input->deselect(); // no visible selection is left behind
            m_focusGiven = false;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

bool HtmlTextBox::keyDown(QKeyEvent* event) {
    // Before the first load every key is swallowed.
    if (!m_pageReady)
        return true;
    const int vk = platform::Keys::ToVirtualKey(event);
    const bool ctrl = isCtrl(event);
    // The key and modifiers are recorded for keyUp, which acts only on releases whose press it
    // saw.
    m_lastKeyCode = vk;
    m_lastShift = event->modifiers().testFlag(Qt::ShiftModifier);
    m_lastCtrl = ctrl;
    // Up, Down and F5 are swallowed and nothing is done with them.
    if (vk == VkUp || vk == VkDown)
        return true;
    if (vk == VkEscape) {
        // Escape is reported at once, on the press. Enter waits for its release.
        emit KeyPress(27);
        return true;
    }
    if (vk == VkF5)
        return true;
    if (!ctrl) {
        // Enter does nothing in a single-line input; it is taken here so that it does not also reach
        // the window's default button (the host acts on KeyPress 13 at the release).
        return vk == VkReturn;
    }
    switch (vk) {
    case VkRight:
        if (m_withLangTools)
            ControlHooks::ForwardActivePlayer();
        return true;
    case VkLeft:
        if (m_withLangTools)
            ControlHooks::RewindActivePlayer();
        return true;
    case VkSpace:
        if (m_withLangTools)
            ControlHooks::TogglePlayPause();
        return true;
    // Ctrl+F is swallowed here and acted on at the release in keyUp. Ctrl+P, Ctrl+N and Ctrl+O are
    // only swallowed.
    case 'F':
    case 'P':
        return true;
    case 'V':
        if (!m_Locked)
            paste();
        return true;
    case 'C':
        copy();
        return true;
    case 'X':
        if (!m_Locked)
            cut();
        return true;
    case 'N':
    case 'O':
        return true;
    default:
        // Other Ctrl keys, Ctrl+Enter among them, go on to the line edit's own handling.
        return false;
    }
}

void HtmlTextBox::keyUp(QKeyEvent* event) {
    // Auto-repeated releases are ignored, so a held key acts only once.
    if (!m_pageReady || event->isAutoRepeat())
        return;
    const int vk = platform::Keys::ToVirtualKey(event);
    if ((vk == VkReturn && m_lastKeyCode != VkReturn) || (vk == VkEscape && m_lastKeyCode != VkEscape))
        return; // its key-down went elsewhere (the Enter that closed a dialog)
    if (vk == VkReturn) {
        // Taken once: a later release without its own key-down here (the Enter that closed a message
        // box the host showed for this one) must not raise KeyPress again.
        m_lastKeyCode = -1;
        emit KeyPress(13);
        return;
    }
    // Every other release checks the input for a change, so typing raises Change at each key
    // release.
    DetectChanges();
    // The first release after a Ctrl+F press, of either F or Ctrl, starts the search with the
    // selection passed through StringMod::TrimBlanks. The record is cleared, so the second release
    // does not start the search again.
    if (m_lastKeyCode == 'F' && m_lastCtrl) {
        m_lastKeyCode = -1;
        m_lastCtrl = false;
        if (m_withLangTools)
            ControlHooks::HotKeyCtlF(StringMod::TrimBlanks(SelText()));
    } else {
        // Every other release clears the record, so the Ctrl+F check only ever sees a fresh press.
        m_lastKeyCode = -1;
        m_lastShift = false;
        m_lastCtrl = false;
    }
}

void HtmlTextBox::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeInput();
}

void HtmlTextBox::placeInput() {
    // The input spans the full width, 2 pixels from the top, at its preferred height; the box's
    // own background shows around it.
    m_input->setGeometry(0, 2, width(), m_input->sizeHint().height());
}
