#pragma once

#include <QString>
#include <QStringList>

// The program's entry: the command line, one instance per user, and the splash window.
namespace GraphicsModule {

// The package path of a command line (the program's arguments after its own name): joined with
// one blank, every double quote removed, nothing trimmed, then its short form ("" when that path
// does not exist, so two paths give none).
QString CommandLineToPath(const QStringList& arguments);

// Runs the program's entry. Another instance running: it is brought forward, the path handed to
// it, and false returned (this process ends). Otherwise the splash window shows, the program lives
// on in its windows, and true is returned.
bool Main(const QStringList& arguments);

// Closes every window as the program does (no question); a termination signal does this.
void CloseAllWindows();

// Restores, raises and activates this instance's top window: the open modal window, else the main
// window, else the splash window.
void BringTopWindowForward();

} // namespace GraphicsModule
