#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

// Joining the voice recordings of one day into one MP3 file with the program folder's mp3cat.
namespace FileHandlingMod {

// The mp3cat runs, each an argument list {"-o", output, names...}: as many names as one command line
// of at most 8000 characters would hold. The names are plain file names of the media folder.
extern QList<QStringList> Mp3CatCommands;

} // namespace FileHandlingMod

namespace BaseMod {

// The joined file in the media folder before it moves to the learner's target.
QString RecordingsOutputName();

// Adds one recording to the runs.
void DefineCommand(const QString& FileName);

// Runs mp3cat over the runs (the media folder as working folder, events running meanwhile) and moves
// the joined file to TargetPath, replacing a file there only at that last step; tells the outcome in a
// message box over owner. A failed run keeps an old target as it was and leaves no output behind.
// True when the file was delivered.
bool MergeRecordingsToMp3(const QString& TargetPath, QWidget* owner = nullptr);

} // namespace BaseMod
