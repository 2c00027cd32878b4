// monkey_helper prepare --data FOLDER [--sets N] [--cards M] [--seed S] [--media]
//   Writes the settings of a learner who has started before (language, data folder, tips seen) into the
//   settings store of this HOME and fills FOLDER/ConfigDB.db with card sets; with --media, the cards of
//   the first set and every third card of the others play videos with subtitle tracks, sounds and
//   recordings made in the media folder.
// monkey_helper check --data FOLDER
//   Opens FOLDER/ConfigDB.db with the program's key and runs PRAGMA integrity_check; exit 0 when "ok".

#include "controls/HelpFrm.h"
#include "platform/Database.h"
#include "platform/Recordset.h"
#include "platform/Settings.h"
#include "store/BaseMod.h"
#include "store/CardDatabase.h"
#include "store/GraphicsModule.h"
#include "tools/monkey/MediaSeed.h"
#include "tools/seed_cards/SeedCards.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

namespace {

// Writes the settings first, then points BaseMod at folder and connects the card database, which
// must report Open before seeding. Card sets are seeded next. Media seeding runs only if that
// succeeded, with the same seed and the ID of the first set created. The lists are closed on both
// paths before any error is printed. Returns 1 on failure, 0 otherwise.
int prepare(const QString& folder, const QCommandLineParser& parser) {
    platform::SaveSetting(QStringLiteral("Settings"), QStringLiteral("UserLang"), QStringLiteral("Afrikaans"));
    platform::SaveSetting(QStringLiteral("Setting"), QStringLiteral("DataPath"), folder);
    platform::SaveSetting(QStringLiteral("Setting"), QStringLiteral("TakeTourAtStartup"), QStringLiteral("No"));
    platform::SaveSetting(QStringLiteral("Setting"), HelpFrm::DownloadNoticeText, QStringLiteral("No"));
    platform::SaveSetting(QStringLiteral("Settings"), QStringLiteral("CreateDefaultCardsets"), QStringLiteral("Yes"));
    BaseMod::SetDataPath(folder);
    NewDBFunctionsMod::ConnectListsRS();
    if (NewDBFunctionsMod::CardDatabaseStatus() != NewDBFunctionsMod::CardDatabaseState::Open) {
        std::fprintf(stderr, "monkey_helper: %s\n", qPrintable(NewDBFunctionsMod::CardDatabaseErrorMessage()));
        return 1;
    }
    seedcards::Options options;
    // Values that do not parse as numbers become 0 through toInt, toLongLong and toUInt; when an
    // option is absent the defaults are 4 sets, 400 cards and seed 1.
    options.cardSets = parser.value(QStringLiteral("sets")).toInt();
    options.cards = parser.value(QStringLiteral("cards")).toLongLong();
    options.seed = parser.value(QStringLiteral("seed")).toUInt();
    const seedcards::Result result = seedcards::Seed(NewDBFunctionsMod::CardDb(), options);
    QString error = result.ok ? QString() : result.error;
    if (error.isEmpty() && parser.isSet(QStringLiteral("media")))
        error =
            monkeymedia::Seed(NewDBFunctionsMod::CardDb(), BaseMod::MediaFolder, options.seed, result.firstCardSetId);
    NewDBFunctionsMod::CloseListsRS();
    if (!error.isEmpty()) {
        std::fprintf(stderr, "monkey_helper: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}

// Opens ConfigDB.db with the card database pass phrase and prints every row integrity_check
// returns. The exit is 0 only when the result is exactly one row reading ok; any other list of
// rows, including none, gives 1.
int check(const QString& folder) {
    const QString path = folder + QStringLiteral("ConfigDB.db");
    platform::Database db;
    if (!db.openDatabase(path, GraphicsModule::CardDatabasePassPhrase())) {
        std::printf("cannot open %s\n", qPrintable(path));
        return 1;
    }
    platform::Recordset rs = db.openRecordset(QStringLiteral("PRAGMA integrity_check"));
    QStringList lines;
    for (bool more = rs.isValid() && rs.moveFirst(); more && !rs.eof(); rs.moveNext())
        lines << rs.value(0).toString();
    db.close();
    std::printf("%s\n", qPrintable(lines.join(QLatin1Char('\n'))));
    return lines == QStringList{QStringLiteral("ok")} ? 0 : 1;
}

} // namespace

// Exit 2 for usage errors or an unknown command, otherwise the command's own result.
// parser.process deals with --help and unknown options itself.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Data folder and database checks for the random-input run."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("prepare or check"));
    parser.addOption({QStringLiteral("data"), QStringLiteral("Data folder."), QStringLiteral("folder")});
    parser.addOption({QStringLiteral("sets"), QStringLiteral("Card sets."), QStringLiteral("n"), QStringLiteral("4")});
    parser.addOption({QStringLiteral("cards"), QStringLiteral("Cards."), QStringLiteral("m"), QStringLiteral("400")});
    parser.addOption({QStringLiteral("seed"), QStringLiteral("Seed."), QStringLiteral("s"), QStringLiteral("1")});
    parser.addOption({QStringLiteral("media"), QStringLiteral("Cards with videos, sounds and recordings.")});
    parser.process(app);
    const QStringList args = parser.positionalArguments();
    if (args.size() != 1 || !parser.isSet(QStringLiteral("data"))) {
        std::fprintf(stderr, "usage: monkey_helper prepare|check --data FOLDER\n");
        return 2;
    }
    // The folder is made absolute and given a trailing slash because prepare and check append file
    // names to it directly.
    QString folder = QFileInfo(parser.value(QStringLiteral("data"))).absoluteFilePath();
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    if (args.first() == QLatin1String("prepare"))
        return QDir().mkpath(folder) ? prepare(folder, parser) : 1;
    if (args.first() == QLatin1String("check"))
        return check(folder);
    std::fprintf(stderr, "monkey_helper: unknown command %s\n", qPrintable(args.first()));
    return 2;
}
