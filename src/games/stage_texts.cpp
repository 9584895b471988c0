/*
 * Builds the strings, fill fractions and colour bands that show the three games' stages, sessions
 * and certificates. The functions keep no state between calls, so they may be called in any order,
 * and each result depends on the arguments plus the rule lookups. Thresholds, required wins and
 * virtual shot ranges are read from the rule namespaces, so a rule change reaches the texts
 * without edits here. Small helpers in unnamed namespaces hold the wording that several public
 * functions share.
 */
#include "games/stage_texts.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "core/format.h"
#include "core/scoring/percent.h"

namespace korvex::stage_texts {

namespace {

std::string label(GameStage s) {
    return std::string(stages::displayName(s));
}

// The denominator is looked up from the stage, which keeps the personal best line and the progress
// line on the same goal.
std::string wins(long long a, GameStage stage) {
    return std::to_string(a) + "/" + std::to_string(stages::requiredWins(stage)) + " wins";
}

}  // namespace

std::string title(GameKind game) {
    switch (game) {
        case GameKind::kxTrainer:
            return "DU Ruzezuredo";
        case GameKind::kxSpread:
            return "ZA Zevore";
        case GameKind::catchMe:
            return "Darir Ed If You Can";
    }
    // Reached only by a value outside the enumerators above, which gets an empty title.
    return {};
}

namespace {
// Only catchMe has a shorter form; the other games fall back to their full title.
std::string shortName(GameKind game) {
    return game == GameKind::catchMe ? "Darir Ed" : title(game);
}
}  // namespace

std::string loadFailed(GameKind game) {
    return "Failed to load " + shortName(game) + " progress";
}

std::string loadError(GameKind game, const std::string& error) {
    return "Error loading " + shortName(game) + ": " + error;
}

// Counts elapsed 24-hour blocks, not calendar days: a match at 23:00 viewed at 08:00 the next
// morning is 9 hours old and reads "Today", while 47 hours gives one day and "Yesterday". A date
// later than now also lands in "Today", through the test for zero or less.
std::string relativeDate(const DateTime& then, const DateTime& now) {
    const auto hours = std::chrono::duration_cast<std::chrono::hours>(now.difference(then)).count();
    const long long days = hours / 24;
    if (days <= 0)
        return "Today";
    if (days == 1)
        return "Yesterday";
    if (days < 7)
        return std::to_string(days) + " days ago";
    if (days < 30) {
        // Here days runs from 7 to 29, so weeks is 1 to 4; 13 days is still "1 week".
        const long long weeks = days / 7;
        return (weeks == 1 ? std::string("1 week") : std::to_string(weeks) + " weeks") + " ago";
    }
    // A month is a flat 30 days and there is no year step: 59 days is "1 month", 365 days is "12
    // months".
    const long long months = days / 30;
    return (months == 1 ? std::string("1 month") : std::to_string(months) + " months") + " ago";
}

// The tests run from the closest match to the loosest, and their order matters because a streak
// equal to the best or one below it can also pass the 70% test. With a best of 10, a streak of 10
// or 9 gets its own message, 8 is "Approaching", and 7 gets none because the comparison is strict.
std::optional<std::string> personalBestMessage(long long best, long long current, bool pictograph) {
    const auto with = [pictograph](const char* symbol, const char* text) {
        return pictograph ? std::string(symbol) + " " + text : std::string(text);
    };
    if (current == best)
        return with("🔥", "You're at your personal best!");
    if (current == best - 1)
        return with("💪", "One win away from tying your record!");
    if (static_cast<double>(current) > 0.7 * static_cast<double>(best))
        return with("🎯", "Approaching your personal best!");
    return std::nullopt;
}

std::string personalBestLine(long long best, GameStage stage) {
    return "Personal Best: " + wins(best, stage);
}

std::string progressLine(long long streak, GameStage stage) {
    return "Progress: " + wins(streak, stage);
}

std::string winRate(long long w, long long sessions) {
    return std::to_string(percent::wholeShare(w, sessions)) + "%";
}

// Champion criteria exist only for some event and stage pairs. Where they do, their own formatter
// writes both limits; otherwise the single per-shot threshold is shown with one decimal.
std::vector<std::string> trainerRequirements(EventType event, GameStage stage) {
    if (const auto criteria = trainer_rules::championCriteria(event, stage))
        return {"Every shot ≥" + criteria->formatShot(criteria->minPerShot),
                "Total score ≥" + criteria->formatShot(criteria->minTotal)};
    return {"Every shot ≥" + format::fixed(trainer_rules::scoreThreshold(event, stage), 1)};
}

std::string trainerThresholdText(EventType event, double threshold) {
    if (event == EventType::airRifle10m)
        return "≥" + format::fixed(threshold, 1);
    // Events other than air rifle show whole rings, cut rather than rounded: 9.7 would read 9.
    return "≥" + format::integer(static_cast<long long>(std::trunc(threshold)));
}

std::string trainerMinLine(EventType event, GameStage stage, bool championTotal) {
    std::string line =
        "Min " + trainerThresholdText(event, trainer_rules::scoreThreshold(event, stage));
    // The flag only asks for the total; it is appended when the event and stage have champion
    // criteria as well.
    if (championTotal)
        if (const auto criteria = trainer_rules::championCriteria(event, stage))
            line += " + " + format::integer(static_cast<long long>(std::trunc(criteria->minTotal)));
    return line;
}

// Without a limit a dash takes its place and the unit stays, so the line keeps its shape.
std::string spreadGroupLine(double groupSize, std::optional<double> limit) {
    return format::fixed(groupSize, 1) + " / " + (limit ? format::fixed(*limit, 0) : " - ") + "mm";
}

// A group exactly at the limit passes, and no limit means never exceeded. The raw values are
// compared, so 15.04 against 15 is exceeded although the group line prints 15.0.
bool spreadGroupExceeded(double groupSize, std::optional<double> limit) {
    return limit && groupSize > *limit;
}

std::string spreadRequirement(EventType event, GameStage stage) {
    return "Max spread: " + format::fixed(spread_rules::spreadThreshold(event, stage), 0) +
           "mm | 6/6 series to pass";
}

CatchMeCardLines catchMeCard(EventType event, GameStage stage) {
    const bool rifle = event == EventType::airRifle10m;
    const double b = catch_me_rules::baseTargetScore(event, stage);
    const int lo = catch_me_rules::minVirtualShots(stage);
    const int hi = catch_me_rules::maxVirtualShots(stage);
    // Integer midpoint of the range: 10 to 15 gives 12. It stands in for the real deficit length,
    // which the card does not know.
    const int n = (lo + hi) / 2;
    const double v = catch_me_rules::virtualShotAvg(event, stage);
    const auto score = [rifle](double x) {
        return rifle ? format::fixed(x, 1) : format::fixed(x, 0);
    };
    CatchMeCardLines out;
    out.target = "Target: " + score(b - 5) + "-" + score(b + 5) + " / 60 shots";
    // For events other than rifle the average is cut to a whole number in this text only; the
    // calculation below uses the full value.
    out.virtuals = std::to_string(lo) + "-" + std::to_string(hi) + " virtual deficit shots at ~" +
                   (rifle ? format::fixed(v, 1) : format::integer(static_cast<long long>(v))) +
                   " avg";
    // Points still missing after n virtual shots, spread over the rest of the 60. With b = 570, n
    // = 12 and v = 9 that is (570 - 108) / 48 = 9.625, shown as 9.6. The midpoint must stay below
    // 60, or the divisor is no longer positive.
    out.need = "Need ~" + format::fixed((b - n * v) / (60 - n), 1) + " avg to catch up";
    return out;
}

std::string description(GameKind game, GameStage stage) {
    // The three tables are indexed by the numeric value of the stage, so their entries must follow
    // the enum's order and the value must lie between 0 and 3. A new stage needs a text in each
    // table.
    static const char* const kTrainer[] = {
        "Master the fundamentals with consistent scoring", "Build consistency and improve accuracy",
        "Achieve professional-level precision", "Perfect every shot like a champion"};
    static const char* const kSpread[] = {
        "Build grouping fundamentals with a forgiving threshold",
        "Develop consistent shot placement under control",
        "Achieve tight grouping with competitive precision",
        "Master elite-level consistency  -  shots nearly stacking"};
    static const char* const kCatchMe[] = {
        "Overcome a small deficit and build score management skills",
        "Chase a tighter target with growing pressure",
        "Recover from a significant deficit under competition pressure",
        "Achieve Olympic-level recovery from maximum deficit"};
    const auto i = static_cast<std::size_t>(stage);
    switch (game) {
        case GameKind::kxTrainer:
            return kTrainer[i];
        case GameKind::kxSpread:
            return kSpread[i];
        case GameKind::catchMe:
            return kCatchMe[i];
    }
    return {};
}

// The count shows the real streak while the bar is clamped: 7 gives "7/10", a fill of 0.7 and "3
// more", and 12 gives "12/10" with a full bar. The remaining number is worked out only below 10,
// so it is at least 1.
OlympicPanel trainerOlympic(long long s) {
    OlympicPanel p;
    p.reached = s >= 10;
    p.heading = p.reached ? "🏆 OLYMPIC LEVEL UNLOCKED!" : "Olympic Level Progress";
    p.count = std::to_string(s) + "/10";
    p.fill = std::clamp(static_cast<double>(s) / 10.0, 0.0, 1.0);
    p.line = p.reached ? "You've achieved the highest level! Complete 10 more wins to earn "
                         "another Olympic certificate."
                       : std::to_string(10 - s) + " more consecutive wins needed for Olympic Level";
    return p;
}

// Unlike the trainer panel, heading and line stay the same at any streak, and reached is left at
// its default.
OlympicPanel spreadOlympic(long long s) {
    OlympicPanel p;
    p.heading = "Olympic Grouper Challenge";
    p.line = "Win 10 consecutive Champion matches to earn Olympic Grouper status";
    p.count = std::to_string(s) + " / 10 consecutive wins";
    p.fill = std::clamp(static_cast<double>(s) / 10.0, 0.0, 1.0);
    return p;
}

std::string certificateTypeLabel(KXTrainerCertificateType type) {
    using T = KXTrainerCertificateType;
    switch (type) {
        case T::stageCompletion:
            return "Stage Completion";
        case T::championUnlock:
            return "Champion Unlock";
        case T::olympicCompletion:
            return "Olympic Achievement";
        case T::championProgress:
            return "Champion Progress";
        case T::championFailed:
            return "Champion Attempt";
        case T::replayPractice:
            return "Practice Session";
        case T::catchMeStageCompletion:
            return "Darir Ed Stage";
        case T::catchMeChampionUnlock:
            return "Darir Ed Champion";
        case T::catchMeOlympicCompletion:
            return "Darir Ed Olympic";
        case T::kxSpreadStageCompletion:
            return "ZA Zevore Stage";
        case T::kxSpreadChampionUnlock:
            return "ZA Zevore Champion";
        case T::kxSpreadOlympicCompletion:
            return "ZA Zevore Olympic";
    }
    // A value outside the list is labelled as a stage completion instead of being left blank.
    return "Stage Completion";
}

std::string certificateCount(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " Certificate" : " Certificates");
}

