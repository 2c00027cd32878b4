#pragma once

#include <QList>
#include <QString>
#include <functional>

// What every archive must pass before anything of it is used: its listing (names, links, duplicates,
// size) before extraction, and the extracted tree after it. Extraction goes into a fresh staging
// folder (mode 0700) beside the place the files are meant for, so that moving them is a rename.
namespace platform {

struct ArchiveEntry {
    QString path; // as the tool lists it, "/" between folders
    qint64 size = 0;
    bool folder = false;
    bool link = false; // a symbolic or hard link, or another special file
};

struct ArchiveListing {
    bool ok = false;
    QList<ArchiveEntry> entries;
    QString error; // why the archive could not be listed
};

// The entries of the tool's technical listing ("l -slt"): the blocks after the "----------" line.
QList<ArchiveEntry> ParseTechnicalListing(const QByteArray& output);

// Why the tool failed, in its own words: its error output, else the error lines of its standard
// output (where it reports an archive cut short), else its exit code. Ends in ".".
QString ToolErrorText(const QByteArray& output, const QByteArray& errorOutput, int exitCode);

// Lists the archive with the tool ("l -slt <archive> -p<password>"), letting events run while it
// works; cancelled() (tested after each pass) stops it. A listing the tool reports with errors (a
// truncated or damaged archive) is not ok.
ArchiveListing ListArchive(const QString& tool, const QString& archive, const QString& password,
                           const std::function<bool()>& cancelled = {});

// A name that stays inside the folder it is extracted to: relative, no "." or ".." part, no empty
// part, no backslash, NUL or other control character, and no U+FFFD (the listing's stand-in for
// bytes that are not UTF-8).
bool IsSafeEntryName(const QString& name);

// Room kept free on the file system beyond what an archive's entries take.
constexpr qint64 kFreeSpaceMargin = 16 * 1024 * 1024;

// The sum of the listed sizes of the entries (files only); capped rather than overflowing.
qint64 ListedBytes(const QList<ArchiveEntry>& entries);

// Folders an entry may lie in, one inside the other (a package's media lie one deep).
constexpr int kMaxEntryDepth = 16;

// "" when every entry has a safe UTF-8 name no deeper than kMaxEntryDepth, none is a link, no name occurs twice and the
// listed sizes together fit into availableBytes less the margin; else why the archive is refused.
QString CheckListedEntries(const QList<ArchiveEntry>& entries, qint64 availableBytes);

// Bytes of everything under the folder, links counted by their own size and never followed.
qint64 StagedBytes(const QString& folder);

// "" when the folder holds exactly the listed entries (and the folders leading to them), each file
// a regular file (not a link) of its listed size; else what is wrong.
QString CheckStagedTree(const QString& folder, const QList<ArchiveEntry>& entries);

// Makes a new staging folder "Mnemora-staging-XXXXXX/" (mode 0700) in the parent folder; its path
// ending in "/", or "" when it cannot be made.
QString CreateStagingFolder(const QString& parentFolder);
// Removes a staging folder with everything in it, whatever bytes its names hold (links are
// removed, never followed).
void RemoveStagingFolder(const QString& folder);
// Removes every staging folder an interrupted run left in the parent folder.
void RemoveLeftoverStagingFolders(const QString& parentFolder);

} // namespace platform
