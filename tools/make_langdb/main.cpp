// make_langdb OUTPUT: writes the language database that ships beside the program.
// The file is built under a temporary name and moved into place only when complete.

#include "platform/Database.h"
#include "store/GraphicsModule.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>

namespace {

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

const char* const kSchema = "CREATE TABLE [LangNamesT] ([ID] INTEGER PRIMARY KEY NOT NULL, [langEn] TEXT, [CC] TEXT, "
                            "[langName] TEXT);"
                            "CREATE TABLE [StudyTable] ([ID] INTEGER PRIMARY KEY NOT NULL, [TYPE] TEXT, [VALUE] "
                            "INTEGER DEFAULT 0);"
                            "CREATE TABLE [SubT1] ([Number] INTEGER, [StartTime] INTEGER, [EndTime] INTEGER, "
                            "[CaptionText] TEXT);"
                            "CREATE TABLE [SubT2] ([Number] INTEGER, [StartTime] INTEGER, [EndTime] INTEGER, "
                            "[CaptionText] TEXT);"
                            "CREATE TABLE [DBFilesTable] ([text] TEXT);"
                            "CREATE TABLE [ActualFilesTable] ([text] TEXT);"
                            // Ties between equal session counters go to the lower ID.
                            "INSERT INTO [StudyTable] (ID, TYPE, VALUE) VALUES (1, 'NEW', 0);"
                            "INSERT INTO [StudyTable] (ID, TYPE, VALUE) VALUES (2, 'DUE', 0);"
                            "INSERT INTO [StudyTable] (ID, TYPE, VALUE) VALUES (3, 'AGAIN', 0)";

bool build(const QString& file) {
    platform::Database db;
    if (!db.createDatabase(file, GraphicsModule::LanguageDatabasePassPhrase())) {
        std::fprintf(stderr, "make_langdb: %s\n", qPrintable(db.lastError()));
        return false;
    }
    platform::Transaction trans(db);
    if (!db.execute(QString::fromLatin1(kSchema))) {
        std::fprintf(stderr, "make_langdb: %s\n", qPrintable(db.lastError()));
        return false;
    }
    platform::Command insert = db.createCommand(QStringLiteral("INSERT INTO [LangNamesT] VALUES (?,?,?,?)"));
    qint32 id = 0;
    for (const Language& language : kLanguages) {
        insert.bindInt32(1, ++id);
        insert.bindText(2, QString::fromUtf8(language.english));
        insert.bindText(3, QString::fromUtf8(language.code));
        insert.bindText(4, QString::fromUtf8(language.native));
        if (!insert.execute()) {
            std::fprintf(stderr, "make_langdb: %s\n", qPrintable(insert.error()));
            return false;
        }
    }
    if (!trans.commit()) {
        std::fprintf(stderr, "make_langdb: %s\n", qPrintable(db.lastError()));
        return false;
    }
    db.close();
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: make_langdb OUTPUT\n");
        return 2;
    }
    const QString target = args.at(1);
    const QString temporary = target + QStringLiteral(".new");
    QFile::remove(temporary);
    QFile::remove(temporary + QStringLiteral("-journal"));
    if (!build(temporary)) {
        QFile::remove(temporary);
        return 1;
    }
    QFile::remove(target);
    if (!QFile::rename(temporary, target)) {
        std::fprintf(stderr, "make_langdb: cannot move %s into place\n", qPrintable(target));
        QFile::remove(temporary);
        return 1;
    }
    return 0;
}
