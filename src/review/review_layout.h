#pragma once

#include <optional>

#include "core/enums.h"

// Which pages the review has and how many rows each series table holds. The mode gives the
// usual figures; a session that holds more (a 25 m match of 12 series, a final with longer
// series, a long practice) gets as many pages and rows as it needs, so no series or shot is
// hidden.
namespace korvex::review_layout {

enum class PageKind { overview, targetAnalysis, series, analysis };

using korvex::isFinalsMode;
using korvex::is25mEvent;

// Series pages: the mode's count (practice and the games: none fixed), but at least one page
// per two series present.
int seriesPagesFor(MatchMode mode, int seriesCount);
// Overview, Target Analysis, the series pages, Analysis.
int totalPagesFor(MatchMode mode, int seriesCount);
PageKind pageKind(int pageIndex, int totalPages);
// List index of the first series of series page `pageIndex` (the first series page is 2).
int firstSeriesOfPage(int pageIndex);

// The mode's rows for series number `seriesNumber` (from 1): 5 then 2 in finals, 5 for 25 m
// events, else 10; never fewer than the series' match shots.
int rowsForSeries(MatchMode mode, std::optional<EventType> event, int seriesNumber, int matchShots);

}  // namespace korvex::review_layout
