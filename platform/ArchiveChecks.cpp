/*
 * Checks an archive before and after its extraction by the external tool. ListArchive runs the
 * tool's technical listing in its own session, and ParseTechnicalListing turns that listing into
 * entries. CheckListedEntries then refuses bad names, links, duplicates and content that would not
 * fit. After extraction into a folder from CreateStagingFolder, CheckStagedTree compares what
 * actually arrived there against the same listing. The tree walk and the staging removal go by
 * lstat or O_NOFOLLOW, so links are never followed. The fixed name prefix lets
 * RemoveLeftoverStagingFolders find folders an interrupted run left.
 */
#include "platform/ArchiveChecks.h"

#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <limits>

#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// Five minutes. When the limit is passed, the listing is killed and reported as stopped, the same
// as a cancel.
constexpr int kListingTimeoutMs = 300000; // a listing reads only the archive's directory
// Used both to name new staging folders and to match leftovers, so the two always agree.
const QString kStagingPrefix = QStringLiteral("Mnemora-staging-");

// The file type letter of a Unix mode the tool shows at the end of "Attributes" ("-rw-r--r--").
QChar unixTypeOf(const QString& attributes) {
    // Takes the last space-separated word: "-rw-r--r--" gives '-', and "lrwxrwxrwx" gives 'l'. A
    // word that is not exactly 10 characters, or that has any other letter after the first, gives
    // a null QChar, meaning no type is known.
    const QString mode = attributes.trimmed().section(QLatin1Char(' '), -1);
    if (mode.size() != 10)
        return QChar();
    for (qsizetype i = 1; i < mode.size(); ++i) {
        if (!QStringLiteral("rwxsStT-").contains(mode.at(i)))
            return QChar();
    }
    return mode.at(0);
}

// Flushes the entry being built, if there is one, and resets it. It runs at each new "Path" line
// and once after the last line, so the final block is kept.
void appendEntry(QList<ArchiveEntry>& entries, ArchiveEntry& entry, bool& open) {
    if (open)
        entries.append(entry);
    entry = ArchiveEntry();
    open = false;
}

// Walks the folder without following links; calls visit(relative name, lstat) for everything in it.
template <typename Visit> void walk(const QByteArray& root, const QByteArray& relative, Visit&& visit) {
    // Names passed to visit are relative to root and joined with '/'; root itself is never
    // visited.
    const QByteArray folder = relative.isEmpty() ? root : root + '/' + relative;
    DIR* dir = ::opendir(folder.constData());
    if (!dir)
        return;
    while (const dirent* item = ::readdir(dir)) {
        const QByteArray name(item->d_name);
        if (name == "." || name == "..")
            continue;
        const QByteArray child = relative.isEmpty() ? name : relative + '/' + name;
        struct stat info;
        // lstat reports a link as itself, so S_ISDIR is false for a link to a folder and the
        // recursion never enters one. An item gone between readdir and lstat is skipped.
        if (::lstat((root + '/' + child).constData(), &info) != 0)
            continue;
        visit(child, info);
        if (S_ISDIR(info.st_mode))
            walk(root, child, visit);
    }
    ::closedir(dir);
}

} // namespace

QList<ArchiveEntry> ParseTechnicalListing(const QByteArray& output) {
    QList<ArchiveEntry> entries;
    const QList<QByteArray> lines = output.split('\n');
    qsizetype i = 0;
    // Skips the header up to the dashes line. With no such line, i runs to the end and no entries
    // come back.
    while (i < lines.size() && lines.at(i).trimmed() != "----------")
        ++i;
    ArchiveEntry entry;
    bool open = false;
    // ++i steps past the dashes line itself.
    for (++i; i < lines.size(); ++i) {
        QByteArray line = lines.at(i);
        if (line.endsWith('\r'))
            line.chop(1);
        const qsizetype equals = line.indexOf(" = ");
        // A line without " = " keeps its whole trimmed text as the key and gets an empty value.
        const QByteArray key = equals < 0 ? line.trimmed() : line.left(equals);
        const QString value = equals < 0 ? QString() : QString::fromUtf8(line.mid(equals + 3));
        if (key == "Path") {
            appendEntry(entries, entry, open);
            entry.path = value;
            open = true;
        } else if (!open) {
            continue;
        } else if (key == "Size") {
            // A size that is not a number parses to 0.
            entry.size = value.trimmed().toLongLong();
        } else if (key == "Folder") {
            entry.folder = value.trimmed() == QLatin1String("+");
        } else if (key == "Attributes") {
            const QChar type = unixTypeOf(value);
            // Any known type other than '-', 'd' or '0' marks the entry as a link, which
            // CheckListedEntries refuses.
            if (!type.isNull() && type != QLatin1Char('-') && type != QLatin1Char('d') && type != QLatin1Char('0'))
                entry.link = true;
            if (type == QLatin1Char('d'))
                entry.folder = true;
        } else if (key == "Symbolic Link" || key == "Hard Link" || key == "Link") {
            // A link key with an empty value leaves the entry unmarked.
            if (!value.trimmed().isEmpty())
                entry.link = true;
        }
    }
    // Flushes the last block, which has no following "Path" line to flush it.
    appendEntry(entries, entry, open);
    return entries;
}

