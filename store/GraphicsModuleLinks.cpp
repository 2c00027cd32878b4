/*
 * Defines the language globals, which stay empty until start-up sets them, and returns the
 * program's fixed web addresses.
 */
#include "store/GraphicsModule.h"

// Every web address of the program. No site of the program exists: these are placeholders.
namespace GraphicsModule {

QString UserLang;
QString DisplayLanguage;
QString UserLangEn;
QString TranslationLangCode;
QString NativeLangName;

QString UpdateInfoPageLink() {
    // An unset variable and an empty one both give an empty string, so either falls back to the
    // built-in address.
    const QString replaced = qEnvironmentVariable("MNEMORA_UPDATE_INFO_URL");
    if (!replaced.isEmpty())
        return replaced;
    return QStringLiteral("https://updates.example.org/mnemora/update-info.txt");
}

QString SocialPageLink() {
    // Lower-casing makes "Arabic" or "ARABIC" match too; an empty UserLang gives the English page.
    if (UserLang.toLower() == QLatin1String("arabic"))
        return QStringLiteral("https://social.example.org/mnemora-ar");
    return QStringLiteral("https://social.example.org/mnemora");
}

QString HomePageLink() {
    return QStringLiteral("https://www.example.org/mnemora/");
}

QString DonationPageLink() {
    return QStringLiteral("https://www.example.org/mnemora/donate");
}

QString CardSetDownloadPageLink() {
    return QStringLiteral("https://www.example.org/mnemora/card-sets");
}

QString DeveloperPageLink() {
    return QStringLiteral("https://www.example.org/mnemora/developer");
}

} // namespace GraphicsModule
