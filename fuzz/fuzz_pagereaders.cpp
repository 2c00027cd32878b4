// Feeds arbitrary reader data (what a hostile page could make the reader script hand over, as JSON)
// to the language tools' composition and checks that the card-back texts hold no markup but the
// program's own.
#include "langtools/PageReaders.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void check(bool condition, const char* what, const QString& output) {
    if (condition)
        return;
    std::fprintf(stderr, "broken promise: %s\noutput: %s\n", what, output.toUtf8().constData());
    std::abort();
}

// Every "<" opens one of the program's own tags, and no ">" or quote stands outside them.
bool onlyOwnMarkup(const QString& html) {
    static const QStringList own = {QStringLiteral("<br>"),
                                    QStringLiteral("<span style=\"color:rgb(255, 0, 0)\">"),
                                    QStringLiteral("<span style=\"color:rgb(0, 0, 255)\">"),
                                    QStringLiteral("</span>"),
                                    QStringLiteral("<u>"),
                                    QStringLiteral("</u>"),
                                    QStringLiteral("<b>"),
                                    QStringLiteral("</b>")};
    qsizetype i = 0;
    while (i < html.size()) {
        const QChar c = html.at(i);
        if (c == QLatin1Char('<')) {
            qsizetype length = 0;
            for (const QString& tag : own) {
                if (QStringView(html).mid(i).startsWith(tag)) {
                    length = tag.size();
                    break;
                }
            }
            if (length == 0)
                return false;
            i += length;
            continue;
        }
        if (c == QLatin1Char('>') || c == QLatin1Char('"'))
            return false;
        ++i;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 256 * 1024)
        return 0;
    const QByteArray json(reinterpret_cast<const char*>(data), qsizetype(size));
    using namespace LangToolsFunctionsMod;
    const QString translation = ComposeTranslation(TranslationDataFromJson(json));
    check(onlyOwnMarkup(translation), "the translation holds only the program's markup", translation);
    const DictionaryPageData dictionary = DictionaryDataFromJson(json);
    const QString definitions = ComposeDefinitions(dictionary);
    check(onlyOwnMarkup(definitions), "the definitions hold only the program's markup", definitions);
    const QString link = PronunciationLink(dictionary);
    check(link.isEmpty() || dictionary.hasAudio, "an address comes only from an audio element", link);
    return 0;
}
