#pragma once

namespace korvex {

class Navigator;
class UrlLauncher;

// Opens the help screen above the current screen, in the program's theme; its back control
// returns.
void openHelpScreen(Navigator& navigator, UrlLauncher& launcher);

}  // namespace korvex
