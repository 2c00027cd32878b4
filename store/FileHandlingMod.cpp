#include "store/FileHandlingMod.h"

#include "platform/Paths.h"
#include "platform/Resources.h"
#include "platform/TempFolder.h"
#include "store/RunTimeError.h"
#include "store/StringMod.h"
#include "store/SystemCodePage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>
#include <QStringDecoder>

#include <cerrno>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FileHandlingMod {

bool CancelCopy = false;

namespace {

constexpr qint64 kCopyBlock = 524288; // 512 KiB a step keeps the cancel command responsive

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// True when the link (an entry of /proc/<pid>/fd, or /proc/<pid>/exe) leads to the file.
bool LinkLeadsTo(const QByteArray& link, const struct stat& file) {
    struct stat target;
    return ::stat(link.constData(), &target) == 0 && SameFile(target, file);
}

// Looks through every process we may inspect for an open descriptor on the file, or for the file
// being the program it runs.
bool OpenedByAnyProcess(const struct stat& file) {
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return true; // cannot be examined: in use, so that nobody replaces it

    bool found = false;
    while (!found) {
        const dirent* entry = ::readdir(proc);
        if (!entry)
            break;
        const char* name = entry->d_name;
        if (*name < '0' || *name > '9')
            continue;
        const QByteArray base = QByteArray("/proc/") + name;
        if (LinkLeadsTo(base + "/exe", file)) {
            found = true;
            break;
        }
        const QByteArray fdFolder = base + "/fd";
        DIR* fds = ::opendir(fdFolder.constData());
        if (!fds)
            continue; // another user's process, or one that just ended
        while (const dirent* fd = ::readdir(fds)) {
            if (fd->d_name[0] == '.')
                continue;
            if (LinkLeadsTo(fdFolder + '/' + fd->d_name, file)) {
                found = true;
                break;
            }
        }
        ::closedir(fds);
    }
    ::closedir(proc);
    return found;
}

QString FormatPercent(qint64 copied, qint64 total) {
    return QString::number(double(copied) * 100.0 / double(total), 'f', 1) + QLatin1Char('%');
}

} // namespace

QString LastUrlSegment(const QString& address) {
    const qsizetype slash = address.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? address : address.mid(slash + 1);
}

bool RemoveFile(const QString& path) {
    if (path.isEmpty() || QFileInfo(path).isDir())
        return false;
    return QFile::remove(path);
}

bool FileExists(const QString& path) {
    return !path.isEmpty() && QFileInfo::exists(path);
}

void SafeDeleteFile(const QString& path) {
    if (!path.isEmpty())
        RemoveFile(path);
}

bool MoveFile(const QString& source, const QString& destination) {
    if (source.isEmpty() || destination.isEmpty() || !QFileInfo::exists(source) || QFileInfo::exists(destination))
        return false;
    return QFile::rename(source, destination);
}

