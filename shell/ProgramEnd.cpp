#include "shell/ProgramEnd.h"

#include "controls/FormsModule.h"

#include <QCloseEvent>
#include <QCoreApplication>

#include <cstdio>
#include <unistd.h>

namespace GraphicsModule {
namespace {

bool ended = false;

EndRoutine& Routine() {
    static EndRoutine routine;
    return routine;
}

} // namespace

bool IsCloseByUser(const QCloseEvent* event, bool byEscape) {
    return !FormsModule::ProgramEnding && (byEscape || (event && event->spontaneous()));
}

bool ProgramIsEnding() {
    return FormsModule::ProgramEnding;
}

void SetProgramIsEnding(bool value) {
    FormsModule::ProgramEnding = value;
}

bool ProgramEnded() {
    return ended;
}

void SetEndRoutine(EndRoutine routine) {
    Routine() = std::move(routine);
}

void EndProgram() {
    if (Routine())
        return Routine()(ProgramEnd::Normal);
    ended = true;
    // Leaves every event loop, modal ones included, so nothing of the start keeps running. Before
    // the main loop has started this does nothing: the program's main asks ProgramEnded() then.
    QCoreApplication::quit();
}

void EndProcessAtOnce() {
    if (Routine())
        return Routine()(ProgramEnd::AtOnce);
    std::fflush(nullptr);
    ::_exit(1);
}

} // namespace GraphicsModule
