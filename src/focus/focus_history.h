#pragma once

#include <QSizeF>

#include <optional>
#include <string>
#include <vector>

#include "core/date_time.h"
#include "core/enums.h"
#include "database/sql.h"

class QPainter;

namespace korvex {

class DatabaseHelper;

// One session of a player's focus history.
struct FocusHistoryPoint {
    std::string sessionId;
    DateTime startTime;
    double avgFocus = 0;
    double score = 0;  // decimal total, else whole total, else 0
    int sampleCount = 0;
};

// The focus history's own trend (not the performance record's nor the analysis summary's).
enum class FocusTrendDirection { improving, stable, declining };

struct FocusTrend {
    FocusTrendDirection direction = FocusTrendDirection::stable;
    std::string message;
    static FocusTrend empty() { return {}; }
    static FocusTrend noData() { return {FocusTrendDirection::stable, "No focus data available"}; }
};

// Condenses a player's stored samples to one point per session and tells the trend.
class FocusHistoryService {
public:
    explicit FocusHistoryService(DatabaseHelper& database) : database_(database) {}

    // Oldest first; `eventType` keeps that event's sessions and those stored without one on its
    // face.
    std::vector<FocusHistoryPoint> getPlayerFocusHistory(const std::string& playerId,
                                                         std::optional<EventType> eventType) const;
    // The same over rows already read (the database's history rows).
    static std::vector<FocusHistoryPoint> pointsFromRows(const sql::Rows& rows,
                                                         std::optional<EventType> eventType);
    static FocusTrend computeTrend(const std::vector<FocusHistoryPoint>& points);

private:
    DatabaseHelper& database_;
};

// What the history screen shows in text (the widget draws these).
namespace focus_history_texts {
// "2 more sessions with Lumivo data needed for trend analysis."
std::string insufficientData(std::size_t points);
// "Mar 5"
std::string shortDate(const DateTime& t);
// "Based on 4 sessions (10m Air Rifle)"
std::string basedOn(std::size_t points, std::optional<EventType> eventType);
// "12s" for 125 samples
std::string duration(int sampleCount);
// green >= 70, amber >= 50, else red
unsigned focusColor(double avgFocus);
}  // namespace focus_history_texts

// The chart of the history: focus per session, its rolling mean, the score on a scale of its
// own, the current session ringed and the best one in gold.
class FocusTrendPainter {
public:
    std::vector<FocusHistoryPoint> history;
    FocusTrend trend;
    bool showScoreOverlay = false;
    std::string currentSessionId;
    double fontSize = 10;

    void paint(QPainter& painter, const QSizeF& size) const;
    bool shouldRepaint(const FocusTrendPainter& old) const;

    // Indices of the points that get a date label (at most about eight).
    static std::vector<std::size_t> dateLabelIndices(std::size_t n);
    // The x of point i of n on a canvas W wide.
    static double pointX(std::size_t i, std::size_t n, double width);

    static constexpr unsigned kIndigo = 0xFF3F51B5;
    static constexpr unsigned kIndigo200 = 0xFF9FA8DA;
    static constexpr unsigned kIndigo300 = 0xFF7986CB;
    static constexpr unsigned kGold = 0xFFFFD700;
};

}  // namespace korvex
