#pragma once

#include <functional>

#include "games/game_dialogs.h"
#include "games/ui/stage_screen.h"
#include "review/review_request.h"

namespace korvex {

class Navigator;

// Where a training certificate opens on a navigator, and where its back action leads.
class CertificateRoutes {
public:
    CertificateRoutes(Navigator& navigator, GameScreens screens,
                      std::function<void(const ReviewRequest&)> openReview)
        : navigator_(navigator), screens_(std::move(screens)), openReview_(std::move(openReview)) {}

    // After a match: over the scoring screen. Back clears the game (the route's own step),
    // closes the certificate and puts the game's stage screen of the route's player in place of
    // the scoring screen (without a player the scoring screen just closes).
    void openAfterMatch(const TrainerCertificateRoute& route);
    // From the achievements strip: back only closes the certificate.
    void openStored(const KXTrainerCertificate& certificate);
    // The match certificate after an ordinary match, over the scoring screen.
    void openMatch(const MatchCertificateContent& content);

private:
    Navigator& navigator_;
    GameScreens screens_;
    std::function<void(const ReviewRequest&)> openReview_;
};

}  // namespace korvex
