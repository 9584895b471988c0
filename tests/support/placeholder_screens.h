#pragma once

#include <vector>

#include "players/screen_hooks.h"

namespace korvex {

class Navigator;

// Stand-ins for the screens a player screen opens (scoring, Academy, analysis, review), for tests
// of the player screens on their own: each opens a plain page naming what would start, with
// Back. The Academy tour does nothing. The last request of each kind is kept for the tests.
class PlaceholderScreens : public HomeScreenHook,
                           public AcademyHook,
                           public AnalysisHook,
                           public SessionReviewHook {
public:
    explicit PlaceholderScreens(Navigator& navigator) : navigator_(navigator) {}

    QWidget* makeHomeScreen(const MatchConfig& config,
                            const std::optional<Session>& session) override;
    QWidget* makeAcademyHub(const Player& player) override;
    void showTour(QWidget* host, const Player& player, std::function<void(Player)> closed) override;
    QWidget* makeAnalysisDashboard(const Player& player) override;
    QWidget* makeSessionReview(const SessionReviewRequest& request) override;

    // Pages the Academy stand-in offers until the hub exists (the games' stage screens): a
    // button each, pushing the page for the player.
    struct AcademyOffer {
        QString label;
        std::function<QWidget*(const Player&)> make;
    };
    std::vector<AcademyOffer> academyOffers;

    std::optional<MatchConfig> lastMatch;
    std::optional<Session> lastResumed;

    // "Match: 60 Shot Match · 10m Air Pistol · Ana" and the like.
    static QString describe(const MatchConfig& config, const std::optional<Session>& session);

private:
    QWidget* page(const QString& title, const QString& text);
    Navigator& navigator_;
};

}  // namespace korvex
