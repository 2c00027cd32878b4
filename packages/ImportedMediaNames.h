#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// New names for a package's media files: an import never replaces a file of the media folder. A
// video's subtitle tracks are found by its base name (the text before the first "."), so a package
// file whose base name some file of the media folder already has (suffixed ones included) gets a new
// base name, "<base>-<n>", together with every package file of that base: a video keeps its tracks,
// and no file of the learner's is replaced or taken for another file's track.
namespace ImportedMediaNames {

// The new names (old -> new) for the package's plain media names, given the names present in the
// media folder; names that keep theirs are not in the map.
QHash<QString, QString> Plan(const QStringList& packageNames, const QStringList& presentNames);
// The same against the media folder as it is now, and the names this run gave out.
QHash<QString, QString> Plan(const QStringList& packageNames);

// A CardFilesList ("a|b") with the names renamed.
QString RenamedList(const QString& cardFiles, const QHash<QString, QString>& newNames);

} // namespace ImportedMediaNames
