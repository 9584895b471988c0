#pragma once

#include <QWidget>
#include <functional>
#include <string>

#include "core/models/player.h"

class QGraphicsOpacityEffect;
class QScrollArea;
class QVariantAnimation;

namespace korvex {

class AcademyNavigator;

// What the hub is built with. The tour and the "What is this?" slides are optional: without
// them their buttons are not shown.
struct AcademyHubServices {
    AcademyNavigator* navigator = nullptr;
    // The back arrow: the hub is replaced by the match selector.
    std::function<void()> back;
    // Whether the bundled competition results are synthetic (the cards then say "sample").
    bool sampleData = false;
    std::function<void(QWidget* host, const Player& player)> showTour;
    std::function<void(QWidget* host, const Player& player, const std::string& key)> explainMode;
    // The player as stored now (the hub's copy otherwise).
    std::function<Player(const Player& held)> storedPlayer;
};

// The Korvex Academy hub: the eight modes as cards in two groups, each opening its start screen
// on top of the hub for the hub's shooter. The cards are available only for 10 m air pistol and
// air rifle; otherwise they say so and do nothing when tapped.
class KXAcademyScreen : public QWidget {
    Q_OBJECT

public:
    KXAcademyScreen(AcademyHubServices services, Player player, QWidget* parent = nullptr);

    const Player& player() const { return player_; }
    bool isKXChallengerSupported() const;
    bool isCompetitionSupported() const;

    // What a tap on an available card does: the mode's start screen on top of the hub, for the
    // stored player. False, and nothing opened, when the Academy does not offer that player's
    // current event.
    bool openMode(const std::string& key);

    // The page body fades in when the hub opens; the animation is the hub's own (tests drive it
    // by its time) and goes with the hub.
    static constexpr int kFadeMs = 800;
    QVariantAnimation* fadeAnimation() const { return fade_; }
    // The body's opacity now (1 once the fade is over).
    double bodyOpacity() const;

private:
    QWidget* buildHeader();
    QWidget* buildModuleCard(const std::string& key, bool available);

    AcademyHubServices services_;
    Player player_;
    QScrollArea* body_ = nullptr;
    QGraphicsOpacityEffect* opacity_ = nullptr;
    QVariantAnimation* fade_ = nullptr;
};

}  // namespace korvex
