/*
 * Turns a tier and its athlete count into the texts, colour and icon to show, and the final choice
 * into a match configuration. The functions keep no state and work from their arguments alone.
 */
#include "academy/rank_me_picker.h"

namespace korvex::rank_me_picker {

// Names are compared exactly, including case, so "pro" gets the grey fallback look.
TierLook tierLook(const std::string& level) {
    if (level == "Beginner")
        return {0xFF22C55E, TierIcon::school};
    if (level == "Amateur")
        return {0xFF3B82F6, TierIcon::sports};
    if (level == "Pro")
        return {0xFFA855F7, TierIcon::premium};
    if (level == "Elite")
        return {0xFFF97316, TierIcon::star};
    if (level == "Champion")
        return {0xFFFBBF24, TierIcon::trophy};
    return {0xFF9CA3AF, TierIcon::target};
}

std::string scoreRangeText(const DifficultyLevel& level) {
    // The upper bound is optional. Returning here when it is absent is what makes the dereference
    // below valid.
    if (!level.maxScore)
        return std::to_string(level.minScore) + "+";
    return std::to_string(level.minScore) + " - " + std::to_string(*level.maxScore);
}

std::string itemDetail(const DifficultyLevel& level, int athletes) {
    return "Score: " + scoreRangeText(level) + "  |  " + std::to_string(athletes) + " athletes";
}

std::string closedText(const std::string& level, int athletes) {
    return level + " (" + std::to_string(athletes) + " athletes)";
}

std::string detailsLine(int athletes, const std::string& level, const std::string& range) {
    return std::to_string(athletes) + " athletes in " + level + " tier (score range: " + range +
           ")";
}

bool canStart(const std::string& level, int athletes) {
    return !level.empty() && athletes > 0;
}

// Starts from the mode's own configuration for the player and hands over just the event code and
// tier as changes, together with the player's current event type.
MatchConfig startConfig(const Player& player, const std::string& code, const std::string& level) {
    MatchConfig::Changes changes;
    changes.competitionEventCode = code;
    changes.difficultyLevel = level;
    return MatchConfig::fromMode(MatchMode::rankMe, player)
        .copyWith(player.currentEventType(), changes);
}

}  // namespace korvex::rank_me_picker
