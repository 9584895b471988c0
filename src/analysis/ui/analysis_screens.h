#pragma once

#include <functional>

#include "analysis/ui/analysis_dashboard_screen.h"
#include "players/screen_hooks.h"

namespace korvex {

class DatabaseHelper;
class DateRangePicker;
class Navigator;

// The analysis dashboard as the match selector reaches it, on one window's navigator: always
// with the match-type filter `all`; a tapped session opens its review on the same navigator.
class AnalysisScreens : public AnalysisHook {
public:
    struct Services {
        DatabaseHelper* db = nullptr;
        DateRangePicker* rangePicker = nullptr;
        // Pushes the review of a stored session.
        std::function<void(const ReviewRequest&)> openReview;
        // The "Compare Sessions" body (empty: the session comparison view).
        AnalysisDashboardScreen::ComparisonViewFactory makeComparison;
    };

    AnalysisScreens(Navigator& navigator, Services services)
        : navigator_(navigator), services_(std::move(services)) {}

    QWidget* makeAnalysisDashboard(const Player& player) override;
    AnalysisDashboardScreen* makeDashboard(const Player& player, MatchTypeFilter filter);

private:
    Navigator& navigator_;
    Services services_;
};

}  // namespace korvex
