#include "academy/ui/academy_screens.h"

#include "academy/ui/academy_tour_carousel.h"
#include "academy/ui/kx_academy_screen.h"
#include "database/database_helper.h"
#include "database/stored_player.h"
#include "ui/navigator.h"

namespace korvex {

AcademyScreens::AcademyScreens(Navigator& navigator, Services services)
    : navigator_(navigator), services_(std::move(services)), modes_(navigator) {}

QWidget* AcademyScreens::makeAcademyHub(const Player& player) {
    AcademyHubServices hub;
    hub.navigator = &modes_;
    hub.sampleData = services_.isSampleData ? services_.isSampleData() : false;
    Navigator* nav = &navigator_;
    DatabaseHelper* db = services_.db;
    auto makeSelector = services_.makeMatchSelector;
    const Player held = player;
    hub.back = [nav, db, makeSelector, held] {
        if (!makeSelector)
            return;
        // The hub's copy is as old as the hub: a match played from it changed the stored row.
        const Player current = storedOrHeld(db, held);
        nav->replaceTop([makeSelector, current] { return makeSelector(current); });
    };
    // The screens are owned per navigator and outlive every hub on it. The tour starts from the
    // stored row, so a dismissal recorded since the hub opened shows as ticked.
    hub.showTour = [this, db](QWidget* host, const Player& p) {
        showTour(host, storedOrHeld(db, p), {});
    };
    hub.explainMode = [this, db](QWidget* host, const Player& p, const std::string& key) {
        explainMode(host, storedOrHeld(db, p), key);
    };
    hub.storedPlayer = [db](const Player& p) { return storedOrHeld(db, p); };
    return new KXAcademyScreen(std::move(hub), player);
}

void AcademyScreens::showTour(QWidget* host, const Player& player,
                              std::function<void(Player)> closed) {
    AcademyTourCarousel::show(host, player, {.tour = services_.tour, .modes = &modes_},
                              std::move(closed));
}

void AcademyScreens::explainMode(QWidget* host, const Player& player, const std::string& key) {
    showSingleSlide(host, player, key, {.tour = services_.tour, .modes = &modes_});
}

}  // namespace korvex
