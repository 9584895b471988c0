/*
 * Builds the dashboard screen for a player and hands it its services, falling back to the session
 * comparison view when no factory was supplied. The back callback has to exist before the screen
 * it refers to, so both share a guarded pointer that is filled in once the screen is made.
 */
#include "analysis/ui/analysis_screens.h"

#include <QPointer>

#include "analysis/ui/session_comparison_view.h"
#include "ui/navigator.h"

namespace korvex {

QWidget* AnalysisScreens::makeAnalysisDashboard(const Player& player) {
    return makeDashboard(player, MatchTypeFilter::all);
}

AnalysisDashboardScreen* AnalysisScreens::makeDashboard(const Player& player,
                                                        MatchTypeFilter filter) {
    AnalysisDashboardScreen::Services s;
    s.db = services_.db;
    s.rangePicker = services_.rangePicker;
    s.openReview = services_.openReview;
    s.makeComparison = services_.makeComparison;
    if (!s.makeComparison)
        s.makeComparison = [](const std::vector<SessionDataPoint>& sessions, EventType event,
                              bool useDecimal,
                              std::function<void(std::vector<SessionDataPoint>)> onExport) {
            return new SessionComparisonView(sessions, event, useDecimal, std::move(onExport));
        };
    auto self = std::make_shared<QPointer<QWidget>>();
    Navigator* navigator = &navigator_;
    s.back = [navigator, self] {
        // Pops only while this screen is on top, so a repeated or late call leaves other screens
        // alone; after the screen is destroyed the pointer reads null.
        if (*self && navigator->top() == *self)
            navigator->pop();
    };
    auto* screen = new AnalysisDashboardScreen(std::move(s), player, filter);
    *self = screen;
    return screen;
}

}  // namespace korvex
