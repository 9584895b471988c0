#include "players/player_texts.h"

#include <QString>

#include "core/format.h"
#include "core/scoring/tenths.h"
#include "players/player_rules.h"

namespace korvex::player_texts {

namespace {

std::string orNotSet(const std::optional<std::string>& value) {
    // Only an absent value is replaced; a present but empty text comes out empty. locationText
    // treats both alike.
    return value ? *value : "Not set";
}

std::string pad2(int v) {
    return (v < 10 ? "0" : "") + std::to_string(v);
}

}  // namespace

std::string scoreOrDash(double score) {
    return score > 0.0 ? format::fixed(score, 1) : "-";
}

std::string eventStatsLine(const PlayerEvent& e) {
    // An event without any results reads "0 sessions | PB: - | Avg: -".
    return std::to_string(e.totalSessions) + " sessions | PB: " + scoreOrDash(e.bestScore) +
           " | Avg: " + scoreOrDash(e.avgScore);
}

BadgeColors badgeColors(EventType event) {
    // The 10 m and 50 m events are listed by name, so an event type added later gets the green
    // pair until it has a case of its own.
    switch (event) {
        case EventType::airPistol10m:
        case EventType::airRifle10m:
            return {0xFF1565C0, 0xFFDCEEFB};
        case EventType::rifleProne50m:
        case EventType::rifle3P50m:
        case EventType::freePistol50m:
            return {0xFF6A1B9A, 0xFFEDE0FB};
        default:
            return {0xFF2E7D32, 0xFFDCFBE5};
    }
}

std::string locationText(const Player& p) {
    std::string out;
    for (const auto& part : {p.state, p.country}) {
        if (!part || part->empty())
            continue;
        // The separator depends on what is already written, so a country without a state comes out
        // without a leading comma.
        out += (out.empty() ? "" : ", ") + *part;
    }
    return out.empty() ? "Not set" : out;
}

std::vector<std::pair<std::string, std::string>> personalInfoRows(const Player& p) {
    return {
        {"Date of Birth", p.dob ? player_rules::formatDobUnpadded(*p.dob) : "Not set"},
        {"Age", std::to_string(p.currentAge()) + " (" + p.issfCategory() + ")"},
        {"Gender", p.isMale ? "Male" : "Female"},
        {"Dominant Hand", p.isRightHanded ? "Right" : "Left"},
        {"Mobile", orNotSet(p.mobile)},
        {"Email", orNotSet(p.email)},
        {"Club", orNotSet(p.club)},
        {"Location", locationText(p)},
    };
}

std::vector<std::pair<std::string, std::string>> statRows(const Player& p) {
    return {
        {"Total Sessions", std::to_string(p.totalSessions)},
        // A decimal total is whole tenths (a row stored before totals were kept exact may carry
        // binary noise, 533.0999999999999); the average is the mean of such totals, rounded from
        // their exact sum with halves going up.
        {"Best Score", format::shortest(tenths::snap(p.bestScore))},
        {"Average Score", format::fixed(tenths::meanOfStored(p.averageScore, p.totalSessions, 1), 1)},
        {"Total Training Time", p.formattedTrainingTime()},
    };
}

std::string profileSessionTitle(const Session& s) {
    return "Score: " + format::shortest(s.totalScore);
}

std::string profileSessionSubtitle(const Session& s) {
    // Converted before the parts are read, since the date as well as the hour can differ between
    // time zones.
    const DateTime t = s.startTime.toLocal();
    return std::to_string(t.year()) + "-" + pad2(t.month()) + "-" + pad2(t.day()) + " " +
           pad2(t.hour()) + ":" + pad2(t.minute()) + ":" + pad2(t.second());
}

std::string modeHeading(MatchMode mode) {
    // The length is passed with the pointer, so the name need not end in a zero byte.
    return QString::fromUtf8(enumName(mode).data(), static_cast<int>(enumName(mode).size()))
        .toUpper()
        .toStdString();
}

}  // namespace korvex::player_texts
