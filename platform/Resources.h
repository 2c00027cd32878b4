#pragma once

#include <QByteArray>
#include <QString>

// The program's resources, by number and type as the program names them ("TEXT" 73, "PNG" 1,
// "BITMAP" 86, "MP3" 6), or by name ("ICON" "AAA"). They live in Qt resources as ":/<TYPE>/<number>"
// or ":/<TYPE>/<name>" (with any extension).
namespace platform::Resources {

// The resource's bytes; empty when there is no such resource.
QByteArray Read(int id, const QString& type);
bool Exists(int id, const QString& type);
// The resource's path in Qt's resource system, or the empty text.
QString Path(int id, const QString& type);
// The same for a resource named by text ("ICON" "AAA").
QString Path(const QString& name, const QString& type);

} // namespace platform::Resources
