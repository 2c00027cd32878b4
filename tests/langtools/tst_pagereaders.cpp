// The readers of the language tools' outside pages: the composition of the card-back texts from the
// readers' data (no browser), the same strings read by WebEngine from fixture pages served on
// 127.0.0.1, hostile page texts, and the remote browser those pages load in.

#include "langtools/LangToolsFunctionsMod.h"
#include "langtools/PageReaders.h"
#include "platform/gui/Browser.h"
#include "store/StringMod.h"
#include "store/StringModHtml.h"
#include "tests/support/LocalHttpServer.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

using namespace LangToolsFunctionsMod;
using platform::Browser;
using testsupport::LocalHttpServer;

namespace {

// Builds a row that carries a part of speech by setting hasPos, with an optional term. The
// blank-heading case passes " " here to show that a blank part of speech repeats the heading
// before it.
TranslationRow PosRow(const QString& pos, const QString& term = QString()) {
    TranslationRow row;
    row.hasPos = true;
    row.pos = pos;
    row.term = term;
    return row;
}

// Builds a row with only a term. hasPos is left at the value a default-constructed TranslationRow
// gives it.
TranslationRow TermRow(const QString& term) {
    TranslationRow row;
    row.term = term;
    return row;
}

// Sets hasDocument so the composer treats the data as a page that was read. The "no document" row
// shows that a default TranslationPageData, without this flag, composes to an empty string.
TranslationPageData Translation(const QString& main, const QList<TranslationRow>& rows) {
    TranslationPageData page;
    page.hasDocument = true;
    page.main = main;
    page.rows = rows;
    return page;
}

DictionaryMarker Marker(DictionaryMarker::Kind kind, const QString& text) {
    DictionaryMarker marker;
    marker.kind = kind;
    marker.text = text;
    return marker;
}

// Like Translation, this sets hasDocument and takes one marker list per section of the page.
DictionaryPageData Dictionary(const QList<QList<DictionaryMarker>>& sections) {
    DictionaryPageData page;
    page.hasDocument = true;
    page.sections = sections;
    return page;
}

// Red and Blue are the span openings the expected definition texts are built from. For example,
// Ind("a thing") gives "<br>" + Red + "a thing</span>", and Exg gives the same without the leading
// break and in blue.
const QString Red = QStringLiteral("<span style=\"color:rgb(255, 0, 0)\">");
const QString Blue = QStringLiteral("<span style=\"color:rgb(0, 0, 255)\">");

// The caller passes the text already in upper case, because the composer upper-cases parts of
// speech. A marker holding "noun" is expected as Pos("NOUN"), which is "<u><b>NOUN</b></u>: ".
QString Pos(const QString& upper) {
    return QStringLiteral("<u><b>") + upper + QStringLiteral("</b></u>: ");
}
QString Ind(const QString& text) {
    return QStringLiteral("<br>") + Red + text + QStringLiteral("</span>");
}
QString Exg(const QString& text) {
    return Blue + text + QStringLiteral("</span>");
}

// The main translation is split over two spans with a <br>, and the test expects "casagrande", so
// the break is dropped. " home " is expected trimmed to "home". The cell "&lt;b&gt;" is the text
// "<b>", and it must come back escaped again.
const QByteArray TranslationFixture = R"(<!DOCTYPE html><html><body>
<div class="tlid-translation translation"><span>casa</span><br><span>grande</span></div>
<table>
<tr><td><div class="gt-cd-pos">noun</div></td></tr>
<tr><td class="gt-baf-cell gt-baf-term-text-parent">house</td></tr>
<tr><td class="gt-baf-cell gt-baf-term-text-parent"> home </td></tr>
<tr><td class="gt-baf-cell gt-baf-term-text-parent">&lt;b&gt;</td></tr>
<tr><td><div class="gt-cd-pos">verb</div></td><td class="gt-baf-cell gt-baf-term-text-parent">to house</td></tr>
</table></body></html>)";

