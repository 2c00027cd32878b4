#pragma once

#include "platform/WindowEndpoint.h"

#include <QString>

// Both sides of handing a package path from a second instance of the program to the running one:
// the sender writes the path into the hand-over block and asks the running main window's endpoint
// to take it; the receiver is the main window's frame handler, which imports the package.
namespace StartUpMod {

// The main window's frame handler from before NewWindowProc was installed; every frame but the
// hand-over goes on to it.
extern platform::WindowEndpoint::WindowProc OldWindowProc;
// Sending side: the path's length in bytes, as the message carries it.
extern qint64 SharedPathLength;

// Brings the running instance forward and, when its main window takes paths (Settings\MainHwnd is
// not "-1") and a path was given, hands the path over and waits until it was handled. The caller
// then ends this process.
void ActivatePrevInstance(const QString& path);
// Writes the path into the hand-over block, which stays until FindAndNotifyApp has sent it; false
// when the block cannot be made.
bool CreateMapping(const QString& path);
// Sends the hand-over message to the window named in Settings\MainHwnd and waits for its answer
// (no time limit while it lives), then releases the block.
void FindAndNotifyApp();

// The main window's frame handler: a hand-over is read and imported; one that comes during a package
// run brings that run's window forward and is imported after it, in the order they came, its sender
// answered then. Any other frame goes on to OldWindowProc unchanged.
void NewWindowProc(const platform::EndpointFrame& frame);
// The path of that many bytes in the hand-over block, blanks around it removed; "" when there is
// no block or the count does not fit in it.
QString GetSharedData(qint64 length);
// Imports the package file into the running program: playing media pause meanwhile; an open
// package window gets the focus instead. CommandLinePath is cleared and the media resume on every
// way out.
void OpenAssosiatedFile(const QString& path);

} // namespace StartUpMod