QString ToolErrorText(const QByteArray& output, const QByteArray& errorOutput, int exitCode) {
    QString said = QString::fromUtf8(errorOutput).simplified();
    if (said.isEmpty()) {
        // Errors about an archive the tool could open (one cut short) come in its listing: the lines
        // under "ERRORS:", up to the next empty line or "Key = value" line.
        QStringList lines;
        bool underErrors = false;
        // For example, "ERRORS:", then "Unexpected end of archive", then an empty line gives
        // "Unexpected end of archive.". A lone "ERROR: x" line is taken wherever it appears.
        for (const QByteArray& raw : output.split('\n')) {
            const QString line = QString::fromUtf8(raw).simplified();
            if (line == QLatin1String("ERRORS:")) {
                underErrors = true;
            } else if (line.startsWith(QLatin1String("ERROR:"))) {
                lines << line;
            } else if (underErrors) {
                if (line.isEmpty() || line.contains(QLatin1String(" = ")))
                    underErrors = false;
                else
                    lines << line;
            }
        }
        said = lines.join(QLatin1Char(' '));
    }
    // For example, exit code 2 with nothing said gives "the archive tool ended with code 2.". A
    // text already ending in '.' gets no second one.
    if (said.isEmpty())
        said = QStringLiteral("the archive tool ended with code %1").arg(exitCode);
    return said.endsWith(QLatin1Char('.')) ? said : said + QLatin1Char('.');
}

ArchiveListing ListArchive(const QString& tool, const QString& archive, const QString& password,
                           const std::function<bool()>& cancelled) {
    ArchiveListing listing;
    QProcess process;
    // A null stdin means the tool cannot stop to ask for a password.
    process.setStandardInputFile(QProcess::nullDevice());
    // setsid makes the tool the leader of its own group, so the kill of the negative pid below
    // reaches it and anything it starts.
    process.setChildProcessModifier([] { ::setsid(); });
    // The password is glued onto "-p", so an empty one gives a bare "-p".
    process.start(tool, {QStringLiteral("l"), QStringLiteral("-slt"), archive, QStringLiteral("-p") + password});
    if (!process.waitForStarted(10000)) {
        listing.error = QStringLiteral("The archive tool could not be started: ") + process.errorString();
        return listing;
    }
    QElapsedTimer clock;
    clock.start();
    QByteArray output;
    while (process.state() != QProcess::NotRunning) {
        // Waits at most 50 ms per pass and drains stdout every pass, so the pipe never fills.
        // Processing events keeps the window responsive and lets cancelled() change.
        process.waitForFinished(50);
        output += process.readAllStandardOutput();
        QCoreApplication::processEvents();
        if ((cancelled && cancelled()) || clock.elapsed() > kListingTimeoutMs) {
            ::kill(-pid_t(process.processId()), SIGKILL);
            process.kill();
            process.waitForFinished(5000);
            listing.error = QStringLiteral("The listing was stopped.");
            return listing;
        }
    }
    // Picks up output written between the last pass and the exit.
    output += process.readAllStandardOutput();
    // A crash or any non-zero exit is an error; stderr is read only here, once the tool has ended.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        listing.error = QStringLiteral("The archive cannot be read: ") +
                        ToolErrorText(output, process.readAllStandardError(), process.exitCode());
        return listing;
    }
    listing.entries = ParseTechnicalListing(output);
    listing.ok = true;
    return listing;
}

