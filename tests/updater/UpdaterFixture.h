#pragma once

// A temporary program folder for the updater's tests: a copy of the built Mnemora_Updater, the
// archive tool as a link to 7zz, and a stand-in main program that writes its version to a marker.
// Archives are made with the real 7zz; hostile ones that 7zz will not make are written as tar files.

#include "tests/support/TestSupport.h"
#include "updater/UpdatePassword.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace updatertest {

inline QString builtProgramFolder() {
    return QString::fromLocal8Bit(qgetenv("MNEMORA_PROGRAM_DIR")) + QLatin1Char('/');
}

// The stand-in program with its version text ("old" or "new", at most 8 characters).
inline QByteArray standIn(const QByteArray& version) {
    QByteArray bytes =
        testsupport::readFile(QCoreApplication::applicationDirPath() + QStringLiteral("/updater_standin"));
    const QByteArray old = "STANDIN-VERSION:old-----";
    const qsizetype at = bytes.indexOf(old);
    if (at < 0 || version.size() > 8)
        return QByteArray();
    bytes.replace(at + 16, 8, version.leftJustified(8, '-'));
    return bytes;
}

inline bool writeExecutable(const QString& path, const QByteArray& bytes) {
    return testsupport::writeFile(path, bytes) &&
           QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

struct ProgramFolder {
    QTemporaryDir dir{QDir::tempPath() + QStringLiteral("/upd folder $x-XXXXXX")};

    ProgramFolder() {
        const QString p = path();
        QFile::copy(builtProgramFolder() + QStringLiteral("Mnemora_Updater"), p + QStringLiteral("Mnemora_Updater"));
        QFile::link(QStandardPaths::findExecutable(QStringLiteral("7zz")), p + QStringLiteral("Mnemora_7z"));
        writeExecutable(p + QStringLiteral("Mnemora"), standIn("old"));
        testsupport::writeFile(p + QStringLiteral("lang.db"), "old language data");
    }
    ~ProgramFolder() { release(); }
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;

    QString path() const { return dir.path() + QLatin1Char('/'); }
    QString file(const QString& name) const { return path() + name; }
    bool has(const QString& name) const {
        struct stat info {};
        return ::lstat(QFile::encodeName(file(name)).constData(), &info) == 0;
    }

    // Starts the stand-in main program; with keepRunning it runs until release().
    void startMain(bool keepRunning) {
        QFile::remove(file(QStringLiteral("release")));
        if (keepRunning)
            testsupport::writeFile(file(QStringLiteral("keep-running")), "");
        QProcess::startDetached(file(QStringLiteral("Mnemora")), {}, path());
    }
    void release() { testsupport::writeFile(file(QStringLiteral("release")), ""); }

    // The versions the stand-in wrote, one per start.
    QStringList markers() const {
        QStringList versions;
        const QByteArray text = testsupport::readFile(file(QStringLiteral("standin-marker.txt")));
        for (const QByteArray& line : text.split('\n')) {
            if (!line.isEmpty())
                versions.append(QString::fromLatin1(line.split(' ').value(0)).remove(QLatin1Char('-')));
        }
        return versions;
    }

    // Every entry below the folder: its kind and, for files, a hash of the bytes.
    QMap<QString, QByteArray> snapshot() const {
        QMap<QString, QByteArray> entries;
        QDirIterator it(path(), QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString entry = it.next();
            const QString name = QDir(path()).relativeFilePath(entry);
            struct stat info {};
            ::lstat(QFile::encodeName(entry).constData(), &info);
            if (S_ISLNK(info.st_mode))
                entries.insert(name, "link " + QFile::symLinkTarget(entry).toUtf8());
            else if (S_ISDIR(info.st_mode))
                entries.insert(name, "folder");
            else
                entries.insert(name, QCryptographicHash::hash(testsupport::readFile(entry), QCryptographicHash::Sha1));
        }
        return entries;
    }
};

// A 7z archive of the files (relative name -> bytes) made by 7zz with the password; links are
// made for names in links (name -> target) and stored as links.
inline QByteArray make7z(const QMap<QString, QByteArray>& files, const QString& password,
                         const QMap<QString, QString>& links = {}) {
    QTemporaryDir work;
    const QString source = work.path() + QStringLiteral("/src/");
    QDir().mkpath(source);
    for (auto it = files.begin(); it != files.end(); ++it) {
        testsupport::writeFile(source + it.key(), it.value());
        if (it.key() == QLatin1String("Mnemora"))
            QFile::setPermissions(source + it.key(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    for (auto it = links.begin(); it != links.end(); ++it)
        QFile::link(it.value(), source + it.key());
    const QString archive = work.path() + QStringLiteral("/out.7z");
    QStringList args{QStringLiteral("a"), QStringLiteral("-t7z"), QStringLiteral("-mx1"),
                     QStringLiteral("-p") + password};
    if (!links.isEmpty())
        args << QStringLiteral("-snl");
    args << archive << QStringLiteral("*");
    QProcess run;
    run.setWorkingDirectory(source);
    run.start(QStringLiteral("7zz"), args);
    if (!run.waitForFinished(120000) || run.exitCode() != 0)
        return QByteArray();
    return testsupport::readFile(archive);
}

// A tar archive written by hand, for names and kinds that no archiver makes on request.
struct TarEntry {
    QByteArray name;
    QByteArray body;
    QByteArray linkTarget; // a symbolic link when set
};

inline QByteArray makeTar(const QList<TarEntry>& entries) {
    QByteArray tar;
    const auto octal = [](qint64 value, int width) {
        return QByteArray::number(value, 8).rightJustified(width - 1, '0') + '\0';
    };
    for (const TarEntry& entry : entries) {
        QByteArray header(512, '\0');
        header.replace(0, qMin<qsizetype>(entry.name.size(), 99), entry.name.left(99));
        header.replace(100, 8, octal(entry.linkTarget.isEmpty() ? 0644 : 0777, 8));
        header.replace(108, 8, octal(0, 8));
        header.replace(116, 8, octal(0, 8));
        const qint64 size = entry.linkTarget.isEmpty() ? entry.body.size() : 0;
        header.replace(124, 12, octal(size, 12));
        header.replace(136, 12, octal(1700000000, 12));
        header.replace(148, 8, QByteArray(8, ' '));
        header[156] = entry.linkTarget.isEmpty() ? '0' : '2';
        header.replace(157, qMin<qsizetype>(entry.linkTarget.size(), 99), entry.linkTarget.left(99));
        header.replace(257, 6, QByteArray("ustar\0", 6));
        header.replace(263, 2, "00");
        unsigned sum = 0;
        for (const char c : header)
            sum += static_cast<unsigned char>(c);
        header.replace(148, 8, QByteArray::number(sum, 8).rightJustified(6, '0') + '\0' + ' ');
        tar += header;
        if (size > 0) {
            tar += entry.body;
            tar += QByteArray((512 - size % 512) % 512, '\0');
        }
    }
    tar += QByteArray(1024, '\0');
    return tar;
}

// The update every test offers: a new stand-in, new language data and a file in a new sub-folder.
inline QMap<QString, QByteArray> newVersionFiles() {
    return {{QStringLiteral("Mnemora"), standIn("new")},
            {QStringLiteral("lang.db"), "new language data"},
            {QStringLiteral("docs/readme.txt"), "read me"}};
}

} // namespace updatertest
