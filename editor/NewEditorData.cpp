// The card in and out of the editor: the front's text and the back's HTML, the selection, the focus
// moving between front and back, and which parts show.

#include "editor/CardBackDocument.h"
#include "editor/EditorData.h"
#include "editor/NewEditor.h"
#include "platform/gui/Browser.h"
#include "store/BaseMod.h"
#include "store/StringModHtml.h"

#include <QPointer>

using platform::Browser;

QString NewEditor::GetSelectedText() {
    if (!ActiveDoc)
        return QString();
    const QString selected = ActiveDoc->selectedText();
    // The front's text is read as HTML once more, as the shortcut keys read it.
    return ActiveDoc == CardFrontDoc ? StringMod::HtmlToPlainText(selected) : selected;
}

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
    return activeSelection().type != QLatin1String("none");
}

void NewEditor::CardBackVisibility(bool val) {
    EditorCardBackVisibility = val;
    if (ToolbarOn)
        ToolbarOn = val;
    if (val && !EditorReadOnly)
        ToolbarOn = true;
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
    if (EditorDocument)
        CardBackDocument::SetBodyEditable(*EditorDocument, !val);
    if (!self)
        return;
    if (CardFrontDoc && FrontTextArea)
        CardFrontDoc->evaluate(QStringLiteral("if(window.FrontTextArea)window.FrontTextArea.readOnly=%1;")
                                   .arg(val ? QStringLiteral("true") : QStringLiteral("false")));
    if (!self)
        return;
    if (val)
        ToolbarOn = false;
    else if (EditorCardBackVisibility)
        ToolbarOn = true;
    ArrangeDivs();
    if (!self)
        return;
    if (val)
        AttachImagesEventsWhentoggle2ReadOnly();
}

void NewEditor::SelectAllBack() {
    if (EditorDocument)
        EditorDocument->execCommand(QStringLiteral("selectAll"));
}

QString NewEditor::getFrontData() {
    if (!CardFrontDoc || !FrontTextArea)
        return QString();
    return CardFrontDoc->evaluate(QStringLiteral("window.FrontTextArea?window.FrontTextArea.value:''")).toString();
}

void NewEditor::setFrontData(const QString& text) {
    if (!CardFrontDoc || !FrontTextArea)
        return;
    QPointer<NewEditor> self(this);
    // A new value puts the caret at its end; the learner sees the first line all the same.
    CardFrontDoc->evaluate(QStringLiteral("(function(v){var t=window.FrontTextArea;if(!t)return;t.scrollTop=0;"
                                          "t.value=v;t.scrollTop=0;})(%1)")
                               .arg(Browser::jsString(text)));
    if (self)
        refreshFrontState();
}

QString NewEditor::getBackData() {
    if (!EditorDocument)
        return QString();
    return CardBackDocument::BodyHtml(*EditorDocument);
}

void NewEditor::setBackData(const QString& htmlText) {
    if (!EditorDocument)
        return;
    QPointer<NewEditor> self(this);
    ClearSelection();
    if (!self)
        return;
    const bool ok = CardBackDocument::SetBodyHtml(*EditorDocument,
                                                  EditorData::RelocateImageSources(htmlText, BaseMod::MediaFolder));
    if (!self || !ok)
        return;
    scrolltop0();
    if (self && EditorReadOnly)
        AttachImagesEventsWhentoggle2ReadOnly();
}

void NewEditor::ClearSelection() {
    const QString clear = QStringLiteral("(function(){var s=window.getSelection();if(s)s.removeAllRanges();"
                                         "var t=window.FrontTextArea;if(t)t.setSelectionRange(t.selectionEnd,"
                                         "t.selectionEnd);})()");
    QPointer<NewEditor> self(this);
    if (EditorDocument)
        EditorDocument->evaluate(clear);
    if (self && CardFrontDoc)
        CardFrontDoc->evaluate(clear);
}

void NewEditor::FocusBackElement() {
    if (!EditorDocument)
        return;
    QPointer<NewEditor> self(this);
    if (!BackWB->inputWidget() || !BackWB->inputWidget()->hasFocus())
        BackWB->focusPage();
    // The caret or selection the back last had, unless the back's content changed since; a back that
    // never had one gets the caret at its start.
    EditorDocument->evaluate(QStringLiteral(
        "(function(){var b=document.body;if(!b)return;b.focus();var s=window.getSelection();"
        "var r=window.__mnemoraLastRange;"
        "if(r&&r.startContainer.isConnected&&b.contains(r.startContainer)){s.removeAllRanges();s.addRange(r);}"
        "else if(!s.rangeCount||!b.contains(s.getRangeAt(0).startContainer)){"
        "r=document.createRange();r.setStart(b,0);r.collapse(true);s.removeAllRanges();s.addRange(r);}})()"));
    if (self)
        ActiveDoc = EditorDocument;
}

void NewEditor::FocusFrontElement() {
    if (!CardFrontDoc)
        return;
    QPointer<NewEditor> self(this);
    if (!FrontWB->inputWidget() || !FrontWB->inputWidget()->hasFocus())
        FrontWB->focusPage();
    CardFrontDoc->evaluate(QStringLiteral("if(document.body)document.body.focus();"));
    if (!self)
        return;
    ActiveDoc = CardFrontDoc;
    if (FrontTextArea && FrontWB->isVisible())
        CardFrontDoc->evaluate(QStringLiteral("if(window.FrontTextArea)window.FrontTextArea.focus();"));
}

void NewEditor::scrolltop0() {
    if (EditorDocument)
        EditorDocument->run(QStringLiteral("window.scrollTo(0,0);"));
}
