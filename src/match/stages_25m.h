#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "core/enums.h"
#include "core/theme/home_screen_theme_colors.h"

namespace korvex {

// What the range shows and sends for each 25 m stage. The precision stage of the sports-pistol
// format has 240 s of green time while the target names it "300SEC".
std::string_view displayName(StageType25m stage);  // "150 Seconds"
int greenTimeSeconds(StageType25m stage);
std::string_view shortLabel(StageType25m stage);  // "150s", on buttons and chips
Argb stageColor(StageType25m stage);              // opaque
// The stage a target's "STAGE" text names (upper case); none for any other text.
std::optional<StageType25m> stageFromText(std::string_view upperText);

enum class StageIcon { timer, flash, precision };
StageIcon stageIcon(StageType25m stage);

// Every red (wait) period before a series' green time.
inline constexpr int kRedTimeSeconds = 7;
// The series count that stands for "no end": practice and the open-ended finals.
inline constexpr int kOpenEndedSeries = 999;

struct SeriesRange {
    int start = 1;
    int end = kOpenEndedSeries;
    bool operator==(const SeriesRange&) const = default;
};

// The stage layout of one 25 m match: which stage a series belongs to, which series a stage
// spans, how many series the match has. Series numbers count from 1.
//
// Rapid-fire pistol matches are shot in rounds of six series: two of 8 s, two of 6 s, two of
// 4 s (one round in a 30-shot match, two in a 60-shot match); a stage spans the two series of
// the round the current series lies in.
struct Stages25mLayout {
    std::optional<EventType> event;
    MatchMode25mStandard mode = MatchMode25mStandard::practice;
    bool finals = false;  // a finals mode of the match selector

    // The 25 m mode of a match mode: a 40-shot match is the 30-shot 25 m match; finals and every
    // other mode are 25 m practice.
    static MatchMode25mStandard modeFor(MatchMode mode);

    bool isRapidFire() const { return event == EventType::rapidFire25m; }
    bool isCentreFire() const { return event == EventType::centreFire25m; }
    bool isSportsPistol() const { return event == EventType::sportsPistol25m; }
    // Sports and centre-fire pistol: a precision stage followed by a rapid stage.
    bool isSportsPistolFormat() const { return isSportsPistol() || isCentreFire(); }

    StageType25m initialStage() const;
    SeriesRange seriesRangeForStage(StageType25m stage, int currentSeries) const;
    StageType25m stageForSeries(int series, StageType25m currentStage) const;
    bool isLastSeriesInStage(int series, StageType25m currentStage) const;
    int totalSeries() const;
    // The stages the start dialog offers when the shooter chooses the timing.
    std::vector<StageType25m> choosableStages() const;
};

}  // namespace korvex