// The audio src has spaces around it, and the reader must trim them. The etymology, examples and
// synonyms blocks must add nothing to the result. The second section has a blank part of speech
// and an example nested inside its definition. That example is read as part of the definition
// text: "second &lt; def inside".
const QByteArray DictionaryFixture = R"(<!DOCTYPE html><html><body>
<div class="entryHead"><span class="speaker"><audio src=" /audio/word.mp3 "></audio></span></div>
<span class="etymology etym">From <span class="ind">an old meaning</span></span>
<section class="gramb">
  <h3><span class="pos">noun</span></h3>
  <ul><li><span class="ind">a small thing</span>
    <div class="exg">a tiny example</div>
    <div class="examples"><div class="exg">a listed example</div></div>
    <div class="synonyms"><span class="ind">a synonym</span></div></li></ul>
</section>
<section class="gramb"><span class="pos"> </span>
  <span class="ind">second &lt; def <span class="exg">inside</span></span>
</section>
</body></html>)";

// Each text here is escaped markup that must come out still escaped. The korva element holds a
// script and a bold "forged". The expected output in hostilePageGivesText shows that this element
// adds nothing to the definitions.
const QByteArray HostileFixture = R"(<!DOCTYPE html><html><body>
<div class="tlid-translation translation">&lt;img src=x onerror=alert(1)&gt;</div>
<section class="gramb">
  <span class="pos">&lt;/u&gt;verb</span>
  <span class="ind">&amp;lt; is written &lt;script&gt;</span>
  <span class="exg">שלום עולם</span>
  <korva id="xxx"><script>alert(1)</script><b>forged</b></korva>
</section>
</body></html>)";

} // namespace

// All tests share one Browser, made in initTestCase and deleted in cleanupTestCase, and one
// fixture server. Paths that a test adds to the server stay for the tests that run after it.
// Navigation state also carries over from one test to the next.
class tst_PageReaders : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase() { delete m_browser; }
    void translationComposition_data();
    void translationComposition();
    void definitionsComposition_data();
    void definitionsComposition();
    void pronunciationLink();
    void hostileTextsAreEscaped();
    void readersOnFixturePages();
    void hostilePageGivesText();
    void missingPageGivesNothing();
    void remoteFailuresAreReported();
    void remotePageStaysWhereWeSentIt();
    void remotePageRunsItsScriptsButReachesNothingOfOurs();
    void lateEventsOfThePageBeforeEndNoNavigation();
    void aNavigationCutShortStartsAgain();

private:
    // Returns null only if navigate refuses the URL or the navigation is not done within 30
    // seconds. A failed load still returns the browser, and remoteFailuresAreReported depends on
    // that to check navigationFailed after a 404 or 500.
    Browser* loadRemote(const QByteArray& path);

    LocalHttpServer m_server;
    Browser* m_browser = nullptr;
};

// The three fixture pages are registered before any test navigates. The browser has no parent, so
// cleanupTestCase must delete it.
void tst_PageReaders::initTestCase() {
    m_browser = new Browser(nullptr, Browser::Content::Remote);
    m_server.setHtml("/translate", TranslationFixture);
    m_server.setHtml("/dictionary", DictionaryFixture);
    m_server.setHtml("/hostile", HostileFixture);
}

Browser* tst_PageReaders::loadRemote(const QByteArray& path) {
    if (!m_browser->navigate(QUrl(m_server.url(path))))
        return nullptr;
    if (!QTest::qWaitFor([&] { return m_browser->navigationDone(); }, 30000))
        return nullptr;
    return m_browser;
}

