#pragma once

#include <QSizeF>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

#include "focus/focus_types.h"

class QPainter;

namespace korvex {

namespace focus_palette {
inline constexpr unsigned kGreen = 0xFF4CAF50;
inline constexpr unsigned kAmber = 0xFFFFC107;
inline constexpr unsigned kOrange = 0xFFFF9800;
inline constexpr unsigned kRed = 0xFFF44336;
inline constexpr unsigned kBlue = 0xFF2196F3;
// Blue as text on the dark card: the accent blue itself only just reads there.
inline constexpr unsigned kBlue300 = 0xFF64B5F6;
inline constexpr unsigned kGrey = 0xFF9E9E9E;
inline constexpr unsigned kGrey400 = 0xFFBDBDBD;
inline constexpr unsigned kGrey500 = 0xFF9E9E9E;
inline constexpr unsigned kGrey600 = 0xFF757575;
inline constexpr unsigned kCardBackground = 0xFF2A2A2A;
// A segment between two samples takes the colour of its mean focus: >= 70 green, >= 50 amber,
// >= 30 orange, else red.
unsigned segmentColor(double focusA, double focusB);
}  // namespace focus_palette

// The focus of one series over time, with its shots, blinks and mean. Draws nothing without a
// time span (fewer than 2 distinct time stamps).
class FocusTimelinePainter {
public:
    std::vector<FocusSample> samples;
    std::vector<ShotMarker> shotMarkers;
    std::vector<std::int64_t> blinkTimes;
    std::int64_t startTimestamp = 0;
    std::int64_t endTimestamp = 0;
    double avgFocus = 0;
    double fontSize = 10;

    void paint(QPainter& painter, const QSizeF& size) const;
    bool shouldRepaint(const FocusTimelinePainter& old) const;

    // The time axis' labels for a span in seconds: every 5 s up to 30 s, 15 s up to 120 s,
    // else 30 s, from 0 to the span inclusive.
    static std::vector<int> timeLabels(double spanSeconds);

    static constexpr double kMarginLeft = 40;
    static constexpr double kMarginTop = 15;
    static constexpr double kMarginRight = 15;
    static constexpr double kMarginBottom = 30;
};

// The small chart of a shot card: the focus from 10 s before to 5 s after the shot.
class MiniFocusPainter {
public:
    std::vector<FocusSample> samples;
    std::int64_t shotTimestamp = 0;

    void paint(QPainter& painter, const QSizeF& size) const;
    bool shouldRepaint(const MiniFocusPainter& old) const;

    static constexpr double kMarginLeft = 4;
    static constexpr double kMarginTop = 2;
    static constexpr double kMarginRight = 4;
    static constexpr double kMarginBottom = 14;
};

// What a trimmed shot card shows besides its chart (the widget draws these).
struct TrimmedShotCardTexts {
    QString number;       // "#3"
    QString score;        // "10.0*"
    unsigned scoreColor;  // amber for an inner ten, else white
    QString focus;        // "Fo: 72%" or "Fo:  - "
    unsigned focusColor;
    unsigned outlineColor;  // with its alpha
    bool showChart;         // else "No data"

    static TrimmedShotCardTexts of(int shotNumber, int score, bool isInnerTen,
                                   std::optional<double> focusLevel, std::size_t sampleCount);
};

// The samples of `sorted` (ascending time) from 10 s before to 5 s after `shotMs`, both ends
// included, found by binary search.
std::vector<FocusSample> samplesAroundShot(const std::vector<FocusSample>& sorted, std::int64_t shotMs);

}  // namespace korvex
