#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "analysis/analysis_models.h"
#include "core/models/session.h"

namespace korvex {

class DatabaseHelper;
struct HistorySession;

// The statistics behind the analysis dashboard: loads one player's sessions as data points and
// condenses them. The loading side reads the database (synchronously: the database layer runs
// its statements in the caller's thread); every computation is pure. Keeps no state; "now"
// comes from Clock::current().
class AnalysisService {
public:
    explicit AnalysisService(DatabaseHelper& database) : database_(database) {}

    // The player's sessions that start within the filter, have a shot fired and are of the
    // filter's mode, oldest first. Empty when the store cannot be read. A custom range runs
    // from its start to its end inclusive; the end passed with another filter is ignored.
    std::vector<SessionDataPoint> loadPlayerSessions(
        const std::string& playerId, TimeFilter filter,
        std::optional<DateTime> customStart = std::nullopt,
        std::optional<DateTime> customEnd = std::nullopt,
        MatchTypeFilter matchTypeFilter = MatchTypeFilter::all) const;
    // Deletes the player's sessions that hold no shot at all; the count deleted (0 on error).
    int cleanupUnfiredSessions(const std::string& playerId) const;
    // The same over the sessions just read of the player (`stored`): only those without a shot
    // of either kind are looked at again, so a history with none costs no write.
    int cleanupUnfiredSessions(const std::string& playerId,
                               const std::vector<HistorySession>& stored) const;
    // The player's sessions as the dashboard reads them, newest first (empty when the store
    // cannot be read).
    std::vector<HistorySession> loadPlayerHistory(const std::string& playerId) const;

    static ClockPositionData computeClockPositions(const std::vector<SessionDataPoint>& sessions);
    static RingDistribution computeRingDistribution(const std::vector<SessionDataPoint>& sessions);
    // "practiceAvgRadius", "competitionAvgRadius", "practiceAvgInterval",
    // "competitionAvgInterval", "practiceAvgPerShot", "competitionAvgPerShot", in this order;
    // the per-shot figures rounded half up from the exact sum to the two decimals they show.
    static std::vector<std::pair<std::string, double>> practiceVsCompetitionStats(
        const std::vector<SessionDataPoint>& sessions);
    // Points per shot of the sessions, exact: their decimal totals over their match shots. A
    // total holds match shots only, so sighting shots fired in a session's sighting time never
    // divide it. The dashboard and its report both show this figure.
    static tenths::Quotient averagePerShot(const std::vector<SessionDataPoint>& sessions);
    static std::optional<DateTime> cutoffDate(TimeFilter filter,
                                              std::optional<DateTime> customStart);

    // The data points of sessions already read (newest first or in any order), as
    // loadPlayerSessions selects and orders them.
    static std::vector<SessionDataPoint> selectDataPoints(
        const std::vector<HistorySession>& sessions, TimeFilter filter,
        std::optional<DateTime> customStart = std::nullopt,
        std::optional<DateTime> customEnd = std::nullopt,
        MatchTypeFilter matchTypeFilter = MatchTypeFilter::all);

    static SessionDataPoint sessionToDataPoint(const Session& session);
    static SessionDataPoint sessionToDataPoint(const HistorySession& session);
    static SessionCategory categorizeSession(const Session& session);
    static SessionCategory categorizeSession(const HistorySession& session);

    static AnalysisSummary computeSummary(const std::vector<SessionDataPoint>& sessions,
                                          bool useDecimal);
    // (best, lowest); on ties the earliest series stays.
    static std::pair<std::optional<NotableSeries>, std::optional<NotableSeries>> findNotableSeries(
        const std::vector<SessionDataPoint>& sessions, bool useDecimal);
    static FatigueAnalysis computeFatigueAnalysis(const std::vector<SessionDataPoint>& sessions,
                                                  bool useDecimal);

private:
    DatabaseHelper& database_;
};

}  // namespace korvex
