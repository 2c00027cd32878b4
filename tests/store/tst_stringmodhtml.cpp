/*
 * Tests the HTML helpers of StringMod with Qt Test: turning markup into plain text, rewriting
 * picture addresses into the relative "./J/" form, the allowed-tag check, removing handlers and
 * script addresses, removing foreign content, finding local pictures, and right-to-left wrapping.
 * Each name_data slot fills a table of named columns, and Qt Test runs the slot of the same name
 * once per row, reading the columns with QFETCH. init hands BaseMod the data path of m_data, and
 * the rows that build media-folder addresses read that same folder. wrapRtl swaps
 * BaseMod::AppFolder and a language database for one row and then puts the folder back.
 */
#include "platform/Database.h"
#include "store/BaseMod.h"
#include "store/GraphicsModule.h"
#include "store/HtmlFragment.h"
#include "store/LanguageDatabase.h"
#include "store/StringModHtml.h"
#include "tests/support/TestSupport.h"

#include <QUrl>
#include <QtTest>

class tst_StringModHtml : public QObject {
    Q_OBJECT
private slots:
    void init();
    void plainText_data();
    void plainText();
    void resetImagesPath_data();
    void resetImagesPath();
    void resetImagesPathKeepsOtherMarkup();
    void allowedTags_data();
    void allowedTags();
    void removeActiveContent_data();
    void removeActiveContent();
    void removeActiveContentOfLargeInput_data();
    void removeActiveContentOfLargeInput();
    void removeForeignContent_data();
    void removeForeignContent();
    void existingLocalImage();
    void wrapRtl_data();
    void wrapRtl();

private:
    // Temporary folder object: its dataPath goes to BaseMod in init, and its mediaFolder, which
    // ends with a separator because the rows append file names to it directly, builds the picture
    // addresses the tests expect.
    testsupport::TempDataFolder m_data;
};

// Qt Test calls this before each test function, so every test sees BaseMod pointed at the same
// data folder.
void tst_StringModHtml::init() {
    BaseMod::SetDataPath(m_data.dataPath());
}

