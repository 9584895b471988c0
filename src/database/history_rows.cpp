/*
 * Turns a full session into the lighter history rows and counts the shots in them. The conversion
 * walks the series and their match shots in order, but of the sighting shots it keeps just how
 * many each series had. The count relies on that number later, since the sighting shots themselves
 * can't be recovered from a row.
 */
#include "database/history_rows.h"

namespace korvex {

int HistorySession::totalShotsFired() const {
    int total = 0;
    for (const HistorySeries& s : series) {
        total += static_cast<int>(s.shots.size());
        // Sighting shots count only when the session included sighting time: two series of 10
        // match shots with 5 sighting shots give 25 with the flag set and 20 without it.
        if (includedSightingTime)
            total += s.sightingShots;
    }
    return total;
}

HistorySession HistorySession::of(const Session& session) {
    // Designated initialisers must follow the order in which the struct declares its fields. The
    // series list is not named here, so it starts empty and is filled below.
    HistorySession out{.id = session.id,
                       .matchType = session.matchType,
                       .status = session.status,
                       .totalScore = session.totalScore,
                       .totalDecimalScore = session.totalDecimalScore,
                       .startTime = session.startTime,
                       .includedSightingTime = session.includedSightingTime};
    out.series.reserve(session.series.size());
    for (const Series& series : session.series) {
        HistorySeries row{.index = series.index,
                          .totalScore = series.totalScore,
                          .decimalTotalScore = series.decimalTotalScore,
                          .sightingShots = static_cast<int>(series.sightingShots.size())};
        row.shots.reserve(series.shots.size());
        for (const Shot& shot : series.shots) {
            row.shots.push_back(HistoryShot{.x = shot.x,
                                            .y = shot.y,
                                            .score = shot.score,
                                            .decimalScore = shot.decimalScore,
                                            .isInnerTen = shot.isInnerTen,
                                            .timestampMs = shot.timestamp.millisecondsSinceEpoch(),
                                            .focusLevel = shot.focusLevel});
        }
        out.series.push_back(std::move(row));
    }
    return out;
}

}  // namespace korvex
