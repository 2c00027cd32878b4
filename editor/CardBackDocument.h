#pragma once

#include <QString>

namespace platform {
class Browser;
}

// The card back document: the template that the card editor's back pane and the card back viewer write
// (kept here once), and what our scripts add to it. Its script and the second style attribute of its
// body are inert in our browser (page scripts are off; the engine keeps only the first attribute of a
// name), so our own script world supplies both.
namespace CardBackDocument {

// The template text.
const QString& BackHTMLTxt();
// The declarations of the body's second style attribute.
const QString& BodySecondStyle();

// Defines imgStyleDimensions() in our script world of the browser's every later page; call once per
// browser, before its first load.
void Prepare(platform::Browser& browser);
// A script that completes a freshly written template: the body's second style is added to its style.
// Returns true when the body was there.
QString CompleteScript();
// A script that puts a fresh document from the template in place of the page's (its undo history
// goes with the old body) and completes it, without loading a page; returns true when it did.
QString RebuildScript();

// The back's HTML (the body's content); "" when the page has no body or did not answer.
QString BodyHtml(platform::Browser& page);
// Lets the learner edit the body, or not (no wait).
void SetBodyEditable(platform::Browser& page, bool editable);
// A script statement that gives the body the focus with the caret or selection it last had, unless the
// content changed since; a body that never had one gets the caret at its start.
QString FocusScript();

} // namespace CardBackDocument
