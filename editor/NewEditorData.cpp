// The card in and out of the editor: the front's text and the back's HTML, the selection, the focus
// moving between front and back, and which parts show.

#include "editor/CardBackDocument.h"
#include "editor/EditorData.h"
#include "editor/NewEditor.h"
#include "platform/gui/Browser.h"
#include "store/BaseMod.h"
#include "store/StringModHtml.h"

#include <QPointer>
#include <utility>

using platform::Browser;

namespace {

// The card's texts are waited for as long as their page lives: on a loaded machine a page can answer
// long after the usual ten seconds, and a slow answer taken for a failed read would refuse a save
// that goes through. A page whose renderer dies ends the wait at once; only a page that hangs is
// waited for this long.
constexpr int kCardTextReadMs = 120000;

} // namespace

QString NewEditor::GetSelectedText() {
    if (!ActiveDoc)
        return QString();
    const QString selected = ActiveDoc->selectedText();
    // The front's text is read as HTML once more, as the shortcut keys read it.
    return ActiveDoc == CardFrontDoc ? StringMod::HtmlToPlainText(selected) : selected;
}

// Waits for the page's answer. In a focused text area, the selected part of its value comes back
// as plain text. Otherwise it is the HTML of the first range, cloned into a div. No range, or a
// failed read, gives an empty string.
QString NewEditor::getSelectionHtml() {
    if (!ActiveDoc)
        return QString();
    bool ok = false;
    const QString html =
        ActiveDoc
            ->evaluate(
                QStringLiteral("(function(){var a=document.activeElement;"
                               "if(a&&a.tagName==='TEXTAREA')return a.value.substring(a.selectionStart,"
                               "a.selectionEnd);var s=window.getSelection();"
                               "if(!s||s.type!=='Range'||!s.rangeCount)return '';"
                               "var d=document.createElement('div');d.appendChild(s.getRangeAt(0).cloneContents());"
                               "return d.innerHTML;})()"),
                &ok)
            .toString();
    return ok ? html : QString();
}

bool NewEditor::isthereSelection() {
    // Any selection type other than "none" counts, whichever document is active.
    return activeSelection().type != QLatin1String("none");
}

void NewEditor::CardBackVisibility(bool val) {
    // Hiding the back turns the toolbar off; showing it keeps the current state, except that an
    // editable editor always shows it. For example, val false gives ToolbarOn false, and val true
    // while read-only with the toolbar off keeps it off.
    EditorCardBackVisibility = val;
    if (ToolbarOn)
        ToolbarOn = val;
    if (val && !EditorReadOnly)
        ToolbarOn = true;
    // Layout is skipped while the editor is hidden.
    if (isVisible())
        ArrangeDivs();
}

void NewEditor::CardFrontVisibility(bool val) {
    EditorCardFrontVisibility = val;
    ArrangeDivs();
}

void NewEditor::toolbarVisible(bool val) {
    ToolbarOn = val;
    ArrangeDivs();
}

void NewEditor::toggleReadOnly(bool val) {
    QPointer<NewEditor> self(this);
    EditorReadOnly = val;
    if (!val) {
        // What the learner may change now is read from the pages again, and the next card gets fresh ones.
        m_frontKnown = m_backKnown = false;
        // Marking both sides edited makes the next showCard build a fresh text area and back
        // document.
        m_frontEdited = m_backEdited = true;
    }
    // Both pages follow the new state: the back body's editability and the text area's readOnly.
    if (EditorDocument)
        CardBackDocument::SetBodyEditable(*EditorDocument, !val);
    if (CardFrontDoc && FrontTextArea)
        CardFrontDoc->run(QStringLiteral("if(window.FrontTextArea)window.FrontTextArea.readOnly=%1;")
                              .arg(val ? QStringLiteral("true") : QStringLiteral("false")));
    // Read-only hides the toolbar; editable shows it only while the back is visible.
    if (val)
        ToolbarOn = false;
    else if (EditorCardBackVisibility)
        ToolbarOn = true;
    ArrangeDivs();
    // ArrangeDivs may end in the editor's deletion; the guard stops before any member is used.
    if (!self)
        return;
    if (val)
        AttachImagesEventsWhentoggle2ReadOnly();
}

