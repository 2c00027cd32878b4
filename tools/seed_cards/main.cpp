// seed_cards --data FOLDER [--sets N] [--cards M] [--seed S] [--back-bytes B] | --example
// Opens (or creates) FOLDER/ConfigDB.db as the program does and adds N card sets with M cards.
// The user's settings store is not touched: a private one is used for the run.

#include "platform/Settings.h"
#include "store/BaseMod.h"
#include "store/CardDatabase.h"
#include "tools/seed_cards/ExampleSet.h"
#include "tools/seed_cards/SeedCards.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>

// Returns 2 for a missing or wrong --data folder, 1 when the database does not open or seeding
// fails, and 0 on success, printing the outcome on stderr or stdout.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Fills a card database with card sets and cards."));
    parser.addHelpOption();
    parser.addOption(
        {QStringLiteral("data"), QStringLiteral("Data folder holding ConfigDB.db."), QStringLiteral("folder")});
    parser.addOption({QStringLiteral("sets"), QStringLiteral("Card sets to add (default 5)."), QStringLiteral("n"),
                      QStringLiteral("5")});
    parser.addOption({QStringLiteral("cards"), QStringLiteral("Cards to add (default 1000)."), QStringLiteral("m"),
                      QStringLiteral("1000")});
    parser.addOption(
        {QStringLiteral("seed"), QStringLiteral("Random seed (default 1)."), QStringLiteral("s"), QStringLiteral("1")});
    parser.addOption({QStringLiteral("back-bytes"), QStringLiteral("Rough size of a card back (default 300)."),
                      QStringLiteral("b"), QStringLiteral("300")});
    parser.addOption({QStringLiteral("example"),
                      QStringLiteral("Add only the card set \"My First Words\" of real words, ready to study.")});
    // QCommandLineParser::process prints help, or an error for an unknown option, and ends the
    // program itself.
    parser.process(app);
    if (!parser.isSet(QStringLiteral("data"))) {
        std::fprintf(stderr, "seed_cards: --data FOLDER is required\n");
        return 2;
    }
    const QString folder = parser.value(QStringLiteral("data"));
    if (!QFileInfo(folder).isDir()) {
        std::fprintf(stderr, "seed_cards: %s is not a folder\n", qPrintable(folder));
        return 2;
    }
    // The temporary folder and the settings file inside it are removed when main returns, so
    // whatever the run saves as settings goes with it.
    QTemporaryDir privateSettings;
    platform::SetSettingsFile(privateSettings.path() + QStringLiteral("/Mnemora.ini"));
    // The path is made absolute and set before ConnectListsRS, and the outcome is read afterwards
    // from CardDatabaseStatus rather than from a return value.
    BaseMod::SetDataPath(QFileInfo(folder).absoluteFilePath());
    NewDBFunctionsMod::ConnectListsRS();
    if (NewDBFunctionsMod::CardDatabaseStatus() != NewDBFunctionsMod::CardDatabaseState::Open) {
        std::fprintf(stderr, "seed_cards: %s\n", qPrintable(NewDBFunctionsMod::CardDatabaseErrorMessage()));
        return 1;
    }
    if (parser.isSet(QStringLiteral("example"))) {
        QString error;
        const qint32 id = seedcards::SeedExampleSet(NewDBFunctionsMod::CardDb(), &error);
        // The connection is closed before the result is checked, so it is closed on failure as
        // well as on success.
        NewDBFunctionsMod::CloseListsRS();
        if (id == 0) {
            std::fprintf(stderr, "seed_cards: %s\n", qPrintable(error));
            return 1;
        }
        std::printf("Added the card set \"My First Words\" (ID %d) to %s\n", id,
                    qPrintable(NewDBFunctionsMod::CardDatabasePath()));
        return 0;
    }
    seedcards::Options options;
    // Text that is not a number becomes 0, so "--sets x" reaches Seed as 0 sets and is rejected
    // there; statisticsDays is not set here and keeps its default of 40.
    options.cardSets = parser.value(QStringLiteral("sets")).toInt();
    options.cards = parser.value(QStringLiteral("cards")).toLongLong();
    options.seed = parser.value(QStringLiteral("seed")).toUInt();
    options.backBytes = parser.value(QStringLiteral("back-bytes")).toInt();
    // Only the Seed call is timed, not opening the database.
    QElapsedTimer timer;
    timer.start();
    const seedcards::Result result = seedcards::Seed(NewDBFunctionsMod::CardDb(), options);
    NewDBFunctionsMod::CloseListsRS();
    if (!result.ok) {
        std::fprintf(stderr, "seed_cards: %s\n", qPrintable(result.error));
        return 1;
    }
    std::printf("Added %d card sets (from ID %d) and %lld cards in %.1f s to %s\n", result.cardSets,
                result.firstCardSetId, static_cast<long long>(result.cards), double(timer.elapsed()) / 1000.0,
                qPrintable(NewDBFunctionsMod::CardDatabasePath()));
    return 0;
}
