#pragma once

#include <string>
#include <vector>

#include "core/models/competition_records.h"

namespace korvex::test {

// A recorded final of `scores.size()` shots; shot i lies i mm right of the centre, 2 mm up.
inline FinalsEntry recordedFinal(const std::vector<double>& scores,
                                 const std::string& name = "Mirela Odaskova") {
    FinalsEntry e;
    e.name = name;
    e.nation = "SVK";
    e.rank = 1;
    e.numShots = static_cast<int>(scores.size());
    e.competition = "World Cup";
    e.city = "Lima";
    e.country = "PER";
    e.date = "2024-04-12";
    for (std::size_t i = 0; i < scores.size(); ++i) {
        e.totalNumeric += scores[i];
        e.shots.push_back(
            CompetitionShot{scores[i], scores[i] >= 10.3, static_cast<double>(i) / 1000.0, 0.002});
    }
    return e;
}

inline FinalsEntry recordedFinal(int shots, double score = 10.0) {
    return recordedFinal(std::vector<double>(static_cast<std::size_t>(shots), score));
}

}  // namespace korvex::test