// Each row pairs the reader data with the text the composer should give. Trace of "heading rules":
// "main" is not among the terms, so it leads. Each part of speech then opens a line "pos: ", and
// that line's terms are joined with " . ". Lines are separated by "<br>".
void tst_PageReaders::translationComposition_data() {
    QTest::addColumn<TranslationPageData>("page");
    QTest::addColumn<QString>("expected");

    QTest::newRow("no rows: the main translation") << Translation(QStringLiteral("  hola  "), {}) << "hola";
    // CR and LF are removed, not turned into breaks. "ho\r\nla\nmundo" becomes "holamundo".
    QTest::newRow("main over several lines") << Translation(QStringLiteral("ho\r\nla\nmundo"), {}) << "holamundo";
    // When the main translation is also one of the alternatives, it is left out. Only "noun: hola"
    // remains, with no leading main line.
    QTest::newRow("main inside the alternatives")
        << Translation(QStringLiteral("hola"), {PosRow(QStringLiteral("noun")), TermRow(QStringLiteral("hola"))})
        << "noun: hola";
    QTest::newRow("no main translation") << Translation(QString(), {PosRow(QStringLiteral("noun")),
                                                                    TermRow(QStringLiteral("casa"))})
                                         << "noun: casa";
    QTest::newRow("heading rules") << Translation(QStringLiteral("main"),
                                                  {PosRow(QStringLiteral("noun")), TermRow(QStringLiteral("a")),
                                                   TermRow(QStringLiteral("b")), TermRow(QStringLiteral("c")),
                                                   PosRow(QStringLiteral("verb")), TermRow(QStringLiteral("d")),
                                                   TermRow(QStringLiteral("e"))})
                                   << "main<br>noun: a . b . c<br>verb: d . e";
    // The second row's part of speech is blank, so its term goes under a repeated "noun" heading.
    QTest::newRow("blank part of speech keeps the heading")
        << Translation(QString(), {PosRow(QStringLiteral("noun"), QStringLiteral("n1")),
                                   PosRow(QStringLiteral(" "), QStringLiteral("n2"))})
        << "noun: n1<br>noun: n2";
    QTest::newRow("rows without parts of speech")
        << Translation(QString(), {TermRow(QStringLiteral("a")), TermRow(QStringLiteral("b")),
                                   TermRow(QStringLiteral("c")), TermRow(QString())})
        << "ab . c";
    // A default TranslationPageData has no document and must compose to an empty string.
    QTest::newRow("no document") << TranslationPageData() << "";
}

void tst_PageReaders::translationComposition() {
    QFETCH(TranslationPageData, page);
    QFETCH(QString, expected);
    QCOMPARE(ComposeTranslation(page), expected);
}

void tst_PageReaders::definitionsComposition_data() {
    QTest::addColumn<DictionaryPageData>("page");
    QTest::addColumn<QString>("expected");

    // Each section opens with "<br> ", even when it has no markers, and sections are separated by
    // "<br>". Two empty sections therefore give "<br> " + "<br>" + "<br> ".
    QTest::newRow("no sections") << Dictionary({}) << "";
    QTest::newRow("a section without entries") << Dictionary({{}}) << "<br> ";
    QTest::newRow("two empty sections") << Dictionary({{}, {}}) << "<br> <br><br> ";
    QTest::newRow("part of speech, definition, example")
        << Dictionary({{Marker(DictionaryMarker::Pos, QStringLiteral("noun")),
                        Marker(DictionaryMarker::Ind, QStringLiteral("a thing")),
                        Marker(DictionaryMarker::Exg, QStringLiteral("an example"))}})
        << "<br> " + Pos("NOUN") + "<br>" + Ind("a thing") + "<br>" + Exg("an example");
    QTest::newRow("two sections") << Dictionary({{Marker(DictionaryMarker::Ind, QStringLiteral("one"))},
                                                 {Marker(DictionaryMarker::Ind, QStringLiteral("two"))}})
                                  << "<br> " + Ind("one") + "<br><br> " + Ind("two");
}

void tst_PageReaders::definitionsComposition() {
    QFETCH(DictionaryPageData, page);
    QFETCH(QString, expected);
    QCOMPARE(ComposeDefinitions(page), expected);
}

