/*
 * Keeps the one installed function in a function-local static and calls it on each lookup,
 * answering nullptr while none is installed.
 */
#include "controls/HostedScreenSource.h"

namespace {

std::function<CardSetBrowserScreen*()>& Source() {
    static std::function<CardSetBrowserScreen*()> source;
    return source;
}

} // namespace

namespace HostedScreenSource {

void install(std::function<CardSetBrowserScreen*()> source) {
    Source() = std::move(source);
}

CardSetBrowserScreen* CardSetBrowser() {
    return Source() ? Source()() : nullptr;
}

} // namespace HostedScreenSource
