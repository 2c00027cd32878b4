#pragma once

#include <QString>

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
