/*
 * Pushes certificate screens on the navigator and gives each a back action that removes exactly
 * that screen. The back action is built before its screen exists, so both share a small pointer
 * box that is filled once push() returns.
 */
#include "games/ui/certificate_routes.h"

#include <QPointer>

#include "games/ui/certificate_screens.h"
#include "games/ui/match_certificate_screen.h"
#include "ui/navigator.h"

namespace korvex {

void CertificateRoutes::openAfterMatch(const TrainerCertificateRoute& route) {
    Navigator* nav = &navigator_;
    QPointer<QWidget> scoring = nav->top();
    const GameScreens screens = screens_;
    auto shared = std::make_shared<QPointer<QWidget>>();
    // Only the copy gets the new back action. The lambda keeps the original route, whose own
    // onBack runs first, so the action does not call itself.
    TrainerCertificateRoute r = route;
    r.onBack = [nav, scoring, screens, route, shared] {
        if (route.onBack)
            route.onBack();
        if (*shared)
            nav->popWithResult({}, *shared);
        // The scoring screen is replaced or closed only if it still exists and lies on top once
        // the certificate is gone; otherwise the stack is left alone.
        if (!scoring || nav->top() != scoring)
            return;
        if (route.player) {
            const Player player = *route.player;
            const GameKind game = route.game;
            nav->replaceTop(
                [screens, game, player] { return screens.makeStageScreen(game, player); });
        } else {
            nav->popWithResult({}, scoring);
        }
    };
    auto review = openReview_;
    *shared = nav->push([r, review] { return new KXTrainerCertificateScreen(r, review); });
}

void CertificateRoutes::openStored(const KXTrainerCertificate& certificate) {
    Navigator* nav = &navigator_;
    auto shared = std::make_shared<QPointer<QWidget>>();
    TrainerCertificateRoute r;
    r.certificate = certificate;
    r.onBack = [nav, shared] {
        if (*shared)
            nav->popWithResult({}, *shared);
    };
    auto review = openReview_;
    *shared = nav->push([r, review] { return new KXTrainerCertificateScreen(r, review); });
}

void CertificateRoutes::openMatch(const MatchCertificateContent& content) {
    Navigator* nav = &navigator_;
    auto shared = std::make_shared<QPointer<QWidget>>();
    *shared = nav->push([content, nav, shared] {
        return new CertificateScreen(content, [nav, shared] {
            if (*shared)
                nav->popWithResult({}, *shared);
        });
    });
}

}  // namespace korvex
