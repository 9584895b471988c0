#pragma once

#include "core/models/player.h"

namespace korvex {

class DatabaseHelper;

// The player as stored now, with the event chosen for this visit (never stored) kept from the
// copy a screen holds; the held copy when there is no database, no row or it cannot be read.
// For every screen that shows a player it chose earlier: a match's end, a merge or an edit
// elsewhere changed the stored row since.
Player storedOrHeld(DatabaseHelper* db, const Player& held);

}  // namespace korvex
