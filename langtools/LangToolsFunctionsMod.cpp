/*
 * Runs one reader script inside a page held by a platform::Browser and turns the JSON text it
 * returns into page data and composed answers for the language tools. RunReader appends a call
 * with the mode ('translation', 'definitions' or 'audio') to the script text and evaluates it in
 * the page. The Read functions parse that JSON through the PageReaders conversions. The Extract
 * functions compose a text from the parsed data. PageHasResults uses these readers to decide
 * whether a loaded page already holds an answer.
 */
#include "langtools/LangToolsFunctionsMod.h"

#include "platform/gui/Browser.h"

namespace LangToolsFunctionsMod {

namespace {

// Reads the page as plain data (a JSON text). It takes the class and tag names the pages use and each
// element's rendered text, in document order. Elements are collected first and each one still in the
// page is handled once, however the collections follow the changes. The markers it writes are
// remembered in this world only, so a page cannot pass anything off as one.
const char* const ReaderScript = R"JS(
(function (what) {
    var marks = window.__mnemoraMarks || (window.__mnemoraMarks = new WeakMap());
    function text(e) {
        var t = e.innerText;
        return typeof t === 'string' ? t : (e.textContent || '');
    }
    function blank(t) { return t.replace(/^ +| +$/g, '') === ''; }
    function each(list, f) {
        Array.prototype.slice.call(list).forEach(function (e) {
            if (!e.isConnected) return;
            try { f(e); } catch (x) {}
        });
    }
    function first(parent, cls) {
        var l = parent.getElementsByClassName(cls);
        return l.length ? l[0] : null;
    }
    function marker(e, kind, shown) {
        var k = document.createElement('korva');
        k.id = 'xxx';
        if (kind === 'ind') k.appendChild(document.createElement('br'));
        var inner;
        if (kind === 'pos') {
            inner = document.createElement('u');
            var b = document.createElement('b');
            b.textContent = shown.toUpperCase();
            inner.appendChild(b);
        } else {
            inner = document.createElement('span');
            inner.setAttribute('style', kind === 'ind' ? 'color:rgb(255, 0, 0)' : 'color:rgb(0, 0, 255)');
            inner.textContent = shown;
        }
        k.appendChild(inner);
        if (kind === 'pos') k.appendChild(document.createTextNode(': '));
        marks.set(k, [kind, shown]);
        e.replaceWith(k);
    }
    if (what === 'translation') {
        var out = { main: null, rows: [] };
        try { var m = first(document, 'tlid-translation translation'); if (m) out.main = text(m); } catch (x) {}
        each(document.getElementsByTagName('tr'), function (row) {
            var p = first(row, 'gt-cd-pos'), t = first(row, 'gt-baf-cell gt-baf-term-text-parent');
            out.rows.push({ pos: p ? text(p) : null, term: t ? text(t) : null });
        });
        return JSON.stringify(out);
    }
    var page = { audio: null, sections: [], noExactMatches: false };
    try {
        var speaker = first(document, 'speaker');
        if (speaker) {
            var audio = speaker.getElementsByTagName('audio');
            if (audio.length && typeof audio[0].getAttribute('src') === 'string')
                page.audio = audio[0].getAttribute('src');
        }
    } catch (x) {}
    if (what === 'definitions') {
        each(document.getElementsByClassName('etymology etym'), function (e) { e.innerHTML = ''; });
        each(document.getElementsByClassName('gramb'), function (section) {
            each(section.getElementsByClassName('synonyms'), function (e) { e.innerHTML = ''; });
            each(section.getElementsByClassName('examples'), function (e) { e.innerHTML = ''; });
            each(section.getElementsByClassName('ind'), function (e) { marker(e, 'ind', text(e)); });
            each(section.getElementsByClassName('exg'), function (e) { marker(e, 'exg', text(e)); });
            each(section.getElementsByClassName('pos'), function (e) {
                var t = text(e);
                if (!blank(t)) marker(e, 'pos', t);
            });
            var found = [];
            each(section.getElementsByTagName('korva'), function (k) {
                var m = marks.get(k);
                if (m) found.push(m);
            });
            page.sections.push(found);
        });
        page.noExactMatches = document.getElementsByClassName('no-exact-matches').length > 0;
    }
    return JSON.stringify(page);
})
)JS";

// The script text is a function expression; appending "(mode)" calls it at once, and jsString
// quotes the mode so it arrives as a JavaScript string literal. A null page gives an empty array
// without running anything.
QByteArray RunReader(platform::Browser* page, const char* what) {
    if (!page)
        return QByteArray();
    bool ok = false;
    const QVariant answer =
        page->evaluate(QString::fromUtf8(ReaderScript) +
                           QStringLiteral("(%1)").arg(platform::Browser::jsString(QString::fromLatin1(what))),
                       &ok);
    // A failed evaluation gives an empty byte array, the same as a missing page, so the JSON
    // readers get one input for both cases.
    return ok ? answer.toString().toUtf8() : QByteArray();
}

} // namespace

TranslationPageData ReadTranslationPage(platform::Browser* page) {
    return TranslationDataFromJson(RunReader(page, "translation"));
}

DictionaryPageData ReadDictionaryPage(platform::Browser* page, bool withDefinitions) {
    return DictionaryDataFromJson(RunReader(page, withDefinitions ? "definitions" : "audio"));
}

// Reads in 'audio' mode, which collects only the first speaker's audio source and leaves the page
// untouched, so it can run before the definitions read.
QString Extract_OxfordPrononciationDownloadLink(platform::Browser* page) {
    return PronunciationLink(ReadDictionaryPage(page, false));
}

// Reads in 'definitions' mode, which empties etymologies, synonyms and examples and replaces parts
// of speech, definitions and examples with markers, so each call changes the page it reads.
QString Extract_OxfordDefinitionsAndExamples(platform::Browser* page) {
    return ComposeDefinitions(ReadDictionaryPage(page, true));
}

QString Extract_GoogleTranslation(platform::Browser* page) {
    return ComposeTranslation(ReadTranslationPage(page));
}

// A null page gives false before any script runs.
bool PageHasResults(qint32 kind, platform::Browser* page) {
    if (!page)
        return false;
    // Kind 0 counts only a non-empty composed translation as results.
    if (kind == 0)
        return !Extract_GoogleTranslation(page).isEmpty();
    if (kind == 2) {
        // Kind 2 reads in 'definitions' mode, so this test also rewrites the page it looks at.
        const DictionaryPageData data = ReadDictionaryPage(page, true);
        // A loaded document counts either with composed definitions or with the page's
        // no-exact-matches notice, so a page saying it found nothing still ends the wait.
        return data.hasDocument && (!ComposeDefinitions(data).isEmpty() || data.noExactMatches);
    }
    return false;
}

} // namespace LangToolsFunctionsMod
