#pragma once

#include <QString>
#include <functional>

// The program's general file and path procedures. Paths use "/" and folder paths end in "/".
// None of them shows anything to the user. The media-file procedures of the namespace live in
// their own headers.
namespace FileHandlingMod {

// Set true to stop a running CopyMediaFile; every copy sets it false when it starts.
extern bool CancelCopy;

// Receives the progress text of CopyMediaFile ("47.7%") after every block.
using CopyProgress = std::function<void(const QString& percentText)>;

// The text after the last "/"; "" for "" and for a text ending in "/".
QString LastUrlSegment(const QString& address);

// Deletes the file; true on success, false otherwise (a folder is not deleted).
bool RemoveFile(const QString& path);
// True for an existing file or folder; "" gives false.
bool FileExists(const QString& path);
// RemoveFile when path is not empty.
void SafeDeleteFile(const QString& path);
// Moves or renames; false on any error, and an existing destination is an error.
bool MoveFile(const QString& source, const QString& destination);
// Copies, replacing an existing destination; the old destination survives a failed copy.
bool CopyFileOver(const QString& source, const QString& destination);
// True when a process (this one included) has the file open or runs it as its program, when it
// cannot be opened for reading and writing, and on any failure to examine it; a missing file (or
// "") is not in use and is not created.
bool CheckFileInUse(const QString& path);

// The path itself when it exists, else "".
QString ShortPath(const QString& path);
QString LongPath(const QString& path);

// The text after the last "/", cut before its first ".".
QString BaseName(const QString& path);
// The blank-trimmed path's text after its last "/" (a "/" in the first position is not a separator).
QString FileNameOf(const QString& path);
// The text after the last "." (the whole name when there is none); "" for "".
QString ExtensionOf(const QString& name);

// Appends "/" unless the path already ends in one; "" stays "".
void AddTrailingBackslash(QString& path);
// Removes one final "/", except from the root folder "/".
QString StripTrailingBackslash(const QString& path);
// Removes one leading "/".
void StripLeadingSlash(QString& text);

// The program's private temporary folder, ending in "/"; nobody else can write into it.
QString TempFolder();

// Copies source to destination in blocks of 512 KiB, reporting "0.0%" progress after each block; a
// window's progress lets its events run, so that CancelCopy can be set meanwhile. Returns the bytes copied
// (0 for an empty source, which gives an empty destination), or -1 on cancel, on any error and
// when the copy came out short; after -1 no destination file is left.
qint64 CopyMediaFile(const QString& source, const QString& destination, const CopyProgress& progress = {});

// Creates or truncates the file and writes text and CR LF in the system code page.
// Throws RunTimeError when the file cannot be written; the old content then stays.
void WriteTextFile(const QString& path, const QString& text);
// The whole file read as text in the system code page; throws RunTimeError when it cannot be read.
QString ReadAllText(const QString& path);

// Free space available to the user on the file system holding path, in bytes; 0 on any error.
double GetDriveFreeSpace(const QString& drive);

// Writes the program resource (id, type) to fileName, or when fileName is empty to
// TempFolder() + "Mnemora/<id>_Mnemres.<type in lower case>", unless the target already exists;
// returns the target. Throws RunTimeError for a missing resource or a file that cannot be written.
QString ExtractResourceToFile(qint32 id, const QString& type, const QString& fileName = QString());
// The resource as text: UTF-8 when it is (with or without a mark), else the system code page.
// Throws RunTimeError for a missing resource.
QString ReadResourceText(qint32 id, const QString& type);

} // namespace FileHandlingMod
