#pragma once

#include <functional>

class CardSetBrowserScreen;

// The main window's card-set browser as the windows below the shell reach it (to bring it up to date
// after they changed a card). The main window sits above them, so the program's main installs the
// source; until then there is no browser.
namespace HostedScreenSource {

void install(std::function<CardSetBrowserScreen*()> source);
// The browser the main window hosts; nullptr when there is none.
CardSetBrowserScreen* CardSetBrowser();

} // namespace HostedScreenSource
