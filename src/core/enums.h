#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The closed value sets the whole program shares. Each value has a position, a bare name
// ("airRifle10m") and a qualified text ("EventType.airRifle10m"); records say which they store.
namespace korvex {

enum class TargetType { airPistol, airRifle, smallbore, custom };
enum class LegacyTargetType { airPistol, airRifle };
enum class EventType {
    airPistol10m,
    airRifle10m,
    sportsPistol25m,
    standardPistol25m,
    centreFire25m,
    rapidFire25m,
    rifleProne50m,
    rifle3P50m,
    freePistol50m,
};
enum class MatchMode {
    practice,
    match60,
    match40,
    finals,
    kxAcademy,
    catchMe,
    kxSpread,
    shadowMatch,
    championshipSim,
    kxFinalsComp,
    rankMe,
    shadowFinals,
};
enum class MatchPhase { preparation, sighting, match, complete };
enum class ShotType { match, sighting };
enum class TimerMode { countUp, countDown };
enum class MatchMode25m { rapidFire };
enum class MatchMode25mStandard { practice, match30, match60 };
enum class StageType25m {
    sighting,
    precision150s,
    timed20s,
    rapid10s,
    precision240s,
    rapid3s,
    rapidFire8s,
    rapidFire6s,
    rapidFire4s,
};
enum class CompetitionPhase25m {
    idle,
    load,
    ready,
    red,
    green,
    seriesComplete,
    stageComplete,
    matchComplete,
    stopped,
    offline,
};
// The stamina drill of a training session; compared only for equality, never stored.
enum class StaminaMode { off, focused, progressive, pyramid };

template <class E>
struct EnumTraits;

#define KORVEX_ENUM_TRAITS(E, ...)                                           \
    template <>                                                              \
    struct EnumTraits<E> {                                                   \
        static constexpr std::string_view setName = #E;                      \
        static constexpr std::array<std::string_view, std::size({__VA_ARGS__})> names = { \
            __VA_ARGS__};                                                    \
    };

KORVEX_ENUM_TRAITS(TargetType, "airPistol", "airRifle", "smallbore", "custom")
KORVEX_ENUM_TRAITS(LegacyTargetType, "airPistol", "airRifle")
KORVEX_ENUM_TRAITS(EventType, "airPistol10m", "airRifle10m", "sportsPistol25m", "standardPistol25m",
                   "centreFire25m", "rapidFire25m", "rifleProne50m", "rifle3P50m", "freePistol50m")
KORVEX_ENUM_TRAITS(MatchMode, "practice", "match60", "match40", "finals", "kxAcademy", "catchMe",
                   "kxSpread", "shadowMatch", "championshipSim", "kxFinalsComp", "rankMe",
                   "shadowFinals")
KORVEX_ENUM_TRAITS(MatchPhase, "preparation", "sighting", "match", "complete")
KORVEX_ENUM_TRAITS(ShotType, "match", "sighting")
KORVEX_ENUM_TRAITS(TimerMode, "countUp", "countDown")
KORVEX_ENUM_TRAITS(MatchMode25m, "rapidFire")
KORVEX_ENUM_TRAITS(MatchMode25mStandard, "practice", "match30", "match60")
KORVEX_ENUM_TRAITS(StageType25m, "sighting", "precision150s", "timed20s", "rapid10s",
                   "precision240s", "rapid3s", "rapidFire8s", "rapidFire6s", "rapidFire4s")
KORVEX_ENUM_TRAITS(CompetitionPhase25m, "idle", "load", "ready", "red", "green", "seriesComplete",
                   "stageComplete", "matchComplete", "stopped", "offline")
KORVEX_ENUM_TRAITS(StaminaMode, "off", "focused", "progressive", "pyramid")
#undef KORVEX_ENUM_TRAITS

template <class E>
constexpr std::size_t enumCount() {
    return EnumTraits<E>::names.size();
}

// All values of a set, in their order.
template <class E>
constexpr std::array<E, enumCount<E>()> enumValues() {
    std::array<E, enumCount<E>()> out{};
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<E>(i);
    return out;
}

template <class E>
constexpr int enumIndex(E value) {
    return static_cast<int>(value);
}

// The bare name: "airRifle10m".
template <class E>
constexpr std::string_view enumName(E value) {
    return EnumTraits<E>::names[static_cast<std::size_t>(value)];
}

// The qualified text: "MatchMode.finals".
template <class E>
std::string enumQualified(E value) {
    std::string out(EnumTraits<E>::setName);
    out += '.';
    out += enumName(value);
    return out;
}

// The first value whose bare name equals the text.
template <class E>
std::optional<E> enumFromName(std::string_view text) {
    for (std::size_t i = 0; i < EnumTraits<E>::names.size(); ++i)
        if (EnumTraits<E>::names[i] == text) return static_cast<E>(i);
    return std::nullopt;
}

// The first value whose qualified text equals the text.
template <class E>
std::optional<E> enumFromQualified(std::string_view text) {
    const std::string_view set = EnumTraits<E>::setName;
    if (text.size() <= set.size() + 1 || text.substr(0, set.size()) != set ||
        text[set.size()] != '.')
        return std::nullopt;
    return enumFromName<E>(text.substr(set.size() + 1));
}

template <class E>
std::optional<E> enumFromIndex(long long index) {
    if (index < 0 || index >= static_cast<long long>(enumCount<E>())) return std::nullopt;
    return static_cast<E>(index);
}

// The event catalogue.
std::string_view displayName(EventType event);  // "10m Air Rifle"
std::string_view shortName(EventType event);    // "AR 10m"
TargetType targetType(EventType event);
// The four 25 m pistol events, whose series the target itself times.
bool is25mEvent(std::optional<EventType> event);
// The modes shot as a final (series of five, then pairs).
bool isFinalsMode(MatchMode mode);
// The label under which screens and reports name a match mode ("60 Shot Match").
std::string_view label(MatchMode mode);

}  // namespace korvex