void tst_StringModHtml::plainText_data() {
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("null") << QVariant() << "";
    // A QVariant holding a null QString gives the same empty result as a QVariant with no value at
    // all.
    QTest::newRow("typed null") << QVariant(QMetaType::fromType<QString>()) << "";
    // Paragraphs are separated by a blank line, while br and div in the next rows give a single
    // line end.
    QTest::newRow("paragraphs") << QVariant("<p>a</p><p>b</p>") << "a\n\nb";
    // &nbsp; becomes U+00A0, not an ordinary space, so the white space collapsing in the next row
    // does not touch it.
    QTest::newRow("entities and tags") << QVariant("<b>fish</b> &amp; <i>chips</i>&nbsp;!")
                                       << QString("fish & chips\u00a0!");
    // Runs of blanks, tabs and line ends shrink to one space, and the ends are trimmed: "  a \n\t
    // b  " gives "a b".
    QTest::newRow("white space collapsed") << QVariant("  a \n\t b  ") << "a b";
    QTest::newRow("br and div") << QVariant("one<br>two<div>three</div>four") << "one\ntwo\nthree\nfour";
    QTest::newRow("script and style left out") << QVariant("x<script>alert(1)</script><style>p{}</style>y") << "xy";
    QTest::newRow("pre keeps spaces") << QVariant("<pre>a  b\nc</pre>") << "a  b\nc";
    QTest::newRow("unclosed and broken") << QVariant("<p>a<b>b<p>c") << "ab\n\nc";
    // A value that is not a string is read as its text, so the integer 42 gives "42".
    QTest::newRow("number") << QVariant(42) << "42";
    // Cells in a row are joined by a tab and rows by a line end: two cells then one cell gives
    // "a\tb\nc".
    QTest::newRow("table cells") << QVariant("<table><tr><td>a</td><td>b</td></tr><tr><td>c</td></tr></table>")
                                 << "a\tb\nc";
    // Text without tags, read without the parser where its references are everyday ones.
    QTest::newRow("everyday references")
        << QVariant("a &amp; b &lt;c&gt; &quot;d&quot; &apos;e&apos;&nbsp;f &#65;&#x42;&#x263a; &")
        << QString("a & b <c> \"d\" 'e'\u00a0f AB\u263a &");
    // &#128; comes out as U+20AC rather than as code point 128, and "&ampx" gives "&x" because amp
    // is read even without its semicolon; a&b, a lone "&" and the empty numeric references stay
    // literal.
    QTest::newRow("other references") << QVariant("&copy; &#128; &ampx a&b a& b &#;&#x;")
                                      << QString("\u00a9 \u20ac &x a&b a& b &#;&#x;");
    // CR LF and form feed turn into blanks, then collapse to one space; the control characters and
    // the two noncharacters each become U+FFFD (four in all), the surrogate pair survives as one
    // emoji, and NUL is dropped.
    QTest::newRow("characters the parser replaces")
        << QVariant(QString("a\r\nb\fc") + QChar(0x1) + QChar(0x7f) + QChar(0xfdd0) + QChar(0xfffe) + "|" +
                    QChar(0xd83d) + QChar(0xde00) + "|" + QChar(0) + "x")
        << QString("a b c\ufffd\ufffd\ufffd\ufffd|\U0001F600|x");
    // The parser's own rules for markup that is not closed or not nested as written.
    QTest::newRow("list items without ends")
        << QVariant("<ul><li>one<li>two<li>three</ul>after") << "one\ntwo\nthree\nafter";
    // An opening div closes the open paragraph, and the stray </p> after "four" opens and closes
    // an empty one, which gives the blank line before "five".
    QTest::newRow("paragraph closed by a block")
        << QVariant("<p>one<p>two<div>three</div>four</p>five") << "one\n\ntwo\n\nthree\nfour\n\nfive";
    // </b> ends the bold inside the paragraph, but "3" stays in that paragraph, so "2" and "3"
    // share one line.
    QTest::newRow("misnested bold and paragraph") << QVariant("<b>1<p>2</b>3</p>4") << "1\n\n23\n\n4";
    QTest::newRow("cells without ends") << QVariant("<table><tr><td>a<td>b<tr><td>c</table>d") << "a\tb\nc\nd";
    // Content inside a table but outside any cell is moved in front of the table, so "bold" comes
    // right after "A", before the cell text "1".
    QTest::newRow("text in a table comes before it") << QVariant("A<table><td>1</td><b>bold</b></table>") << "Abold\n1";
    // A stray </p> counts as an empty paragraph (a blank line), and </br> counts as a line break.
    QTest::newRow("stray end tags") << QVariant("a</p>b</br>c") << "a\n\nb\nc";
    // Opening h2 closes the open h1, so the three pieces of text land on three lines.
    QTest::newRow("headings close each other") << QVariant("<h1>head<h2>sub</h2>after") << "head\nsub\nafter";
    // Inside select the div tags are ignored, so the text runs on with no line ends.
    QTest::newRow("select ignores blocks") << QVariant("a<select><div>sd</div><option>o</select>b") << "asdob";
    // The inner table ends its own block, so "out" starts a new line.
    QTest::newRow("nested table") << QVariant("<table><tr><td><table><tr><td>in</td></tr></table>out</td></tr></table>")
                                  << "in\nout";
    // What the tokenizer decides: where tags, comments and raw text end.
    QTest::newRow("template left out") << QVariant("a<template>hidden<b>x</b></template>b") << "ab";
    // Script text ends only at </script>, so the "</b>" inside it is script text and is dropped
    // with it.
    QTest::newRow("end tag inside a script") << QVariant("a<script>if (a</b>) {}</script>b") << "ab";
    QTest::newRow("tags inside a comment") << QVariant("a<!-- <p>comment</p> -->b") << "ab";
    // A ">" inside a quoted value, in double or single quotes, does not end the tag.
    QTest::newRow("quoted > in an attribute") << QVariant("a<span title=\"x>y\">b</span><i class='p>q'>c</i>") << "abc";
    // xmp keeps tags and references literally and stands as a block with its own lines; textarea
    // keeps tags as text but decodes &amp; and stays inline.
    QTest::newRow("raw and escapable raw text")
        << QVariant("x<xmp><b>raw</b> &amp;</xmp>y<textarea><b>rc</b> &amp;</textarea>")
        << "x\n<b>raw</b> &amp;\ny<b>rc</b> &";
    // The doctype, the processing instruction and the odd end tags "</ x>" and "</>" are all
    // dropped without leaving text.
    QTest::newRow("declarations and odd end tags") << QVariant("a<!doctype html>b<?pi x?>c</ x>d</>e") << "abcde";
    // Inside svg the title text is dropped but the text element keeps its words, and math keeps
    // its text.
    QTest::newRow("svg and math keep their text")
        << QVariant("a<svg><title>t</title><text>s</text></svg><math><mi>m</mi></math>b") << "asmb";
    // Everything after plaintext is literal text to the end of the input, on a new line.
    QTest::newRow("plaintext to the end") << QVariant("x<plaintext><b>all</b>") << "x\n<b>all</b>";
    // Text that ends inside an unfinished tag or comment loses that tail, and only the text before
    // it is kept.
    QTest::newRow("text ends inside a tag") << QVariant("a<b class=\"x") << "a";
    QTest::newRow("text ends inside a comment") << QVariant("a<!--x") << "a";
    // Nesting deeper than the parser is given: the text stays, hidden content stays hidden.
    QTest::newRow("deep blocks") << QVariant(QString("<div>").repeated(10000) + "deep" +
                                             QString("</div>").repeated(10000) + "after")
                                 << "deep\nafter";
    // Even 300 levels deep, a script is still recognised and hidden, so only "shown" comes
    // through.
    QTest::newRow("script below deep blocks")
        << QVariant(QString("<div>").repeated(300) + "<script>hidden</script>shown") << "shown";
    // Nested templates below deep nesting stay hidden as a whole, including the "y" after the
    // inner one.
    QTest::newRow("template below deep blocks")
        << QVariant(QString("<div>").repeated(300) + "<template>hidden<template>x</template>y</template>shown")
        << "shown";
    // Raw xmp text stays literal below deep nesting, and the closing divs still end the block
    // before "z".
    QTest::newRow("raw text below deep blocks")
        << QVariant(QString("<div>").repeated(300) + "<xmp><p>raw</p></xmp>" + QString("</div>").repeated(300) + "z")
        << "<p>raw</p>\nz";
    // 5000 pairs of b and div that are never closed must still give the text once, with no line
    // ends.
    QTest::newRow("misnested bold and blocks") << QVariant(QString("<b><div>").repeated(5000) + "x") << "x";
    // 2000 open lists and items nest without end tags, and only the item text is left.
    QTest::newRow("deep list") << QVariant(QString("<ul><li>").repeated(2000) + "item") << "item";
}

