#pragma once

#include "academy/ui/academy_navigator.h"
#include "app/home_screen_opener.h"

namespace korvex {

class DatabaseHelper;
class HomeScreenHook;
class Navigator;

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

}  // namespace korvex
