#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace platform {
class ArchiveRun;
}

// Reading a package safely: it is listed and checked, extracted into a fresh staging folder inside
// the data folder, and checked again, before anything of it is used. A refused package leaves the
// data folder as it was (the staging folder goes).
namespace PackageExtraction {

struct StagedPackage {
    enum Outcome {
        Staged,    // extracted and checked: acceptedEntries may be moved into place
        Refused,   // hostile, broken, wrong password, or no room; see reason
        Cancelled, // the learner cancelled
    };
    Outcome outcome = Refused;
    QString stagingFolder;       // inside the data folder, ending in "/"; "" unless Staged
    QStringList acceptedEntries; // relative to the staging folder: "Import.db.Quillet", "J/<name>.Quillet"
    QString exchangeDatabase;    // where the exchange database went when it was used during the extraction
    QString reason;              // why it was refused, in words (for the record, not for the learner)
};

// Work on the exchange database while the window's run extracts the rest: a second tool extracts the
// database alone into a folder of its own, which is checked and moved to target, and use(target,
// &reason) runs while the media are extracted (pumping the window's messages); use returns false to
// give the package up, with the reason. A package that is not staged leaves no file at target.
struct ExchangeDatabaseUse {
    QString target;
    // When given, set to the entries the package may bring in (the exchange database left out)
    // before use runs: the names the staged package will hold.
    QStringList* listedEntries = nullptr;
    std::function<bool(const QString& path, QString* reason)> use;
};

// Lists the package with the archive tool, refuses it when an entry's name leaves the folder, is a
// link or occurs twice, or when the files do not fit into the free space of the data folder's file
// system (availableBytes; -1 asks the file system); extracts it into a staging folder with the
// window's run, stopping when the folder grows past the listed size; then requires exit code 0,
// exactly the listed entries as regular files of their listed sizes, and "Import.db.Quillet".
// cancelled() is polled throughout. With an exchange-database use (above) the package is refused
// at once without "Import.db.Quillet", and acceptedEntries leaves it out.
StagedPackage ExtractPackage(platform::ArchiveRun& run, const QString& packagePath, const QString& dataPath,
                             const std::function<bool()>& cancelled, qint64 availableBytes = -1,
                             const ExchangeDatabaseUse& useExchangeDatabase = {});

// Removes the staging folder of a staged package (after its files were moved, or to give it up).
void Discard(StagedPackage& package);

} // namespace PackageExtraction