void tst_StringModHtml::plainText() {
    QFETCH(QVariant, value);
    QFETCH(QString, text);
    // The result must equal the expected text exactly, so blanks, tabs and line ends all count.
    QCOMPARE(StringMod::HtmlToPlainText(value), text);
}

void tst_StringModHtml::resetImagesPath_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("expected");
    // File address of the media folder, the prefix that ResetCardImagesPath replaces with "./J/".
    const QString media = QUrl::fromLocalFile(m_data.mediaFolder()).toString();
    // The two inline data addresses must come through unchanged, since they do not point at the
    // media folder.
    const QString jpeg = "data:image/jpeg;base64,/9j/4AAQSkZJRg==";
    const QString png = "data:image/png;base64,iVBORw0KGgo=";
    // A picture directly in the media folder becomes "./J/" plus its file name, and the other
    // attributes keep their spacing.
    QTest::newRow("media folder") << "<img src=\"" + media + "pic.jpg\" alt = \"J\">"
                                  << "<img src=\"./J/pic.jpg\" alt = \"J\">";
    // The case of tag and attribute names is kept, the single quotes become double quotes, and the
    // blanks inside the quotes are trimmed.
    QTest::newRow("media folder, blanks, single quotes") << "<IMG alt=J SRC=' " + media + "pic.jpg '>"
                                                         << "<IMG alt=J SRC=\"./J/pic.jpg\">";
    // An unquoted relative J/ address gains the "./" prefix and double quotes, while an address
    // that already has "./J/" stays as it is.
    QTest::newRow("relative J/") << "<img src=J/a.png>"
                                 << "<img src=\"./J/a.png\">";
    QTest::newRow("relative ./J/ kept") << "<img src=\"./J/a.png\">"
                                        << "<img src=\"./J/a.png\">";
    QTest::newRow("inline jpeg") << "<img src=\"" + jpeg + "\">"
                                 << "<img src=\"" + jpeg + "\">";
    QTest::newRow("inline png") << "<img src=\"" + png + "\">"
                                << "<img src=\"" + png + "\">";
    QTest::newRow("web") << "<img src=\"https://example.org/J/x.png\">"
                         << "<img src=\"https://example.org/J/x.png\">";
    QTest::newRow("other local folder") << "<img src=\"file:///home/someone/Pictures/x.png\">"
                                        << "<img src=\"file:///home/someone/Pictures/x.png\">";
    QTest::newRow("other relative folder") << "<img src=\"K/x.png\">"
                                           << "<img src=\"K/x.png\">";
    // An address that climbs out of the media folder with ".." is left as written.
    QTest::newRow("dot-dot out of the media folder") << "<img src=\"" + media + "../ConfigDB.db\">"
                                                     << "<img src=\"" + media + "../ConfigDB.db\">";
    // Only files directly in the media folder are rewritten; an address in a subfolder stays
    // unchanged.
    QTest::newRow("sub folder of the media folder") << "<img src=\"" + media + "sub/x.png\">"
                                                    << "<img src=\"" + media + "sub/x.png\">";
    QTest::newRow("no img") << "<P>Hello <b>there</P>"
                            << "<P>Hello <b>there</P>";
    // Every img in the markup is rewritten, including the unquoted last one, and the alt value
    // with its comma is kept.
    QTest::newRow("two pictures and a marker")
        << "<img src=\"" + media + "a.jpg\"><img src=\"" + media +
               "audio.png\" alt = \"M, r_1.mp3\"><img src=" + media + "b.jpg>"
        << "<img src=\"./J/a.jpg\"><img src=\"./J/audio.png\" alt = \"M, r_1.mp3\"><img src=\"./J/b.jpg\">";
}

