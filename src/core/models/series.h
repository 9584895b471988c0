#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/date_time.h"
#include "core/format.h"
#include "core/models/shot.h"

namespace korvex {

// One group of shots of a session with its running totals. The match engine appends each match
// shot to shots and adds its score and decimal score to the totals; sighting shots go to
// sightingShots without touching the totals. Build it with designated initializers:
// Series{.id = uuid, .sessionId = s, .index = 2}.
//
// The default id is the current epoch milliseconds as text, so two series made in the same
// millisecond share it: give every series of a match its own UUID.
struct Series {
    std::string id = format::integer(Clock::nowLocal().millisecondsSinceEpoch());
    std::string sessionId{};
    int index = 0;  // position in the session from 0 (row column seriesIndex)
    std::vector<Shot> shots{};
    std::vector<Shot> sightingShots{};
    int totalScore = 0;
    double decimalTotalScore = 0.0;
    std::optional<DateTime> startTime{};
    std::optional<DateTime> endTime{};
};

}  // namespace korvex