// The audio link is trimmed. A null audio value gives an empty link, while noExactMatches is still
// read. Text that is not JSON, or a JSON array instead of an object, leaves hasDocument false.
void tst_PageReaders::pronunciationLink() {
    DictionaryPageData page = DictionaryDataFromJson(R"({"audio":"  /a.mp3 ","sections":[]})");
    QCOMPARE(PronunciationLink(page), QStringLiteral("/a.mp3"));
    page = DictionaryDataFromJson(R"({"audio":null,"sections":[],"noExactMatches":true})");
    QCOMPARE(PronunciationLink(page), QString());
    QVERIFY(page.noExactMatches);
    QCOMPARE(PronunciationLink(DictionaryDataFromJson("not json")), QString());
    QVERIFY(!DictionaryDataFromJson("[1,2]").hasDocument);
}

void tst_PageReaders::hostileTextsAreEscaped() {
    const QString img = QStringLiteral("<img src=x onerror=alert(1)>");
    const QString longText(200000, QLatin1Char('<'));
    const QString rtl = QStringLiteral("\u202Eשלום \u05D0<b>");
    QCOMPARE(ComposeTranslation(Translation(img, {})), QStringLiteral("&lt;img src=x onerror=alert(1)&gt;"));
    // The literal text "&lt;" is escaped to "&amp;lt;", so entities are not passed through. In
    // translations the part of speech is escaped but not upper-cased.
    QCOMPARE(ComposeTranslation(Translation(QStringLiteral("&lt;"), {PosRow(img, QStringLiteral("a<b"))})),
             QStringLiteral("&amp;lt;<br>&lt;img src=x onerror=alert(1)&gt;: a&lt;b"));
    // The search for the main translation is made on the page's text, not on its escaped form.
    QCOMPARE(ComposeTranslation(Translation(QStringLiteral("lt;"), {TermRow(QStringLiteral("<"))})),
             QStringLiteral("lt;<br>&lt;"));

    // The 200000-character run of '<' checks that long text is escaped in full and not cut. The
    // right-to-left override and Hebrew text must pass through unchanged.
    const QString back =
        ComposeDefinitions(Dictionary({{Marker(DictionaryMarker::Ind, QStringLiteral("a < b")),
                                        Marker(DictionaryMarker::Exg, longText), Marker(DictionaryMarker::Pos, rtl)}}));
    QVERIFY(!back.contains(QLatin1String("<img")) && !back.contains(QLatin1String("<b>ש")));
    QVERIFY(back.contains(Ind(QStringLiteral("a &lt; b"))));
    QVERIFY(back.contains(QString(longText).replace(QLatin1String("<"), QLatin1String("&lt;"))));
    // Upper-casing happens before escaping. "<b>" becomes "<B>" and then "&lt;B&gt;", so the
    // entity names stay lower case.
    QVERIFY(back.contains(Pos(QStringLiteral("\u202Eשלום \u05D0&lt;B&gt;"))));
    // Converting the composed HTML back to plain text must give the original "a < b".
    QVERIFY(StringMod::HtmlToPlainText(back).contains(QLatin1String("a < b")));
}