void tst_StringModHtml::resetImagesPath() {
    QFETCH(QString, html);
    QFETCH(QString, expected);
    // ResetCardImagesPath changes its argument in place, so the test compares the same variable
    // afterwards.
    StringMod::ResetCardImagesPath(html);
    QCOMPARE(html, expected);
}

void tst_StringModHtml::resetImagesPathKeepsOtherMarkup() {
    // Odd markup, comments, characters outside the BMP and a lone surrogate survive untouched.
    const QString media = QUrl::fromLocalFile(m_data.mediaFolder()).toString();
    const QString before = QString("<!-- note --><font COLOR=red>\U0001F600 caf\u00e9</FONT>") + QChar(0xD800) +
                           "<img\n  src = \"" + media + "p.jpg\"\n  alt=J  style='float:left'><p>x &lt; y</p>";
    // Only the src value differs from before; the line ends and blanks around "=" stay where they
    // were.
    const QString after = QString("<!-- note --><font COLOR=red>\U0001F600 caf\u00e9</FONT>") + QChar(0xD800) +
                          "<img\n  src = \"./J/p.jpg\"\n  alt=J  style='float:left'><p>x &lt; y</p>";
    QString html = before;
    StringMod::ResetCardImagesPath(html);
    QCOMPARE(html, after);
}

void tst_StringModHtml::allowedTags_data() {
    QTest::addColumn<QString>("html");
    // true means ContainUnAllowedTags reports markup outside the accepted tags.
    QTest::addColumn<bool>("unallowed");
    QTest::newRow("b and br") << "<b>x</b><br>" << false;
    QTest::newRow("font upper case") << "<FONT color=red>x</FONT>" << false;
    QTest::newRow("br/") << "<br/>" << false;
    QTest::newRow("no tags") << "plain text" << false;
    QTest::newRow("empty") << "" << false;
    // Each of these tags is accepted, and so is img with an unquoted src.
    QTest::newRow("all allowed")
        << "<p><span><strong><em><u><i><pre>x</pre></i></u></em></strong></span></p><img src=a>" << false;
    QTest::newRow("div") << "<div>x</div>" << true;
    QTest::newRow("body") << "<body>" << true;
    QTest::newRow("iframe") << "<iframe src=a>" << true;
    QTest::newRow("embed after em") << "<em>a</em><embed src=b>" << true;
    QTest::newRow("list") << "<ul><li>a</li></ul>" << true;
    // A comment counts as disallowed markup, as does a doctype in the next row.
    QTest::newRow("comment") << "<!-- x -->" << true;
    QTest::newRow("doctype") << "<!DOCTYPE html><b>x</b>" << true;
    // An empty "<>" does not hide the script tag that follows it, while "<>" alone in text (row
    // "empty tag alone") passes.
    QTest::newRow("empty tag then script") << "<><script>alert(1)</script>" << true;
    QTest::newRow("blank tag then iframe") << "< ><iframe>" << true;
    QTest::newRow("empty tag alone") << "a <> b" << false;
    // Only the tag counts here: an accepted img with a handler attribute passes this check.
    QTest::newRow("img with onerror") << "<img src=x onerror=alert(1)>" << false;
    // An iframe is still reported when its attributes run into a later "<b>" without a closing
    // ">".
    QTest::newRow("script hidden behind an attribute") << "<iframe src=x <b>" << true;
    QTest::newRow("svg") << "<svg><b>x</b></svg>" << true;
    // An end tag of a kind that is not accepted is reported even after an accepted opening tag.
    QTest::newRow("closing tag of another kind") << "<b>x</div>" << true;
    // The name image is reported as it stands, even though parsers treat it as img.
    QTest::newRow("image becomes img") << "<image src=x>" << true;
    // A "<" with a later ">" in plain text is taken for a tag and reported; with no ">" after it
    // (next row) the text passes.
    QTest::newRow("less-than in text") << "1 < 2 and 3 > 2" << true;
    QTest::newRow("less-than without closing") << "1 < 2" << false;
}