bool CopyFileOver(const QString& source, const QString& destination) {
    QFile in(source);
    if (source.isEmpty() || destination.isEmpty() || !in.open(QIODevice::ReadOnly))
        return false;
    // Written beside the destination and renamed over it at the end, so a failed copy keeps the old file.
    QSaveFile out(destination);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    QByteArray block;
    while (!in.atEnd()) {
        block = in.read(kCopyBlock);
        if (block.isEmpty() || out.write(block) != block.size()) {
            out.cancelWriting();
            return false;
        }
    }
    if (in.error() != QFileDevice::NoError) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

// Linux has no share-deny opens, so "in use" means what the callers ask: the updater wants to know
// whether the main program is still running from the file, the package code whether a package file
// is still held open by the program writing it. Both show up in /proc as the file being a process's
// program or one of its open descriptors (our own process included, as an exclusive open would fail
// against our own handles too). Processes of other users cannot be inspected and do not count.
bool CheckFileInUse(const QString& path) {
    if (path.isEmpty())
        return false;
    const QByteArray native = QFile::encodeName(path);
    struct stat file;
    if (::stat(native.constData(), &file) != 0) {
        // A missing file is not in use (and is not created); any other failure to look at it
        // (no permission, a loop of links, a name too long) answers "in use".
        return errno != ENOENT && errno != ENOTDIR;
    }
    if (!S_ISREG(file.st_mode) || ::access(native.constData(), R_OK | W_OK) != 0)
        return true; // cannot be opened for reading and writing
    return OpenedByAnyProcess(file);
}

QString ShortPath(const QString& path) {
    return platform::Paths::ShortPath(path);
}

QString LongPath(const QString& path) {
    return platform::Paths::ShortPath(path);
}

QString BaseName(const QString& path) {
    const QString name = LastUrlSegment(path);
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

QString FileNameOf(const QString& path) {
    const QString trimmed = StringMod::TrimBlanks(path);
    const qsizetype slash = trimmed.lastIndexOf(QLatin1Char('/'));
    return slash < 1 ? trimmed : trimmed.mid(slash + 1);
}

QString ExtensionOf(const QString& name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.mid(dot + 1);
}

void AddTrailingBackslash(QString& path) {
    path = platform::Paths::WithTrailingSlash(path);
}

QString StripTrailingBackslash(const QString& path) {
    if (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        return path.left(path.size() - 1);
    return path;
}

void StripLeadingSlash(QString& text) {
    if (text.startsWith(QLatin1Char('/')))
        text.remove(0, 1);
}

QString TempFolder() {
    const QString folder = platform::PrivateTempFolder();
    if (!StringMod::IsBlank(folder))
        return folder;
    return platform::Paths::WithTrailingSlash(ShortPath(platform::Paths::AppFolder()));
}

qint64 CopyMediaFile(const QString& source, const QString& destination, const CopyProgress& progress) {
    CancelCopy = false;
    QFile in(source);
    if (source.isEmpty() || destination.isEmpty() || !in.open(QIODevice::ReadOnly))
        return -1;
    // Truncating the destination would destroy a source that is the same file.
    const QFileInfo sourceInfo(source);
    const QFileInfo destinationInfo(destination);
    if (destinationInfo.exists() && sourceInfo.canonicalFilePath() == destinationInfo.canonicalFilePath())
        return -1;

    const qint64 length = in.size();
    QFile out(destination);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return -1;
    auto fail = [&]() -> qint64 {
        in.close();
        out.close();
        SafeDeleteFile(destination);
        return -1;
    };

    qint64 copied = 0;
    while (copied < length) {
        const qint64 block = qMin(kCopyBlock, length - copied);
        const QByteArray bytes = in.read(block);
        if (bytes.size() != block || out.write(bytes) != block)
            return fail();
        copied += block;
        if (progress)
            progress(FormatPercent(copied, length));
        if (CancelCopy)
            return fail();
    }
    if (!out.flush())
        return fail();
    out.close();
    in.close();
    if (QFileInfo(destination).size() != length)
        return fail();
    return length;
}

void WriteTextFile(const QString& path, const QString& text) {
    QSaveFile file(path);
    const QByteArray bytes = SystemCodePage::encode(text + QStringLiteral("\r\n"));
    if (path.isEmpty() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw RunTimeError(75, QStringLiteral("WriteTextFile"), QStringLiteral("Path/File access error: ") + path);
}

QString ReadAllText(const QString& path) {
    QFile file(path);
    if (path.isEmpty() || !QFileInfo(path).isFile())
        throw RunTimeError(53, QStringLiteral("ReadAllText"), QStringLiteral("File not found: ") + path);
    if (!file.open(QIODevice::ReadOnly))
        throw RunTimeError(75, QStringLiteral("ReadAllText"), QStringLiteral("Path/File access error: ") + path);
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw RunTimeError(75, QStringLiteral("ReadAllText"), QStringLiteral("Path/File access error: ") + path);
    return SystemCodePage::decode(bytes);
}

double GetDriveFreeSpace(const QString& drive) {
    if (drive.isEmpty())
        return 0;
    const QStorageInfo storage(drive);
    if (!storage.isValid() || !storage.isReady())
        return 0;
    const qint64 available = storage.bytesAvailable();
    return available < 0 ? 0 : double(available);
}

QString ExtractResourceToFile(qint32 id, const QString& type, const QString& fileName) {
    QString target = fileName;
    if (target.isEmpty()) {
        const QString folder = TempFolder() + QStringLiteral("Mnemora/");
        QDir().mkpath(folder);
        target = folder + QString::number(id) + QStringLiteral("_Mnemres.") + type.toLower();
    }
    if (QFileInfo::exists(target))
        return target;
    if (!platform::Resources::Exists(id, type))
        throw RunTimeError(326, QStringLiteral("ExtractResourceToFile"),
                           QStringLiteral("Resource not found: %1 %2").arg(type.toUpper()).arg(id));
    const QByteArray bytes = platform::Resources::Read(id, type);
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw RunTimeError(75, QStringLiteral("ExtractResourceToFile"),
                           QStringLiteral("Path/File access error: ") + target);
    return target;
}

QString ReadResourceText(qint32 id, const QString& type) {
    if (!platform::Resources::Exists(id, type))
        throw RunTimeError(326, QStringLiteral("ReadResourceText"),
                           QStringLiteral("Resource not found: %1 %2").arg(type.toUpper()).arg(id));
    QByteArray bytes = platform::Resources::Read(id, type);
    const bool marked = bytes.startsWith("\xEF\xBB\xBF");
    if (marked)
        bytes.remove(0, 3);
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8.decode(bytes);
    if (marked || !utf8.hasError())
        return text;
    return SystemCodePage::decode(bytes);
}

} // namespace FileHandlingMod