void NewEditor::SelectAllBack() {
    if (EditorDocument)
        EditorDocument->execCommand(QStringLiteral("selectAll"));
}

QString NewEditor::getFrontData(bool* ok) {
    // ok turns true only on a successful read or a cached text. It stays false with no front page
    // or text area, after a failed read, or when the editor was deleted during the wait.
    if (ok)
        *ok = false;
    if (!CardFrontDoc || !FrontTextArea)
        return QString();
    // While the learner cannot change it, the text the page gave last.
    if (EditorReadOnly && m_frontKnown) {
        if (ok)
            *ok = true;
        return m_frontText;
    }
    QPointer<NewEditor> self(this);
    bool read = false;
    const QString text =
        CardFrontDoc
            ->evaluate(QStringLiteral("window.FrontTextArea?window.FrontTextArea.value:''"), &read, kCardTextReadMs)
            .toString();
    // The text is cached only while read-only, since an editable area can change at any moment
    // without the cache knowing.
    if (self && read && EditorReadOnly) {
        m_frontText = text;
        m_frontKnown = true;
    }
    // On failure the text may still be returned, but ok is false; callers go by ok, not by the
    // text.
    if (ok)
        *ok = self && read;
    return text;
}

void NewEditor::setFrontData(const QString& text) {
    if (!CardFrontDoc || !FrontTextArea)
        return;
    QPointer<NewEditor> self(this);
    m_frontKnown = false;
    // Each write takes a new generation, so frontTextSet ignores a late answer to an older write.
    const int generation = ++m_frontGeneration;
    // The pane less 6 pixels: a 306-pixel pane fits 300, and one narrower than 6 gives 0. While
    // hidden, null is passed, the area is not fitted, and m_frontFitWidth keeps its old value.
    const int width = qMax(0, FrontWB->width() - 6);
    if (!FrontWB->isHidden())
        m_frontFitWidth = width;
    // A new value puts the caret at its end; the learner sees the first line all the same.
    CardFrontDoc->run(
        QStringLiteral("(function(v,w){var t=window.FrontTextArea;if(!t)return null;t.scrollTop=0;"
                       "t.value=v;t.scrollTop=0;"
                       "return [t.value,w===null?null:window.__mnemoraFitFront(w)];})(%1,%2)")
            .arg(Browser::jsString(text), FrontWB->isHidden() ? QStringLiteral("null") : QString::number(width)),
        [self, generation](const QVariant& answer) {
            if (self)
                self->frontTextSet(generation, answer);
        });
}

void NewEditor::frontTextSet(int generation, const QVariant& answer) {
    const QVariantList set = answer.toList();
    // Two separate checks. The first feeds the shown-card report when this answer belongs to the
    // write noted by noteShownCard. The second updates the cache only if no newer write has
    // started. A null answer (no text area) passes neither.
    if (generation == m_shown.frontGeneration && set.size() == 2) {
        m_shown.front = set.at(0).toString();
        reportShownCard();
    }
    if (generation != m_frontGeneration || set.size() != 2)
        return;
    m_frontText = set.at(0).toString();
    m_frontKnown = true;
    m_frontLength = int(m_frontText.size());
    m_frontSelection.clear();
    // The height is null when the pane was hidden at the time of the write.
    if (!set.at(1).isNull())
        onFrontHeight(set.at(1).toInt());
    noticeFrontLater(m_frontText);
}

// Works like getFrontData, but a failed read returns an empty string.
QString NewEditor::getBackData(bool* ok) {
    if (ok)
        *ok = false;
    if (!EditorDocument)
        return QString();
    if (EditorReadOnly && m_backKnown) {
        if (ok)
            *ok = true;
        return m_backHtml;
    }
    QPointer<NewEditor> self(this);
    bool read = false;
    const QString html =
        EditorDocument->evaluate(QStringLiteral("document.body?document.body.innerHTML:''"), &read, kCardTextReadMs)
            .toString();
    // Nothing is cached after a failed read or a deletion during the wait.
    if (!self || !read)
        return QString();
    if (EditorReadOnly) {
        m_backHtml = html;
        m_backKnown = true;
    }
    if (ok)
        *ok = true;
    return html;
}