void tst_StringModHtml::allowedTags() {
    QFETCH(QString, html);
    QFETCH(bool, unallowed);
    QCOMPARE(StringMod::ContainUnAllowedTags(html), unallowed);
}

void tst_StringModHtml::removeActiveContent_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("expected");
    // The handler goes together with the blank in front of it, so no double blank is left.
    QTest::newRow("onerror") << "<img src=x onerror=alert(1)>"
                             << "<img src=x>";
    // Handler names are matched without regard to case, blanks around "=" are accepted, and other
    // attributes stay as written.
    QTest::newRow("several handlers, other attributes kept") << "<b ONCLICK=\"a()\" title='t' onmouseover = 'b()'>x</b>"
                                                             << "<b title='t'>x</b>";
    // The numeric reference and the tab are read before the scheme is checked, so the src
    // attribute goes while alt stays.
    QTest::newRow("javascript address with entities and tabs") << "<img src=\"&#106;ava\tscript:alert(1)\" alt=J>"
                                                               << "<img alt=J>";
    // Every copy of a repeated handler is removed, not just the first.
    QTest::newRow("duplicate handler") << "<img onerror=a onerror=b src=x>"
                                       << "<img src=x>";
    QTest::newRow("handler without value") << "<span onclick>x</span>"
                                           << "<span>x</span>";
    QTest::newRow("text that looks like a handler") << "<p>onclick=x</p>"
                                                    << "<p>onclick=x</p>";
    QTest::newRow("nothing to remove") << "<font color=red>a</font>"
                                       << "<font color=red>a</font>";
    // The bare name "on" counts as a handler; removing it together with its empty value leaves
    // "<b>", not "<bon>".
    QTest::newRow("empty value does not join the tag name") << "<b on=>x</b>"
                                                            << "<b>x</b>";
    QTest::newRow("blank value") << "<b onclick= >x</b>"
                                 << "<b>x</b>";
    // When the next attribute follows the empty quoted value with no blank, it keeps its own
    // blank: "<b x=1>".
    QTest::newRow("next attribute without a blank") << "<b onclick=\"\"x=1>y</b>"
                                                    << "<b x=1>y</b>";
    QTest::newRow("after a quoted value") << "<b title=\"t\"onclick=x>y</b>"
                                          << "<b title=\"t\">y</b>";
    // The markup keeps the shape it was written in: the parser reopens b inside p, but only the
    // handler disappears.
    QTest::newRow("reopened formatting element") << "<b onclick=x><p>t</b>"
                                                 << "<b><p>t</b>";
    // The copies of an active attribute that the browser ignored go with it, never come to life.
    QTest::newRow("copies of a javascript address") << "<a href=\"javascript:x\" HREF='http://ok' href>t</a>"
                                                    << "<a>t</a>";
    // CR LF between copies and a quote that runs straight into the next name still mark separate
    // attributes, and all three go.
    QTest::newRow("copies of a handler with odd blanks") << "<img onerror = a\r\nonerror=\"b\"onerror='c' src=x/>"
                                                         << "<img src=x/>";
    // The handlers of both html tags go, and the tags stay in place.
    QTest::newRow("handlers of html tags") << "<html onload=a><html onload=b><b>x</b>"
                                           << "<html><html><b>x</b>";
    // Text that a quick look could take for plain text or for markup without handlers.
    QTest::newRow("words like handlers in text") << "<b>x</b> on one online\nonly <i>once</i>"
                                                 << "<b>x</b> on one online\nonly <i>once</i>";
    // The quoted ">" does not end the tag, so the handler after it is still found and removed.
    QTest::newRow("handler after a quoted greater-than") << "<img alt=\"a>b\" onerror=x src=y>"
                                                         << "<img alt=\"a>b\" src=y>";
    QTest::newRow("handler right after a quote") << "<img alt='a>b'onerror=x>"
                                                 << "<img alt='a>b'>";
    // A slash separates the tag name from the handler just as a blank does.
    QTest::newRow("handler after a slash") << "<img/onerror=x>"
                                           << "<img/>";
    // A line end inside the scheme is ignored, just like the tab, so the href goes.
    QTest::newRow("address split by a line end") << "<a href=\"java\nscript:x\">t</a>"
                                                 << "<a>t</a>";
    // Text outside tags is never changed, even when it looks like a reference or a script address.
    QTest::newRow("reference in text only") << "<b>a</b> &amp; java script: b"
                                            << "<b>a</b> &amp; java script: b";
}

