#pragma once

#include <functional>
#include <memory>

#include "academy/ui/academy_navigator.h"
#include "players/screen_hooks.h"

namespace korvex {

class AcademyTourService;
class DatabaseHelper;
class Navigator;

// The Academy as the player screens reach it: the hub for a shooter, and the navigator with the
// registry of the modes' start screens. One per window navigator.
class AcademyScreens : public AcademyHook {
public:
    struct Services {
        DatabaseHelper* db = nullptr;  // re-reads the shooter when leaving the hub
        // The match selector for a shooter (what the hub's back arrow shows in its place).
        std::function<QWidget*(const Player&)> makeMatchSelector;
        // Whether the bundled competition results are synthetic; asked when a hub is built.
        std::function<bool()> isSampleData;
        // The tour's figures and record (none: the program's instance).
        AcademyTourService* tour = nullptr;
    };

    AcademyScreens(Navigator& navigator, Services services);

    QWidget* makeAcademyHub(const Player& player) override;
    // The guided tour over `host`'s window; `closed` gets the player as the tour left it.
    void showTour(QWidget* host, const Player& player, std::function<void(Player)> closed) override;
    // The hub's "What is this?" for one mode.
    void explainMode(QWidget* host, const Player& player, const std::string& key);

    // Where the modes' start screens are registered by key.
    AcademyNavigator& modes() { return modes_; }

private:
    Navigator& navigator_;
    Services services_;
    AcademyNavigator modes_;
};

}  // namespace korvex
