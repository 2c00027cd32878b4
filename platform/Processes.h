#pragma once

#include <QString>

// Finding and ending the processes of this user by program name, over /proc. A process matches a
// name when the base name of its program, of its first command-line word, or of the script that a
// "#!" interpreter runs equals the name, ignoring ASCII letter case; a process that cannot be read
// (another user's, one that just ended, a zombie) does not match.
namespace platform {

bool IsProcessRunning(const QString& name);

// Asks every matching process of this user (never this one) to end, kills those still there after
// 2 s, and returns how many have ended.
int KillProcesses(const QString& name);

// The same for the processes of this user that run the program file at path (by its full path, as a
// link started by that path, or as a "#!" script at that path); another copy of the program under the
// same name is left alone.
bool IsFileRunning(const QString& path);
int KillProcessesRunning(const QString& path);

} // namespace platform