void tst_StringModHtml::removeActiveContentOfLargeInput_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("expected"); // empty: only checked for active content
    // 1 << 20 is 1048576; each piece is repeated as often as whole copies fit, so the 10
    // characters of " onerror=a" repeat 104857 times.
    constexpr int kMiB = 1 << 20;
    auto repeated = [](const QString& piece) { return piece.repeated(kMiB / piece.size()); };
    QTest::newRow("one element, many handlers")
        << QStringLiteral("<img src=x") + repeated(QStringLiteral(" onerror=a")) + QStringLiteral(">")
        << QStringLiteral("<img src=x>");
    // 18 characters long, so 58254 copies fit, and the expected string repeats "<b>x</b>" the same
    // number of times.
    const QString element = QStringLiteral("<b onclick=a>x</b>");
    QTest::newRow("many elements with handlers")
        << repeated(element) << QStringLiteral("<b>x</b>").repeated(kMiB / element.size());
    // An empty expected string skips the exact comparison, so these rows are only checked for the
    // absence of handlers.
    QTest::newRow("many html tags with handlers") << repeated(QStringLiteral("<html onload=a>")) << QString();
    QTest::newRow("nested elements with handlers") << repeated(QStringLiteral("<span onclick=a>")) << QString();
}

// Large pasted HTML of any shape comes out without active content (and in linear time: the
// repeated handlers once took minutes).
void tst_StringModHtml::removeActiveContentOfLargeInput() {
    QFETCH(QString, html);
    QFETCH(QString, expected);
    const QString cleaned = StringMod::RemoveActiveContent(html);
    if (!expected.isEmpty())
        QCOMPARE(cleaned, expected);
    // The cleaned text is parsed again, so the check sees the attributes the parser reports, not
    // just the written text.
    const HtmlFragment fragment(cleaned);
    QVERIFY(fragment.isValid());
    // No attributes may be left on the root, such as an html onload that a parser would carry
    // over.
    QVERIFY(fragment.rootAttributes().isEmpty());
    for (const HtmlEvent& event : fragment.events()) {
        // Every attribute of every parsed event is checked; a name beginning with "on" fails the
        // row and is printed.
        for (const HtmlAttribute& attribute : event.attributes)
            QVERIFY2(!attribute.name.startsWith(QLatin1String("on")), qPrintable(attribute.name));
    }
}

void tst_StringModHtml::removeActiveContent() {
    QFETCH(QString, html);
    QFETCH(QString, expected);
    QCOMPARE(StringMod::RemoveActiveContent(html), expected);
}