void tst_PageReaders::readersOnFixturePages() {
    QVERIFY(loadRemote("/translate"));
    const QString translation = QStringLiteral("casagrande<br>noun: house . home . &lt;b&gt;<br>verb: to house");
    // The fixture page read in the browser gives the same text the composer gives from data. It is
    // escaped in the same way, including the "&lt;b&gt;" term.
    QCOMPARE(Extract_GoogleTranslation(m_browser), translation);
    // The test expects PageHasResults to be true for argument 0 on the translation page and false
    // for 1 and 2.
    QVERIFY(PageHasResults(0, m_browser));
    QVERIFY(!PageHasResults(2, m_browser));
    QVERIFY(!PageHasResults(1, m_browser));

    QVERIFY(loadRemote("/dictionary"));
    QCOMPARE(Extract_OxfordPrononciationDownloadLink(m_browser), QStringLiteral("/audio/word.mp3"));
    // The etymology, the example and synonym lists are emptied first; nested matches go with the
    // element that held them.
    const QString definitions = "<br> " + Pos("NOUN") + "<br>" + Ind("a small thing") + "<br>" + Exg("a tiny example") +
                                "<br><br> " + Ind("second &lt; def inside");
    QVERIFY(PageHasResults(2, m_browser));
    QCOMPARE(Extract_OxfordDefinitionsAndExamples(m_browser), definitions);
    // A second read must give the same result, so reading must leave the page in a state that
    // reads the same again.
    QCOMPARE(Extract_OxfordDefinitionsAndExamples(m_browser), definitions);
    // The translation reader finds nothing on the dictionary page.
    QCOMPARE(Extract_GoogleTranslation(m_browser), QString());

    // No speaker, an empty speaker, and a no-match page.
    m_server.setHtml("/nospeaker", "<html><body><span class=speaker></span><p class=no-exact-matches>none</p>");
    QVERIFY(loadRemote("/nospeaker"));
    QCOMPARE(Extract_OxfordPrononciationDownloadLink(m_browser), QString());
    QCOMPARE(Extract_OxfordDefinitionsAndExamples(m_browser), QString());
    QVERIFY(PageHasResults(2, m_browser));
}

void tst_PageReaders::hostilePageGivesText() {
    QVERIFY(loadRemote("/hostile"));
    QCOMPARE(Extract_GoogleTranslation(m_browser), QStringLiteral("&lt;img src=x onerror=alert(1)&gt;"));
    // A marker the page wrote itself is not one of ours.
    QCOMPARE(Extract_OxfordDefinitionsAndExamples(m_browser), "<br> " + Pos("&lt;/U&gt;VERB") + "<br>" +
                                                                  Ind("&amp;lt; is written &lt;script&gt;") + "<br>" +
                                                                  Exg(QStringLiteral("שלום עולם")));
}

// Every reader must accept a null browser and give an empty result or false.
void tst_PageReaders::missingPageGivesNothing() {
    QCOMPARE(Extract_GoogleTranslation(nullptr), QString());
    QCOMPARE(Extract_OxfordDefinitionsAndExamples(nullptr), QString());
    QCOMPARE(Extract_OxfordPrononciationDownloadLink(nullptr), QString());
    QVERIFY(!PageHasResults(0, nullptr));
}

void tst_PageReaders::remoteFailuresAreReported() {
    // The navigateError signal's second argument is the HTTP status. The test expects 0 when no
    // server answered.
    QSignalSpy errors(m_browser, &Browser::navigateError);
    // An error page with a body counts as failed, whatever the body holds.
    m_server.setHtml("/missing", TranslationFixture, 404);
    QVERIFY(loadRemote("/missing"));
    QVERIFY(m_browser->navigationFailed());
    QTRY_COMPARE(errors.size(), 1);
    QCOMPARE(errors.at(0).at(1).toInt(), 404);
    m_server.setHtml("/broken", "<html><body>oops</body></html>", 500);
    QVERIFY(loadRemote("/broken"));
    QVERIFY(m_browser->navigationFailed());
    QTRY_COMPARE(errors.size(), 2);
    QCOMPARE(errors.at(1).at(1).toInt(), 500);

    // A good page clears the mark.
    QVERIFY(loadRemote("/translate"));
    QVERIFY(!m_browser->navigationFailed());

    // Nobody listening.
    LocalHttpServer down;
    // keepPort and then close give a URL whose port has nothing listening, so the connection
    // itself fails.
    down.keepPort();
    down.close();
    // navigate accepts the URL, and the failure is only known once the navigation is done.
    QVERIFY(m_browser->navigate(QUrl(down.url("/gone"))));
    QTRY_VERIFY_WITH_TIMEOUT(m_browser->navigationDone(), 30000);
    QVERIFY(m_browser->navigationFailed());
    QTRY_COMPARE(errors.size(), 3);
    QCOMPARE(errors.at(2).at(1).toInt(), 0);

    // A file URL is refused at once. navigate returns false, the browser is left blank at
    // about:blank, and no failure mark is set.
    QVERIFY(!m_browser->navigate(QUrl(QStringLiteral("file:///etc/hostname"))));
    QVERIFY(m_browser->blank());
    QCOMPARE(m_browser->location(), QUrl(QStringLiteral("about:blank")));
    QVERIFY(!m_browser->navigationFailed());
}

