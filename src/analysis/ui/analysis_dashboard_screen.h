#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "analysis/dashboard_content.h"
#include "analysis/ui/pull_to_refresh.h"
#include "core/models/player.h"
#include "core/models/session.h"
#include "review/review_request.h"

class QVBoxLayout;
class QToolButton;
class QScrollArea;

namespace korvex {

class DatabaseHelper;
class DateRangePicker;
class CollapsibleSection;

// "Match Analysis": one shooter's stored sessions over a period and a kind of match, as summary
// cards and collapsible sections, with the full report's export. All its database work runs on
// the user-interface thread from a queued call, so two loads never overlap; a load asked for
// while another waits replaces it.
class AnalysisDashboardScreen : public QWidget {
    Q_OBJECT
public:
    // The body of the "Compare Sessions" section, given the loaded sessions, the player's
    // current event, the decimal flag and what to call with the sessions chosen for export.
    using ComparisonViewFactory = std::function<QWidget*(
        const std::vector<SessionDataPoint>& sessions, EventType eventType, bool useDecimal,
        std::function<void(std::vector<SessionDataPoint>)> onExport)>;
    // One load into the data (clean-up, read, figures); the deleted count. Throws on failure.
    using Loader = std::function<int(const DashboardQuery& query, bool useDecimal,
                                     DashboardData& data)>;

    struct Services {
        DatabaseHelper* db = nullptr;
        DateRangePicker* rangePicker = nullptr;
        std::function<void(const ReviewRequest&)> openReview;
        std::function<void()> back;
        ComparisonViewFactory makeComparison;  // empty: the section's body stays empty
        Loader load;  // empty: the analysis service over `db`
    };

    AnalysisDashboardScreen(Services services, Player player, MatchTypeFilter initialMatchType,
                            QWidget* parent = nullptr);

    // Reloads everything: the loading body at once, the work from a queued call.
    void loadData();
    bool isLoading() const { return loading_; }
    const std::optional<QString>& errorText() const { return error_; }
    int lastCleanedUp() const { return cleanedUp_; }
    const DashboardData& data() const { return data_; }
    TimeFilter timeFilter() const { return timeFilter_; }
    MatchTypeFilter matchType() const { return matchType_; }
    const std::optional<std::pair<DateTime, DateTime>>& customRange() const { return range_; }
    const Player& player() const { return player_; }

    // Whole or decimal scores for the sections, from the current event and the match type.
    bool useDecimalScoring() const;
    // Whole or decimal scores for one stored session, under the event its review shows.
    bool useDecimalScoringForSession(const Session& session) const;

    // The filter bars' callbacks.
    void timeFilterChosen(TimeFilter filter);
    void customRangePicked(std::pair<DateTime, DateTime> range);
    void matchTypeChosen(MatchTypeFilter filter);

    // Opens the stored session's review; nothing when it can no longer be read.
    void openSessionReview(const std::string& sessionId);
    // The "Export PDF Report" action (present only with loaded data).
    void exportReport();
    // What the comparison's export hands over (the chosen sessions).
    void exportComparison(std::vector<SessionDataPoint> chosen);
    // The show-all sheet of the session list.
    void showAllSessions();

    QToolButton* exportButton() const { return export_; }
    PullToRefresh* pullToRefresh() const { return pull_.data(); }
    std::vector<CollapsibleSection*> sections() const;
    CollapsibleSection* section(DashboardSection which) const;

signals:
    // A load ended (loaded or failed) and the body shows its result.
    void loadFinished();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void performLoad(int generation);
    void openStoredSession(const std::string& sessionId);
    void showBody(QWidget* body);
    QWidget* buildLoading();
    QWidget* buildError();
    QWidget* buildEmpty();
    QWidget* buildLoaded();
    QWidget* buildSummaryCards(QWidget* parent);
    QWidget* buildSectionBody(DashboardSection section);
    QWidget* buildSessionList();
    QWidget* buildScoreTrends();
    QWidget* buildShotPlacement();
    QWidget* buildTiming();
    QWidget* buildFatigue();
    QWidget* buildPracticeVsCompetition();
    QWidget* buildComparison();
    void updateExportAction();
    std::shared_ptr<const std::vector<SessionDataPoint>> newestFirstSessions();

    Services services_;
    Player player_;
    TimeFilter timeFilter_ = TimeFilter::allTime;
    MatchTypeFilter matchType_;
    std::optional<std::pair<DateTime, DateTime>> range_;
    DashboardData data_;
    bool loading_ = true;
    int cleanedUp_ = 0;
    std::optional<QString> error_;
    int generation_ = 0;
    bool started_ = false;
    std::shared_ptr<const std::vector<SessionDataPoint>> newest_;

    QWidget* bodyHost_ = nullptr;
    QVBoxLayout* bodyLayout_ = nullptr;
    QPointer<QWidget> body_;
    QToolButton* export_ = nullptr;
    QPointer<PullToRefresh> pull_;
};

}  // namespace korvex
