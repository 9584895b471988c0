/*
 * Turns stored sessions into the texts, counts and lists of the resume screen. The functions keep
 * no state: the name line is put together from the score and date texts made here, and the score's
 * scale comes from the shared session rule. The two filters return copies in the order given,
 * while sorting works in place.
 */
#include "players/resume_formats.h"

#include <algorithm>
#include <cmath>

#include "core/format.h"

namespace korvex::resume_formats {

namespace {

// Adds a zero to one-digit values only: 9 gives "09", 125 stays "125". A negative value would come
// out as "0-5", so callers pass numbers that cannot be below zero.
std::string pad2(long long v) {
    return (v < 10 ? "0" : "") + std::to_string(v);
}

}  // namespace

std::string formatDateTime(const DateTime& value) {
    const DateTime t = value.toLocal();
    return pad2(t.day()) + " " + std::string(kMonthNames[t.month() - 1]).substr(0, 3) + " " +
           std::to_string(t.year()) + ", " + pad2(t.hour()) + ":" + pad2(t.minute());
}

std::string formatRemaining(Duration remaining) {
    // Parts of a second are cut off, and a time already overrun shows as 00:00:00.
    long long seconds = std::chrono::duration_cast<std::chrono::seconds>(remaining).count();
    if (seconds < 0)
        seconds = 0;
    // 3909 seconds give 3909 / 3600 = 1, 65 % 60 = 5 and 3909 % 60 = 9, so "01:05:09".
    return pad2(seconds / 3600) + ":" + pad2(seconds / 60 % 60) + ":" + pad2(seconds % 60);
}

std::string formatScore(const Session& s, const std::optional<Player>& player) {
    if (useDecimalScoring(s, player))
        return format::fixed(s.totalDecimalScore, 1);
    return format::integer(static_cast<long long>(std::round(s.totalScore)));
}

std::string formatSessionName(const Session& s, const std::optional<Player>& player) {
    const std::string bullet = " \u2022 ";
    return (player ? player->name : std::string("Player")) + bullet +
           std::string(label(s.matchType)) + bullet + formatScore(s, player) + " pts " +
           (s.isComplete() ? "\u2713" : "\u25B6") + bullet + formatDateTime(s.startTime);
}

int requiredShotsFor(MatchMode mode) {
    return Session::requiredShotsFor(mode);
}

int firedOf(const Session& s, MatchMode screenMode) {
    const int required = requiredShotsFor(screenMode);
    // With 60 required, 45 remaining gives 15 fired; 70 remaining would give -10 and is held at 0.
    return std::clamp(required - s.shotsRemaining, 0, required);
}

std::optional<EventType> reportEventFor(const Session& s, const std::optional<Player>& player) {
    return sessionEventFor(s, player);
}

bool useDecimalScoring(const Session& s, const std::optional<Player>& player) {
    return sessionUsesDecimals(s, player);
}

std::vector<Session> inProgress(const std::vector<Session>& sessions) {
    std::vector<Session> out;
    std::copy_if(sessions.begin(), sessions.end(), std::back_inserter(out),
                 [](const Session& s) { return !s.isComplete(); });
    return out;
}

std::vector<Session> completed(const std::vector<Session>& sessions) {
    std::vector<Session> out;
    std::copy_if(sessions.begin(), sessions.end(), std::back_inserter(out),
                 [](const Session& s) { return s.isComplete(); });
    return out;
}

bool holdsNoShot(const Session& s) {
    // No series at all also answers true, so a session listed without its series looks empty here.
    return std::all_of(s.series.begin(), s.series.end(), [](const Series& series) {
        return series.shots.empty() && series.sightingShots.empty();
    });
}

void sortNewestFirst(std::vector<Session>& sessions) {
    // Strictly later, so sessions with equal start times count as sorted and keep their order.
    const auto newer = [](const Session& a, const Session& b) { return a.startTime > b.startTime; };
    // The store lists them in this order already (unless stored times differ in their digits):
    // a stable sort would only move every session twice.
    if (std::is_sorted(sessions.begin(), sessions.end(), newer)) return;
    std::stable_sort(sessions.begin(), sessions.end(), newer);
}

}  // namespace korvex::resume_formats
