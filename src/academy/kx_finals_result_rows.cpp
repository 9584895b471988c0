/*
 * Converts final standings into display rows, choosing text, colours and strike-through from place
 * and elimination alone. It sorts nothing and trusts the positions it is given, so the order of
 * the rows is that of the standings.
 */
#include "academy/kx_finals_result_rows.h"

#include "core/format.h"

namespace korvex::kx_result_rows {

std::uint32_t placeColour(int place) {
    switch (place) {
    case 1:
        return kGold;
    case 2:
        return kSilver;
    case 3:
        return kBronze;
    default:
        return kBlue;
    }
}

std::string medal(int place) {
    switch (place) {
    case 1:
        return "GOLD";
    case 2:
        return "SILVER";
    case 3:
        return "BRONZE";
    default:
        return {};
    }
}

std::vector<Row> rows(const KXFinalsResult& result) {
    std::vector<Row> out;
    out.reserve(result.standings.size());
    for (const KXFinalsStanding& s : result.standings) {
        Row r;
        r.position = s.position;
        r.nation = s.nation;
        r.name = s.name;
        r.totalText = format::fixed(s.total, 1);
        r.isUser = s.isUser;
        // Tested before elimination because a medallist can be eliminated too: the sixth athlete
        // out takes place 9 - 6 = 3 and must show as bronze, not struck.
        const bool podium = s.position >= 1 && s.position <= 3;
        if (podium) {
            r.status = medal(s.position);
            r.statusColour = placeColour(s.position);
            r.colour = placeColour(s.position);
        } else if (s.isEliminated) {
            r.status = "Elim Rd" + (s.eliminationRound ? std::to_string(*s.eliminationRound)
                                                       : std::string());
            r.statusColour = kEliminated;
            r.colour = kEliminated;
            r.struck = true;
        }
        // Comes last so that it overrides the row colour only. A shooter out in round 3 is gold
        // and struck, with "Elim Rd3" still grey.
        if (r.isUser)
            r.colour = kGold;
        out.push_back(std::move(r));
    }
    return out;
}

}  // namespace korvex::kx_result_rows
