/*
 * Builds live scoring screens and ties each to the competition its match mode belongs to. The
 * opener asks for a new set of services, replaces the game hooks if one of three competition kinds
 * handles the mode, constructs the screen, and only then attaches the hooks to it. The attach
 * functions make the screen the hooks' owner and give them callbacks that reach it through guarded
 * pointers, so a callback that outlives the screen does nothing. Leaving a finished match follows
 * one path: save the session, return to the event loop, check that the screen is still on top,
 * then change the page.
 */
#include "app/home_screen_opener.h"

#include <QPointer>

#include "academy/academy_match_hooks.h"
#include "academy/ui/competition_result_pages.h"
#include "shadow/shadow_finals_home_hooks.h"
#include "shadow/shadow_match_home_hooks.h"
#include "shadow/ui/shadow_finals_gap_widget.h"
#include "shadow/ui/shadow_match_gap_widget.h"
#include "ui/navigator.h"

namespace korvex {

HomeScreenOpener::HomeScreenOpener(Navigator& navigator,
                                   std::function<HomeScreenServices(QWidget*)> services,
                                   std::function<QWidget*(const std::optional<Player>&)> selector)
    : navigator_(navigator), services_(std::move(services)), selector_(std::move(selector)) {}

// The hooks must exist before the screen, because the services that carry them are moved into its
// constructor, yet they can be attached only afterwards, because attaching needs the screen's
// session. The local pointers bridge that gap; a null one means the mode is not that
// competition's.
QWidget* HomeScreenOpener::makeHomeScreen(const MatchConfig& config,
                                          const std::optional<Session>& session) {
    HomeScreenServices s = services_(&navigator_);
    // The screen is given this opener itself, so the opener has to outlive the screens it makes.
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
    // This block and the next follow the same pattern and write the same service fields. If a mode
    // were handled by more than one kind, the later block's hooks would be the ones the screen
    // uses.
    ShadowFinalsHomeHooks* shadowFinals = nullptr;
    if (ShadowFinalsHomeHooks::handles(config.mode)) {
        ShadowFinalsHomeHooks::Context context;
        context.config = config;
        shadowFinals = new ShadowFinalsHomeHooks(std::move(context));
        s.matchHooks.games = shadowFinals;
        s.makeGameHooks = nullptr;
        // The callback below is stored with the screen's services, while the hooks become the
        // screen's child. The guarded pointer makes it answer "no opponent shots" once the hooks
        // are gone.
        QPointer<ShadowFinalsHomeHooks> hooks(shadowFinals);
        s.makeHeaderPanel = [](QWidget* parent) -> QWidget* {
            return new ShadowFinalsGapWidget(ShadowFinalsService::instance(), 5.0, parent);
        };
        s.opponentShotsBySeries = [hooks]() -> std::optional<std::vector<std::vector<Shot>>> {
            return hooks ? hooks->opponentShotsBySeries() : std::nullopt;
        };
    }
    ShadowMatchHomeHooks* shadowMatch = nullptr;
    if (ShadowMatchHomeHooks::handles(config.mode)) {
        ShadowMatchHomeHooks::Context context;
        context.config = config;
        shadowMatch = new ShadowMatchHomeHooks(std::move(context));
        s.matchHooks.games = shadowMatch;
        s.makeGameHooks = nullptr;
        QPointer<ShadowMatchHomeHooks> hooks(shadowMatch);
        s.makeHeaderPanel = [](QWidget* parent) -> QWidget* {
            return new ShadowMatchGapWidget(ShadowMatchService::instance(), parent);
        };
        s.opponentShotsBySeries = [hooks]() -> std::optional<std::vector<std::vector<Shot>>> {
            return hooks ? hooks->opponentShotsBySeries() : std::nullopt;
        };
    }
    auto* screen = new HomeScreen(config, session, std::move(s));
    // The result page factories are copied into the hooks' callbacks here, so setting a new one
    // affects only screens built afterwards.
    if (academy)
        attachAcademyHooks(*academy, *screen, navigator_);
    if (shadowFinals)
        attachShadowFinalsHooks(*shadowFinals, *screen, navigator_, shadowFinalsResultPage_);
    if (shadowMatch)
        attachShadowMatchHooks(*shadowMatch, *screen, navigator_, shadowMatchResultPage_);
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
            // The save's outcome is ignored, so the screen closes even when the callback gets
            // false. The pop is queued on the navigator, which lets the save callback return first
            // and runs the pop in the navigator's thread.
            self->session().saveSessionState([self, nav](bool) {
                QMetaObject::invokeMethod(
                    nav,
                    [self, nav] {
                        // Checked when the queued call runs, not when it was posted: if another
                        // page has been opened over the screen meanwhile, popping would remove
                        // that page instead.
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

void attachShadowFinalsHooks(ShadowFinalsHomeHooks& hooks, HomeScreen& screen, Navigator& navigator,
                             ShadowFinalsResultPageFactory resultPage) {
    hooks.setParent(&screen);
    QPointer<HomeScreen> self(&screen);
    Navigator* nav = &navigator;
    hooks.attachScreen(
        [self]() -> MatchSession* { return self ? &self->session() : nullptr; },
        [self] { return self && isStillShown(self); },
        [self] {
            if (self)
                self->redraw();
        },
        // The result page takes the scoring screen's place once the match is saved; without a
        // page the finished final stays on the scoring screen.
        [self, nav, resultPage](const ShadowFinalsResult& result,
                                const std::optional<std::string>& playerId) {
            if (!self || !resultPage)
                return;
            // The result and player id arrive as references, so they are copied into both closures
            // to stay valid until the save has finished and the queued call runs.
            self->session().saveSessionState([self, nav, resultPage, result, playerId](bool) {
                QMetaObject::invokeMethod(
                    nav,
                    [self, nav, resultPage, result, playerId] {
                        if (!self || nav->top() != self)
                            return;
                        // The inner lambda borrows the closure's copies by reference, so the
                        // factory has to be called before replaceTop() returns.
                        nav->replaceTop([&] { return resultPage(result, playerId); });
                    },
                    Qt::QueuedConnection);
            });
        });
}

// Differs from the finals' version in two ways: the hooks can also turn the screen back to the
// first series' page, and the result page is built from the result alone, without a player id.
void attachShadowMatchHooks(ShadowMatchHomeHooks& hooks, HomeScreen& screen, Navigator& navigator,
                            ShadowMatchResultPageFactory resultPage) {
    hooks.setParent(&screen);
    QPointer<HomeScreen> self(&screen);
    Navigator* nav = &navigator;
    hooks.attachScreen(
        [self]() -> MatchSession* { return self ? &self->session() : nullptr; },
        [self] { return self && isStillShown(self); },
        [self] {
            if (self)
                self->redraw();
        },
        [self] {
            if (self)
                self->showFirstSeriesPage();
        },
        // The result page takes the scoring screen's place once the match is saved; without a
        // page the finished race stays on the scoring screen.
        [self, nav, resultPage](const ShadowMatchResult& result) {
            if (!self || !resultPage)
                return;
            self->session().saveSessionState([self, nav, resultPage, result](bool) {
                QMetaObject::invokeMethod(
                    nav,
                    [self, nav, resultPage, result] {
                        // Both checks are needed: the screen may have been destroyed during the
                        // save, or it may be alive under another page, which must not be replaced.
                        if (!self || nav->top() != self)
                            return;
                        nav->replaceTop([&] { return resultPage(result); });
                    },
                    Qt::QueuedConnection);
            });
        });
}

void HomeScreenOpener::openMatchSelector(const std::optional<Player>& player) {
    // The scoring screen is the top page; the selector takes its place.
    Navigator* nav = &navigator_;
    // The queued call gets its own copy of the builder and the player, so it uses nothing of this
    // opener. Queuing also lets the caller, which may be code of the scoring screen, return before
    // that screen is replaced.
    auto selector = selector_;
    QMetaObject::invokeMethod(
        nav, [nav, selector, player] { nav->replaceTop([&] { return selector(player); }); },
        Qt::QueuedConnection);
}

}  // namespace korvex
