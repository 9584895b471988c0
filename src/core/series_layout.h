#pragma once

#include <optional>

#include <QString>

#include "core/enums.h"

namespace korvex {

// How a match's series are laid out wherever they are listed (the scoring screen's grid, the
// review's position breakdown): how many rows a match shows, how many shots each holds and what
// each row is called (the three-positions events name them by position: K1, P1, S1, ...).


// Rows shown for a match; practice grows with the stored series (at least six).
int seriesRowCount(std::optional<EventType> event, MatchMode mode, int storedSeries);
int shotsInSeriesRow(std::optional<EventType> event, MatchMode mode, int index);
QString seriesRowLabel(std::optional<EventType> event, MatchMode mode, int index, int storedSeries);

}  // namespace korvex
