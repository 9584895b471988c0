/*
 * Turns a ReviewRequest and the SessionStats of the same session into finished strings, colours
 * and rows, so that the pages only have to draw them. Session totals, names and settings come from
 * the request, while counts, averages and distributions come from the statistics. The functions
 * share no state and can be called in any order. Both inputs must be built from the same series
 * and the same scoring flag, because several texts combine them. Missing data becomes a fixed text
 * such as "N/A", "-" or "Pending", or an empty optional.
 */
#include "review/review_texts.h"

#include <chrono>
#include <cmath>

#include "core/analysis/group_analysis.h"
#include "core/analysis/shot_timing.h"
#include "core/format.h"
#include "core/scoring/tenths.h"
#include "core/series_layout.h"
#include "core/theme/position_colours.h"
#include "review/review_layout.h"

namespace korvex::review_texts {

namespace {

constexpr std::uint32_t kGreen = 0xFF4CAF50;
constexpr std::uint32_t kAmber = 0xFFFFA000;
constexpr std::uint32_t kOrange = 0xFFFF9800;
constexpr std::uint32_t kRed = 0xFFF44336;
constexpr std::uint32_t kGrey = 0xFF9E9E9E;
// Equals the default of ShotRow::timeColor, so pending rows and shots without a pace colour look
// alike; change both together.
constexpr std::uint32_t kDarkSlate = 0xFF374151;

std::string whole(double v) {
    return format::fixed(v, 0);
}

std::string byRule(double v, bool decimal) {
    return decimal ? format::fixed(v, 1) : whole(v);
}

}  // namespace

// Fractions of a second are cut off, not rounded. Hours are not wrapped into days: 90000 s gives
// "25h 0m 0s".
std::string durationText(Duration d) {
    const long long total = std::chrono::duration_cast<std::chrono::seconds>(d).count();
    const long long hours = total / 3600;
    const long long minutes = (total % 3600) / 60;
    const long long seconds = total % 60;
    return format::integer(hours) + "h " + format::integer(minutes) + "m " +
           format::integer(seconds) + "s";
}

// Day before month, so 5 March is "5/3".
std::string dateText(const DateTime& t) {
    return format::integer(t.day()) + "/" + format::integer(t.month()) + "/" +
           format::integer(t.year());
}

std::string timeText(const DateTime& t) {
    return formatDate(t, "HH:mm");
}

std::string millimetresText(double mm) {
    return format::fixed(mm, 1) + " mm";
}

std::string playerNameText(const std::optional<Player>& player) {
    return player ? player->name : "Guest Player";
}

std::string categoryText(const ReviewRequest& r) {
    return r.player ? r.player->categoryDisplayFor(r.eventType) : "N/A";
}

std::string eventText(const ReviewRequest& r) {
    // The label is empty both for a guest and for a session without an event, so one test covers
    // both.
    const std::string label = eventLabel(r);
    return label.empty() ? "N/A" : label;
}

std::string eventLabel(const ReviewRequest& r) {
    return r.player ? r.player->eventDisplayFor(r.eventType) : std::string();
}

std::string shareMessage(const ReviewRequest& r) {
    if (!r.player)
        return "Check out my shooting session results!";
    const std::string label = eventLabel(r);
    // The space after the label is added only together with the label; otherwise a session without
    // an event would show two spaces before the match type.
    return r.player->name + "'s " + (label.empty() ? "" : label + " ") + r.matchType +
           " session on " + dateText(r.startTime);
}

std::optional<std::string> simulatedShotsMark(const ReviewRequest& r) {
    if (!r.simulatedShots)
        return std::nullopt;
    return "Simulated shots (developer tool)";
}

// The main figures follow the flag in r, but the average follows the flag inside s, so the two
// must agree.
std::vector<Section> overviewSections(const ReviewRequest& r, const SessionStats& s) {
    const bool decimal = r.useDecimalScoring;
    Line total{"Total Score", decimal ? format::fixed(r.totalDecimalScore, 1) : whole(r.totalScore),
               std::nullopt, true};
    // With decimal scoring the headline is the decimal total, and the whole-ring total moves into
    // brackets below it.
    if (decimal)
        total.subtitle = "(" + whole(r.totalScore) + ")";
    // Both are empty when the session has no series at all; the lines below then show "0".
    const auto best = s.bestSeriesTotal();
    const auto lowest = s.lowestSeriesTotal();
    const std::string duration = durationText(s.actualDuration());
    std::vector<Line> details{{"Type", r.matchType},
                              {"Date", dateText(r.startTime)},
                              {"Time", timeText(r.startTime)},
                              {"Duration", duration}};
    // Must come before details is moved into the result, and after the fixed lines so that it
    // stays last.
    if (r.simulatedShots)
        details.push_back({"Shot Source", "Simulated"});
    // "Shots" sets the fired shots against the nominal count, but the average divides by the fired
    // shots only: 20 of 60 shots with a decimal total of 204.0 show "20/60" and 10.2.
    return {
        {"Match Details", std::move(details)},
        {"Score Summary",
         {total,
          {"Inner Tens", format::integer(s.innerTenCount()), std::nullopt, true},
          {"Shots", format::integer(s.matchShotCount()) + "/" + format::integer(r.totalShots),
           std::nullopt, true},
          {"Average", format::fixed(s.averageScore(r.totalScore, r.totalDecimalScore), 1),
           std::nullopt, true},
          {"Best Series", best ? byRule(*best, decimal) : "0", std::nullopt, true},
          {"Lowest Series", lowest ? byRule(*lowest, decimal) : "0", std::nullopt, true}}},
        {"Match Configuration",
         {{"Target Type", std::string(enumName(r.targetType))},
          {"Prep Time", durationText(r.prepDuration)},
          {"Sighting Time", durationText(r.sightingDuration)},
          {"Match Duration", duration}}},
    };
}

// The group figures are taken over the match shots of all series together, so they describe one
// group for the session and not a mean of the series' groups.
std::vector<Line> shotAnalysisLines(const ReviewRequest& r, const SessionStats& s) {
    const auto& shots = s.matchShots();
    return {
        {"Total Shots", format::integer(s.matchShotCount()) + "/" + format::integer(r.totalShots)},
        {"Inner Tens", format::integer(s.innerTenCount())},
        {"Average Score", format::fixed(s.averageScore(r.totalScore, r.totalDecimalScore), 1)},
        {"Group Size", millimetresText(GroupAnalysis::calculateGroupSize(shots))},
        {"Mean Radius", millimetresText(GroupAnalysis::calculateMeanRadius(shots))},
    };
}

std::string PositionStats::totalText() const {
    return format::fixed(total, 1);
}

std::string PositionStats::shotsText() const {
    return format::integer(shots) + " shots";
}

// Shows exactly the two decimals that positionBreakdown rounds to, so nothing is rounded away
// here.
std::string PositionStats::averageText() const {
    return format::fixed(average, 2);
}

bool showsPositionBreakdown(const ReviewRequest& r) {
    return r.eventType == EventType::rifle3P50m;
}

// Labels are worked out for the three-positions event whatever r.eventType holds, so ask
// showsPositionBreakdown first.
std::vector<PositionStats> positionBreakdown(const ReviewRequest& r) {
    // The order is the index used below: 0 kneeling, 1 prone, 2 standing. Only label, chip and
    // colour are given; the counters start at zero from their defaults.
    std::vector<PositionStats> out{{"Kneeling (K)", "Kneeling", kKneelingBlue},
                                   {"Prone (P)", "Prone", kProneGreen},
                                   {"Standing (S)", "Standing", kStandingRed}};
    const int stored = static_cast<int>(r.series.size());
    for (std::size_t i = 0; i < r.series.size(); ++i) {
        const QString label = seriesRowLabel(EventType::rifle3P50m, r.matchMode, static_cast<int>(i), stored);
        // Only the first letter of the label decides, and any label that starts with neither K nor
        // P counts as standing.
        const int position = label.startsWith(u'K') ? 0 : label.startsWith(u'P') ? 1 : 2;
        PositionStats& p = out[static_cast<std::size_t>(position)];
        for (const Shot& shot : r.series[i].shots) {
            // Added through tenths because a double cannot hold values such as 10.1 exactly, and a
            // plain sum over many shots would drift.
            p.total = tenths::add(p.total, shot.decimalScore);
            ++p.shots;
            if (shot.isInnerTen)
                ++p.innerTens;
        }
    }
    // Needs the finished totals, hence a loop of its own. For example 205.5 over 20 shots is
    // 10.275 and becomes 10.28.
    for (PositionStats& p : out)
        p.average = tenths::mean(tenths::of(p.total), p.shots, 2);  // two decimals, halves up
    return out;
}

std::uint32_t focusColor(std::optional<double> focus) {
    if (!focus)
        return kGrey;
    // Tested from the highest bound down, so each test only sees values below the previous one:
    // 69.9 fails here and turns amber.
    if (*focus >= 70)
        return kGreen;
    if (*focus >= 50)
        return kAmber;
    if (*focus >= 30)
        return kOrange;
    return kRed;
}

SeriesCard seriesCard(const ReviewRequest& r, const SessionStats& s, int seriesIndex) {
    SeriesCard card;
    // seriesIndex counts from 0, while the title and the row layout count from 1. An index outside
    // the series throws std::out_of_range.
    const Series& series = r.series.at(static_cast<std::size_t>(seriesIndex));
    const int number = seriesIndex + 1;
    card.title = "Series " + format::integer(number);
    card.total = r.useDecimalScoring ? format::fixed(series.decimalTotalScore, 1)
                                     : format::integer(series.totalScore);
    // Decided for the whole session, so every card has the same columns even if its own series
    // carries no focus level.
    card.showFocusColumn = s.hasFocusData();
    // Only steers the column; the rows below get their shot time text either way.
    card.showShotTimeColumn = review_layout::is25mEvent(r.eventType);
    if (card.showFocusColumn) {
        // The mean covers only the shots with a level: 60, 80 and one without give 70.
        double sum = 0;
        int n = 0;
        for (const Shot& shot : series.shots) {
            if (shot.focusLevel) {
                sum += *shot.focusLevel;
                ++n;
            }
        }
        // A series without levels can occur in a session that has some; it gets no chip, and the
        // division by zero is avoided.
        if (n > 0) {
            const double mean = sum / n;
            card.focusChip = "Fo " + whole(mean) + "%";
            card.focusChipColor = focusColor(mean);
        }
    }
    const auto average = ShotTimingAnalyzer::getAverageShotInterval(series.shots);
    // The layout sets the number of rows, not the shots: with 10 rows and 7 shots, rows 8 to 10
    // are pending.
    const int rows = review_layout::rowsForSeries(r.matchMode, r.eventType, number,
                                                  static_cast<int>(series.shots.size()));
    for (int i = 0; i < rows; ++i) {
        ShotRow row;
        row.number = format::integer(i + 1);
        // The row keeps its defaults here: pending, no clock hour, no focus colour.
        if (i >= static_cast<int>(series.shots.size())) {
            row.score = "--.-";
            row.focus = "-";
            row.shotTime = "-";
            row.time = "Pending";
            card.rows.push_back(row);
            continue;
        }
        const Shot& shot = series.shots[static_cast<std::size_t>(i)];
        row.pending = false;
        // The decimal score is shown even when the card's total is whole; the star marks an inner
        // ten.
        row.score = format::fixed(shot.decimalScore, 1) + (shot.isInnerTen ? "*" : "");
        row.clockHour = SessionStats::clockHour(shot.x, shot.y);
        // With y growing downwards, a shot straight above the centre gives -pi/2. The exact centre
        // gives 0, which points right and agrees with its clock hour of 3.
        row.arrowRadians = std::atan2(shot.y, shot.x);
        if (shot.focusLevel) {
            row.focus = whole(*shot.focusLevel);
            row.focusColor = focusColor(shot.focusLevel);
        } else {
            row.focus = "-";
        }
        if (shot.shotTime) {
            row.shotTime = format::fixed(*shot.shotTime, 1) + "s";
            // Exactly 3.0 seconds still counts as quick.
            row.shotTimeQuick = *shot.shotTime <= 3.0;
        } else {
            row.shotTime = "-";
        }
        // Counted from the session start, not from the start of the series or the previous shot.
        row.time = ShotTimingAnalyzer::formatDuration(shot.timestamp.difference(r.startTime));
        // The colour needs the previous shot of the same series, so the first row stays neutral;
        // without the i > 0 test the index would fall below zero.
        row.timeColor = (average && i > 0)
                            ? ShotTimingAnalyzer::getTimingColor(
                                  shot, series.shots[static_cast<std::size_t>(i - 1)], average)
                            : kDarkSlate;
        card.rows.push_back(row);
    }
    return card;
}

std::vector<DistributionRow> scoreDistributionRows(const SessionStats& s) {
    std::vector<DistributionRow> rows;
    // Runs over fixed scores instead of the map's keys, so a score nobody shot still gets a row
    // with 0.
    for (int score = 10; score >= 0; --score) {
        const int count = s.countOf(score);
        rows.push_back({format::integer(score), format::integer(count),
                        format::fixed(s.sharePercent(count), 1) + "%"});
    }
    return rows;
}

std::vector<DistributionRow> clockDistributionRows(const SessionStats& s) {
    std::vector<DistributionRow> rows;
    for (int hour = 1; hour <= 12; ++hour) {
        const int count = s.countAtHour(hour);
        rows.push_back({format::integer(hour) + " o'clock", format::integer(count),
                        format::fixed(s.sharePercent(count), 1) + "%"});
    }
    return rows;
}

FocusCard focusCard(const SessionStats& s) {
    // This return also protects the division at the end: past it, at least one match shot has a
    // level, so withFocus is at least 1.
    if (!s.hasFocusData())
        return {"Lumivo EEG Headband",
                "See your focus level at every shot  \u2022  Track focus trends  \u2022  Blink "
                "detection",
                false};
    double sum = 0;
    int withFocus = 0;
    int blinks = 0;
    double best = -1;
    std::string bestText;
    int number = 0;
    for (const Shot& shot : s.matchShots()) {
        // Counted before the skip, so the number is the shot's place in the whole session,
        // including shots without a level.
        ++number;
        if (!shot.focusLevel)
            continue;
        sum += *shot.focusLevel;
        ++withFocus;
        // Blinks on shots without a focus level are not counted, as those were skipped above.
        if (shot.eyeBlinkDetected)
            ++blinks;
        // Strictly greater, so the earliest of equal levels wins; starting at -1 lets a level of 0
        // qualify.
        if (*shot.focusLevel > best) {
            best = *shot.focusLevel;
            bestText = "#" + format::integer(number) + ": " + format::fixed(shot.score, 1) + " @ " +
                       whole(*shot.focusLevel) + "%";
        }
    }
    return {"Lumivo Focus Analysis",
            "Avg Focus: " + whole(sum / withFocus) +
                "%  \u2022  Blinks: " + format::integer(blinks) + "  \u2022  Best: " + bestText,
            true};
}

}  // namespace korvex::review_texts
