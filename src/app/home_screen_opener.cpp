#include "app/home_screen_opener.h"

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
    return new HomeScreen(config, session, std::move(s));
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
