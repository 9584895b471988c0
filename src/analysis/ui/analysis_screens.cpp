#include "analysis/ui/analysis_screens.h"

#include <QPointer>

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
    auto self = std::make_shared<QPointer<QWidget>>();
    Navigator* navigator = &navigator_;
    s.back = [navigator, self] {
        if (*self && navigator->top() == *self)
            navigator->pop();
    };
    auto* screen = new AnalysisDashboardScreen(std::move(s), player, filter);
    *self = screen;
    return screen;
}

}  // namespace korvex
