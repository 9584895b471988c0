/*
 * Three conversions on the competition records: a player to an event code, a simulated entry to
 * the general result type, and a finals tier to its text.
 */
#include "academy/competition_data.h"

namespace korvex {

std::string competitionEventCode(const Player& player) {
    std::string code = player.currentEventType() == EventType::airRifle10m ? "AR" : "AP";
    code += player.isMale ? "M" : "W";
    return code;
}

CompetitorResult SimEntry::toCompetitorResult() const {
    CompetitorResult r;
    r.rank = rank;
    r.name = name;
    r.nation = nation;
    r.total = total;
    r.totalNumeric = totalNumeric;
    r.innerTens = innerTens;
    r.series = series;
    r.numShots = 60;
    return r;
}

std::string toString(FinalsCompetitionTier tier) {
    switch (tier) {
        case FinalsCompetitionTier::international:
            return "FinalsCompetitionTier.international";
        case FinalsCompetitionTier::regional:
            return "FinalsCompetitionTier.regional";
        // Leaves the switch, so the return below serves this tier and also a value outside the
        // enumeration.
        case FinalsCompetitionTier::nationalOpen:
            break;
    }
    return "FinalsCompetitionTier.nationalOpen";
}

}  // namespace korvex