void tst_StringModHtml::removeForeignContent_data() {
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("expected");
    // What the program's own backs hold stays byte for byte.
    const QString own = QStringLiteral(
        "<div dir=\"rtl\">T:<br><br><img src=\"./J/record.png\"style=\"max-width: 24px; max-height: 24px;\"alt = "
        "\"M, i_2.mp3\"/><u><b>NOUN</b></u>: <span style=\"color:rgb(255, 0, 0)\">def</span><img "
        "src=\"./J/a.png\" alt = \"J\" style=\"float: left; clear: left;\"/><ul><li>one</li></ul>"
        "<table><tr><td>x</td></tr></table><a href=\"https://example.com/\">web</a><img "
        "src=\"data:image/png;base64,iVBO\" alt=\"J\"></div>");
    // The program's own markup comes back unchanged, including attributes written with no blank
    // between them, div dir, lists, tables, web links and inline pictures.
    QTest::newRow("the program's own markup") << own << own;
    // Plain text keeps its bare "<" and "&" and is not escaped.
    QTest::newRow("plain text") << "a < b & c"
                                << "a < b & c";
    QTest::newRow("script") << "<b>x</b><script>alert(1)</script>y"
                            << "<b>x</b>y";
    QTest::newRow("handlers") << "<img src=\"./J/a.png\" onerror=\"alert(1)\" alt=\"J\">"
                              << "<img src=\"./J/a.png\" alt=\"J\">";
    // An iframe goes with everything inside it, so only the surrounding text is left.
    QTest::newRow("frame with an address") << "a<iframe src=\"http://127.0.0.1/x\">b</iframe>c"
                                           << "ac";
    QTest::newRow("frame with its own document") << "a<iframe srcdoc=\"<script>alert(1)</script>\"></iframe>c"
                                                 << "ac";
    // body and html tags are dropped together with their handlers, and their content stays.
    QTest::newRow("body handler") << "<body onload=\"alert(1)\"><p>t</p></body>"
                                  << "<p>t</p>";
    QTest::newRow("html handler") << "<html onmouseover=x><b>t</b>"
                                  << "<b>t</b>";
    // A meta tag is dropped whole, leaving only the text after it.
    QTest::newRow("meta refresh") << "<meta http-equiv=\"refresh\" content=\"0;url=http://127.0.0.1/\">t"
                                  << "t";
    // Pictures at web addresses, including ones that start with "//", are dropped whole, alt and
    // all.
    QTest::newRow("remote picture") << "a<img src=\"http://127.0.0.1/track.png\" alt=\"J\">b<img "
                                       "src=\"//127.0.0.1/x.png\">c"
                                    << "abc";
    // Links to local files or script addresses keep the element and its text but lose the href.
    QTest::newRow("local file link") << "<a href=\"file:///etc/passwd\">p</a><a href=\"javascript:x()\">j</a>"
                                     << "<a>p</a><a>j</a>";
    // A picture elsewhere on the computer is pointed at "./J/" with only its file name kept.
    QTest::newRow("picture elsewhere on this computer") << "<img src=\"file:///etc/passwd\" alt=\"J\">"
                                                        << "<img src=\"./J/passwd\" alt=\"J\">";
    // Style attributes are removed, even when CSS escapes spell out the property or url, and the
    // style element goes with its content.
    QTest::newRow("styles that load") << "<span style=\"background:url(http://127.0.0.1/a)\">a</span><p "
                                         "style=\"color:red;b\\61 ckground:u\\72l(x)\">b</p><style>@import "
                                         "'x';</style>"
                                      << "<span>a</span><p>b</p>";
    // object, embed, svg, video, form and input are all dropped, and only the form's text "f"
    // remains.
    QTest::newRow("embedded things")
        << "<object data=\"x.swf\"></object><embed src=\"x\"><svg><script>a()</script>"
           "</svg><video poster=\"http://x/p.png\"></video><form action=\"http://x\"><input "
           "value=\"v\">f</form>"
        << "f";
    // Unknown tags are removed but their text is kept.
    QTest::newRow("unknown tags keep their text") << "<blink>a</blink><marquee>b</marquee>"
                                                  << "ab";
    // Comments are dropped, and escaped text stays escaped instead of being decoded into a tag.
    QTest::newRow("comment and escaped text") << "<b>&lt;script&gt;</b><!-- c -->"
                                              << "<b>&lt;script&gt;</b>";
    // The two line ends after <pre> stay as written, although parsers drop the first line end
    // inside pre.
    QTest::newRow("first line of pre") << "<pre>\n\nx</pre><script></script>"
                                       << "<pre>\n\nx</pre>";
}

void tst_StringModHtml::removeForeignContent() {
    QFETCH(QString, html);
    QFETCH(QString, expected);
    const QString kept = StringMod::RemoveForeignContent(html);
    QCOMPARE(kept, expected);
    // A second pass must return its input unchanged, so cleaning the output again changes nothing.
    QCOMPARE(StringMod::RemoveForeignContent(kept), kept);
}

