/*
 * Turns one break's standings and its optional elimination into the finished texts, rows and
 * countdown of a dialog, with no state kept between calls.
 */
#include "academy/kx_finals_standings.h"

#include "core/format.h"

namespace korvex {

KXFinalsBreakStandings makeBreakStandings(int breakIndex,
                                          const std::optional<KXFinalsEliminationResult>& out,
                                          const std::vector<KXFinalsStanding>& standings) {
    KXFinalsBreakStandings m;
    // Breaks 0 and 1 follow Series 1 and 2; break 2, titled "after Series 3", is the first to
    // count as Elimination.
    const bool firstStage = breakIndex < 2;
    m.title = "Standings after Series " + std::to_string(breakIndex + 1);
    m.stageLine = firstStage ? "First Stage" : "Elimination";
    m.shooterOut = out && out->isUser;
    if (out) {
        m.bannerIsUser = out->isUser;
        m.banner = out->isUser ? std::string("YOU HAVE BEEN ELIMINATED")
                               : out->name + " ELIMINATED  -  " + ordinal(out->place) + " Place";
    }
    // Rows keep the caller's order, and the position is copied, not worked out from the row's
    // place in the list.
    for (const KXFinalsStanding& s : standings)
        m.rows.push_back(KXFinalsBreakStandings::Row{
            s.position, s.nation, s.name, format::fixed(s.total, 1),
            s.eliminationRound ? "Rd" + std::to_string(*s.eliminationRound) : std::string(),
            s.isUser, s.isEliminated});
    // With the shooter out, the seconds stay 0 and the text stays empty.
    if (!m.shooterOut) {
        m.autoContinueSeconds = firstStage ? KXFinalsBreakStandings::kFirstStageSeconds
                                           : KXFinalsBreakStandings::kEliminationSeconds;
        m.autoContinueText = "Auto-continuing in " + std::to_string(m.autoContinueSeconds) + "s...";
    }
    m.buttonText = m.shooterOut ? "View Results" : "Continue";
    return m;
}

}  // namespace korvex
