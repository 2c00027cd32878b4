// The documents' events (focus, mouse-up, mouse-out and the rest, handed on), and the word-selection bar
// they drive on the study screen.

#include "controls/FlyFrm.h"
#include "controls/FormsModule.h"
#include "controls/MainWindowModeSource.h"
#include "controls/mCommon.h"
#include "editor/NewEditor.h"
#include "platform/gui/Browser.h"
#include "store/StringMod.h"
#include "store/StringModHtml.h"

#include <QPointer>

namespace {

// The one selection bar of the program, made when first shown; it deletes itself when closed.
QPointer<FlyFrm>& Bar() {
    // The QPointer turns null by itself once the bar is deleted, so every check below sees a
    // missing bar rather than a dangling one.
    static QPointer<FlyFrm> bar;
    return bar;
}

// Tests the screen cursor against the bar, so the hiding code can keep the bar open while the
// pointer is over it.
bool CursorInBar() {
    return FormsModule::IsPointInWindow(Bar().data(), mCommon::CursorX(), mCommon::CursorY());
}

constexpr qint32 StudyMode = 5;

} // namespace

void NewEditor::closeFlyFrm() {
    if (Bar())
        Bar()->close();
}

// Each front event goes to one handler by its type. Anything other than mouseup, mouseout or a
// height report goes to noteFrontState, and an input on the text area is then also handled below.
void NewEditor::onFrontEvent(const QVariantMap& event) {
    if (!CardFrontDoc)
        return;
    const QString type = event.value(QStringLiteral("type")).toString();
    if (type == QLatin1String("mouseup"))
        CardFrontDoc_onmouseup();
    else if (type == QLatin1String("mouseout"))
        CardFrontDoc_onmouseout();
    else if (type == QLatin1String("mnemorafrontheight"))
        onFrontHeight(event.value(QStringLiteral("detail")).toMap().value(QStringLiteral("height"), -1).toInt());
    else
        noteFrontState(event);
    if (type == QLatin1String("input") &&
        event.value(QStringLiteral("targetTag")).toString() == QLatin1String("TEXTAREA")) {
        // The learner's text: read from the page again, noticed at once (the length limit, the host).
        m_frontKnown = false;
        m_frontEdited = true;
        // The text is checked and reported only while the front is shown. The two flags above are
        // set either way.
        if (EditorCardFrontVisibility)
            frontTextNoticed(event.value(QStringLiteral("value")).toString());
    }
}

// Each back event goes to one handler. A selectionchange only stores the reported selection, and
// an input marks the back text as unread and edited.
void NewEditor::onBackEvent(const QVariantMap& event) {
    if (!EditorDocument)
        return;
    const QString type = event.value(QStringLiteral("type")).toString();
    if (type == QLatin1String("mouseup"))
        EditorDocument_onmouseup();
    else if (type == QLatin1String("mouseout"))
        EditorDocument_onmouseout();
    else if (type == QLatin1String("selectionchange"))
        m_backSelection = event.value(QStringLiteral("selection")).toString();
    else if (type == QLatin1String("dblclick"))
        EditorDocument_ondblclick();
    else if (type == QLatin1String("input")) {
        m_backKnown = false;
        m_backEdited = true;
    } else if (type == QLatin1String("mnemoraforward"))
        onForwardedMouseUp();
}

// ActiveDoc decides which document the menu's edit commands and the selection reading use.
void NewEditor::CardFrontDoc_onfocusin() {
    ActiveDoc = CardFrontDoc;
}

void NewEditor::EditorDocument_onfocusin() {
    ActiveDoc = EditorDocument;
    // Removes the front's page selection and collapses its text area's range to its end, so the
    // front keeps no selection while the back has focus.
    if (CardFrontDoc)
        CardFrontDoc->run(QStringLiteral("(function(){var s=window.getSelection();if(s)s.removeAllRanges();"
                                         "var t=window.FrontTextArea;if(t)t.setSelectionRange(t.selectionEnd,"
                                         "t.selectionEnd);})()"));
}

// Answers "text" with the selected text, or "none". A focused text area is read from its own
// selection range. A failed script or no active document leaves the default Selection.
NewEditor::Selection NewEditor::activeSelection() {
    Selection selection;
    if (!ActiveDoc)
        return selection;
    bool ok = false;
    const QVariantList answer =
        ActiveDoc
            ->evaluate(QStringLiteral("(function(){var a=document.activeElement;"
                                      "if(a&&a.tagName==='TEXTAREA'&&typeof a.selectionStart==='number')"
                                      "return [a.selectionStart!==a.selectionEnd?'text':'none',"
                                      "a.value.substring(a.selectionStart,a.selectionEnd)];"
                                      "var s=window.getSelection();if(!s)return ['none',''];"
                                      "return [s.type==='Range'?'text':'none',s.toString()];})()"),
                       &ok)
            .toList();
    if (ok && answer.size() == 2) {
        selection.type = answer.at(0).toString();
        selection.text = answer.at(1).toString();
    }
    return selection;
}