std::string shortDate(const DateTime& date) {
    return formatDate(date, "MMM d, yyyy");
}

std::string streakFigure(const KXTrainerCertificate& c) {
    return std::to_string(c.currentStreak) + "/" + std::to_string(c.requiredStreak);
}

std::string accuracyFigure(const KXTrainerCertificate& c) {
    using T = KXTrainerCertificateType;
    // For these two types 6 of 60 shots counts as 60 of 60, a full share, instead of a tenth. The
    // cast widens the count before the multiplication, so the factor of ten cannot overflow an
    // int.
    const bool bySeries = c.certificateType == T::kxSpreadStageCompletion ||
                          c.certificateType == T::kxSpreadChampionUnlock;
    // Per series of ten shots: korvex of (totalShots / 10) is 10 x korvex of totalShots.
    return format::fixed(
               bySeries ? percent::share(10 * static_cast<std::int64_t>(c.korvex), c.totalShots)
                        : percent::share(c.korvex, c.totalShots),
               1) +
           "%";
}

std::string thresholdFigure(const KXTrainerCertificate& c) {
    return "≥" + format::fixed(c.threshold, 1);
}

std::string achievedOn(const DateTime& date) {
    return "Achieved on " + formatDate(date, "MMMM d, yyyy");
}

// The outer loop fixes the row order to that of kGameStages, whatever order the dates are stored
// in. Stages without a date get no row, and a certificate without journey dates gives an empty
// list.
std::vector<std::pair<GameStage, std::string>> journeyRows(const KXTrainerCertificate& c) {
    std::vector<std::pair<GameStage, std::string>> rows;
    if (!c.journeyDates)
        return rows;
    for (GameStage stage : kGameStages)
        for (const auto& [s, date] : *c.journeyDates)
            if (s == stage && date) {
                rows.emplace_back(stage, shortDate(*date));
                // One row per stage: the first dated entry wins. An undated entry does not end the
                // search, so a later duplicate with a date is still found.
                break;
            }
    return rows;
}

