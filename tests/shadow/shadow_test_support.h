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

// A recorded qualification of `scores.size()` shots; shot i lies i/10 mm right of the centre,
// 1 mm up, inner ten from 10.3. Its series are the whole-ring sums of each ten, as the data files
// print them.
inline CompetitorResult recordedMatch(const std::vector<double>& scores,
                                      const std::string& name = "Tavo Mirelson") {
    CompetitorResult r;
    r.rank = 3;
    r.name = name;
    r.nation = "NOR";
    r.competition = "World Cup";
    r.date = "2024-04-12";
    r.numShots = static_cast<int>(scores.size());
    int innerTens = 0;
    double seriesSum = 0;
    for (std::size_t i = 0; i < scores.size(); ++i) {
        const bool inner = scores[i] >= 10.3;
        innerTens += inner ? 1 : 0;
        r.totalNumeric += scores[i];
        seriesSum += scores[i];
        r.shots.push_back(
            CompetitionShot{scores[i], inner, static_cast<double>(i) / 10000.0, 0.001});
        if ((i + 1) % 10 == 0) {
            r.series.push_back(static_cast<int>(seriesSum));
            seriesSum = 0;
        }
    }
    r.innerTens = innerTens;
    r.total = std::to_string(static_cast<int>(r.totalNumeric)) + "-" + std::to_string(innerTens) +
              "x";
    return r;
}

inline CompetitorResult recordedMatch(int shots, double score = 10.0) {
    return recordedMatch(std::vector<double>(static_cast<std::size_t>(shots), score));
}

}  // namespace korvex::test
