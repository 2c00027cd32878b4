#pragma once

#include "langtools/PageReaders.h"

#include <QString>

namespace platform {
class Browser;
}

// The readers of the language tools' two outside pages, loaded in a hidden remote browser. Each runs
// our reader script in the page (our isolated world) and composes its answer from what the script
// found (langtools/PageReaders.h). A missing page gives an empty text, or false.
//
// The definitions reader changes the page as it reads: it empties the etymologies, synonym and
// example lists, and puts markers in place of the parts of speech, definitions and examples, so a
// second run on the same page gives the same answer from the markers the first one left.
namespace LangToolsFunctionsMod {

QString Extract_OxfordPrononciationDownloadLink(platform::Browser* page);
QString Extract_OxfordDefinitionsAndExamples(platform::Browser* page);
QString Extract_GoogleTranslation(platform::Browser* page);
// Kind 0 the translation page, 2 the dictionary page; false for any other kind.
bool PageHasResults(qint32 kind, platform::Browser* page);

// The script's plain data, for tests that compare the page with its composition.
TranslationPageData ReadTranslationPage(platform::Browser* page);
DictionaryPageData ReadDictionaryPage(platform::Browser* page, bool withDefinitions);

} // namespace LangToolsFunctionsMod
