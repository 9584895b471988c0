#pragma once

class QWidget;

namespace korvex {

class HomeScreen;

// The scoring screen's target status box, fed from the screen's link: built by the program for
// every scoring screen, and by tests that check what it shows.
QWidget* makeHomeConnectionControls(HomeScreen& screen);

}  // namespace korvex
