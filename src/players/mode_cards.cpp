/*
 * Decides which match modes a player is offered, what each card says, how it looks and what a tap
 * or the start button leads to. configFor picks one of three text builders by the player's current
 * event, and each of them returns a title, a two-line description and an icon name. lookOf,
 * afterTap and startActionFor all ask isAcademyAvailable, so the academy card is drawn, tapped and
 * started by one rule. The functions keep no state; the caller holds the selection and passes it
 * in each time.
 */
#include "players/mode_cards.h"

#include <algorithm>

namespace korvex::mode_cards {

namespace {

enum class Group { ten, twentyFive, fifty };

Group groupOf(EventType e) {
    switch (e) {
        case EventType::airPistol10m:
        case EventType::airRifle10m:
            return Group::ten;
        case EventType::rifleProne50m:
        case EventType::rifle3P50m:
        case EventType::freePistol50m:
            return Group::fifty;
        // Events not named above count as 25 metre events. A new event type for another distance
        // needs its own case, or it gets the 25 metre cards.
        default:
            return Group::twentyFive;
    }
}

const char* iconOf(MatchMode mode) {
    switch (mode) {
        case MatchMode::practice:
            return "track_changes";
        case MatchMode::match40:
            return "military_tech";
        case MatchMode::match60:
            return "emoji_events";
        case MatchMode::finals:
            return "stars";
        default:
            return "school";
    }
}

bool isPlainMode(MatchMode m) {
    return m == MatchMode::practice || m == MatchMode::match40 || m == MatchMode::match60 ||
           m == MatchMode::finals;
}

// Joins the two lines with a line break, such as "Standard Match" above "50 Minutes". An empty
// first line gives an empty description and drops the second line too.
MatchModeConfig card(MatchMode mode, std::string title, std::string first, std::string second) {
    return {std::move(title), first.empty() ? std::string() : first + "\n" + second, iconOf(mode)};
}

MatchModeConfig tenMetre(MatchMode mode) {
    switch (mode) {
        case MatchMode::practice:
            return card(mode, "Practice Mode", "Unlimited Shots", "No Time Limit");
        case MatchMode::match40:
            return card(mode, "40 Shot Match", "Standard Match", "50 Minutes");
        case MatchMode::match60:
            return card(mode, "60 Shot Match", "ISSF Competition", "1h 15min");
        case MatchMode::finals:
            return card(mode, "Finals Mode", "ISSF Finals Format", "2 x 5 shots + 2-shot series");
        // configFor passes only the four plain modes or kxAcademy, so the default is the academy
        // card here and in the two builders below.
        default:
            return card(mode, "Korvex Academy", "Performance Development Hub",
                        "DU Ruzezuredo \u2022 ZA Zevore \u2022 Darir Ed");
    }
}

MatchModeConfig twentyFiveMetre(MatchMode mode, EventType e) {
    // Picks the column for the four tables below, whose entries have to keep this order. Any event
    // not named falls into column 3, the rapid fire texts. For standardPistol25m and match40, col
    // is 1 and the card reads "30 Shot Match" with "Standard Pistol Half" and "10+10+10 All
    // Stages".
    const int col = e == EventType::sportsPistol25m     ? 0
                    : e == EventType::standardPistol25m ? 1
                    : e == EventType::centreFire25m     ? 2
                                                        : 3;
    struct Lines {
        const char* first;
        const char* second;
    };
    static const Lines practice[4] = {{"5 Shots per Series", "Select Precision/Rapid"},
                                      {"5 Shots per Series", "Select 150s/20s/10s"},
                                      {"5 Shots per Series", "Select Precision/Rapid"},
                                      {"5 Shots per Series", "Select 8s/6s/4s"}};
    static const Lines half[4] = {{"Sports Pistol Half", "15 Precision + 15 Rapid"},
                                  {"Standard Pistol Half", "10+10+10 All Stages"},
                                  {"Centre Fire Half", "15 Precision + 15 Rapid"},
                                  {"Rapid Fire Half", "1 Round - 8s/6s/4s"}};
    static const Lines full[4] = {{"Sports Pistol Full", "30 Precision + 30 Rapid"},
                                  {"Standard Pistol Full", "20+20+20 All Stages"},
                                  {"Centre Fire Full", "30 Precision + 30 Rapid"},
                                  {"Rapid Fire Full", "2 Rounds - 8s/6s/4s"}};
    static const Lines finals[4] = {{"Sports Pistol Finals", "Rapid Fire Only (3s)"},
                                    {"25m Finals", "Event-Specific Format"},
                                    {"Centre Fire Finals", "Rapid Fire Only (3s)"},
                                    {"Rapid Fire Finals", "4s Stage"}};
    switch (mode) {
        case MatchMode::practice:
            return card(mode, "Practice Mode", practice[col].first, practice[col].second);
        // The half match is stored as match40 but titled 30 shots for these events, so the mode's
        // name is no guide to the shot count.
        case MatchMode::match40:
            return card(mode, "30 Shot Match", half[col].first, half[col].second);
        case MatchMode::match60:
            return card(mode, "60 Shot Match", full[col].first, full[col].second);
        case MatchMode::finals:
            return card(mode, "Finals Mode", finals[col].first, finals[col].second);
        default:
            return card(mode, "Korvex Academy", "", "");
    }
}

MatchModeConfig fiftyMetre(MatchMode mode, EventType e) {
    switch (mode) {
        case MatchMode::practice:
            return card(mode, "Practice Mode", "Unlimited Shots", "No Time Limit");
        case MatchMode::match40:
            if (e == EventType::rifleProne50m)
                return card(mode, "40 Shot Match", "Rifle Prone", "15min Sight + 35min Match");
            if (e == EventType::rifle3P50m)
                return card(mode, "Half Match", "3P Half (3\u00d710)", "15min Sight + 45min Match");
            // Reached by the free pistol, the one 50 metre event left after the two tests above;
            // its half match has 30 shots, not 40.
            return card(mode, "30 Shot Match", "Free Pistol Half", "30 Shots - 45min");
        case MatchMode::match60:
            if (e == EventType::rifleProne50m)
                return card(mode, "60 Shot Match", "Rifle Prone", "15min Sight + 50min Match");
            if (e == EventType::rifle3P50m)
                return card(mode, "60 Shot Match", "3P Match (3\u00d720)",
                            "15min Sight + 90min Match");
            return card(mode, "60 Shot Match", "Free Pistol", "1h 30min (ISSF EST)");
        case MatchMode::finals:
            // Offered only to 3P shooters; the others never see this card.
            return card(mode, "Finals Mode", "3P Finals (35 Shots)", "10K + 10P + 10S + Elim");
        default:
            return card(mode, "Korvex Academy", "", "");
    }
}

}  // namespace

// The order of the list is fixed: the three basic modes, then finals, then the academy. Without a
// player, finals is offered but the academy is not. A free pistol player gets four modes, without
// finals; an air rifle player gets all five.
std::vector<MatchMode> availableModes(const std::optional<Player>& player) {
    std::vector<MatchMode> modes{MatchMode::practice, MatchMode::match40, MatchMode::match60};
    if (!player) {
        modes.push_back(MatchMode::finals);
        return modes;
    }
    const EventType e = player->currentEventType();
    if (e != EventType::freePistol50m && e != EventType::rifleProne50m)
        modes.push_back(MatchMode::finals);
    // Added for every player, even where the academy cannot be used; lookOf then marks the card as
    // unavailable instead of it being left out.
    modes.push_back(MatchMode::kxAcademy);
    return modes;
}

// True for the academy entry itself and for the six modes listed with it. A new academy mode has
// to be added here by hand.
bool isAcademyMode(MatchMode m) {
    return m == MatchMode::kxAcademy || m == MatchMode::catchMe || m == MatchMode::kxSpread ||
           m == MatchMode::shadowMatch || m == MatchMode::championshipSim ||
           m == MatchMode::kxFinalsComp || m == MatchMode::rankMe;
}

bool isAcademyAvailable(const std::optional<Player>& player) {
    if (!player)
        return false;
    const EventType e = player->currentEventType();
    return e == EventType::airPistol10m || e == EventType::airRifle10m;
}

MatchModeConfig configFor(MatchMode mode, const std::optional<Player>& player) {
    // Modes such as catchMe or rankMe have no card text of their own, so they are folded into the
    // academy row before a builder is chosen.
    const MatchMode row = isPlainMode(mode) ? mode : MatchMode::kxAcademy;
    if (player) {
        const EventType e = player->currentEventType();
        if (groupOf(e) == Group::twentyFive)
            return twentyFiveMetre(row, e);
        if (groupOf(e) == Group::fifty)
            return fiftyMetre(row, e);
    }
    // Serves the 10 metre events and also the case of no player, which therefore shows the 10
    // metre texts.
    return tenMetre(row);
}

CardLook lookOf(MatchMode mode, const std::optional<MatchMode>& selected,
                const std::optional<Player>& player) {
    // Tested before the selection, so an academy card that was selected earlier shows as
    // unavailable once the player's event no longer allows it.
    if (mode == MatchMode::kxAcademy && !isAcademyAvailable(player))
        return CardLook::unavailable;
    // An empty selection equals no mode, so each card is then normal.
    return selected == mode ? CardLook::selected : CardLook::normal;
}

// Answers the new selection and leaves it to the caller to store it. Tapping match60 while match40
// is selected gives match60; tapping match60 again gives no selection. A tap on the unavailable
// academy card keeps the old choice instead of clearing it.
std::optional<MatchMode> afterTap(MatchMode tapped, const std::optional<MatchMode>& selected,
                                  const std::optional<Player>& player) {
    if (tapped == MatchMode::kxAcademy && !isAcademyAvailable(player))
        return selected;
    if (selected == tapped)
        return std::nullopt;
    return tapped;
}

StartAction startActionFor(const std::optional<MatchMode>& selected,
                           const std::optional<Player>& player) {
    if (!selected || !player)
        return StartAction::nothing;
    // Availability is asked again here because the player may have changed since the card was
    // selected; without this the academy could start for an event that has none.
    if (*selected == MatchMode::kxAcademy)
        return isAcademyAvailable(player) ? StartAction::academy : StartAction::nothing;
    return StartAction::match;
}

bool shouldShowAcademyTour(const std::optional<Player>& player, bool alreadyShown) {
    if (alreadyShown || !player)
        return false;
    // Reads the eventType field, whereas isAcademyAvailable asks currentEventType().
    if (player->eventType != EventType::airPistol10m && player->eventType != EventType::airRifle10m)
        return false;
    // A tour the player has dismissed stays away even if alreadyShown is false, since the
    // dismissal is kept in the player's own preferences.
    return !player->trainingPreferences.academyTour.tourDismissed;
}

}  // namespace korvex::mode_cards
