#pragma once

// The program Mnemora's own wiring of the windows that the lower layers reach only through hooks. It is
// built into the program (not into mnemora_shell, since it reaches the study screen and the package
// window), and into the whole-program test, which starts the program in its own process.
namespace GraphicsModule {

// Everything main does between making the application object and running the entry.
void WireMnemora();

// The databases close while the libraries under them still stand, however the program ended.
void CloseMnemoraDatabases();

} // namespace GraphicsModule
