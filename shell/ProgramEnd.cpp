#include "shell/ProgramEnd.h"

#include "controls/FormsModule.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <unistd.h>

namespace GraphicsModule {
namespace {

bool ended = false;
bool inMainLoop = false;

bool AnyWindowShown() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = window->windowType();
        if (window->isVisible() && type != Qt::ToolTip && type != Qt::Popup)
            return true;
    }
    return false;
}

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

int RunMainLoop() {
    inMainLoop = true;
    const int code = QApplication::exec();
    inMainLoop = false;
    return code;
}

void QuitWhenNoWindowLeft() {
    static QPointer<QTimer> watch;
    if (watch)
        return;
    watch = new QTimer(qApp);
    QObject::connect(watch, &QTimer::timeout, watch, [] {
        // Only from the main loop itself: a quit inside a wait would cut that wait short, and a wait of
        // the start runs before the main loop.
        if (inMainLoop && QThread::currentThread()->loopLevel() == 1 && !AnyWindowShown())
            QCoreApplication::quit();
    });
    watch->start(100);
}

void EndProcessAtOnce() {
    if (Routine())
        return Routine()(ProgramEnd::AtOnce);
    std::fflush(nullptr);
    ::_exit(1);
}

} // namespace GraphicsModule