void tst_StringModHtml::existingLocalImage() {
    const QString picture = m_data.mediaFolder() + "p.png";
    // The file must exist for the positive checks that follow; its content is not read by them.
    QVERIFY(testsupport::writeFile(picture, "png"));
    const QString address = QUrl::fromLocalFile(picture).toString();
    QVERIFY(StringMod::HtmlHasExistingLocalImage("<b>x</b><img src=\"" + address + "\">"));
    // A plain local path with blanks inside the quotes also counts as an existing picture.
    QVERIFY(StringMod::HtmlHasExistingLocalImage("<img src=\" " + picture + " \">"));
    // An address of a file that does not exist does not count.
    QVERIFY(!StringMod::HtmlHasExistingLocalImage("<img src=\"" + address + "x\">"));
    QVERIFY(!StringMod::HtmlHasExistingLocalImage("<img src=\"https://example.org/p.png\">"));
    QVERIFY(!StringMod::HtmlHasExistingLocalImage("no picture"));
    // A local picture never makes disallowed markup acceptable.
    QVERIFY(!StringMod::HtmlHasExistingLocalImage("<script>x()</script><img src=\"" + address + "\">"));
    // An empty "<>" before an iframe does not hide it, so the existing picture still does not
    // count.
    QVERIFY(!StringMod::HtmlHasExistingLocalImage("<><iframe src=a><img src=\"" + address + "\">"));
}

void tst_StringModHtml::wrapRtl_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("wrapped");
    // The four language codes that should get the right-to-left wrapper.
    for (const char* code : {"iw", "ar", "fa", "ur"})
        QTest::newRow(code) << code << true;
    QTest::newRow("en") << "en" << false;
    // The code is matched with its case, so "AR" is not wrapped.
    QTest::newRow("upper case") << "AR" << false;
    // With an empty code no database is created at all, and the text comes back unwrapped.
    QTest::newRow("no language database") << "" << false;
}

void tst_StringModHtml::wrapRtl() {
    QFETCH(QString, code);
    QFETCH(bool, wrapped);
    QTemporaryDir programFolder;
    // The folder is saved here and restored at the end of the row, so later tests see their own
    // folder.
    const QString oldAppFolder = BaseMod::AppFolder;
    BaseMod::AppFolder = programFolder.path() + "/";
    if (!code.isEmpty()) {
        platform::Database db;
        // lang.db is created in the temporary program folder, with the pass phrase that
        // GraphicsModule supplies.
        QVERIFY(db.createDatabase(BaseMod::AppFolder + "lang.db", GraphicsModule::LanguageDatabasePassPhrase()));
        // Only LangNamesT gets a row, whose CC column holds the code under test; the other tables
        // are created empty.
        QVERIFY(db.execute("CREATE TABLE LangNamesT (ID INTEGER PRIMARY KEY, langEn TEXT, CC TEXT, langName TEXT);"
                           "CREATE TABLE StudyTable (ID INTEGER PRIMARY KEY, TYPE TEXT, VALUE INTEGER);"
                           "CREATE TABLE SubT1 (Number INTEGER, StartTime INTEGER, EndTime INTEGER, CaptionText TEXT);"
                           "CREATE TABLE SubT2 (Number INTEGER, StartTime INTEGER, EndTime INTEGER, CaptionText TEXT);"
                           "INSERT INTO LangNamesT VALUES (1, 'English', '" +
                           code + "', 'English')"));
        // Our handle is closed before StringMod opens the same file.
        db.close();
        StringMod::ConnectTovConfigDB();
    }
    const QString tip = "<b>Tip</b>";
    // A matching code wraps the text in a div with dir="rtl"; any other leaves it unchanged.
    QCOMPARE(StringMod::WrapRtl(tip), wrapped ? "<div dir=\"rtl\">" + tip + "</div>" : tip);
    // The language database is closed while the temporary folder still exists; QTemporaryDir
    // deletes it at the end of the scope.
    StringMod::CloseLanguageDatabase();
    BaseMod::AppFolder = oldAppFolder;
}

// Creates a main that runs the test without a GUI application; the .moc include is needed for a
// Q_OBJECT class defined in a .cpp file.
QTEST_GUILESS_MAIN(tst_StringModHtml)
#include "tst_stringmodhtml.moc"
