#pragma once

#include <map>
#include <optional>
#include <vector>

#include "core/date_time.h"
#include "core/models/series.h"
#include "core/models/shot.h"

// The figures of one stored or finished session that the review and its reports show. Only the
// match shots of each series count; sighting shots never enter a count, a distribution or a
// duration. Everything here is computed from the inputs alone, so any report can reuse it.
namespace korvex {

class SessionStats {
public:
    // Computes the distributions and counts once; the series are copied in.
    SessionStats(std::vector<Series> series, bool useDecimalScoring, Duration elapsedTime);

    const std::vector<Series>& series() const { return series_; }
    bool useDecimalScoring() const { return useDecimalScoring_; }

    // Whole score (as stored) -> number of match shots with it.
    const std::map<int, int>& scoreDistribution() const { return scoreDistribution_; }
    // Clock hour 1..12 -> number of match shots there; hours without a shot are absent.
    const std::map<int, int>& clockDistribution() const { return clockDistribution_; }
    int innerTenCount() const { return innerTenCount_; }

    // All match shots, series by series in firing order.
    const std::vector<Shot>& matchShots() const { return matchShots_; }
    int matchShotCount() const { return static_cast<int>(matchShots_.size()); }
    int countOf(int score) const;     // 0 when absent
    int countAtHour(int hour) const;  // 0 when absent
    // count / match shots x 100; 0 without a match shot.
    double sharePercent(int count) const;

    // A series' stored total by the decimal rule: decimalTotalScore, or totalScore.
    double seriesTotal(const Series& s) const;
    // The highest / lowest series total over every series (also those without a match shot);
    // none without any series.
    std::optional<double> bestSeriesTotal() const;
    std::optional<double> lowestSeriesTotal() const;
    // Session total by the decimal rule divided by the match shots, rounded to one decimal from
    // the exact tenths with halves going up; 0 without a match shot.
    double averageScore(double totalScore, double totalDecimalScore) const;

    // Latest minus earliest match-shot time; the elapsed time when there is no match shot.
    Duration actualDuration() const { return actualDuration_; }
    // True when at least one match shot carries a focus level.
    bool hasFocusData() const { return hasFocusData_; }

    // The clock hour 1..12 of a point in stored millimetres (y grows downwards): up 12,
    // right 3, down 6, left 9; a half-hour line takes the later hour, the centre is 3.
    static int clockHour(double x, double y);
    // A series total as the review writes it: one decimal by the decimal rule, else whole.
    static double seriesTotalOf(const Series& s, bool useDecimalScoring);
    // Latest minus earliest timestamp of the match shots; none without a match shot.
    static std::optional<Duration> shotSpan(const std::vector<Series>& series);

private:
    std::vector<Series> series_;
    bool useDecimalScoring_;
    std::vector<Shot> matchShots_;
    std::map<int, int> scoreDistribution_;
    std::map<int, int> clockDistribution_;
    int innerTenCount_ = 0;
    Duration actualDuration_{};
    bool hasFocusData_ = false;
};

}  // namespace korvex