bool IsSafeEntryName(const QString& name) {
    // A leading '/' would make the name absolute.
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')))
        return false;
    for (const QChar c : name) {
        // U+FFFD stands for bytes that are not UTF-8: such a name is written as other bytes than it
        // is checked as, and no folder operation by name could reach the file again.
        if (c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7f || c == QChar::ReplacementCharacter)
            return false;
    }
    const QStringList parts = name.split(QLatin1Char('/'));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& part = parts.at(i);
        // A folder entry may end in "/"; nothing else may be empty.
        if ((part.isEmpty() && i != parts.size() - 1) || part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
    }
    return !(parts.size() == 1 && parts.first().isEmpty());
}

qint64 ListedBytes(const QList<ArchiveEntry>& entries) {
    qint64 total = 0;
    for (const ArchiveEntry& entry : entries) {
        if (entry.folder)
            continue;
        // A negative listed size counts as 0.
        const qint64 size = qMax<qint64>(entry.size, 0);
        // Saturates at the qint64 maximum instead of wrapping, so a huge listing is still refused
        // by the size check.
        total = size > std::numeric_limits<qint64>::max() - total ? std::numeric_limits<qint64>::max() : total + size;
    }
    return total;
}

QString CheckListedEntries(const QList<ArchiveEntry>& entries, qint64 availableBytes) {
    QSet<QString> seen;
    for (const ArchiveEntry& entry : entries) {
        // Tested before IsSafeEntryName, which would also refuse U+FFFD, so this more specific
        // message wins.
        if (entry.path.contains(QChar::ReplacementCharacter))
            return QStringLiteral("The entry \"%1\" has a name that is not UTF-8.").arg(entry.path);
        if (!IsSafeEntryName(entry.path))
            return QStringLiteral("The entry \"%1\" would leave the folder.").arg(entry.path);
        // Counts slashes: "J/x.Quillet" has depth 1, and a folder entry's trailing '/' counts too.
        if (entry.path.count(QLatin1Char('/')) > kMaxEntryDepth)
            return QStringLiteral("The entry \"%1\" lies too deep.").arg(entry.path);
        if (entry.link)
            return QStringLiteral("The entry \"%1\" is a link.").arg(entry.path);
        QString name = entry.path;
        // With the trailing '/' dropped, a folder "J/" and a file "J" are the same name, so they
        // count as a duplicate.
        if (name.endsWith(QLatin1Char('/')))
            name.chop(1);
        if (seen.contains(name))
            return QStringLiteral("The entry \"%1\" occurs twice.").arg(entry.path);
        seen.insert(name);
    }
    // With 10 MiB free and a 16 MiB margin, room is -6 MiB, so even an archive of 0 listed bytes
    // is refused.
    const qint64 room = availableBytes - kFreeSpaceMargin;
    if (ListedBytes(entries) > room)
        return QStringLiteral("The archive's files do not fit into the free space.");
    return QString();
}

// Everything that is not a folder counts by its lstat size, files and links alike.
qint64 StagedBytes(const QString& folder) {
    qint64 total = 0;
    walk(QFile::encodeName(Paths::WithoutTrailingSlash(folder)), QByteArray(),
         [&](const QByteArray&, const struct stat& info) {
             if (!S_ISDIR(info.st_mode))
                 total += qMax<qint64>(info.st_size, 0);
         });
    return total;
}