void tst_PageReaders::remotePageStaysWhereWeSentIt() {
    // The page tries to go elsewhere by script, by a refresh and by a form; a redirect of the server is
    // part of our navigation.
    m_server.setHtml("/restless", R"(<html><head><meta http-equiv="refresh" content="0;url=/refreshed"></head>
<body><form id=f action="/submitted"></form><div id=state>start</div>
<script>setTimeout(function(){ location.href = '/scripted'; document.getElementById('f').submit();
window.open('/popup'); document.getElementById('state').textContent = 'tried'; }, 50);</script></body></html>)");
    // The server's 302 to /restless is followed as part of our own navigation. The location
    // therefore ends at /restless and the navigation is not marked failed.
    LocalHttpServer::Answer redirect;
    redirect.status = 302;
    redirect.headers = "Location: /restless\r\n";
    m_server.setAnswer("/moved", redirect);
    QSignalSpy blocked(m_browser, &Browser::navigationBlocked);
    // Scans every navigationBlocked emission so far and compares the path of the first argument
    // with the one asked for.
    const auto refused = [&](const char* path) {
        for (const QList<QVariant>& arguments : blocked) {
            if (arguments.at(0).toUrl().path(QUrl::FullyEncoded) == QLatin1String(path))
                return true;
        }
        return false;
    };
    QVERIFY(loadRemote("/moved"));
    QVERIFY(!m_browser->navigationFailed());
    QCOMPARE(m_browser->location().path(), QStringLiteral("/restless"));
    // The script's tries come together; the refresh is not tried once the script has tried to leave
    // first, and the popup is not even asked for (the page may not open windows).
    QTRY_VERIFY_WITH_TIMEOUT(refused("/scripted") && refused("/submitted"), 30000);
    QTRY_COMPARE_WITH_TIMEOUT(
        m_browser->evaluate(QStringLiteral("document.getElementById('state').textContent")).toString(),
        QStringLiteral("tried"), 30000);
    QCOMPARE(m_browser->location().path(), QStringLiteral("/restless"));
    QVERIFY(!m_browser->navigationFailed());
    // The server must never have been asked for these paths. That shows the refresh, the scripted
    // move and the popup were stopped before any request was made.
    for (const char* path : {"/refreshed", "/scripted", "/popup"})
        QVERIFY2(!m_server.requestedPaths.contains(path), path);
    // A GET form with no fields would request "/submitted?", so that is the form of the path
    // checked here.
    QVERIFY(!m_server.requestedPaths.contains("/submitted?"));

    // Reload asks the server again: nothing is cached.
    const auto asked = m_server.requestedPaths.count("/restless");
    m_browser->reload();
    QTRY_VERIFY_WITH_TIMEOUT(m_browser->navigationDone(), 30000);
    QVERIFY(!m_browser->navigationFailed());
    QCOMPARE(m_server.requestedPaths.count("/restless"), asked + 1);
}

