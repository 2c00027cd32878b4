/*
 * Builds each fixed secret anew at every call from a list of UTF-16 code units, so each call
 * returns a new QString.
 */
#include "store/GraphicsModule.h"

#include <initializer_list>

namespace GraphicsModule {

namespace {

// Appends one QChar per code in list order; an empty list gives an empty string.
QString fromCodes(std::initializer_list<char16_t> codes) {
    QString text;
    text.reserve(qsizetype(codes.size()));
    for (char16_t code : codes)
        text.append(QChar(code));
    return text;
}

} // namespace

QString CardDatabasePassPhrase() {
    return fromCodes({77, 110, 55, 35, 113, 76, 120, 50, 33, 82, 118, 57, 84, 122});
}

QString LanguageDatabasePassPhrase() {
    return fromCodes({76, 103, 52, 37, 87, 100, 56, 42, 72, 115, 49, 64, 75, 112});
}

QString ArchivePassPhrase() {
    return fromCodes({90, 107, 53, 94, 70, 98, 51, 38, 89, 99, 54, 40, 86, 110, 48, 41});
}

} // namespace GraphicsModule
