/*
 * Turns a review request into what the coach needs: the key of the memory to read, and the shots,
 * sums and history to analyse. Both functions take the event from reviewEventOf, so they agree on
 * it.
 */
#include "review/review_coach.h"

#include "core/scoring/tenths.h"

namespace korvex {

std::optional<CoachMemoryKey> coachMemoryKeyOf(const ReviewRequest& r) {
    const std::optional<EventType> event = reviewEventOf(r);
    if (!r.player || !event)
        return std::nullopt;
    return CoachMemoryKey{r.player->id, std::string(enumName(*event))};
}

ReviewCoachInputs reviewCoachInputs(const ReviewRequest& r,
                                    const std::optional<std::vector<SessionSummary>>& recent,
                                    const ScoreHistory& history) {
    ReviewCoachInputs in;
    if (r.player)
        in.player = *r.player;
    const std::optional<EventType> event = reviewEventOf(r);
    const bool decimalSums = event ? *event == EventType::airRifle10m
                                   : r.targetType == TargetType::airRifle;
    // Only match shots count. Scores of 10.4 and 9.8, with whole scores 10 and 9, sum to 20.2 in
    // decimals or 19 in whole scores. A series without match shots adds no sum, so positions in
    // seriesScores can differ from those in r.series.
    for (const Series& s : r.series) {
        tenths::Sum sum;
        int count = 0;
        for (const Shot& shot : s.shots) {
            if (shot.type != ShotType::match)
                continue;
            in.shots.push_back(shot);
            sum += decimalSums ? shot.decimalScore : shot.score;
            ++count;
        }
        if (count > 0)
            in.seriesScores.push_back(sum.value());
    }
    in.recentSummaries = recent;
    if (r.player) {
        in.averageScore = history.average.value_or(0.0);
        in.bestScore = history.best.value_or(0.0);
    }
    in.decimalTotal = r.totalDecimalScore;
    in.wholeTotal = r.totalScore;
    in.sessionEvent = r.eventType;
    return in;
}

}  // namespace korvex