void tst_PageReaders::remotePageRunsItsScriptsButReachesNothingOfOurs() {
    // A real local file is made so that both the image and the synchronous XMLHttpRequest on the
    // probe page aim at a file URL that exists.
    QTemporaryDir dir;
    QFile secret(dir.filePath(QStringLiteral("secret.txt")));
    QVERIFY(secret.open(QIODevice::WriteOnly));
    secret.write("secret");
    secret.close();
    const QString fileUrl = QUrl::fromLocalFile(secret.fileName()).toString();
    m_server.setHtml("/probe", QStringLiteral(R"(<html><body><div id=out></div>
<img id=pic src="%1" onload="document.body.dataset.pic='loaded'" onerror="document.body.dataset.pic='refused'">
<script>
var out = document.getElementById('out');
function report() {
    out.textContent = 'hash=' + decodeURIComponent(location.hash.substring(1)) + ';qt=' + (typeof qt) +
        ';marks=' + (typeof window.__mnemoraMarks) + ';seen=' + document.getElementsByTagName('korva').length;
}
report();
setInterval(report, 100);
try { var x = new XMLHttpRequest(); x.open('GET', '%1', false); x.send(); document.body.dataset.xhr = x.responseText; }
catch (e) { document.body.dataset.xhr = 'refused'; }
</script></body></html>)")
                                   .arg(fileUrl)
                                   .toUtf8());
    // The fragment carries "two%20words". The page decodes it itself and reports "two words",
    // showing the fragment reaches the page unchanged.
    QVERIFY(m_browser->navigate(QUrl(m_server.url("/probe#en/es/two%20words"))));
    QTRY_VERIFY_WITH_TIMEOUT(m_browser->navigationDone(), 30000);
    QVERIFY(!m_browser->navigationFailed());
    QCOMPARE(m_browser->location().path(), QStringLiteral("/probe"));
    // evaluate sets the flag when the script has run within the 30-second limit. The inserted
    // section is then read like a dictionary section.
    bool inserted = false;
    m_browser->evaluate(QStringLiteral("document.body.insertAdjacentHTML('beforeend',"
                                       "'<section class=gramb><p class=ind>meaning</p></section>')"),
                        &inserted, 30000);
    QVERIFY(inserted);
    QCOMPARE(Extract_OxfordDefinitionsAndExamples(m_browser), "<br> " + Ind(QStringLiteral("meaning")));
    // The page sees the DOM we change (a marker in place of the definition), never our world.
    QTRY_COMPARE(m_browser->evaluate(QStringLiteral("document.getElementById('out').textContent")).toString(),
                 QStringLiteral("hash=en/es/two words;qt=undefined;marks=undefined;seen=1"));
    // The image with the file URL must fail to load, and the XMLHttpRequest must not return the
    // file's text.
    QTRY_COMPARE(m_browser->evaluate(QStringLiteral("document.body.dataset.pic")).toString(),
                 QStringLiteral("refused"));
    QVERIFY(m_browser->evaluate(QStringLiteral("document.body.dataset.xhr")).toString() != QLatin1String("secret"));
    // Our world is still there, apart from the page's.
    QCOMPARE(m_browser->evaluate(QStringLiteral("typeof window.__mnemoraMarks")).toString(), QStringLiteral("object"));
}

