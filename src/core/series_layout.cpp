#include "core/series_layout.h"

#include <algorithm>
#include <array>

namespace korvex {

namespace {

// Shots per series of the three-positions final: kneeling and prone blocks of ten, then the
// standing series of five.
constexpr std::array<int, 5> k3PFinalShots{10, 10, 5, 5, 5};

bool is3P(std::optional<EventType> event) {
    return event == EventType::rifle3P50m;
}

bool is3PFinal(std::optional<EventType> event, MatchMode mode) {
    return is3P(event) && isFinalsMode(mode);
}

}  // namespace

int seriesRowCount(std::optional<EventType> event, MatchMode mode, int storedSeries) {
    if (is3PFinal(event, mode))
        return static_cast<int>(k3PFinalShots.size());
    const bool m25 = is25mEvent(event);
    switch (mode) {
        case MatchMode::practice:
            return std::clamp(storedSeries, 6, 999);
        case MatchMode::match60:
            return m25 ? 12 : 6;
        case MatchMode::match40:
            // The three-positions half match is one series of 10 per position.
            return m25 ? 6 : is3P(event) ? 3 : 4;
        case MatchMode::finals:
            return event == EventType::rapidFire25m ? 12 : 9;
        case MatchMode::kxFinalsComp:
        case MatchMode::shadowFinals:
            return 9;
        default:
            return 6;
    }
}

int shotsInSeriesRow(std::optional<EventType> event, MatchMode mode, int index) {
    if (is3PFinal(event, mode)) {
        return index >= 0 && index < static_cast<int>(k3PFinalShots.size())
                   ? k3PFinalShots[static_cast<std::size_t>(index)]
                   : 5;
    }
    if (is25mEvent(event))
        return 5;
    if (isFinalsMode(mode))
        return index <= 1 ? 5 : 2;
    return 10;
}

QString seriesRowLabel(std::optional<EventType> event, MatchMode mode, int index, int storedSeries) {
    if (!is3P(event))
        return QString::number(index + 1);
    static const char* const kPositions[] = {"K", "P", "S"};
    if (is3PFinal(event, mode)) {
        // K1, P1, then the standing series S1, S2, S3.
        const int position = std::min(index, 2);
        return QStringLiteral("%1%2").arg(kPositions[position]).arg(index - position + 1);
    }
    if (mode == MatchMode::practice) {
        const int position = std::min(index / 2, 2);
        return QStringLiteral("%1%2").arg(kPositions[position]).arg(index % 2 == 0 ? 1 : 2);
    }
    // A match's series split evenly over the three positions, each numbered within its own.
    const int perPosition = std::max(1, seriesRowCount(event, mode, storedSeries) / 3);
    const int position = std::min(index / perPosition, 2);
    return QStringLiteral("%1%2").arg(kPositions[position]).arg(index - position * perPosition + 1);
}

}  // namespace korvex
