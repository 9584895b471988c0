#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/date_time.h"
#include "core/models/player.h"
#include "core/models/series.h"
#include "review/review_request.h"
#include "review/session_stats.h"

// Every text the review's pages show, computed from the request and its statistics alone.
namespace korvex::review_texts {

// "0h 45m 7s": no padding.
std::string durationText(Duration d);
// "5/3/2025"
std::string dateText(const DateTime& t);
// "09:05"
std::string timeText(const DateTime& t);
// One decimal + " mm".
std::string millimetresText(double mm);

// Guest texts without a player. Every text naming an event names the review's own (the
// session's), with the player's sex and age class: a session shot under an earlier event is
// never called by the event the player has moved on to.
std::string playerNameText(const std::optional<Player>& player);  // "Guest Player"
std::string categoryText(const ReviewRequest& r);                 // "N/A"
std::string eventText(const ReviewRequest& r);                    // "N/A", also without an event
// The event label of file names and share messages: empty without a player or an event.
std::string eventLabel(const ReviewRequest& r);
// "Ana's AR 10mW 60 Shot Match session on 5/3/2025", or the guest's line.
std::string shareMessage(const ReviewRequest& r);

struct Line {
    std::string label;
    std::string value;
    std::optional<std::string> subtitle{};
    bool score = false;  // drawn in the score style
    bool operator==(const Line&) const = default;
};
struct Section {
    std::string title;
    std::vector<Line> lines;
};

// The mark a session with the developer tool's shots carries on its Overview page; none for a
// session of real shots only.
std::optional<std::string> simulatedShotsMark(const ReviewRequest& r);

// The Overview page's sections in order: "Match Details" (its last line "Shot Source" for
// simulated shots), "Score Summary", "Match Configuration".
std::vector<Section> overviewSections(const ReviewRequest& r, const SessionStats& s);
// The Target Analysis page's "Shot Analysis" lines.
std::vector<Line> shotAnalysisLines(const ReviewRequest& r, const SessionStats& s);

// One position of the three-positions breakdown.
struct PositionStats {
    std::string label;  // "Kneeling (K)"
    std::string chip;   // "Kneeling"
    std::uint32_t color = 0;
    double total = 0;
    int shots = 0;
    double average = 0;
    int innerTens = 0;
    std::string totalText() const;    // one decimal
    std::string shotsText() const;    // "20 shots"
    std::string averageText() const;  // two decimals
};
// Whether the Overview shows the breakdown (the 50 m three-positions event only).
bool showsPositionBreakdown(const ReviewRequest& r);
// Kneeling, prone, standing: each series counts under the position the scoring screen labels
// it with for this mode, so a half match (one series each) and the final (10, 10, 5, 5, 5)
// are grouped as they were shot.
std::vector<PositionStats> positionBreakdown(const ReviewRequest& r);

// One row of a series table.
struct ShotRow {
    bool pending = true;
    std::string number;
    std::string score;             // "10.4*" / "--.-"
    std::optional<int> clockHour;  // none on a pending row ("-")
    double arrowRadians = 0;       // atan2(y, x): from the centre towards the shot as drawn
    std::string focus;             // "-" when none
    std::optional<std::uint32_t> focusColor;
    std::string shotTime;  // "2.9s" / "-"
    bool shotTimeQuick = false;
    std::string time;  // "1m 05s" / "Pending"
    std::uint32_t timeColor = 0xFF374151;
};
struct SeriesCard {
    std::string title;                     // "Series 3"
    std::string total;                     // series total by the decimal rule
    std::optional<std::string> focusChip;  // "Fo 70%"
    std::optional<std::uint32_t> focusChipColor;
    bool showFocusColumn = false;
    bool showShotTimeColumn = false;
    std::vector<ShotRow> rows;
};
SeriesCard seriesCard(const ReviewRequest& r, const SessionStats& s, int seriesIndex);

// Focus colour: >= 70 green, >= 50 amber, >= 30 orange, else red; none grey.
std::uint32_t focusColor(std::optional<double> focus);

struct DistributionRow {
    std::string label;
    std::string count;
    std::string share;  // "20.0%"
};
std::vector<DistributionRow> scoreDistributionRows(const SessionStats& s);  // 10 .. 0
std::vector<DistributionRow> clockDistributionRows(const SessionStats& s);  // 1 .. 12

struct FocusCard {
    std::string title;
    std::string line;
    bool hasFocusData = false;
};
FocusCard focusCard(const SessionStats& s);

}  // namespace korvex::review_texts
