#pragma once

#include <QDateTime>
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

// A temporary settings store for the life of the object; the user's own store is never touched.
class TempSettings {
public:
    TempSettings();
    ~TempSettings();
    TempSettings(const TempSettings&) = delete;
    TempSettings& operator=(const TempSettings&) = delete;
    QString file() const;

private:
    QTemporaryDir m_dir;
};

// Fixes platform::Clock for the life of the object.
class FixedClock {
public:
    explicit FixedClock(const QDateTime& localTime);
    ~FixedClock();
    FixedClock(const FixedClock&) = delete;
    FixedClock& operator=(const FixedClock&) = delete;
    void set(const QDateTime& localTime);
};

// Sets the process's local time zone (TZ) for the life of the object.
class LocalZone {
public:
    explicit LocalZone(const char* zone);
    ~LocalZone();
    LocalZone(const LocalZone&) = delete;
    LocalZone& operator=(const LocalZone&) = delete;

private:
    bool m_had;
    QByteArray m_old;
};

// A temporary folder with a data folder "ZorvekData/" and its media folder "J/" inside;
// all paths end in "/".
class TempDataFolder {
public:
    TempDataFolder();
    bool isValid() const { return m_dir.isValid(); }
    QString root() const;        // the temporary folder itself
    QString dataPath() const;    // root + "ZorvekData/"
    QString mediaFolder() const; // dataPath + "J/"

private:
    QTemporaryDir m_dir;
};

// A program folder of the test's own: the built program folder's files linked in, its lang.db copied
// (the program writes its session counters there), so that a test never changes the build.
class ProgramFolderCopy {
public:
    ProgramFolderCopy();
    bool isValid() const { return m_valid; }
    QString path() const; // ends in "/"
    // Makes the folder's file of that name a link to another file (the tests' build of the program).
    bool link(const QString& name, const QString& target);

private:
    QTemporaryDir m_dir;
    bool m_valid = false;
};

// The built program folder (MNEMORA_PROGRAM_DIR), ending in "/": only to read from.
QString builtProgramFolder();

// Overwrites the first page of a table in a keyed database file (4 KiB pages, closed) with other bytes,
// as a disk fault or a broken copy leaves it: the file opens and the other tables read, that one does not.
bool spoilTable(const QString& file, const QString& key, const QString& table);

// Writes bytes to a file, creating its folder; false on failure.
bool writeFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);

} // namespace testsupport
