#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QSizeF>
#include <QString>

class QPainter;

namespace korvex {

// The score of each session in time order, with a moving average and the personal best.
class ScoreTrendPainter {
public:
    ScoreTrendPainter(std::vector<double> scores, std::vector<QString> labels,
                      std::vector<bool> completedFlags,
                      std::optional<std::vector<double>> movingAverage,
                      std::optional<int> bestIndex, double fontSize);
    void paint(QPainter& painter, const QSizeF& size) const;
    bool shouldRepaint(const ScoreTrendPainter&) const { return true; }

    // The dashboard's moving average: the first four values are the scores themselves, each
    // later one the mean of the last five.
    static std::vector<double> movingAverage(const std::vector<double>& scores);
    // The first completed session with the highest score above 0; none when there is none.
    static std::optional<int> bestIndex(const std::vector<double>& scores,
                                        const std::vector<bool>& completedFlags);

    static constexpr unsigned kLineColor = 0xFF374151;
    static constexpr unsigned kMovingAverageColor = 0xFFFF9800;
    static constexpr unsigned kBestColor = 0xFFFFD700;

private:
    std::vector<double> scores_;
    std::vector<QString> labels_;
    std::vector<bool> completedFlags_;
    std::optional<std::vector<double>> movingAverage_;
    std::optional<int> bestIndex_;
    double fontSize_;
};

// The group size (mean radius, mm) of each session in time order, with its least-squares trend.
class GroupSizeTrendPainter {
public:
    GroupSizeTrendPainter(std::vector<double> values, std::vector<QString> labels, double fontSize);
    void paint(QPainter& painter, const QSizeF& size) const;

private:
    std::vector<double> values_;
    std::vector<QString> labels_;
    double fontSize_;
};

// The average score per series position, best green and lowest red, with the mean dashed.
class FatigueChartPainter {
public:
    FatigueChartPainter(std::map<int, double> seriesAverages, int bestPosition, int lowestPosition,
                        double fontSize);
    void paint(QPainter& painter, const QSizeF& size) const;

private:
    std::map<int, double> seriesAverages_;
    int bestPosition_;
    int lowestPosition_;
    double fontSize_;
};

// A bar per session of its mean shot interval, with a whisker of its standard deviation.
class TimingChartPainter {
public:
    TimingChartPainter(std::vector<double> averages, std::vector<double> deviations,
                       std::vector<QString> labels, double fontSize);
    void paint(QPainter& painter, const QSizeF& size) const;

private:
    std::vector<double> averages_;
    std::vector<double> deviations_;
    std::vector<QString> labels_;
    double fontSize_;
};

// One dot per session: mean shot interval (x, s) against score (y).
class ScatterPlotPainter {
public:
    ScatterPlotPainter(std::vector<std::pair<double, double>> points, double fontSize);
    void paint(QPainter& painter, const QSizeF& size) const;

private:
    std::vector<std::pair<double, double>> points_;
    double fontSize_;
};

// A horizontal bar per ring from 10 down to 0, scaled to the busiest ring.
class RingDistributionPainter {
public:
    RingDistributionPainter(std::map<int, int> ringCounts, int innerTens, int totalShots,
                            double fontSize);
    void paint(QPainter& painter, const QSizeF& size) const;

    static unsigned ringColor(int ring);
    // The text beside a ring's bar: its count and share of all shots, "23 (28.8%)".
    static std::string countText(int count, int totalShots);

private:
    std::map<int, int> ringCounts_;
    int innerTens_;
    int totalShots_;
    double fontSize_;
};

}  // namespace korvex
