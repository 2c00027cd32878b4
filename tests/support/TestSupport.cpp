/*
 * Test helpers that point the program's shared state at throwaway places. TempSettings, FixedClock
 * and LocalZone set the settings file, clock or TZ on construction and undo it on destruction.
 * TempSettings and FixedClock reset to the default rather than to an earlier value. TempDataFolder
 * and ProgramFolderCopy build temporary folders, and spoilTable overwrites one page of a database
 * file.
 */
#include "tests/support/TestSupport.h"

#include "platform/Clock.h"
#include "platform/Database.h"
#include "platform/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <ctime>

namespace testsupport {

TempSettings::TempSettings() {
    platform::SetSettingsFile(file());
}

TempSettings::~TempSettings() {
    platform::SetSettingsFile(QString());
}

QString TempSettings::file() const {
    return m_dir.path() + QStringLiteral("/Mnemora.ini");
}

FixedClock::FixedClock(const QDateTime& localTime) {
    platform::Clock::SetFixed(localTime);
}

FixedClock::~FixedClock() {
    platform::Clock::Reset();
}

void FixedClock::set(const QDateTime& localTime) {
    platform::Clock::SetFixed(localTime);
}

// Remembers whether TZ was set at all, so the destructor can unset it instead of leaving it empty;
// tzset makes the C library reread TZ.
LocalZone::LocalZone(const char* zone) : m_had(qEnvironmentVariableIsSet("TZ")), m_old(qgetenv("TZ")) {
    qputenv("TZ", zone);
    tzset();
}

LocalZone::~LocalZone() {
    if (m_had)
        qputenv("TZ", m_old);
    else
        qunsetenv("TZ");
    tzset();
}

TempDataFolder::TempDataFolder() {
    QDir().mkpath(mediaFolder());
}

QString TempDataFolder::root() const {
    return m_dir.path() + QLatin1Char('/');
}

QString TempDataFolder::dataPath() const {
    return root() + QStringLiteral("ZorvekData/");
}

QString TempDataFolder::mediaFolder() const {
    return dataPath() + QStringLiteral("J/");
}

ProgramFolderCopy::ProgramFolderCopy() {
    const QString built = builtProgramFolder();
    const QStringList names = QDir(built).entryList(QDir::Files | QDir::System);
    // Valid only if lang.db is among the built files and every copy and link succeeds; the call
    // comes before && m_valid, so each file is still tried after a failure.
    m_valid = m_dir.isValid() && names.contains(QStringLiteral("lang.db"));
    for (const QString& name : names) {
        if (name == QLatin1String("lang.db"))
            m_valid = QFile::copy(built + name, path() + name) && m_valid;
        else
            m_valid = QFile::link(built + name, path() + name) && m_valid;
    }
}

QString ProgramFolderCopy::path() const {
    return m_dir.path() + QLatin1Char('/');
}

// QFile::link fails on an existing name, so the old entry is removed first.
bool ProgramFolderCopy::link(const QString& name, const QString& target) {
    QFile::remove(path() + name);
    return QFile::link(target, path() + name);
}

QString builtProgramFolder() {
    return qEnvironmentVariable("MNEMORA_PROGRAM_DIR") + QLatin1Char('/');
}

bool spoilTable(const QString& file, const QString& key, const QString& table) {
    qint64 at = 0;
    {
        platform::Database db;
        if (!db.openDatabase(file, key))
            return false;
        platform::Command root = db.createCommand(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name=?"));
        QVector<QVariant> page;
        if (!root.bindValue(1, table) || !root.executeSelect(&page) || page.isEmpty() || page.first().toInt() < 2)
            return false;
        // rootpage counts from 1 and pages are taken as 4096 bytes, so rootpage 3 starts at byte
        // 8192; pages 0 and 1 were refused above.
        at = qint64(page.first().toInt() - 1) * 4096;
    }
    // db's block has ended, so this function no longer holds the database when its bytes are
    // overwritten.
    QFile spoilt(file);
    // The whole page must lie inside the file.
    return spoilt.size() >= at + 4096 && spoilt.open(QIODevice::ReadWrite) && spoilt.seek(at) &&
           spoilt.write(QByteArray(4096, 'x')) == 4096;
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(bytes) == bytes.size();
}

QByteArray readFile(const QString& path) {
    QFile file(path);
    // An unreadable file gives the same empty result as an empty one.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

} // namespace testsupport
