#pragma once

#include <string>
#include <vector>

#include "core/date_time.h"
#include "core/enums.h"
#include "core/models/player.h"
#include "core/models/session.h"
#include "database/sql.h"

// The shooting the tour shows: stored matches whose every hit sits where its score says, with
// the figures a user really meets at the extremes (a top air-rifle match, a practice past shot
// 100, a 25 m match) and the longest names a profile carries.
namespace korvex::test::tour_data {

inline const DateTime kStoredAt = DateTime::local(2025, 3, 5, 9, 5);

// What the program makes of a hit `distance` mm from the centre on the face of `event`: the
// decimal score (in tenths) and the inner-ten flag, by the scorer that scores that event's live
// shots (the 25 m events are scored from the range's own rings).
struct Scored {
    double decimal = 0;
    int score = 0;
    bool innerTen = false;
};
Scored scoreAt(EventType event, double distance);

// The distance from the centre, in the middle of the band that scores `decimal` on the face of
// `event` (a tenth the face can score). Fails the test when the scorer gives the hit another
// decimal.
double distanceFor(EventType event, double decimal);

// A hit at `decimal` on the face of `event`, `angle` radians round the centre, scored by the
// program's scorer from its position.
Shot shotScoring(EventType event, double decimal, double angle);

// Ten decimals from 10.0 to 10.9 whose sum is `tenths` / 10 (1000..1090): a series of tens.
std::vector<double> seriesOfTens(int tenths);

// A stored session of `mode` for `p` under `event`: one series per list of decimals, each hit
// placed and scored as shotScoring does, with totals as the match engine keeps them.
Session storedSession(const std::string& id, const Player& p, MatchMode mode, EventType event,
                      const std::vector<std::vector<double>>& series,
                      const std::string& status = "complete");

// A minute of the headband's samples (ten a second) recorded with the session `id`, its focus
// swaying round `averageFocus`, with a blink every few seconds.
sql::Rows focusSamples(const std::string& id, double averageFocus);

// A stored match of `shots` shots in series of ten, of ordinary shooting (7.0 to 10.8).
Session storedMatch(const std::string& id, const Player& p, MatchMode mode, int shots,
                    const std::string& status = "complete");

// The series totals of the top air-rifle match, in tenths: every shot a ten, from 104.x to 109.0.
const std::vector<int>& topSeriesTenths();
// A 60-shot air-rifle match of a top shooter: 600 whole, series 104.x to 109.0.
Session topMatch(const std::string& id, const Player& p);
// Sixty 10.9s: 654.0, the widest total a 60-shot match can have.
Session perfectMatch(const std::string& id, const Player& p);
// A practice still under way with `shots` hits in series of ten.
Session longPractice(const std::string& id, const Player& p, int shots);
// A 60-shot 25 m match (twelve series of five) of `event`.
Session match25m(const std::string& id, const Player& p, EventType event);

// `match` as it stands `shotsLeft` shots before its end, saved while still under way.
Session unfinished(Session match, int shotsLeft);

// The longest texts a profile carries, plausible and wide ("W", "M").
struct LongNames {
    std::string name, club, coach, state, country;
};
const LongNames& longNames();

}  // namespace korvex::test::tour_data
