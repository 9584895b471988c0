#include "app/home_screen_opener.h"

#include <QPointer>

#include "academy/academy_match_hooks.h"
#include "academy/ui/competition_result_pages.h"
#include "ui/navigator.h"

namespace korvex {

HomeScreenOpener::HomeScreenOpener(Navigator& navigator,
                                   std::function<HomeScreenServices(QWidget*)> services,
                                   std::function<QWidget*(const std::optional<Player>&)> selector)
    : navigator_(navigator), services_(std::move(services)), selector_(std::move(selector)) {}

QWidget* HomeScreenOpener::makeHomeScreen(const MatchConfig& config,
                                          const std::optional<Session>& session) {
    HomeScreenServices s = services_(&navigator_);
    s.matchHooks.selector = this;
    // The competitions' hooks of this match, chosen by its mode (a screen's mode never changes)
    // and owned by the screen.
    AcademyMatchHooks* academy = nullptr;
    if (AcademyMatchHooks::handles(config.mode)) {
        AcademyMatchHooks::Context context;
        context.config = config;
        academy = new AcademyMatchHooks(std::move(context));
        s.matchHooks.games = academy;
        // The training games' hooks never run a competition's match.
        s.makeGameHooks = nullptr;
    }
    auto* screen = new HomeScreen(config, session, std::move(s));
    if (academy)
        attachAcademyHooks(*academy, *screen, navigator_);
    return screen;
}

void attachAcademyHooks(AcademyMatchHooks& hooks, HomeScreen& screen, Navigator& navigator) {
    hooks.setParent(&screen);
    hooks.setPages(std::make_unique<NavigatorCompetitionPages>(navigator));
    QPointer<HomeScreen> self(&screen);
    Navigator* nav = &navigator;
    hooks.attachScreen(
        [self]() -> const std::vector<Series>* {
            return self ? &self->session().series() : nullptr;
        },
        [self] { return self && isStillShown(self); },
        // The screen's own way out: save, then pop it.
        [self, nav] {
            if (!self)
                return;
            self->session().saveSessionState([self, nav](bool) {
                QMetaObject::invokeMethod(
                    nav,
                    [self, nav] {
                        if (self && nav->top() == self)
                            nav->pop();
                    },
                    Qt::QueuedConnection);
            });
        },
        [self] {
            if (self)
                self->redraw();
        });
}

void HomeScreenOpener::openMatchSelector(const std::optional<Player>& player) {
    // The scoring screen is the top page; the selector takes its place.
    Navigator* nav = &navigator_;
    auto selector = selector_;
    QMetaObject::invokeMethod(
        nav, [nav, selector, player] { nav->replaceTop([&] { return selector(player); }); },
        Qt::QueuedConnection);
}

}  // namespace korvex
