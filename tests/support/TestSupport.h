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

// Writes bytes to a file, creating its folder; false on failure.
bool writeFile(const QString& path, const QByteArray& bytes);
QByteArray readFile(const QString& path);

} // namespace testsupport
