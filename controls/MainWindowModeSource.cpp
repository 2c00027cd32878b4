/*
 * A function-local static keeps the installed source; Mode reads 0 while it is empty.
 */
#include "controls/MainWindowModeSource.h"

namespace {

std::function<qint32()>& Source() {
    static std::function<qint32()> source;
    return source;
}

} // namespace

namespace MainWindowModeSource {

void install(std::function<qint32()> source) {
    Source() = std::move(source);
}

qint32 Mode() {
    return Source() ? Source()() : 0;
}

} // namespace MainWindowModeSource
