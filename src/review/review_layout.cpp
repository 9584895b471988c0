/*
 * Works out the review's pages from the mode and the series present: two fixed pages, then two
 * series to a page, then the analysis page.
 */
#include "review/review_layout.h"

#include <algorithm>

namespace korvex::review_layout {

int seriesPagesFor(MatchMode mode, int seriesCount) {
    // Rounds up, so 5 series need 3 pages; a negative count is taken as 0.
    const int needed = (std::max(seriesCount, 0) + 1) / 2;
    int fixed = 0;
    switch (mode) {
        case MatchMode::match60:
        case MatchMode::shadowMatch:
        case MatchMode::championshipSim:
        case MatchMode::rankMe:
            fixed = 3;
            break;
        case MatchMode::match40:
            fixed = 2;
            break;
        case MatchMode::finals:
        case MatchMode::kxFinalsComp:
        case MatchMode::shadowFinals:
            fixed = 5;
            break;
        default:
            fixed = 0;
            break;
    }
    return std::max(fixed, needed);
}

int totalPagesFor(MatchMode mode, int seriesCount) {
    return seriesPagesFor(mode, seriesCount) + 3;
}

PageKind pageKind(int pageIndex, int totalPages) {
    if (pageIndex <= 0)
        return PageKind::overview;
    if (pageIndex == 1)
        return PageKind::targetAnalysis;
    // Tested before the series case: with 3 pages in all, index 2 is the analysis and no series
    // page exists.
    if (pageIndex >= totalPages - 1)
        return PageKind::analysis;
    return PageKind::series;
}

// Page 2 starts at index 0 and page 4 at index 4.
int firstSeriesOfPage(int pageIndex) {
    return 2 * (pageIndex - 2);
}

int rowsForSeries(MatchMode mode, std::optional<EventType> event, int seriesNumber,
                  int matchShots) {
    int rule = 10;
    // A finals mode overrides the 25 m rule. Its third series with 4 match shots gets 4 rows, not
    // 2.
    if (isFinalsMode(mode))
        rule = seriesNumber <= 2 ? 5 : 2;
    else if (is25mEvent(event))
        rule = 5;
    return std::max(rule, matchShots);
}

}  // namespace korvex::review_layout
