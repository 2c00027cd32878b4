/*
 * Builds the card back template once and produces the scripts that complete, rebuild, read, lock
 * and focus a page written from it. The template's own inline script and its body's second style
 * attribute are supplied by Prepare and CompleteScript instead. A page therefore needs Prepare on
 * its browser before its first load, and CompleteScript after each template is written;
 * RebuildScript ends by running CompleteScript itself. BodyHtml, SetBodyEditable and FocusScript
 * then work on whatever body the page holds.
 */
#include "editor/CardBackDocument.h"

#include "platform/gui/Browser.h"

using platform::Browser;

namespace {

// Every picture of a back at least 24 x 24 pixels and at most two thirds of the screen height and two
// fifths of its width.
const char* const ImgStyleDimensionsJs = R"JS(function imgStyleDimensions() {
    var css = "img {   margin:1px 1px;     min-height: 24px;     min-width: 24px; ";
    css += "max-height:" + (screen.height / 1.5) + "px; ";
    css += "max-width:" + (screen.width / 2.5) + "px; ";
    css += "} ";
    var style = document.createElement("style");
    style.setAttribute("type", "text/css");
    if (style.styleSheet) {
        style.styleSheet.cssText = css;
    } else {
        style.appendChild(document.createTextNode(css));
    }
    document.getElementsByTagName("head")[0].appendChild(style);
})JS";

const char* const SecondStyle =
    "margin: 0px 0px; padding: 0px 0px;  font-family: Arial Unicode MS; word-wrap: break-word;";

} // namespace

namespace CardBackDocument {

const QString& BodySecondStyle() {
    // Built on the first call and kept for the program's life, so callers may hold on to the
    // returned reference.
    static const QString style = QString::fromLatin1(SecondStyle);
    return style;
}

const QString& BackHTMLTxt() {
    // The body carries two style attributes, and the second one holds BodySecondStyle's
    // declarations, which CompleteScript later appends to the first. The embedded script is the
    // same text that Prepare registers.
    static const QString text =
        QStringLiteral("<HTML><head><meta charset=\"utf-8\">"
                       "<meta http-equiv=\"X-UA-Compatible\" content=\"IE=8\">"
                       "<style type=\"text/css\">P{   margin: 0; padding: 0;}</style>\n"
                       "<script type=\"text/javascript\">\n") +
        QString::fromLatin1(ImgStyleDimensionsJs) +
        QStringLiteral("\n</script></head>"
                       "<BODY style=\"overflow-y: scroll; background-color:rgb(240, 240, 240);\" style=\"") +
        BodySecondStyle() + QStringLiteral("\" contentEditable=\"false\"></BODY></HTML>");
    return text;
}

void Prepare(Browser& browser) {
    browser.addUserScript(QStringLiteral("mnemora-card-back"), QString::fromLatin1(ImgStyleDimensionsJs));
}

QString CompleteScript() {
    // Appends a blank and then the declarations. A body style of "overflow-y: scroll; ..." gains "
    // margin: 0px 0px; ..." after its last semicolon, so the result stays one valid declaration
    // list.
    return QStringLiteral("(function(){var b=document.body;if(!b)return false;"
                          "b.setAttribute('style',(b.getAttribute('style')||'')+' '+%1);return true;})()")
        .arg(Browser::jsString(BodySecondStyle()));
}

QString RebuildScript() {
    // Parses the template off-screen, swaps its root element in for the page's root, then returns
    // whatever CompleteScript's expression gives for the new body.
    return QStringLiteral("(function(h){var d=new DOMParser().parseFromString(h,'text/html');"
                          "document.replaceChild(document.adoptNode(d.documentElement),document.documentElement);"
                          "return %1;})(%2)")
        .arg(CompleteScript(), Browser::jsString(BackHTMLTxt()));
}

QString BodyHtml(Browser& page) {
    bool ok = false;
    const QString html = page.evaluate(QStringLiteral("document.body?document.body.innerHTML:''"), &ok).toString();
    // A failed evaluation and an empty body both give an empty string, so callers cannot tell the
    // two apart.
    return ok ? html : QString();
}

void SetBodyEditable(Browser& page, bool editable) {
    page.run(QStringLiteral("if(document.body)document.body.setAttribute('contentEditable',%1);")
                 .arg(Browser::jsString(editable ? QStringLiteral("True") : QStringLiteral("False"))));
}

QString FocusScript() {
    return QStringLiteral(
        "(function(){var b=document.body;if(!b)return;b.focus();var s=window.getSelection();"
        "var r=window.__mnemoraLastRange;"
        "if(r&&r.startContainer.isConnected&&b.contains(r.startContainer)){s.removeAllRanges();s.addRange(r);}"
        "else if(!s.rangeCount||!b.contains(s.getRangeAt(0).startContainer)){"
        "r=document.createRange();r.setStart(b,0);r.collapse(true);s.removeAllRanges();s.addRange(r);}})()");
}

} // namespace CardBackDocument