void NewEditor::setBackData(const QString& htmlText) {
    if (!EditorDocument)
        return;
    QPointer<NewEditor> self(this);
    // The front's selection is cleared first: the text area's range collapses to its end.
    if (CardFrontDoc)
        CardFrontDoc->run(QStringLiteral("(function(){var s=window.getSelection();if(s)s.removeAllRanges();"
                                         "var t=window.FrontTextArea;"
                                         "if(t)t.setSelectionRange(t.selectionEnd,t.selectionEnd);})()"));
    m_backKnown = false;
    const int generation = ++m_backGeneration;
    // A binding generation is taken only while read-only. -1 makes the page answer null in place
    // of the mark script's result, and backTextSet then adopts nothing.
    const int binding = EditorReadOnly ? Forwarders.nextGeneration() : -1;
    // No selection, the card's HTML, the top in view and, while read-only, its pictures bound.
    EditorDocument->run(QStringLiteral("(function(h,g){var s=window.getSelection();if(s)s.removeAllRanges();"
                                       "var b=document.body;if(!b)return null;b.innerHTML=h;window.scrollTo(0,0);"
                                       "return [b.innerHTML,g<0?null:%1];})(%2,%3)")
                            .arg(ForwardBinding::MarkScript(),
                                 Browser::jsString(EditorData::RelocateImageSources(htmlText, BaseMod::MediaFolder)),
                                 QString::number(binding)),
                        [self, generation, binding](const QVariant& answer) {
                            if (self)
                                self->backTextSet(generation, binding, answer);
                        });
}

void NewEditor::backTextSet(int generation, int binding, const QVariant& answer) {
    const QVariantList set = answer.toList();
    // Same two checks as frontTextSet; the marks the page returned are adopted only for the newest
    // write.
    if (generation == m_shown.backGeneration && set.size() == 2) {
        m_shown.back = set.at(0).toString();
        reportShownCard();
    }
    if (generation != m_backGeneration || set.size() != 2)
        return;
    m_backHtml = set.at(0).toString();
    m_backKnown = true;
    if (binding >= 0)
        Forwarders.adopt(binding, set.at(1).toList());
}

void NewEditor::noteShownCard(int frontGeneration, int backGeneration) {
    // Records which front and back writes make up the card just shown. reportShownCard emits it
    // once both answers are in.
    m_shown = ShownCard{frontGeneration, backGeneration, std::nullopt, std::nullopt};
}

void NewEditor::reportShownCard() {
    if (!m_shown.front || !m_shown.back)
        return;
    // Resetting m_shown makes each shown card emit at most once.
    const ShownCard shown = std::exchange(m_shown, ShownCard{});
    emit cardShown(*shown.front, *shown.back);
}

void NewEditor::ClearSelection() {
    // The same script runs in both pages: it removes the page selection and collapses the text
    // area's range.
    const QString clear = QStringLiteral("(function(){var s=window.getSelection();if(s)s.removeAllRanges();"
                                         "var t=window.FrontTextArea;if(t)t.setSelectionRange(t.selectionEnd,"
                                         "t.selectionEnd);})()");
    if (EditorDocument)
        EditorDocument->run(clear);
    if (CardFrontDoc)
        CardFrontDoc->run(clear);
}

void NewEditor::FocusBackElement() {
    if (!EditorDocument)
        return;
    // The widget gets native focus only when its input widget lacks it. The page's focus script
    // then runs, and ActiveDoc points later commands at the back.
    if (!BackWB->inputWidget() || !BackWB->inputWidget()->hasFocus())
        BackWB->focusPage();
    EditorDocument->run(CardBackDocument::FocusScript());
    ActiveDoc = EditorDocument;
}

void NewEditor::FocusFrontElement() {
    if (!CardFrontDoc)
        return;
    if (!FrontWB->inputWidget() || !FrontWB->inputWidget()->hasFocus())
        FrontWB->focusPage();
    // The text area is focused only while the front pane is visible; otherwise only the body is.
    const bool area = FrontTextArea && FrontWB->isVisible();
    CardFrontDoc->run(
        QStringLiteral("if(document.body)document.body.focus();%1")
            .arg(area ? QStringLiteral("if(window.FrontTextArea)window.FrontTextArea.focus();") : QString()));
    ActiveDoc = CardFrontDoc;
}

void NewEditor::scrolltop0() {
    if (EditorDocument)
        EditorDocument->run(QStringLiteral("window.scrollTo(0,0);"));
}
