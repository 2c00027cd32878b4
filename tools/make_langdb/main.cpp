// make_langdb OUTPUT: writes the language database that ships beside the program.
// The file is built under a temporary name and moved into place only when complete.

#include "platform/Database.h"
#include "store/GraphicsModule.h"
#include "tools/make_langdb/LanguageDatabaseSchema.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>

namespace {

// One row of LangNamesT; the three strings are bound as the langEn, CC and langName columns in
// that order, each read as UTF-8, so native names must be stored as UTF-8 bytes.
struct Language {
    const char* english;
    const char* code;
    const char* native; // UTF-8
};

// ID 1 is English, the language being learned; it is never offered as a translation language.
// Hebrew keeps the code "iw", which the right-to-left test knows with "ar", "fa" and "ur".
const Language kLanguages[] = {
    {"English", "en", "English"},
    {"Afrikaans", "af", "Afrikaans"},
    {"Albanian", "sq", "Shqip"},
    {"Amharic", "am", "አማርኛ"},
    {"Arabic", "ar", "العربية"},
    {"Armenian", "hy", "Հայերեն"},
    {"Azerbaijani", "az", "Azərbaycan dili"},
    {"Basque", "eu", "Euskara"},
    {"Belarusian", "be", "Беларуская"},
    {"Bengali", "bn", "বাংলা"},
    {"Bosnian", "bs", "Bosanski"},
    {"Bulgarian", "bg", "Български"},
    {"Catalan", "ca", "Català"},
    {"Chinese (Simplified)", "zh-CN", "简体中文"},
    {"Chinese (Traditional)", "zh-TW", "繁體中文"},
    {"Croatian", "hr", "Hrvatski"},
    {"Czech", "cs", "Čeština"},
    {"Danish", "da", "Dansk"},
    {"Dutch", "nl", "Nederlands"},
    {"Estonian", "et", "Eesti"},
    {"Filipino", "tl", "Filipino"},
    {"Finnish", "fi", "Suomi"},
    {"French", "fr", "Français"},
    {"Galician", "gl", "Galego"},
    {"Georgian", "ka", "ქართული"},
    {"German", "de", "Deutsch"},
    {"Greek", "el", "Ελληνικά"},
    {"Gujarati", "gu", "ગુજરાતી"},
    {"Hebrew", "iw", "עברית"},
    {"Hindi", "hi", "हिन्दी"},
    {"Hungarian", "hu", "Magyar"},
    {"Icelandic", "is", "Íslenska"},
    {"Indonesian", "id", "Bahasa Indonesia"},
    {"Irish", "ga", "Gaeilge"},
    {"Italian", "it", "Italiano"},
    {"Japanese", "ja", "日本語"},
    {"Kannada", "kn", "ಕನ್ನಡ"},
    {"Kazakh", "kk", "Қазақ тілі"},
    {"Khmer", "km", "ខ្មែរ"},
    {"Korean", "ko", "한국어"},
    {"Kurdish", "ku", "Kurdî"},
    {"Kyrgyz", "ky", "Кыргызча"},
    {"Lao", "lo", "ລາວ"},
    {"Latvian", "lv", "Latviešu"},
    {"Lithuanian", "lt", "Lietuvių"},
    {"Macedonian", "mk", "Македонски"},
    {"Malay", "ms", "Bahasa Melayu"},
    {"Malayalam", "ml", "മലയാളം"},
    {"Maltese", "mt", "Malti"},
    {"Marathi", "mr", "मराठी"},
    {"Mongolian", "mn", "Монгол"},
    {"Nepali", "ne", "नेपाली"},
    {"Norwegian", "no", "Norsk"},
    {"Pashto", "ps", "پښتو"},
    {"Persian", "fa", "فارسی"},
    {"Polish", "pl", "Polski"},
    {"Portuguese", "pt", "Português"},
    {"Punjabi", "pa", "ਪੰਜਾਬੀ"},
    {"Romanian", "ro", "Română"},
    {"Russian", "ru", "Русский"},
    {"Serbian", "sr", "Српски"},
    {"Sinhala", "si", "සිංහල"},
    {"Slovak", "sk", "Slovenčina"},
    {"Slovenian", "sl", "Slovenščina"},
    {"Somali", "so", "Soomaali"},
    {"Spanish", "es", "Español"},
    {"Swahili", "sw", "Kiswahili"},
    {"Swedish", "sv", "Svenska"},
    {"Tajik", "tg", "Тоҷикӣ"},
    {"Tamil", "ta", "தமிழ்"},
    {"Telugu", "te", "తెలుగు"},
    {"Thai", "th", "ไทย"},
    {"Turkish", "tr", "Türkçe"},
    {"Ukrainian", "uk", "Українська"},
    {"Urdu", "ur", "اردو"},
    {"Uzbek", "uz", "Oʻzbekcha"},
    {"Vietnamese", "vi", "Tiếng Việt"},
    {"Welsh", "cy", "Cymraeg"},
    {"Yoruba", "yo", "Yorùbá"},
    {"Zulu", "zu", "isiZulu"},
};

// Prints the message to standard error with the tool's prefix and returns false, so a failing step
// in build can end with return fail(...).
bool fail(const QString& error) {
    std::fprintf(stderr, "make_langdb: %s\n", qPrintable(error));
    return false;
}

// Creates the database at file with the language pass phrase, runs the whole schema script, then
// inserts one LangNamesT row per kLanguages entry, all inside one transaction that is committed at
// the end. A single prepared command is rebound for every row. IDs follow the array order from 1,
// because id is incremented before binding, so English must stay first to keep ID 1. Returns false
// at the first failing step after reporting it.
bool build(const QString& file) {
    platform::Database db;
    if (!db.createDatabase(file, GraphicsModule::LanguageDatabasePassPhrase()))
        return fail(db.lastError());
    platform::Transaction trans(db);
    if (!db.execute(langdb::SchemaScript()))
        return fail(db.lastError());
    platform::Command insert = db.createCommand(QStringLiteral("INSERT INTO [LangNamesT] VALUES (?,?,?,?)"));
    qint32 id = 0;
    for (const Language& language : kLanguages) {
        insert.bindInt32(1, ++id);
        insert.bindText(2, QString::fromUtf8(language.english));
        insert.bindText(3, QString::fromUtf8(language.code));
        insert.bindText(4, QString::fromUtf8(language.native));
        if (!insert.execute())
            return fail(insert.error());
    }
    if (!trans.commit())
        return fail(db.lastError());
    // Closed before returning, so main moves a finished file rather than one still open.
    db.close();
    return true;
}

} // namespace

// Exit codes: 2 for a wrong argument count, 1 when building or moving fails, 0 on success. The
// database is built at OUTPUT.new and only renamed onto OUTPUT after build succeeds.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: make_langdb OUTPUT\n");
        return 2;
    }
    const QString target = args.at(1);
    const QString temporary = target + QStringLiteral(".new");
    // Clears a .new file and its journal left by an earlier run, so createDatabase starts from
    // nothing rather than meeting an old file.
    QFile::remove(temporary);
    QFile::remove(temporary + QStringLiteral("-journal"));
    if (!build(temporary)) {
        // The half-built file is deleted so that no partial database stays beside the target.
        QFile::remove(temporary);
        return 1;
    }
    // QFile::rename does not replace an existing file, so the old OUTPUT has to be removed first.
    QFile::remove(target);
    if (!QFile::rename(temporary, target)) {
        std::fprintf(stderr, "make_langdb: cannot move %s into place\n", qPrintable(target));
        QFile::remove(temporary);
        return 1;
    }
    return 0;
}
