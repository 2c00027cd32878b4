#pragma once

#include <QString>

// The language globals and the web addresses of the program, and its three fixed secrets.
namespace GraphicsModule {

// Set by the start-up from the settings and the language database; empty until then.
extern QString UserLang;            // English name of the learner's translation language
extern QString DisplayLanguage;     // display language ("English", "Arabic")
extern QString UserLangEn;          // a copy of UserLang
extern QString TranslationLangCode; // the language code of UserLang in the language database
extern QString NativeLangName;      // UserLang's own name for itself

// The update-information page; MNEMORA_UPDATE_INFO_URL replaces it (a page of one's own, tests).
QString UpdateInfoPageLink();
// The social page in Arabic when UserLang is "arabic" in any letter case, else the English one.
QString SocialPageLink();
QString HomePageLink();
QString DonationPageLink();
QString CardSetDownloadPageLink();
QString DeveloperPageLink();

} // namespace GraphicsModule

// The program's three fixed secrets. Each is built anew from character codes whenever it is
// needed, so that none stands in the program as one piece of text; never show or store them.
namespace GraphicsModule {

// Keys the card database ConfigDB.db and the exchange database Import.db (14 characters).
QString CardDatabasePassPhrase();
// Keys the language database lang.db shipped in the program folder (14 characters).
QString LanguageDatabasePassPhrase();
// Password of the card-set package archives (16 characters).
QString ArchivePassPhrase();

} // namespace GraphicsModule