void tst_PageReaders::lateEventsOfThePageBeforeEndNoNavigation() {
    // The engine's loading events come through the event queue, so a navigation can start while the
    // page before still has some on their way: the end of its own load, the failure of an error page,
    // the stop of a navigation of its own that we refused. Real ones are kept here and queued again
    // ahead of a navigation, as the engine had queued them when a reading once got the page before.
    QWebEnginePage* page = m_browser->view()->page();
    // Keeps every loading event except starts from the three loads that follow. These are a
    // success, a 404 error page, and a stop after the page's refresh was refused.
    QList<QWebEngineLoadingInfo> ends;
    const auto keep = connect(page, &QWebEnginePage::loadingChanged, this, [&](const QWebEngineLoadingInfo& info) {
        if (info.status() != QWebEngineLoadingInfo::LoadStartedStatus)
            ends.append(info);
    });
    m_server.setHtml("/gone404", "<html><body>gone</body></html>", 404);
    m_server.setHtml("/leaving", R"(<html><head><meta http-equiv="refresh" content="0;url=/left"></head></html>)");
    QVERIFY(loadRemote("/translate"));
    QVERIFY(loadRemote("/gone404"));
    QVERIFY(loadRemote("/leaving"));
    // Waits until the refused refresh has produced its stopped event, so the list holds all three
    // kinds before it is replayed.
    QTRY_VERIFY(!ends.isEmpty() && ends.last().status() == QWebEngineLoadingInfo::LoadStoppedStatus);
    disconnect(keep);
    // Posts each kept event as a queued emission of the real page signal. They are delivered after
    // the next navigate has started, like late events of the page before.
    const auto queueEarlierEnds = [&] {
        for (const QWebEngineLoadingInfo& info : ends)
            QMetaObject::invokeMethod(
                page, [page, info] { emit page->loadingChanged(info); }, Qt::QueuedConnection);
    };
    // A queued call posted after the replays runs after them, so when it has run every replayed
    // event has been delivered.
    const auto queuedHaveArrived = [&] {
        bool arrived = false;
        QMetaObject::invokeMethod(
            this, [&] { arrived = true; }, Qt::QueuedConnection);
        return QTest::qWaitFor([&] { return arrived; }, 30000);
    };

    // A page that never answers: nothing but its own end may end the navigation.
    LocalHttpServer silent;
    LocalHttpServer::Answer never;
    never.never = true;
    silent.setAnswer("/held", never);
    QSignalSpy errors(m_browser, &Browser::navigateError);
    queueEarlierEnds();
    // The held request never gets an answer, so only stale events could end this navigation. The
    // checks below show that none did.
    QVERIFY(m_browser->navigate(QUrl(silent.url("/held"))));
    QVERIFY(queuedHaveArrived());
    QVERIFY(m_browser->busy());
    QVERIFY(!m_browser->navigationDone());
    QVERIFY(!m_browser->navigationFailed());
    QCOMPARE(errors.size(), 0);
    // Closing the server ends the held request. The navigation must then finish failed, with one
    // error whose URL path is /held.
    silent.close();
    QTRY_VERIFY_WITH_TIMEOUT(m_browser->navigationDone(), 30000);
    QVERIFY(m_browser->navigationFailed());
    QTRY_COMPARE(errors.size(), 1);
    QCOMPARE(errors.at(0).at(0).toUrl().path(), QStringLiteral("/held"));

    // The reader reads the page it was sent to, not the one before.
    queueEarlierEnds();
    QVERIFY(loadRemote("/dictionary"));
    QVERIFY(!m_browser->navigationFailed());
    QCOMPARE(Extract_OxfordPrononciationDownloadLink(m_browser), QStringLiteral("/audio/word.mp3"));
}

void tst_PageReaders::aNavigationCutShortStartsAgain() {
    // A navigation that the page before starts itself (refused) as ours is being committed cuts ours
    // short, and the engine goes back to that page. A stop of the view cuts it short the same way, at
    // a moment of the test's choosing.
    LocalHttpServer late;
    // The first request to /later gets no answer, so the navigation is still in flight when the
    // view is stopped.
    LocalHttpServer::Answer never;
    never.never = true;
    late.setAnswer("/later", never);
    QVERIFY(loadRemote("/translate"));
    QVERIFY(m_browser->navigate(QUrl(late.url("/later"))));
    QTRY_VERIFY_WITH_TIMEOUT(late.requestedPaths.contains("/later"), 30000);
    // The answer is changed before the stop, so a second request gets the dictionary page. Two
    // requests and the audio link together show that the navigation started again and completed
    // without failing.
    late.setHtml("/later", DictionaryFixture);
    m_browser->view()->stop();
    QTRY_VERIFY_WITH_TIMEOUT(m_browser->navigationDone(), 30000);
    QVERIFY(!m_browser->navigationFailed());
    QCOMPARE(late.requestedPaths.count("/later"), 2);
    QCOMPARE(Extract_OxfordPrononciationDownloadLink(m_browser), QStringLiteral("/audio/word.mp3"));
}

QTEST_MAIN(tst_PageReaders)
#include "tst_pagereaders.moc"
