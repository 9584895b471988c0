/*
 * Turns a competition result or break standings into one log line, then runs the `closed` callback
 * before returning. The caller therefore gets its callback inside its own call, so whatever the
 * callback relies on must be in place before a page is opened. No state is kept between calls.
 */
#include "academy/competition_pages.h"

#include "core/logging/app_logger.h"

namespace korvex {

namespace {
constexpr const char* kTag = "HomeScreen";
}

void LoggingCompetitionPages::openRankMeResult(const RankMeResult& result, Closed closed) {
    AppLogger::log("Revi Va result: #" + std::to_string(result.rank) + " of " +
                       std::to_string(result.fieldSize) + ", " + result.userTotalDisplay(),
                   kTag);
    // An empty std::function throws when called, so a caller that passes no callback is skipped
    // here.
    if (closed)
        closed();
}

void LoggingCompetitionPages::openChampionshipResult(const ChampSimResult& result, Closed closed) {
    AppLogger::log("Championship Sim result: #" + std::to_string(result.place) + " of " +
                       std::to_string(result.fieldSize) + ", " + result.userTotalDisplay() +
                       (result.madeFinals ? ", FINALS QUALIFIED" : ""),
                   kTag);
    if (closed)
        closed();
}

void LoggingCompetitionPages::openKXFinalsResult(const KXFinalsResult& result, Closed closed) {
    AppLogger::log("KX Finals result: " + result.medalText(), kTag);
    if (closed)
        closed();
}

void LoggingCompetitionPages::showKXFinalsStandings(const KXFinalsBreakStandings& standings,
                                                    Closed closed) {
    AppLogger::log(standings.title + (standings.banner ? " - " + *standings.banner : ""), kTag);
    if (closed)
        closed();
}

}  // namespace korvex
