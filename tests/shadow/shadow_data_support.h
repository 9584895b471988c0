#pragma once

#include <string>

#include "core/json.h"
#include "core/models/player.h"

namespace korvex::test {

// A recorded final of one athlete as the finals files hold it; eligible as a Shadow Finals gold
// medallist with rank 1, 9 series and 24 shots.
inline Json shadowFinalist(const std::string& name, const std::string& competition, double total,
                           const std::string& date = "2023-06-01", int rank = 1, int series = 9,
                           int shots = 24) {
    Json s = Json::array();
    for (int i = 0; i < shots; ++i)
        s.push_back(Json{
            {"shot_number", i + 1}, {"score", 10.2}, {"inner_ten", false}, {"x", 0.0}, {"y", 0.0}});
    Json seriesTotals = Json::array();
    for (int i = 0; i < series; ++i)
        seriesTotals.push_back(i < 2 ? 51.0 : 20.4);
    return Json{{"name", name},       {"nation", "NOR"},
                {"rank", rank},       {"total_numeric", total},
                {"num_shots", shots}, {"series", seriesTotals},
                {"shots", s},         {"competition", competition},
                {"city", "Lima"},     {"country", "PER"},
                {"date", date}};
}

inline Player shadowShooter(EventType event, bool male) {
    Player p;
    p.id = "p1";
    p.name = "Asha Verma";
    p.isMale = male;
    p.activeEventType = event;
    return p;
}

}  // namespace korvex::test