QString CheckStagedTree(const QString& folder, const QList<ArchiveEntry>& entries) {
    // Names are compared as encoded bytes, the form in which walk reports them.
    QHash<QByteArray, qint64> files; // listed files by their encoded names
    QSet<QByteArray> folders;
    for (const ArchiveEntry& entry : entries) {
        QString name = entry.path;
        if (name.endsWith(QLatin1Char('/')))
            name.chop(1);
        const QByteArray encoded = QFile::encodeName(name);
        if (entry.folder)
            folders.insert(encoded);
        else
            files.insert(encoded, entry.size);
        // Every parent of an entry counts as listed: "J/a.Quillet" adds the folder "J" even when
        // the tool lists no folder entry for it.
        for (qsizetype slash = encoded.indexOf('/'); slash >= 0; slash = encoded.indexOf('/', slash + 1))
            folders.insert(encoded.left(slash));
    }
    QString problem;
    QSet<QByteArray> found;
    walk(QFile::encodeName(Paths::WithoutTrailingSlash(folder)), QByteArray(),
         [&](const QByteArray& name, const struct stat& info) {
             // After the first problem, the walk goes on but every later visit is ignored, so only
             // the first problem is reported.
             if (!problem.isEmpty())
                 return;
             const QString shown = QFile::decodeName(name);
             if (S_ISDIR(info.st_mode)) {
                 if (!folders.contains(name))
                     problem = QStringLiteral("The folder \"%1\" was not listed.").arg(shown);
             } else if (!S_ISREG(info.st_mode)) {
                 problem = QStringLiteral("\"%1\" is not a regular file.").arg(shown);
             } else if (!files.contains(name)) {
                 problem = QStringLiteral("The file \"%1\" was not listed.").arg(shown);
             } else if (files.value(name) != info.st_size) {
                 problem = QStringLiteral("The file \"%1\" does not have its listed size.").arg(shown);
             } else {
                 found.insert(name);
             }
         });
    if (!problem.isEmpty())
        return problem;
    // Listed files that the walk never reached are reported only after the walk is over.
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        if (!found.contains(it.key()))
            return QStringLiteral("The file \"%1\" is missing.").arg(QFile::decodeName(it.key()));
    }
    return QString();
}

QString CreateStagingFolder(const QString& parentFolder) {
    // A missing parent gives "" instead of being created.
    if (parentFolder.isEmpty() || !QDir(parentFolder).exists())
        return QString();
    // QTemporaryDir replaces XXXXXX with random characters, so each run gets a new name.
    QTemporaryDir dir(Paths::WithTrailingSlash(parentFolder) + kStagingPrefix + QStringLiteral("XXXXXX"));
    if (!dir.isValid())
        return QString();
    // Auto-removal is off because the folder must outlive this function; RemoveStagingFolder or
    // RemoveLeftoverStagingFolders removes it later.
    dir.setAutoRemove(false);
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The trailing '/' lets callers append entry names directly.
    return dir.path() + QLatin1Char('/');
}

namespace {

// Removes everything inside the open folder by the bytes of each name, so that a name that is not
// UTF-8 goes like any other; links are removed, never followed.
void removeContents(int folderFd, int depth) {
    // fdopendir takes over the descriptor. On failure it must be closed here; on success, closedir
    // closes it.
    DIR* dir = ::fdopendir(folderFd);
    if (!dir) {
        ::close(folderFd);
        return;
    }
    while (const dirent* item = ::readdir(dir)) {
        const char* name = item->d_name;
        if (::strcmp(name, ".") == 0 || ::strcmp(name, "..") == 0)
            continue;
        // unlinkat without AT_REMOVEDIR removes files and links, including a link to a folder,
        // since it is never followed. Only a real folder fails here and is handled below.
        if (::unlinkat(::dirfd(dir), name, 0) == 0)
            continue;
        // The recursion is bounded at 64 levels (4 × kMaxEntryDepth). A folder past that bound
        // keeps its contents, so its removal below fails and it stays.
        if (depth < 4 * kMaxEntryDepth) {
            // O_DIRECTORY with O_NOFOLLOW opens only a real folder, as it stands at the moment of
            // opening.
            const int child = ::openat(::dirfd(dir), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (child >= 0)
                removeContents(child, depth + 1);
        }
        ::unlinkat(::dirfd(dir), name, AT_REMOVEDIR);
    }
    ::closedir(dir); // closes folderFd
}

} // namespace

void RemoveStagingFolder(const QString& folder) {
    if (folder.isEmpty())
        return;
    const QByteArray path = QFile::encodeName(Paths::WithoutTrailingSlash(folder));
    // Every removal below goes through descriptors relative to this open folder, never by path.
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return; // gone, or not a folder (a link to one is never followed)
    removeContents(fd, 0);
    ::rmdir(path.constData());
}

void RemoveLeftoverStagingFolders(const QString& parentFolder) {
    if (parentFolder.isEmpty())
        return;
    const QDir parent(parentFolder);
    // Hidden entries are included, and a link named with the prefix is left out. For example,
    // "Mnemora-staging-a1B2c3" is matched and removed.
    const QStringList leftovers = parent.entryList({kStagingPrefix + QLatin1Char('*')},
                                                   QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QString& name : leftovers)
        RemoveStagingFolder(parent.filePath(name));
}

} // namespace platform
