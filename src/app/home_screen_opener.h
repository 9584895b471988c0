#pragma once

#include <functional>
#include <memory>

#include "home/ui/home_screen.h"
#include "match/match_hooks.h"
#include "players/screen_hooks.h"

namespace korvex {

class AcademyMatchHooks;
class Navigator;
class ShadowFinalsHomeHooks;
class ShadowMatchHomeHooks;
struct ShadowFinalsResult;
struct ShadowMatchResult;

// Builds the page that shows a finished Shadow Finals race (the player id when known).
using ShadowFinalsResultPageFactory =
    std::function<QWidget*(const ShadowFinalsResult&, const std::optional<std::string>& playerId)>;

// Builds the page that shows a finished Vovivi Rurad race.
using ShadowMatchResultPageFactory = std::function<QWidget*(const ShadowMatchResult&)>;

// Opens the live scoring screen for the match selector and the session resume screen, built
// with the program's services; a mode change leads back to the player's match selector.
class HomeScreenOpener : public HomeScreenHook, public MatchSelectorHooks {
public:
    // `services` gives what each new screen is built with; `selector` builds the match
    // selector page for a player.
    HomeScreenOpener(Navigator& navigator, std::function<HomeScreenServices(QWidget*)> services,
                     std::function<QWidget*(const std::optional<Player>&)> selector);

    QWidget* makeHomeScreen(const MatchConfig& config,
                            const std::optional<Session>& session) override;
    void openMatchSelector(const std::optional<Player>& player) override;
    // The page a finished Shadow Finals race replaces the scoring screen with.
    void setShadowFinalsResultPage(ShadowFinalsResultPageFactory factory) {
        shadowFinalsResultPage_ = std::move(factory);
    }

    // The page a finished Vovivi Rurad race replaces the scoring screen with.
    void setShadowMatchResultPage(ShadowMatchResultPageFactory factory) {
        shadowMatchResultPage_ = std::move(factory);
    }

private:
    ShadowFinalsResultPageFactory shadowFinalsResultPage_;
    ShadowMatchResultPageFactory shadowMatchResultPage_;
    Navigator& navigator_;
    std::function<HomeScreenServices(QWidget*)> services_;
    std::function<QWidget*(const std::optional<Player>&)> selector_;
};

// Gives the competitions' hooks the screen's match, its "still shown" check, its way out (save,
// then pop) and its redraw, and makes the screen their owner.
void attachAcademyHooks(AcademyMatchHooks& hooks, HomeScreen& screen, Navigator& navigator);

}  // namespace korvex

namespace korvex {
// Gives the Shadow Finals hooks the screen's match, its "still shown" check, its redraw and the
// result page that replaces it, and makes the screen their owner.
void attachShadowFinalsHooks(ShadowFinalsHomeHooks& hooks, HomeScreen& screen, Navigator& navigator,
                             ShadowFinalsResultPageFactory resultPage);
}  // namespace korvex

namespace korvex {
// Gives the Vovivi Rurad hooks the screen's match, its "still shown" check, its redraw, its turn
// to the first series' page and the result page that replaces it, and makes the screen their
// owner.
void attachShadowMatchHooks(ShadowMatchHomeHooks& hooks, HomeScreen& screen, Navigator& navigator,
                            ShadowMatchResultPageFactory resultPage);
}  // namespace korvex
