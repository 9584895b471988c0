#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "core/match_config.h"
#include "core/models/player.h"
#include "core/models/session.h"

class QWidget;

namespace korvex {

// The screens the player side leads to that live elsewhere. Each builds the page that replaces
// or covers the caller; until a screen exists its hook shows a plain page naming what would
// start. The navigator owns what they return.

// The scoring screen: a new match (no session) or a stored one to resume.
class HomeScreenHook {
public:
    virtual ~HomeScreenHook() = default;
    virtual QWidget* makeHomeScreen(const MatchConfig& config,
                                    const std::optional<Session>& session) = 0;
};

// The Academy hub and its guided tour.
class AcademyHook {
public:
    virtual ~AcademyHook() = default;
    virtual QWidget* makeAcademyHub(const Player& player) = 0;
    // Shows the tour over `host`; `closed` gets the player as the tour left it. May do nothing
    // (and never call `closed`).
    virtual void showTour(QWidget* host, const Player& player,
                          std::function<void(Player)> closed) = 0;
};

// The analysis dashboard of a player (all match types).
class AnalysisHook {
public:
    virtual ~AnalysisHook() = default;
    virtual QWidget* makeAnalysisDashboard(const Player& player) = 0;
};

// The match report of a stored session.
struct SessionReviewRequest {
    Session session;
    std::optional<Player> player;
    bool useDecimalScoring = true;
    std::optional<EventType> eventType;
    int requiredShots = 60;
};
class SessionReviewHook {
public:
    virtual ~SessionReviewHook() = default;
    virtual QWidget* makeSessionReview(const SessionReviewRequest& request) = 0;
};

}  // namespace korvex