void NewEditor::CardFrontDoc_onmouseup() {
    // The bar is offered only for editor type 3, and only with the selection bar setting on.
    if (!ActiveDoc || !FormsModule::WordSelectionBarEnabled || m_EditorType != 3)
        return;
    QPointer<NewEditor> self(this);
    const Selection selection = activeSelection();
    if (!self || selection.type != QLatin1String("text"))
        return;
    // The selected text as the shortcut keys read it: the front's passes the HTML reading once more.
    SelText = ActiveDoc == CardFrontDoc ? StringMod::HtmlToPlainText(selection.text) : selection.text;
    // false marks the selection as made in the front.
    selectionMade(false);
}

void NewEditor::EditorDocument_onmouseup() {
    if (!ActiveDoc || !FormsModule::WordSelectionBarEnabled || m_EditorType != 3)
        return;
    QPointer<NewEditor> self(this);
    const Selection selection = activeSelection();
    if (!self || selection.type != QLatin1String("text"))
        return;
    SelText = StringMod::HtmlToPlainText(selection.text);
    selectionMade(true);
}

// A blank selection stops the hide timer and closes the bar. Otherwise a visible bar's hide
// countdown is stopped, the side is stored for the mouse-out checks, and SelTimer then shows the
// bar.
void NewEditor::selectionMade(bool inBack) {
    if (StringMod::TrimBlanks(SelText).isEmpty()) {
        HideFlyFrmTimer.stop();
        closeFlyFrm();
        return;
    }
    if (Bar() && Bar()->isVisible()) {
        HideFlyFrmTimer.stop();
        HideFlyFrmTimer.setInterval(0);
    }
    SelectionInBack = inBack;
    SelTimer.start();
}

void NewEditor::SelTimer_Timer() {
    if (m_EditorType != 3)
        return;
    const QString trimmed = StringMod::TrimBlanks(SelText);
    // Selections of 50 characters or more, e.g. one of 60, get no bar, and the bar appears only in
    // study mode. SelTimer stops either way, so each selection is shown at most once.
    if (!trimmed.isEmpty() && trimmed.size() < 50 && MainWindowModeSource::Mode() == StudyMode) {
        // A bar that was closed is on its way out (it deletes itself): a new one takes its place.
        if (!Bar() || !FormsModule::FlyFrmOpen)
            Bar() = new FlyFrm(ParentForm());
        FlyFrm* bar = Bar().data();
        bar->searchtxt = SelText;
        const int x = mCommon::CursorX();
        const int y = mCommon::CursorY();
        // The bar goes 50 above the cursor unless that would reach 0 or less; e.g. a cursor at y
        // 30 keeps the bar at 30.
        bar->move(x, y - 50 > 0 ? y - 50 : y);
        // The bar never takes the activation from the study screen (it is a tool-tip window shown
        // without activating).
        bar->show();
        bar->raise();
        // From 1.5 seconds after showing, the hide timer checks whether the cursor has left the
        // bar.
        HideFlyFrmTimer.setInterval(1500);
        HideFlyFrmTimer.start();
    }
    SelTimer.stop();
}

// While the cursor stays inside the bar, the timer keeps running and checks again. The first tick
// with the cursor outside closes the bar.
void NewEditor::HideFlyFrmTimer_Timer() {
    if (CursorInBar())
        return;
    HideFlyFrmTimer.stop();
    HideFlyFrmTimer.setInterval(0);
    closeFlyFrm();
}

// Leaving the front closes an open bar only when its selection was made in the front and the
// cursor is not on the bar.
void NewEditor::CardFrontDoc_onmouseout() {
    if (!FormsModule::FlyFrmOpen || CursorInBar() || SelectionInBack)
        return;
    HideFlyFrmTimer.stop();
    HideFlyFrmTimer.setInterval(0);
    closeFlyFrm();
}

// This mirrors the front's check: leaving the back closes only a bar whose selection was made in
// the back.
void NewEditor::EditorDocument_onmouseout() {
    if (!FormsModule::FlyFrmOpen || CursorInBar() || !SelectionInBack)
        return;
    HideFlyFrmTimer.stop();
    HideFlyFrmTimer.setInterval(0);
    closeFlyFrm();
}
