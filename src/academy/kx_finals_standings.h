#pragma once

#include <optional>
#include <string>
#include <vector>

#include "academy/kx_finals_service.h"

namespace korvex {

// What the standings dialog at a KX Finals break shows, worked out without widgets.
struct KXFinalsBreakStandings {
    static constexpr int kFirstStageSeconds = 60;
    static constexpr int kEliminationSeconds = 30;

    struct Row {
        int position = 0;
        std::string nation;
        std::string name;
        std::string totalText;  // one decimal
        std::string roundText;  // "Rd2" for an athlete out, else ""
        bool isUser = false;
        bool isEliminated = false;  // drawn grey and struck through
        bool operator==(const Row&) const = default;
    };

    std::string title;      // "Standings after Series 3"
    std::string stageLine;  // "First Stage" or "Elimination"
    // "YOU HAVE BEEN ELIMINATED" or "<name> ELIMINATED  -  8th Place"; none without an elimination.
    std::optional<std::string> banner;
    bool bannerIsUser = false;
    std::vector<Row> rows;
    // The dialog closes by itself after this many seconds; 0 when the shooter went out (no timer).
    int autoContinueSeconds = 0;
    std::string autoContinueText;  // "Auto-continuing in 30s..." or ""
    std::string buttonText;        // "View Results" when the shooter went out, else "Continue"
    bool shooterOut = false;
};

// The standings of break `breakIndex` (0 after the first series) with its elimination, if any.
KXFinalsBreakStandings makeBreakStandings(int breakIndex,
                                          const std::optional<KXFinalsEliminationResult>& out,
                                          const std::vector<KXFinalsStanding>& standings);

}  // namespace korvex
