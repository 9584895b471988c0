#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include <QImage>
#include <QPointF>
#include <QString>

#include "core/analysis/group_analysis.h"
#include "core/analysis/shot_timing.h"
#include "core/date_time.h"
#include "core/enums.h"
#include "core/models/series.h"
#include "core/scoring/tenths.h"
#include "review/review_request.h"
#include "review/session_stats.h"

// Figures and small texts the session reports share.
namespace korvex::pdf {

// Counts over one list of shots (a series, or the session's match shots).
int innerTenCount(const std::vector<Shot>& shots);
int tenCount(const std::vector<Shot>& shots);  // decimal score 10.0 or more
// The event whose face and scale a session without a known event is drawn with.
EventType eventForTarget(TargetType type);
QString eventDisplayName(EventType event);

// "-" for zero; "45s"; "1m 5s".
QString formatInterval(Duration duration);
// 1..12 clock hour of a shot by the review's one rule.
int clockHour(const Shot& shot);

// The session figures of the multi-page report, computed once.
struct SessionFigures {
    std::vector<Shot> shots;
    int shotCount = 0;
    int innerTens = 0;
    int tens = 0;
    double average = 0;
    QPointF mpi;
    double groupSize = 0;
    double meanRadius = 0;
    GroupDimensions spread;
    QString durationText;
    SeriesTimingStats timing;
    double timingConsistency = 100;
    std::array<int, 11> scoreCounts{};  // whole score 0..10
    std::array<int, 13> clockCounts{};  // hour 1..12 (index 0 unused)
    std::vector<double> seriesValues;
    double best = 0;
    double worst = 0;
    // The mean series total of each half, exact (no count with fewer than two series). The
    // endurance verdict is judged on these; only the lines that show them round.
    tenths::Quotient firstHalf;
    tenths::Quotient secondHalf;
    int focusShotCount = 0;
    std::optional<double> averageFocus;

    static SessionFigures of(const ReviewRequest& request, const SessionStats& stats);
};

// The endurance verdict on the halves' mean series totals a (first) and b (second): improved
// when b is above a; dropped when the drop (a - b) / a * 100 is 1 % or more; else consistent.
// Judged on the exact means, so halves that read alike at one decimal (95.05 and 95.1) still
// tell apart.
struct Endurance {
    enum class Verdict { improved, dropped, consistent };
    Verdict verdict = Verdict::consistent;
    // (a - b) / a * 100 to one decimal, the size rounded half up (negative for an improvement),
    // worked out from the exact halves; 0 when a is not above 0.
    double dropPercent = 0;
};
Endurance endurance(const tenths::Quotient& first, const tenths::Quotient& second);

// The session's target (all shots, or one series) drawn into a square image of `pixels`; the
// zoom follows the shots when the event is known and there are shots.
QImage renderTargetImage(const std::vector<Shot>& shots, TargetType type,
                         std::optional<EventType> event, int pixels, double maxZoom = 4.0);

}  // namespace korvex::pdf
