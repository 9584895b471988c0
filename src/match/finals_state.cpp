/*
 * Converts final phases to and from their stored text, derives changed states and turns zero shots
 * into JSON.
 */
#include "match/finals_state.h"

#include <array>

namespace korvex {

namespace {

// Indexed by the enum's value, so the order must match FinalsPhase.
constexpr std::array<std::string_view, 4> kPhaseNames{"sighting", "firstStage", "secondStage",
                                                      "completed"};

// An optional holding false still assigns; only an empty one keeps the field.
template <class T>
void assignIfSet(T& field, const std::optional<T>& value) {
    if (value)
        field = *value;
}

}  // namespace

std::string finalsPhaseText(FinalsPhase phase) {
    return "FinalsPhase." + std::string(kPhaseNames[static_cast<std::size_t>(phase)]);
}

// Needs the full, case-sensitive form: "secondStage" without its prefix gives none.
std::optional<FinalsPhase> finalsPhaseFromText(std::string_view text) {
    for (std::size_t i = 0; i < kPhaseNames.size(); ++i)
        if (text == finalsPhaseText(static_cast<FinalsPhase>(i)))
            return static_cast<FinalsPhase>(i);
    return std::nullopt;
}

// Works on a copy, so setting only isBreak keeps phase, time limit and both command flags.
FinalsState FinalsState::copyWith(const Changes& c) const {
    FinalsState s = *this;
    assignIfSet(s.currentPhase, c.currentPhase);
    assignIfSet(s.timeLimit, c.timeLimit);
    assignIfSet(s.isBreak, c.isBreak);
    assignIfSet(s.isLoadCommand, c.isLoadCommand);
    assignIfSet(s.isFireCommand, c.isFireCommand);
    return s;
}

Json ZeroShotRecord::toMap() const {
    return Json{{"seriesIndex", seriesIndex},
                {"shotIndex", shotIndex},
                {"score", score},
                {"decimalScore", decimalScore},
                {"timestamp", timestamp.toIso8601String()}};
}

// Emits on every call, even when the value stays the same.
void SightingManager::setSightingEnabled(bool on) {
    enabled_ = on;
    emit sightingEnabledChanged(on);
}

}  // namespace korvex
