#pragma once

#include <string>

#include "academy/ui/academy_navigator.h"
#include "app/home_screen_opener.h"

namespace korvex {

class DatabaseHelper;
class HomeScreenHook;
class Navigator;

// The shadow races' routes on one window's navigator (the program's own, also used by the tests
// that play a race end to end).

// The Vovivi Rurad picker for the Academy's registry: Back closes it; START MATCH puts the
// scoring screen, in the shadow-match mode with the chosen opponent in its configuration, in the
// picker's place, so that closing the match returns to the hub. The picker reads the program's
// competition data and the favourites of `db`.
AcademyNavigator::ScreenBuilder shadowMatchPickerBuilder(Navigator& nav, HomeScreenHook& scoring,
                                                         DatabaseHelper* db);

// The page a finished Vovivi Rurad race replaces the scoring screen with: Export PDF builds the
// head-to-head report afresh and asks where to save it (a failure is logged, a cancel says
// nothing); Back closes the page.
ShadowMatchResultPageFactory shadowMatchResultPage(Navigator& nav);

// The shooter's Shadow Finals history, pushed over the current page; back pops it.
void openShadowFinalsHistory(Navigator& nav, DatabaseHelper* database, const std::string& playerId);

// The Shadow Finals picker for the Academy's registry: like the other pickers, and its Track
// Record opens the history over it.
AcademyNavigator::ScreenBuilder shadowFinalsBuilder(Navigator& nav, HomeScreenHook& scoring,
                                                    DatabaseHelper* database);

// The page a finished Shadow Finals race replaces the scoring screen with: Export PDF builds the
// head-to-head report afresh and asks where to save it (a failure is logged, a cancel says
// nothing); History (only for a shooter with an id) opens the history; Back closes the page.
ShadowFinalsResultPageFactory shadowFinalsResultPage(Navigator& nav, DatabaseHelper* database);

}  // namespace korvex
