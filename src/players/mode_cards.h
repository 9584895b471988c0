#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/enums.h"
#include "core/models/player.h"

// What the match selector offers a player: which mode cards, their texts and icons, which can be
// picked, and the picking itself.
namespace korvex::mode_cards {

// One card's presentation. `icon` is the glyph name in the Material Icons set.
struct MatchModeConfig {
    std::string title;
    std::string description;  // two lines joined by "\n"; "" on an unavailable Academy card
    std::string icon;
};

// practice, match40, match60, finals (not for 50 m prone and free pistol), kxAcademy. Without a
// player: practice, match40, match60, finals.
std::vector<MatchMode> availableModes(const std::optional<Player>& player);
bool isAcademyMode(MatchMode mode);
// A player is set and shoots 10 m air pistol or air rifle now.
bool isAcademyAvailable(const std::optional<Player>& player);
// The card of a mode for the player's current event (the 10 m table without a player).
MatchModeConfig configFor(MatchMode mode, const std::optional<Player>& player);

enum class CardLook { normal, selected, unavailable };
CardLook lookOf(MatchMode mode, const std::optional<MatchMode>& selected,
                const std::optional<Player>& player);

// A tap on a card: the Academy without availability changes nothing; the selected mode again
// clears the selection; any other selects it.
std::optional<MatchMode> afterTap(MatchMode tapped, const std::optional<MatchMode>& selected,
                                  const std::optional<Player>& player);

// What "Start Match" does for the selection.
enum class StartAction { nothing, academy, match };
StartAction startActionFor(const std::optional<MatchMode>& selected,
                           const std::optional<Player>& player);

// The Academy tour comes to a player whose stored event is 10 m air and who has not dismissed it.
bool shouldShowAcademyTour(const std::optional<Player>& player, bool alreadyShown);

}  // namespace korvex::mode_cards
