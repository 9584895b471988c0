/*
 * Serves the 25 m stages from one constant table, read in both directions: stage to facts, and
 * target text to stage. The layout methods add the series arithmetic. seriesRangeForStage() and
 * stageForSeries() mirror each other, so a boundary changed in one has to change in the other.
 * Both test the sports-pistol format and rapid fire before the general 150/20/10 second plan.
 * Nothing here keeps state: results depend on the arguments and the layout's own fields.
 */
#include "match/stages_25m.h"

#include <array>

namespace korvex {

namespace {

struct StageFacts {
    StageType25m stage;
    std::string_view name;
    int green;
    std::string_view text;
    std::string_view label;
    Argb color;
    StageIcon icon;
};

constexpr Argb kBlue = 0xFF3B82F6;
constexpr Argb kAmber = 0xFFF59E0B;
constexpr Argb kRed = 0xFFEF4444;
constexpr Argb kViolet = 0xFF8B5CF6;
constexpr Argb kPink = 0xFFEC4899;
constexpr Argb kGreen = 0xFF10B981;

// Lookups go by value, so the rows may be reordered, except that the first one doubles as the
// fallback of facts(). The text column must stay free of duplicates, because stageFromText()
// returns the first row that matches.
constexpr std::array<StageFacts, 9> kStages = {{
    {StageType25m::sighting, "Sighting", 300, "SIGHTING", "SIG", kBlue, StageIcon::precision},
    {StageType25m::precision150s, "150 Seconds", 150, "150SEC", "150s", kBlue,
     StageIcon::precision},
    {StageType25m::timed20s, "20 Seconds", 20, "20SEC", "20s", kAmber, StageIcon::timer},
    {StageType25m::rapid10s, "10 Seconds", 10, "10SEC", "10s", kRed, StageIcon::flash},
    {StageType25m::precision240s, "Precision (4 min)", 240, "300SEC", "240s", kViolet,
     StageIcon::precision},
    {StageType25m::rapid3s, "Rapid (3s)", 3, "3SEC", "3s", kPink, StageIcon::flash},
    {StageType25m::rapidFire8s, "8 Seconds", 8, "8SEC", "8s", kGreen, StageIcon::timer},
    {StageType25m::rapidFire6s, "6 Seconds", 6, "6SEC", "6s", kAmber, StageIcon::timer},
    {StageType25m::rapidFire4s, "4 Seconds", 4, "4SEC", "4s", kRed, StageIcon::flash},
}};

const StageFacts& facts(StageType25m stage) {
    for (const StageFacts& f : kStages)
        if (f.stage == stage)
            return f;
    // Covers a stage value without a row, so callers get a valid reference and need no check.
    return kStages[0];
}

// Order matters: the index of a stage is its step within a round of six, and each step covers two
// series.
constexpr std::array<StageType25m, 3> kRapidFireRound = {
    StageType25m::rapidFire8s, StageType25m::rapidFire6s, StageType25m::rapidFire4s};

std::optional<int> rapidFireStep(StageType25m stage) {
    for (int i = 0; i < 3; ++i)
        if (kRapidFireRound[static_cast<std::size_t>(i)] == stage)
            return i;
    return std::nullopt;
}

}  // namespace

std::string_view displayName(StageType25m stage) {
    return facts(stage).name;
}
int greenTimeSeconds(StageType25m stage) {
    return facts(stage).green;
}
std::string_view shortLabel(StageType25m stage) {
    return facts(stage).label;
}
Argb stageColor(StageType25m stage) {
    return facts(stage).color;
}
StageIcon stageIcon(StageType25m stage) {
    return facts(stage).icon;
}

std::optional<StageType25m> stageFromText(std::string_view text) {
    for (const StageFacts& f : kStages)
        if (f.text == text)
            return f.stage;
    return std::nullopt;
}

MatchMode25mStandard Stages25mLayout::modeFor(MatchMode mode) {
    switch (mode) {
        case MatchMode::match60:
            return MatchMode25mStandard::match60;
        case MatchMode::match40:
            return MatchMode25mStandard::match30;
        default:
            return MatchMode25mStandard::practice;
    }
}

// Finals open on the fastest timing of the event, other modes on its first match stage. An unset
// event is neither rapid fire nor sports pistol and takes the standard stages.
StageType25m Stages25mLayout::initialStage() const {
    if (finals) {
        if (isRapidFire())
            return StageType25m::rapidFire4s;
        return isSportsPistolFormat() ? StageType25m::rapid3s : StageType25m::rapid10s;
    }
    if (isRapidFire())
        return StageType25m::rapidFire8s;
    return isSportsPistolFormat() ? StageType25m::precision240s : StageType25m::precision150s;
}

SeriesRange Stages25mLayout::seriesRangeForStage(StageType25m stage, int currentSeries) const {
    const bool m60 = mode == MatchMode25mStandard::match60;
    const bool m30 = mode == MatchMode25mStandard::match30;
    if (isSportsPistolFormat() && m60)
        return stage == StageType25m::rapid3s ? SeriesRange{7, 12} : SeriesRange{1, 6};
    if (isSportsPistolFormat() && m30)
        return stage == StageType25m::rapid3s ? SeriesRange{4, 6} : SeriesRange{1, 3};
    if (isRapidFire() && (m60 || m30)) {
        if (const std::optional<int> step = rapidFireStep(stage)) {
            const int rounds = m60 ? 2 : 1;
            // Zero-based round of the current series. In a 60-shot match series 8 gives (8 - 1) /
            // 6 = 1; the 6 s stage (step 1) then starts at 1 * 6 + 1 * 2 + 1 = 9, so the range is
            // 9 to 10. Series 14 would give round 2 and is held to 1.
            int round = currentSeries >= 1 ? (currentSeries - 1) / 6 : 0;
            if (round >= rounds)
                round = rounds - 1;
            const int start = round * 6 + *step * 2 + 1;
            return {start, start + 1};
        }
    }
    if (m60) {
        if (stage == StageType25m::timed20s)
            return {5, 8};
        if (stage == StageType25m::rapid10s)
            return {9, 12};
        return {1, 4};
    }
    if (m30) {
        if (stage == StageType25m::timed20s)
            return {3, 4};
        if (stage == StageType25m::rapid10s)
            return {5, 6};
        return {1, 2};
    }
    return {1, kOpenEndedSeries};
}

StageType25m Stages25mLayout::stageForSeries(int n, StageType25m current) const {
    const bool m60 = mode == MatchMode25mStandard::match60;
    const bool m30 = mode == MatchMode25mStandard::match30;
    // Practice has no fixed plan, so the series number never moves the stage.
    if (!m60 && !m30)
        return current;
    if (isSportsPistolFormat()) {
        const int last = m60 ? 6 : 3;
        return n <= last ? StageType25m::precision240s : StageType25m::rapid3s;
    }
    if (isRapidFire()) {
        // Series 9: (9 - 1) % 6 = 2, and 2 / 2 = 1 picks the 6 s stage. Numbers below 1 count as
        // the first series.
        const int position = n >= 1 ? (n - 1) % 6 : 0;
        return kRapidFireRound[static_cast<std::size_t>(position / 2)];
    }
    if (m60)
        return n <= 4 ? StageType25m::precision150s
                      : (n <= 8 ? StageType25m::timed20s : StageType25m::rapid10s);
    return n <= 2 ? StageType25m::precision150s
                  : (n <= 4 ? StageType25m::timed20s : StageType25m::rapid10s);
}

bool Stages25mLayout::isLastSeriesInStage(int n, StageType25m current) const {
    // The number also serves as the current series, so rapid fire is measured against its own
    // round: 8 s with n = 8 in a 60-shot match has the range 7 to 8, hence true.
    return n == seriesRangeForStage(current, n).end;
}

int Stages25mLayout::totalSeries() const {
    // Has to come before the mode tests: modeFor() turns finals into practice, which would give
    // the open end.
    if (finals && isRapidFire())
        return 12;
    if (mode == MatchMode25mStandard::match60)
        return 12;
    if (mode == MatchMode25mStandard::match30)
        return 6;
    return kOpenEndedSeries;
}

std::vector<StageType25m> Stages25mLayout::choosableStages() const {
    if (isRapidFire())
        return {kRapidFireRound.begin(), kRapidFireRound.end()};
    if (isSportsPistolFormat())
        return {StageType25m::precision240s, StageType25m::rapid3s};
    return {StageType25m::precision150s, StageType25m::timed20s, StageType25m::rapid10s};
}

}  // namespace korvex