namespace {
// Lets the messages below accept a null session, which reads as 0 shots.
int catchUpShots(const CatchMeSession* s) {
    return s ? s->catchUpShots() : 0;
}
}  // namespace

std::string catchUpLine(const CatchMeSession* session) {
    return std::to_string(catchUpShots(session)) + " shots to catch up";
}

std::string catchUpMessage(const CatchMeSession* session) {
    return "Your turn! Fire " + std::to_string(catchUpShots(session)) + " shots to catch up.";
}

std::string targetReachedMessage(const CatchMeSession* session) {
    return "Darir Ed: TARGET REACHED! Keep shooting to finish " +
           std::to_string(catchUpShots(session)) + ".";
}

std::string shotsLeftText(const CatchMeSession& session) {
    return std::to_string(session.shotsLeft()) + " left";
}

// The finished states are tested first, and a reached target outranks game over, so a session with
// both flags is green. The required average is consulted only while neither flag is set.
std::uint32_t trackerBand(const CatchMeSession& s) {
    if (s.isTargetReached)
        return game_colours::kGreen;
    if (s.isGameOver)
        return game_colours::kRed;
    // The bands scale with the highest possible shot, and both limits are inclusive. Rifle is
    // green up to 9.265 and orange up to 10.355; other events switch at 8.5 and 9.5. A needed 9.0
    // is therefore green for rifle but orange otherwise.
    const double max = s.eventType == EventType::airRifle10m ? 10.9 : 10.0;
    const double need = s.requiredAverage();
    if (need <= 0.85 * max)
        return game_colours::kGreen;
    if (need <= 0.95 * max)
        return game_colours::kOrange;
    return game_colours::kRed;
}

}  // namespace korvex::stage_texts
